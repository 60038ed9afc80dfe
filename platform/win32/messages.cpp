// The message queue: SDL events become window messages, posted messages wait in order, and
// PeekMessageA hands them out one at a time for the main window.
#include "dinput/device_feed.h"
#include "win32/platform_state.h"

#include <SDL2/SDL.h>

#include <deque>

namespace win32 {
namespace {

std::deque<MSG>& Queue() {
    static std::deque<MSG> queue;
    return queue;
}

LPARAM MakeLParam(int low, int high) {
    return static_cast<LPARAM>((static_cast<DWORD>(high & 0xFFFF) << 16) |
                               static_cast<DWORD>(low & 0xFFFF));
}

constexpr LPARAM HTCLIENT = 1;

void Post(Window* window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg{};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = SDL_WasInit(SDL_INIT_TIMER) ? SDL_GetTicks() : 0;
    Queue().push_back(msg);
}

void SetActive(Window* window, bool active) {
    if (window->active == active) return;
    window->active = active;
    if (!active) dinput::FeedFocusLost();
    Post(window, WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, 0);
}

// A resize by the user ends with WM_EXITSIZEMOVE after the WM_SIZE that reports the new size.
bool userResizePending = false;

void TranslateWindowEvent(Window* window, const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE: Post(window, WM_CLOSE, 0, 0); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: SetActive(window, true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: SetActive(window, false); break;
        case SDL_WINDOWEVENT_EXPOSED: Post(window, WM_PAINT, 0, 0); break;
        case SDL_WINDOWEVENT_MINIMIZED: Post(window, WM_SIZE, SIZE_MINIMIZED, 0); break;
        case SDL_WINDOWEVENT_MAXIMIZED: window->maximized = true; break;
        case SDL_WINDOWEVENT_RESTORED: window->maximized = false; break;
        case SDL_WINDOWEVENT_RESIZED: userResizePending = true; break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            bool maximized = window->maximized || (SDL_GetWindowFlags(window->sdlWindow) & SDL_WINDOW_MAXIMIZED);
            WPARAM kind = maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
            Post(window, WM_SIZE, kind, MakeLParam(event.data1, event.data2));
            if (userResizePending && kind == SIZE_RESTORED) Post(window, WM_EXITSIZEMOVE, 0, 0);
            userResizePending = false;
            break;
        }
        default: break;
    }
}

void TranslateEvent(Window* window, const SDL_Event& event) {
    dinput::FeedEvent(event);
    switch (event.type) {
        case SDL_QUIT: Post(window, WM_CLOSE, 0, 0); break;
        case SDL_WINDOWEVENT: TranslateWindowEvent(window, event.window); break;
        case SDL_MOUSEMOTION:
            Post(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
                 MakeLParam(HTCLIENT, WM_MOUSEMOVE));
            Post(window, WM_MOUSEMOVE, 0, MakeLParam(event.motion.x, event.motion.y));
            break;
        default: break;
    }
}

void PumpEvents() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    Window* window = MainWindow();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (window != nullptr) TranslateEvent(window, event);
    }
}

bool TakeQueued(MSG* msg, HWND window, UINT removeFlags) {
    auto& queue = Queue();
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (window != nullptr && it->hwnd != window) continue;
        *msg = *it;
        if (removeFlags & PM_REMOVE) queue.erase(it);
        return true;
    }
    return false;
}

}  // namespace

BOOL PeekMessageA(MSG* msg, HWND window, UINT, UINT, UINT removeFlags) {
    PumpEvents();
    if (TakeQueued(msg, window, removeFlags)) return TRUE;
    Window* main = MainWindow();
    if (main == nullptr || (window != nullptr && window != main)) return FALSE;
    // The queue is empty, so the caller's next idle turn begins: its scripted input comes first.
    if (DeliverScriptForNextTurn()) {
        PumpEvents();
        if (TakeQueued(msg, window, removeFlags)) return TRUE;
    }
    if (StartIdleTurn(main->active)) {
        *msg = MSG{};
        msg->hwnd = main;
        msg->message = WM_CLOSE;
        return TRUE;
    }
    return FALSE;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageA(const MSG* msg) {
    if (msg == nullptr || msg->hwnd == nullptr || msg->hwnd->procedure == nullptr) return 0;
    return msg->hwnd->procedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM) {
    if (message == WM_CLOSE) DestroyWindow(window);
    return 0;
}

void PostQuitMessage(int exitCode) { Post(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0); }

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Post(window, message, wParam, lParam);
    return TRUE;
}

void Sleep(DWORD milliseconds) { SDL_Delay(milliseconds); }

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE*, BOOL, DWORD milliseconds, DWORD) {
    if (count != 0) return WAIT_FAILED;
    // On the virtual clock every frame takes a frame's time, waited for or not.
    if (VirtualCounterRuns()) {
        AdvanceVirtualCounter();
        return Queue().empty() ? WAIT_TIMEOUT : WAIT_OBJECT_0;
    }
    if (!Queue().empty()) return WAIT_OBJECT_0;
    // A plain sleep: input that comes meanwhile waits for the next turn, at most the time asked
    // for. Waiting on the display instead (SDL_WaitEventTimeout) asks the X server for events
    // again and again, which costs an idle frame more than the rest of its turn; headless there
    // is no input to wait for at all.
    SDL_Delay(milliseconds);
    return WAIT_TIMEOUT;
}

}  // namespace win32

namespace platform {

void ClearMessageQueue() {
    win32::Queue().clear();
    win32::userResizePending = false;
}

}  // namespace platform
