// Start-up and shutdown of the application frame, and the main window's procedure.
#pragma once

#include "win32/win32.h"

// Creates the main window and starts the subsystems and the application. Returns false when
// start-up stopped at a failure (already shown in a message box); the main loop must not run.
bool AppStartup(char* commandLine, win32::HINSTANCE instance);
// Ends the application and the subsystems, destroys the window, closes the console.
void AppShutdown();
// The way out after an uncaught error: releases the application, the subsystems and the window
// as AppShutdown does, then logs "Uncaught exception '<reason>'!" as the run's last line and
// closes the console's outputs without its closing lines.
void AppShutdownAfterError(const char* reason);
// The main window's procedure.
win32::LRESULT AppWndProc(win32::HWND window, win32::UINT message, win32::WPARAM wParam,
                          win32::LPARAM lParam);
// Shows the system's text for the last error in a box titled "Application Error!".
void ShowLastErrorBox();
// The fatal-error handler: the platform lost what the process cannot run without. Logs the
// reason as the run's last line and closes the console's outputs; the process then ends.
void AppFatalError(const char* reason);
