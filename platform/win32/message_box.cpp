// Message boxes: a line on stderr always, and a modal SDL box where a display exists.
#include "win32/platform_state.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>

namespace win32 {

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
    const char* shownText = text ? text : "";
    const char* shownCaption = caption ? caption : "Error";
    std::fprintf(stderr, "[%s] %s\n", shownCaption, shownText);
    std::fflush(stderr);
    platform::RecordMessageBox(shownCaption, shownText);

    bool haveDisplay = std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
    if (haveDisplay && !platform::Headless()) {
        Uint32 flags = (type & MB_ICONWARNING) == MB_ICONWARNING ? SDL_MESSAGEBOX_WARNING
                                                                  : SDL_MESSAGEBOX_ERROR;
        SDL_ShowSimpleMessageBox(flags, shownCaption, shownText, nullptr);
    }
    return IDOK;
}

}  // namespace win32
