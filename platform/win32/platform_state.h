// State shared by the files of the Win32 stand-in: window objects, the message queue's feed,
// the last-error text, the run-time hooks and the fault switches. Internal to platform/.
#pragma once

#include "testing/platform_testing.h"
#include "win32/win32.h"

#include <string>

struct SDL_Window;

namespace win32 {

struct DialogState;

struct Window {
    std::string className;
    WNDPROC procedure = nullptr;
    SDL_Window* sdlWindow = nullptr;
    bool visible = false;
    bool active = false;       // has the input focus (WM_ACTIVATE sent with WA_ACTIVE)
    bool maximized = false;    // maximised by the user or a script
    DWORD style = 0;           // WS_OVERLAPPEDWINDOW or WS_POPUP
    bool fullscreen = false;   // a fullscreen device owns the screen
    RECT frame{};              // position and client size the window has when not fullscreen
    DialogState* dialog = nullptr;  // set for a dialog window
};

// What a HANDLE points to: a file descriptor, owned (a file) or borrowed (the console's output).
struct HandleObject {
    int fd = -1;
    bool ownsFd = false;
    bool isConsole = false;
    bool colours = false;  // the console is a terminal that takes colour sequences
};

// Run first in main: ignores SIGPIPE and SIGXFSZ (writes fail instead), and gives a standard stream that was closed at start
// /dev/null, noting a missing standard output so that the screen console reports it as absent.
void PrepareStandardStreams();

// Once video is up: on X11, a lost server connection ends the process through the fatal-error
// handler instead of Xlib's exit.
void WatchDisplayConnection();

// The one window of the program, or null.
Window* MainWindow();

// A fullscreen device takes the screen at the given size; leaving gives the window back its
// own position and size.
bool EnterFullscreen(Window* window, int width, int height);
void LeaveFullscreen(Window* window);

// Records a failure: the code GetLastError returns and the text FormatMessageA gives for it.
void SetLastErrorText(DWORD code, const std::string& text);

// Moves the virtual clock on by one frame (166,667 ticks); nothing on the real clock. Called by
// Present, and by a wait for input in place of a frame.
void AdvanceVirtualCounter();
// Whether the counter is the virtual clock (KEZ_CLOCK=virtual).
bool VirtualCounterRuns();

// Reads KEZ_FRAMES; a value that is no whole number from 1 to 2^31 - 1 stops the program with
// a message naming it (exit code 2), as a bad input script does.
void ReadFrameLimitFromEnvironment();

// The message queue ran empty: delivers the scripted input (KEZ_INPUT) of the coming idle
// turn, once per turn. Returns true when it pushed events that must be pumped first.
bool DeliverScriptForNextTurn();

// An idle turn of the main loop starts: a frame when the window is active (KEZ_FRAMES counts
// it), a sleep otherwise. Returns true when the frame limit is
// reached and the window must close instead.
bool StartIdleTurn(bool windowActive);

}  // namespace win32

namespace platform {

// Whether a test has switched this call to fail.
bool FaultActive(testing::Fault fault);

// Reads a whole regular file of at most `largest` bytes. A pipe, device, socket or folder is
// refused without blocking, and so is a larger file; false with the reason in `why`.
bool ReadRegularFile(const std::string& path, std::size_t largest, std::string& bytes, std::string& why);

// True when SDL runs without a display (SDL_VIDEODRIVER=offscreen or dummy).
bool Headless();

// Records a shown message box for tests.
void RecordMessageBox(const std::string& caption, const std::string& text);

// Clears the message queue (used by testing::Reset).
void ClearMessageQueue();

// Destroys any window left over (used by testing::Reset).
void DestroyAllWindows();

}  // namespace platform
