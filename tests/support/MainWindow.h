// Registers the frame's window class and creates the main window into g_hWnd, as start-up does,
// for tests that need a window without a whole run.
#pragma once

#include "app/AppGlobals.h"
#include "app/AppLifecycle.h"

namespace testsupport {

// Returns false when the window could not be made.
inline bool CreateMainWindow() {
    win32::WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = AppWndProc;
    windowClass.lpszClassName = "kezLibApp";
    if (win32::RegisterClassA(&windowClass) == 0) return false;
    g_hWnd = win32::CreateWindowExA(0, "kezLibApp", "kezLib application", win32::WS_OVERLAPPEDWINDOW, 100, 100,
                                    800, 600, nullptr, nullptr, nullptr, nullptr);
    return g_hWnd != nullptr;
}

}  // namespace testsupport
