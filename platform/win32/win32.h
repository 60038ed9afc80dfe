// The Win32 operations the framework calls, shaped after their Windows originals and built on
// SDL2 and POSIX: window class and main window, the message queue, message boxes, the last-error
// text, the console sink, files and the high-resolution counter.
// Only platform/ includes SDL; the framework sees nothing but this header.
#pragma once

#include <cstddef>
#include <cstdint>

namespace win32 {

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using ATOM = std::uint16_t;
using HANDLE = void*;
using HINSTANCE = void*;
using HICON = void*;
using HCURSOR = void*;
using HBRUSH = void*;
using HMENU = void*;
using HLOCAL = void*;
using HMODULE = void*;
using LPSTR = char*;
using LPCSTR = const char*;

struct Window;               // the layer's window object
using HWND = Window*;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

struct POINT { LONG x, y; };
struct RECT { LONG left, top, right, bottom; };

union LARGE_INTEGER {
    struct { DWORD LowPart; LONG HighPart; } u;
    std::int64_t QuadPart;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

// Window messages.
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_EXITSIZEMOVE = 0x0232;

// WM_ACTIVATE low words, WM_SIZE kinds.
constexpr WORD WA_INACTIVE = 0;
constexpr WORD WA_ACTIVE = 1;
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT CS_CLASSDC = 0x0040;
constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr int GWL_STYLE = -16;
constexpr int SW_SHOW = 5;
constexpr int SW_SHOWDEFAULT = 10;
constexpr LRESULT HTCLIENT = 1;

// SetWindowPos flags.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_FRAMECHANGED = 0x0020;

// Message boxes.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr int IDOK = 1;

// FormatMessageA flags.
constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;
constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;

// Console text attributes.
constexpr WORD FOREGROUND_BLUE = 0x0001;
constexpr WORD FOREGROUND_GREEN = 0x0002;
constexpr WORD FOREGROUND_RED = 0x0004;
constexpr WORD FOREGROUND_INTENSITY = 0x0008;
constexpr DWORD STD_OUTPUT_HANDLE = static_cast<DWORD>(-11);

// Files.
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));
constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr std::size_t MAX_PATH = 260;

// One entry of a directory listing.
struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    char cFileName[MAX_PATH];
};
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;

// Word helpers of message parameters.
inline WORD LOWORD(std::uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
inline WORD HIWORD(std::uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
// The signed client coordinates of a mouse message's position word (as windowsx.h gives them):
// positions left of or above the client area, reported while a button is held, are negative.
inline int GET_X_LPARAM(LPARAM v) { return static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(v))); }
inline int GET_Y_LPARAM(LPARAM v) { return static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(v))); }

// --- window class and window (window.cpp) ---
// Registers a window class; 0 on failure.
ATOM RegisterClassA(const WNDCLASSA* windowClass);
// Removes a registered window class; FALSE if it is unknown or still has windows.
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
// Creates a window of a registered class, hidden until ShowWindow; null on failure.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* param);
// Destroys a window after sending it WM_DESTROY.
BOOL DestroyWindow(HWND window);
// Shows the window; returns whether it was visible before.
BOOL ShowWindow(HWND window, int showCommand);
// Sends WM_PAINT to the window's procedure at once.
BOOL UpdateWindow(HWND window);
// The stand-in for the desktop, the parent of top-level windows.
HWND GetDesktopWindow();
// Client area in client coordinates (left and top are 0).
BOOL GetClientRect(HWND window, RECT* rect);
// Window area in screen coordinates.
BOOL GetWindowRect(HWND window, RECT* rect);
// Marks the window's area as drawn.
BOOL ValidateRect(HWND window, const RECT* rect);
// Sets the cursor shown over the window; null hides the system cursor.
HCURSOR SetCursor(HCURSOR cursor);
// Changes a window value; GWL_STYLE with WS_POPUP (no frame) or WS_OVERLAPPEDWINDOW (framed,
// sizeable). Returns the previous value.
LONG SetWindowLongA(HWND window, int index, LONG value);
// Moves and sizes the window (the size is its client size here); flags as on Windows.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);

// --- message queue (messages.cpp) ---
// Takes the next message for the window, feeding the queue from the system's events first.
BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
// Key messages need no translation here; present for the loop's shape.
BOOL TranslateMessage(const MSG* msg);
// Calls the window procedure of the message's window.
LRESULT DispatchMessageA(const MSG* msg);
// Default handling of every message a window procedure does not take.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queues WM_QUIT.
void PostQuitMessage(int exitCode);
// Queues a message for a window.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Waits the given milliseconds.
void Sleep(DWORD milliseconds);
// Waits for input to the process (no handles: `count` must be 0): WAIT_OBJECT_0 + count where
// messages are queued, else WAIT_TIMEOUT after the milliseconds. Unlike Windows the stand-in
// sleeps them out (input that comes meanwhile is there at the next call); on the virtual clock
// the wait is a frame's time and ends at once.
constexpr DWORD QS_ALLINPUT = 0x04FF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD wakeMask);

// --- message boxes (message_box.cpp) ---
// Shows a modal box where a display exists, and always writes a line on stderr.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// --- last error (last_error.cpp) ---
// The code of the last failure of a layer call on this thread.
DWORD GetLastError();
// Formats a system message text; with FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is a
// char** that receives memory to release with LocalFree. Returns the text length, 0 on failure.
DWORD FormatMessageA(DWORD flags, const void* source, DWORD messageId, DWORD languageId,
                     LPSTR buffer, DWORD size, void* arguments);
