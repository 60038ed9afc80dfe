// The screen console is the terminal the program runs in; text attributes become ANSI colours.
#include "win32/platform_state.h"

#include <unistd.h>

#include <cstdio>

namespace win32 {
namespace {

constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;

}  // namespace

BOOL AllocConsole() {
    if (platform::FaultActive(platform::testing::Fault::AllocConsole)) {
        SetLastErrorText(ERROR_ACCESS_DENIED, "Access is denied.");
        return FALSE;
    }
    return TRUE;
}

BOOL FreeConsole() { return TRUE; }

HANDLE GetStdHandle(DWORD which) {
    if (which != STD_OUTPUT_HANDLE || platform::FaultActive(platform::testing::Fault::GetStdHandle)) {
        SetLastErrorText(ERROR_INVALID_HANDLE, "The handle is invalid.");
        return INVALID_HANDLE_VALUE;
    }
    return new HandleObject{STDOUT_FILENO, false, true};
}

BOOL SetConsoleTextAttribute(HANDLE console, WORD attributes) {
    auto* handle = static_cast<HandleObject*>(console);
    if (handle == nullptr || console == INVALID_HANDLE_VALUE || !handle->isConsole) return FALSE;
    // Grey (red, green and blue without intensity) is the terminal's normal colour.
    char sequence[16];
    int length = 0;
    if ((attributes & 0x0F) == (FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE)) {
        length = std::snprintf(sequence, sizeof sequence, "\x1b[0m");
    } else {
        int colour = ((attributes & FOREGROUND_RED) ? 1 : 0) | ((attributes & FOREGROUND_GREEN) ? 2 : 0) |
                     ((attributes & FOREGROUND_BLUE) ? 4 : 0);
        int base = (attributes & FOREGROUND_INTENSITY) ? 90 : 30;
        length = std::snprintf(sequence, sizeof sequence, "\x1b[%dm", base + colour);
    }
    DWORD written = 0;
    return WriteFile(console, sequence, static_cast<DWORD>(length), &written, nullptr);
}

}  // namespace win32
