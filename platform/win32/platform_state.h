// State shared by the files of the Win32 stand-in: window objects, the message queue's feed,
// the last-error text, the run-time hooks and the fault switches. Internal to platform/.
#pragma once

#include "testing/platform_testing.h"
#include "win32/win32.h"

#include <string>

struct SDL_Window;

namespace win32 {

struct Window {
    std::string className;
    WNDPROC procedure = nullptr;
    SDL_Window* sdlWindow = nullptr;
    bool visible = false;
    bool active = false;       // has the input focus (WM_ACTIVATE sent with WA_ACTIVE)
};

// What a HANDLE points to: a file descriptor, owned (a file) or borrowed (the console's output).
struct HandleObject {
    int fd = -1;
    bool ownsFd = false;
    bool isConsole = false;
};

// The one window of the program, or null.
Window* MainWindow();

// Records a failure: the code GetLastError returns and the text FormatMessageA gives for it.
void SetLastErrorText(DWORD code, const std::string& text);

// Moves the virtual clock on by one frame (166,667 ticks); nothing on the real clock.
void AdvanceVirtualCounter();

// Called by the message pump when a frame is about to run: advances the virtual clock and counts
// frames for KEZ_FRAMES. Returns true when the frame limit has been reached.
bool OnFrameBoundary();

}  // namespace win32

namespace platform {

// Whether a test has switched this call to fail.
bool FaultActive(testing::Fault fault);

// True when SDL runs without a display (SDL_VIDEODRIVER=offscreen or dummy).
bool Headless();

// Records a shown message box for tests.
void RecordMessageBox(const std::string& caption, const std::string& text);

// Clears the message queue (used by testing::Reset).
void ClearMessageQueue();

// Destroys any window left over (used by testing::Reset).
void DestroyAllWindows();

}  // namespace platform