// Frees memory that FormatMessageA allocated.
HLOCAL LocalFree(HLOCAL memory);

// --- console (console.cpp) ---
// Attaches the process's screen console: the terminal.
BOOL AllocConsole();
// Detaches the screen console.
BOOL FreeConsole();
// The console's standard output handle, or INVALID_HANDLE_VALUE (also when the process started
// with its standard output closed).
HANDLE GetStdHandle(DWORD which);
// Switches the console's text colour (ANSI sequences when the output is a terminal and NO_COLOR
// is unset; nothing otherwise).
BOOL SetConsoleTextAttribute(HANDLE console, WORD attributes);

// --- files (files.cpp) ---
// Opens or creates a file; INVALID_HANDLE_VALUE on failure.
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD shareMode, void* security, DWORD disposition,
                   DWORD attributes, HANDLE templateFile);
// Moves the file position; INVALID_SET_FILE_POINTER on failure.
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD moveMethod);
// Writes bytes to a file or the console.
BOOL WriteFile(HANDLE file, const void* data, DWORD size, DWORD* written, void* overlapped);
// Closes a file or console handle.
BOOL CloseHandle(HANDLE handle);
// Writes what the system holds of the file through to the disk.
BOOL FlushFileBuffers(HANDLE file);
// Renames a file; with MOVEFILE_REPLACE_EXISTING over an existing one, in one step.
BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags);
// Removes a file.
BOOL DeleteFileA(LPCSTR name);
// The file's length (low 32 bits; the high ones into *high when given); INVALID_FILE_SIZE on failure.
DWORD GetFileSize(HANDLE file, DWORD* high);
// Reads up to `size` bytes; *read = 0 at the end of the file.
BOOL ReadFile(HANDLE file, void* data, DWORD size, DWORD* read, void* overlapped);
// Copies the working directory into the buffer; returns its length, or the size needed
// (with the terminating zero) when the buffer is too small, leaving the buffer untouched.
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);

// --- directory listing (directories.cpp) ---
// Lists the directory of `pattern` ("dir/*.*"; "." and ".." included), sorted by name so that
// every machine lists alike; fills the first entry. INVALID_HANDLE_VALUE when it cannot be listed.
HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data);
// The next entry; FALSE after the last.
BOOL FindNextFileA(HANDLE listing, WIN32_FIND_DATAA* data);
// Ends a listing.
BOOL FindClose(HANDLE listing);
// Which real file or directory a path names (links followed): its volume and its number there,
// as GetFileInformationByHandle gives them; FALSE when it cannot be reached.
struct FILE_ID_A {
    std::uint64_t volume;
    std::uint64_t file;
    bool operator==(const FILE_ID_A& other) const { return volume == other.volume && file == other.file; }
    bool operator<(const FILE_ID_A& other) const {
        return volume != other.volume ? volume < other.volume : file < other.file;
    }
};
BOOL GetFileIdA(LPCSTR path, FILE_ID_A* id);

// --- environment (process.cpp) ---
// Copies an environment variable into the buffer (with its terminating zero); *required gets its
// size with the zero, 0 when it is not set. Returns 0, or ERANGE (34) when the buffer is too
// small, leaving it empty.
int getenv_s(std::size_t* required, char* buffer, std::size_t size, LPCSTR name);

// --- dialogs (dialog/) ---
using INT_PTR = std::intptr_t;
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr int IDCANCEL = 2;
constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;
constexpr WORD BN_CLICKED = 0;
constexpr WORD CBN_SELCHANGE = 1;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr LRESULT CB_ERR = -1;

// The resource name of a numbered resource.
inline LPCSTR MAKEINTRESOURCEA(WORD id) { return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id)); }

// Shows the module's dialog template as a modal window and runs the procedure until it calls
// EndDialog; returns that result, or -1 when the dialog cannot be shown.
INT_PTR DialogBoxParamA(HINSTANCE module, LPCSTR templateName, HWND owner, DLGPROC procedure, LPARAM parameter);
// Closes the dialog with the result DialogBoxParamA returns.
BOOL EndDialog(HWND dialog, INT_PTR result);
// Sets a check box or radio button.
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
// Checks one radio button of the group first..last and unchecks the others.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
// BST_CHECKED or BST_UNCHECKED.
UINT IsDlgButtonChecked(HWND dialog, int id);
// Sends a combo-box message (CB_*) to a control.
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
// Sets the text of a static text.
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
// The text of a control (a combo box's selected entry); returns its length.
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size);

// --- modules and process (process.cpp) ---
// Loads a shared module found beside the executable; null when it is absent or unusable.
HMODULE LoadLibraryA(LPCSTR fileName);
// Unloads a module that LoadLibraryA loaded.
BOOL FreeLibrary(HMODULE module);
// Ends the process with the exit code.
[[noreturn]] void ExitProcess(UINT exitCode);

// --- losing the display (display_loss.cpp) ---
// Called once when the process loses something it cannot run without (the connection to the
// display); it reports and closes what it must. The process then ends with exit code 255 and
// without static destructors, which would otherwise run over a display that is gone.
using FATALERRORHANDLER = void (*)(LPCSTR reason);
void SetFatalErrorHandler(FATALERRORHANDLER handler);

// --- high-resolution counter (counter.cpp) ---
// Counts per second of the counter; FALSE when there is no counter.
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
// The counter's current value; FALSE when there is no counter.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);

}  // namespace win32

// The program's entry, written by the framework; the layer's main() calls it.
int WinMain(win32::HINSTANCE instance, win32::HINSTANCE previous, win32::LPSTR commandLine,
            int showCommand);
