// AppStartup, AppShutdown and AppWndProc. Subsystem start-up and shutdown are written into the
// named attachment functions, each in its fixed order.
#include "app/AppLifecycle.h"

#include "app/AppGlobals.h"
#include "app/FrameDrivers.h"
#include "diagnostics/Console.h"
#include "diagnostics/SystemErrorText.h"
#include "graphics/KEZD3DEngine.h"
#include "gui/Window.h"
#include "input/Input.h"
#include "resources/ResourceManager.h"

#include <cstdio>
#include <exception>
#include <string>

using namespace win32;

namespace {

const char* const kWindowClassName = "kezLibApp";
const char* const kWindowTitle = "kezLib application";

// Between "Created Window" and "Initializing application": the resource repository, then
// graphics, then input.
void StartSubsystems() {
    Console::Print("Reading environment variable 'kezLibDataDir'");
    const std::string dataDirectory = kez::ResourceManager::GetDataDirectory();
    Console::Print("Creating known resources -repository");
    if (!dataDirectory.empty()) kez::ResourceManager::Instance().AddDirectory(dataDirectory);
    Console::Print("Initializing graphics");
    TheEngine().Init();
    Console::Print("Initializing input");
    Input::Init();
}

// After the application object is destroyed: input, then graphics, then the resource manager.
void StopSubsystems() {
    Input::DeInit();
    TheEngine().DeInit();
    kez::DetachCachedWindows();
    kez::ResourceManager::Instance().ReleaseAll();
    kez::ResourceManager::Instance().ClearIndex();
}

// Messages taken by the subsystems (window size changes, hit tests, mouse movement) before the
// frame's own handling; returns true when one of them took the message.
bool SubsystemWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (TheEngine().HandleWindowMessage(message, wParam, lParam, result)) return true;
    switch (message) {
        case WM_MOUSEMOVE:
            Input::SetMousePosition(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            *result = 0;
            return true;
        default:
            return false;
    }
}

}  // namespace

void ShowLastErrorBox() {
    MessageBoxA(nullptr, LastSystemErrorText().c_str(), "Application Error!", MB_ICONWARNING);
}

bool AppStartup(char* commandLine, HINSTANCE instance) {
    g_hInstance = instance;
    if (g_app == nullptr) {
        MessageBoxA(nullptr, "Passed a null application object!", "Error!", MB_OK);
        return false;
    }
    Console::Print("Created Application Object");

    WNDCLASSA windowClass{};
    windowClass.style = CS_CLASSDC;
    windowClass.lpfnWndProc = AppWndProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kWindowClassName;
    if (RegisterClassA(&windowClass) == 0) {
        MessageBoxA(nullptr, "Failed to Register window class!", "Error!", MB_OK);
        ShowLastErrorBox();
        return false;
    }
    Console::Print("Created Window Class");

    g_hWnd = CreateWindowExA(0, kWindowClassName, kWindowTitle, WS_OVERLAPPEDWINDOW, 100, 100, 800,
                             600, GetDesktopWindow(), nullptr, instance, nullptr);
    if (g_hWnd == nullptr) {
        MessageBoxA(nullptr, "Failed to create main application window!", "Error!", MB_OK);
        ShowLastErrorBox();
        return false;
    }
    Console::Print("Created Window");

    StartSubsystems();

    Console::Print("Initializing application");
    AppInit(&commandLine);
    return true;
}

namespace {

// Everything AppShutdown releases before it closes the console.
void ReleaseApplicationAndWindow() {
    if (g_app != nullptr) {
        g_app->DeInit();
        delete g_app;
        g_app = nullptr;
        StopSubsystems();
    }
    if (g_hWnd != nullptr) DestroyWindow(g_hWnd);
    g_hWnd = nullptr;
    UnregisterClassA(kWindowClassName, g_hInstance);
}

}  // namespace

void AppShutdown() {
    ReleaseApplicationAndWindow();
    Console::DeInit();
}

void AppShutdownAfterError(const char* reason) {
    // Cached resources hold device objects and the console holds the log: both must go while
    // the device and the platform are still there, not in the static destructors after exit.
    const std::string firstReason = reason;
    try {
        ReleaseApplicationAndWindow();
    } catch (const std::exception& again) {
        Console::Print("$3Error:$0 Shutting down after an uncaught exception failed: %s", again.what());
    }
    Console::Print("Uncaught exception '%s'!", firstReason.c_str());
    Console::CloseOutputs();
    // Also where the user sees it without a log: the default settings open no output.
    std::fprintf(stderr, "Uncaught exception '%s'!\n", firstReason.c_str());
}

LRESULT AppWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // The window's picture is drawn again after it was exposed, resized or activated.
    if (message == WM_PAINT || message == WM_SIZE || message == WM_ACTIVATE) AppRequestRedraw();
    if (SubsystemWindowMessage(window, message, wParam, lParam, &result)) return result;
    switch (message) {
        case WM_DESTROY:
        case WM_CLOSE:
            PostQuitMessage(0);
            g_quitRequested = true;
            return 0;
        case WM_ACTIVATE:
            g_appActive = LOWORD(wParam) != 0;
            return 0;
        case WM_PAINT:
            ValidateRect(window, nullptr);
            return 0;
        case WM_SETCURSOR:
            SetCursor(nullptr);
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

void AppFatalError(const char* reason) {
    Console::Print("$3Error:$0 %s", reason);
    Console::CloseOutputs();
}
