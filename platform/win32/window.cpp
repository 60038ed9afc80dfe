// Window class registry and the main window on an SDL window: creation hidden, showing,
// destruction with WM_DESTROY, and the rectangles the framework asks for.
#include "hooks/input_script.h"
#include "win32/platform_state.h"

#include <SDL2/SDL.h>

#include <map>
#include <memory>
#include <string>

namespace win32 {
namespace {

// Keeps window classes in a map by name and at most one main window in a static slot, and turns
// the framework's window calls into SDL calls. A class must be registered before CreateWindowExA
// can find it; that call starts SDL video, fills a Window and puts it in the slot, against which
// several other functions check the handle they get. The window's frame is the shared record of
// its place: SyncFrame refreshes it from SDL while the window is not fullscreen, and
// LeaveFullscreen restores the window from it.
std::map<std::string, WNDCLASSA>& Classes() {
    static std::map<std::string, WNDCLASSA> classes;
    return classes;
}

std::unique_ptr<Window>& TheWindow() {
    static std::unique_ptr<Window> window;
    return window;
}

Window desktop;  // stands in for the desktop window; never drawn

constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;

// Takes the position and size the user gave the window while it is not fullscreen.
void SyncFrame(Window* window) {
    // In fullscreen SDL would report the screen's place and size, and storing those would lose the
    // frame that LeaveFullscreen has to restore.
    if (window->fullscreen) return;
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(window->sdlWindow, &x, &y);
    SDL_GetWindowSize(window->sdlWindow, &width, &height);
    // SDL gives a corner and a size, a RECT holds edges: position (100, 50) with size 640 x 480
    // becomes {100, 50, 740, 530}, so right minus left gives the width back.
    window->frame = RECT{x, y, x + width, y + height};
}

bool EnsureVideo() {
    // SDL counts the starts of a subsystem, and DestroyWindow undoes just one, so running video is
    // not started a second time.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        WatchDisplayConnection();
        return true;
    }
    SetLastErrorText(ERROR_NOT_ENOUGH_MEMORY,
                     std::string("The display could not be opened: ") + SDL_GetError());
    return false;
}

}  // namespace

// Null before creation and after destruction. The slot keeps ownership, so callers must not delete
// the window.
Window* MainWindow() { return TheWindow().get(); }

ATOM RegisterClassA(const WNDCLASSA* windowClass) {
    if (platform::FaultActive(platform::testing::Fault::RegisterClass)) {
        SetLastErrorText(ERROR_CLASS_ALREADY_EXISTS, "Class already exists.");
        return 0;
    }
    // A null description or name gets the same error as a duplicate. A duplicate does not replace
    // the class registered first.
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr ||
        Classes().count(windowClass->lpszClassName) != 0) {
        SetLastErrorText(ERROR_CLASS_ALREADY_EXISTS, "Class already exists.");
        return 0;
    }
    Classes()[windowClass->lpszClassName] = *windowClass;
    return static_cast<ATOM>(Classes().size());
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
    // erase returns the number of entries removed, so 0 means that no class had this name.
    if (className == nullptr || Classes().erase(className) == 0) {
        SetLastErrorText(ERROR_CANNOT_FIND_WND_CLASS, "Cannot find window class.");
        return FALSE;
    }
    return TRUE;
}

