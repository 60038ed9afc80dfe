// Definitions of the frame's process-wide state, zero before WinMain runs.
#include "app/AppGlobals.h"

kez::KezLibApp* g_app = nullptr;
win32::HWND g_hWnd = nullptr;
win32::HINSTANCE g_hInstance = nullptr;
bool g_quitRequested = false;
bool g_appActive = false;
