// Run-time hooks read from the environment: headless SDL drivers, KEZ_FRAMES (the frame limit
// after which the window is closed as if by the user) and the turns that KEZ_INPUT scripts
// count.
#include "hooks/input_script.h"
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
long turnsStarted = 0;    // idle turns of the main loop: frames, and sleeps while inactive
long scriptedTurn = 0;    // the last turn whose scripted input has been delivered

}  // namespace

bool DeliverScriptForNextTurn() {
    long turn = turnsStarted + 1;
    if (scriptedTurn == turn) return false;
    scriptedTurn = turn;
    return platform::script::DeliverScriptedFrame(turn);
}

bool StartIdleTurn(bool windowActive) {
    ++turnsStarted;
    if (!windowActive) return false;
    long limit = FrameLimit();
    if (limit > 0 && framesStarted >= limit) return true;
    ++framesStarted;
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
