// Run-time hooks read from the environment: headless SDL drivers, KEZ_FRAMES (the frame limit
// after which the window is closed as if by the user) and the turns that KEZ_INPUT scripts
// count.
#include "hooks/input_script.h"
#include "win32/platform_state.h"

#include <SDL2/SDL.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace win32 {
namespace {

long frameLimit = 0;  // 0 = no limit

}  // namespace

void ReadFrameLimitFromEnvironment() {
    const char* text = std::getenv("KEZ_FRAMES");
    if (text == nullptr || *text == '\0') return;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    if (*end != '\0' || errno == ERANGE || value <= 0 || value > std::numeric_limits<std::int32_t>::max()) {
        std::fprintf(stderr, "KEZ_FRAMES=%s: the number of frames must be a whole number from 1 to %d.\n", text,
                     std::numeric_limits<std::int32_t>::max());
        std::exit(2);
    }
    frameLimit = static_cast<long>(value);
}

namespace {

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
    if (frameLimit > 0 && framesStarted >= frameLimit) return true;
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
