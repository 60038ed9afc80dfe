// Losing the display: when the X server goes away, Xlib calls its I/O error handler, which must
// not return (Xlib would call exit, and static destructors would then release textures and a
// renderer whose display is gone). The layer's handler reports the loss on stderr, gives the
// process's fatal-error handler its turn, and ends the process. Xlib is reached through the
// copy SDL loaded, so nothing is linked or loaded for it here.
#include "win32/platform_state.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace win32 {
namespace {

constexpr int kLostDisplayExitCode = 255;

FATALERRORHANDLER fatalErrorHandler = nullptr;

using XIOErrorHandler = int (*)(void* display);
using XSetIOErrorHandlerFunction = XIOErrorHandler (*)(XIOErrorHandler handler);

int DisplayConnectionLost(void*) {
    static const char* const kReason = "The connection to the display was lost.";
    std::fprintf(stderr, "%s\n", kReason);
    FATALERRORHANDLER handler = fatalErrorHandler;
    fatalErrorHandler = nullptr;  // once, even if the handler itself touches the display
    if (handler != nullptr) handler(kReason);
    std::fflush(nullptr);
    ::_exit(kLostDisplayExitCode);
}

}  // namespace

void SetFatalErrorHandler(FATALERRORHANDLER handler) { fatalErrorHandler = handler; }

void WatchDisplayConnection() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
    void* xlib = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr) return;
    auto setHandler = reinterpret_cast<XSetIOErrorHandlerFunction>(::dlsym(xlib, "XSetIOErrorHandler"));
    if (setHandler != nullptr) setHandler(DisplayConnectionLost);
    ::dlclose(xlib);  // drops only this look-up's reference; SDL's copy stays loaded
}

}  // namespace win32
