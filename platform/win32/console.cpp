// The screen console is the program's standard output; on a terminal, text attributes become
// ANSI colours. Also makes the standard streams safe to use before anything opens a file.
#include "win32/platform_state.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace win32 {
namespace {

constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;

// Standard output was closed when the process started (its descriptor now holds /dev/null).
bool standardOutputMissing = false;

// Colour sequences belong on a terminal only, and never when the user has asked for none
// (a non-empty NO_COLOR).
bool WantsColours(int fd) {
    const char* noColour = std::getenv("NO_COLOR");
    if (noColour != nullptr && *noColour != '\0') return false;
    return ::isatty(fd) == 1;
}

}  // namespace

void PrepareStandardStreams() {
    // A reader that went away (`| head`) must not end the program: a write to it fails instead,
    // and the console ignores failed writes.
    std::signal(SIGPIPE, SIG_IGN);
    // Likewise a file-size limit (ulimit -f): a write past it fails and is reported.
    std::signal(SIGXFSZ, SIG_IGN);
    // A stream closed at start would hand its descriptor to the next file opened (the log would
    // become standard output); /dev/null keeps the number taken.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened < 0) continue;
        if (opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
        if (fd == STDOUT_FILENO) standardOutputMissing = true;
    }
}

BOOL AllocConsole() {
    if (platform::FaultActive(platform::testing::Fault::AllocConsole)) {
        SetLastErrorText(ERROR_ACCESS_DENIED, "Access is denied.");
        return FALSE;
    }
    return TRUE;
}

BOOL FreeConsole() { return TRUE; }

HANDLE GetStdHandle(DWORD which) {
    if (which != STD_OUTPUT_HANDLE || standardOutputMissing ||
        platform::FaultActive(platform::testing::Fault::GetStdHandle)) {
        SetLastErrorText(ERROR_INVALID_HANDLE, "The handle is invalid.");
        return INVALID_HANDLE_VALUE;
    }
    return new HandleObject{STDOUT_FILENO, false, true, WantsColours(STDOUT_FILENO)};
}

BOOL SetConsoleTextAttribute(HANDLE console, WORD attributes) {
    auto* handle = static_cast<HandleObject*>(console);
    if (handle == nullptr || console == INVALID_HANDLE_VALUE || !handle->isConsole) return FALSE;
    if (!handle->colours) return TRUE;  // plain text: the attribute has nothing to show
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
