// Run-time hooks read from the environment: headless SDL drivers and KEZ_FRAMES, the frame
// limit after which the window is closed as if by the user.
#include "win32/platform_state.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace win32 {
namespace {

// 0 = no limit.
long FrameLimit() {
    static long limit = [] {
        const char* text = std::getenv("KEZ_FRAMES");
        if (text == nullptr || *text == '\0') return 0L;
        char* end = nullptr;
        long value = std::strtol(text, &end, 10);
        if (*end != '\0' || value <= 0) {
            std::fprintf(stderr, "KEZ_FRAMES=%s is not a positive whole number; ignored.\n", text);
            return 0L;
        }
        return value;
    }();
    return limit;
}

long framesStarted = 0;

}  // namespace

bool OnFrameBoundary() {
    long limit = FrameLimit();
    if (limit > 0 && framesStarted >= limit) return true;
    ++framesStarted;
    AdvanceVirtualCounter();
    return false;
}

}  // namespace win32

namespace platform {

bool Headless() {
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver()
                                                     : std::getenv("SDL_VIDEODRIVER");
    return driver != nullptr &&
           (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

}  // namespace platform