HWND CreateWindowExA(DWORD, LPCSTR className, LPCSTR title, DWORD, int x, int y, int width,
                     int height, HWND, HMENU, HINSTANCE, void*) {
    if (platform::FaultActive(platform::testing::Fault::CreateWindow)) {
        SetLastErrorText(ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available.");
        return nullptr;
    }
    // A null name takes the end iterator and so fails like an unknown class; find would otherwise
    // build a std::string from null.
    auto found = className ? Classes().find(className) : Classes().end();
    if (found == Classes().end()) {
        SetLastErrorText(ERROR_CANNOT_FIND_WND_CLASS, "Cannot find window class.");
        return nullptr;
    }
    if (TheWindow() != nullptr) {
        SetLastErrorText(ERROR_NOT_ENOUGH_MEMORY, "The program has a main window already.");
        return nullptr;
    }
    if (!EnsureVideo()) return nullptr;
    // Hidden at first, so nothing appears on the screen until ShowWindow.
    SDL_Window* sdlWindow = SDL_CreateWindow(title ? title : "", x, y, width, height,
                                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (sdlWindow == nullptr) {
        SetLastErrorText(ERROR_NOT_ENOUGH_MEMORY,
                         std::string("The window could not be created: ") + SDL_GetError());
        return nullptr;
    }
    auto window = std::make_unique<Window>();
    window->style = WS_OVERLAPPEDWINDOW;
    window->className = className;
    // The procedure is copied out of the class, so the window keeps it even if the class is
    // unregistered later.
    window->procedure = found->second.lpfnWndProc;
    window->sdlWindow = sdlWindow;
    // The frame is read back from SDL because the window may not have been placed exactly where x
    // and y asked.
    SyncFrame(window.get());
    TheWindow() = std::move(window);
    // A hooked run reads its hooks now, so that a bad value stops it before the first frame.
    ReadFrameLimitFromEnvironment();
    platform::script::LoadScriptFromEnvironment();
    return TheWindow().get();
}

BOOL DestroyWindow(HWND window) {
    // Null needs its own test: with no main window the slot is null too, and a null handle would
    // compare equal to it.
    if (window == nullptr || window != TheWindow().get()) {
        SetLastErrorText(ERROR_INVALID_WINDOW_HANDLE, "Invalid window handle.");
        return FALSE;
    }
    // WM_DESTROY goes out while the SDL window and the slot still exist, so the procedure can use
    // the handle. After the reset below the handle dangles.
    if (window->procedure != nullptr) window->procedure(window, WM_DESTROY, 0, 0);
    SDL_DestroyWindow(window->sdlWindow);
    TheWindow().reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return TRUE;
}

BOOL ShowWindow(HWND window, int) {
    if (window == nullptr || window != TheWindow().get()) return FALSE;
    // The result is the earlier visibility, not success: the first showing of a window returns
    // FALSE.
    BOOL wasVisible = window->visible ? TRUE : FALSE;
    SDL_ShowWindow(window->sdlWindow);
    SDL_RaiseWindow(window->sdlWindow);
    window->visible = true;
    // Without a display no focus event ever arrives: the shown window counts as active.
    if (platform::Headless() && !window->active) {
        // Set before posting, so that another ShowWindow finds the window active and does not post
        // the activation again.
        window->active = true;
        PostMessageA(window, WM_ACTIVATE, WA_ACTIVE, 0);
    }
    return wasVisible;
}

BOOL UpdateWindow(HWND window) {
    if (window == nullptr || window->procedure == nullptr) return FALSE;
    // The procedure is called directly, not through the message queue, so its WM_PAINT handling is
    // over when this returns.
    window->procedure(window, WM_PAINT, 0, 0);
    return TRUE;
}

HWND GetDesktopWindow() { return &desktop; }

BOOL GetClientRect(HWND window, RECT* rect) {
    if (window == nullptr || rect == nullptr || window->sdlWindow == nullptr) return FALSE;
    // Refreshed first, since the user may have resized the window. The result starts at (0, 0) and
    // has the same size as the one from GetWindowRect.
    SyncFrame(window);
    *rect = RECT{0, 0, window->frame.right - window->frame.left, window->frame.bottom - window->frame.top};
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    if (window == nullptr || rect == nullptr || window->sdlWindow == nullptr) return FALSE;
    SyncFrame(window);
    *rect = window->frame;
    return TRUE;
}

bool EnterFullscreen(Window* window, int width, int height) {
    // Must come before the switch: this is the last reading of the windowed place until
    // LeaveFullscreen.
    SyncFrame(window);
    SDL_DisplayMode mode{SDL_PIXELFORMAT_RGB888, width, height, 0, nullptr};
    SDL_SetWindowDisplayMode(window->sdlWindow, &mode);
    // Tries a real mode change to the requested size first, then a fullscreen window at the
    // desktop's own size. The request fails if both are refused.
    if (SDL_SetWindowFullscreen(window->sdlWindow, SDL_WINDOW_FULLSCREEN) != 0 &&
        SDL_SetWindowFullscreen(window->sdlWindow, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        return false;
    }
    // Set after success alone, so that a refused switch leaves SyncFrame working.
    window->fullscreen = true;
    return true;
}

void LeaveFullscreen(Window* window) {
    if (!window->fullscreen) return;
    SDL_SetWindowFullscreen(window->sdlWindow, 0);
    window->fullscreen = false;
    const RECT& frame = window->frame;
    // Place and size are set after fullscreen has ended, so that they apply to the ordinary
    // window.
    SDL_SetWindowPosition(window->sdlWindow, frame.left, frame.top);
    SDL_SetWindowSize(window->sdlWindow, frame.right - frame.left, frame.bottom - frame.top);
}

BOOL ValidateRect(HWND, const RECT*) { return TRUE; }

HCURSOR SetCursor(HCURSOR cursor) {
    static HCURSOR current = nullptr;
    HCURSOR previous = current;
    current = cursor;
    // The handle is remembered even while video is not running; SDL is told just whether a cursor
    // shows, not which one.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_ShowCursor(cursor ? SDL_ENABLE : SDL_DISABLE);
    return previous;
}

LONG SetWindowLongA(HWND window, int index, LONG value) {
    // GWL_STYLE is the one index supported; another index fails with the invalid handle error and
    // returns 0.
    if (window == nullptr || window != TheWindow().get() || index != GWL_STYLE) {
        SetLastErrorText(ERROR_INVALID_WINDOW_HANDLE, "Invalid window handle.");
        return 0;
    }
    LONG previous = static_cast<LONG>(window->style);
    window->style = static_cast<DWORD>(value);
    // A WS_POPUP style removes the border and resizing together; a style without it brings both
    // back.
    bool framed = (window->style & WS_POPUP) == 0;
    SDL_SetWindowBordered(window->sdlWindow, framed ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(window->sdlWindow, framed ? SDL_TRUE : SDL_FALSE);
    return previous;
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags) {
    if (window == nullptr || window != TheWindow().get()) {
        SetLastErrorText(ERROR_INVALID_WINDOW_HANDLE, "Invalid window handle.");
        return FALSE;
    }
    // With SWP_NOMOVE or SWP_NOSIZE part of the old frame is kept, so it must first match what the
    // user last did.
    SyncFrame(window);
    RECT& frame = window->frame;
    // Moves both edges by the same amount: {10, 20, 110, 220} moved to (50, 60) becomes {50, 60,
    // 150, 260}. The new RECT is complete before it is assigned, so the sums still read the old
    // edges.
    if ((flags & SWP_NOMOVE) == 0) frame = RECT{x, y, x + frame.right - frame.left, y + frame.bottom - frame.top};
    // A zero or negative width or height leaves the size and the maximized flag as they were.
    if ((flags & SWP_NOSIZE) == 0 && width > 0 && height > 0) {
        frame.right = frame.left + width;
        frame.bottom = frame.top + height;
        window->maximized = false;
    }
    // While a fullscreen device owns the screen the window takes its frame when it leaves.
    if (!window->fullscreen) {
        SDL_SetWindowPosition(window->sdlWindow, frame.left, frame.top);
        SDL_SetWindowSize(window->sdlWindow, frame.right - frame.left, frame.bottom - frame.top);
    }
    return TRUE;
}

}  // namespace win32

namespace platform {

// Unlike DestroyWindow this sends no WM_DESTROY, so no window procedure runs. It also empties the
// class registry, so the same names can be registered again.
void DestroyAllWindows() {
    if (win32::TheWindow() != nullptr) {
        SDL_DestroyWindow(win32::TheWindow()->sdlWindow);
        win32::TheWindow().reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    win32::Classes().clear();
}

}  // namespace platform
