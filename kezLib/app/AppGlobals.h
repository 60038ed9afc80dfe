// Process-wide state of the application frame: the application object, the main window and
// the flags that steer the main loop.
#pragma once

#include "app/KezLibApp.h"
#include "win32/win32.h"

extern kez::KezLibApp* g_app;       // the one application object; null outside its lifetime
extern win32::HWND g_hWnd;          // the main window; null outside its lifetime
extern win32::HINSTANCE g_hInstance;
extern bool g_quitRequested;        // ends the main loop after the current step
extern bool g_appActive;            // frames run only while the main window is active
