// The program's entry: start-up, the message-pumping main loop that runs one frame per idle
// turn while the window is active (drawn only where it would show something new), and
// shutdown; an escaping std::exception ends it with -1 after the same releases as a normal
// shutdown.
#include "app/AppGlobals.h"
#include "app/AppLifecycle.h"
#include "app/FrameDrivers.h"
#include "diagnostics/Console.h"
#include "graphics/KEZD3DEngine.h"

#include <exception>

using namespace win32;

namespace {

// After the frame: the fullscreen toggle (a new device shows nothing until drawn again).
void AfterFrame() {
    KEZD3DEngine& engine = TheEngine();
    const bool fullscreen = engine.isFullscreen;
    engine.HandleFullscreenToggle();
    if (engine.isFullscreen != fullscreen) AppRequestRedraw();
}

void RunMainLoop() {
    MSG msg{};
    while (msg.message != WM_QUIT && !g_quitRequested) {
        if (PeekMessageA(&msg, g_hWnd, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            continue;
        }
        if (g_appActive) {
            AppFrameMove();
            if (g_quitRequested) break;
            // A frame that would show nothing new is not drawn again.
            if (AppFrameMustBeDrawn()) {
                AppRender();
                if (g_quitRequested) break;
            } else {
                AppSkipRender();
                if (g_quitRequested) break;
            }
            AfterFrame();
        } else {
            Sleep(100);
        }
    }
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    try {
        char workingDirectory[256] = {};
        GetCurrentDirectoryA(sizeof workingDirectory, workingDirectory);
        Console::Print("Current working directory: %s", workingDirectory);

        SetFatalErrorHandler(AppFatalError);
        g_app = CreateApplication();
        if (!AppStartup(commandLine, instance)) {
            // Start-up stopped at a failure it has shown; release what exists and leave.
            AppShutdown();
            return 1;
        }
        ShowWindow(g_hWnd, SW_SHOWDEFAULT);
        UpdateWindow(g_hWnd);
        RunMainLoop();
        AppShutdown();
        return 0;
    } catch (const std::exception& error) {
        AppShutdownAfterError(error.what());
        return -1;
    }
}
