// The last-error code of failed layer calls and the text FormatMessageA gives for it.
#include "win32/platform_state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace win32 {
namespace {

// Keeps one code and one text for the latest recorded failure. SetLastErrorText replaces both
// together, GetLastError reads the code, and FormatMessageA gets its wording through TextFor.
// Nothing here resets them after a success.
DWORD lastErrorCode = 0;
std::string lastErrorText;

std::string TextFor(DWORD code) {
    if (code == 0) return "The operation completed successfully.";
    // The stored text belongs to the latest code only; an earlier code falls through to the
    // numbered fallback.
    if (code == lastErrorCode && !lastErrorText.empty()) return lastErrorText;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "Unknown error %lu.", static_cast<unsigned long>(code));
    return buffer;
}

}  // namespace

void SetLastErrorText(DWORD code, const std::string& text) {
    lastErrorCode = code;
    lastErrorText = text;
}

DWORD GetLastError() { return lastErrorCode; }

DWORD FormatMessageA(DWORD flags, const void*, DWORD messageId, DWORD, LPSTR buffer, DWORD size,
                     void*) {
    if ((flags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 || buffer == nullptr) return 0;
    // System texts end with a line break, as Windows writes them.
    std::string text = TextFor(messageId) + "\r\n";
    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        // Must come from malloc, because LocalFree hands it to free; the extra byte holds the
        // terminating zero.
        char* memory = static_cast<char*>(std::malloc(text.size() + 1));
        if (memory == nullptr) return 0;
        std::memcpy(memory, text.c_str(), text.size() + 1);
        *reinterpret_cast<char**>(buffer) = memory;
        return static_cast<DWORD>(text.size());
    }
    if (size == 0) return 0;
    // A zero size has already returned, so size - 1 cannot wrap. "Unknown error 5." plus the line
    // break is 18 characters; size 10 copies 9.
    std::size_t length = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<DWORD>(length);
}

HLOCAL LocalFree(HLOCAL memory) {
    std::free(memory);
    return nullptr;
}

}  // namespace win32
