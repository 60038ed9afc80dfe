// LastSystemErrorText: FormatMessageA over GetLastError, the buffer freed with LocalFree.
#include "diagnostics/SystemErrorText.h"

#include "win32/win32.h"

using namespace win32;

// Has Windows allocate and fill a message for the last error code, copies it and frees the buffer;
// a failed lookup leaves the pointer null, giving empty text.
std::string LastSystemErrorText() {
    char* systemText = nullptr;
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                   nullptr, GetLastError(), 0, reinterpret_cast<LPSTR>(&systemText), 0, nullptr);
    std::string text = systemText ? systemText : "";
    LocalFree(systemText);
    return text;
}
