// Shared modules beside the executable (LoadLibraryA as dlopen), the environment, and ending
// the process.
#include "win32/platform_state.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace win32 {
namespace {

// Puts module loading, environment lookup and process exit on top of dlopen, getenv and exit. A
// failed load passes its reason to SetLastErrorText, so GetLastError and FormatMessageA can report
// it afterwards.
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;

std::string ExecutableDirectory() {
    char path[4096];
    // readlink writes no terminating zero, so the string below is built from the returned length.
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return ".";
    std::string full(path, static_cast<std::size_t>(length));
    std::size_t slash = full.rfind('/');
    return slash == std::string::npos ? "." : full.substr(0, slash);
}

}  // namespace

HMODULE LoadLibraryA(LPCSTR fileName) {
    if (fileName == nullptr) return nullptr;
    std::string name = fileName;
    // Without a slash dlopen would search the system's library paths, so a bare name gets the
    // executable's directory.
    std::string path = name.find('/') == std::string::npos ? ExecutableDirectory() + "/" + name : name;
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        // dlerror clears its message when read, so the one result is kept.
        const char* why = ::dlerror();
        SetLastErrorText(ERROR_MOD_NOT_FOUND, why ? why : "The specified module could not be found.");
    }
    return module;
}

BOOL FreeLibrary(HMODULE module) {
    return module != nullptr && ::dlclose(module) == 0 ? TRUE : FALSE;
}

int getenv_s(std::size_t* required, char* buffer, std::size_t size, LPCSTR name) {
    constexpr int kRange = 34;
    const char* value = name != nullptr ? std::getenv(name) : nullptr;
    // Counts the terminating zero: "abc" needs 4, so size 3 returns 34 with an empty buffer.
    std::size_t needed = value != nullptr ? std::strlen(value) + 1 : 0;
    if (required != nullptr) *required = needed;
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
    if (value == nullptr) return 0;
    if (buffer == nullptr || needed > size) return kRange;
    std::memcpy(buffer, value, needed);
    return 0;
}

void ExitProcess(UINT exitCode) {
    std::fflush(nullptr);
    // Runs atexit handlers and static destructors; the parent sees only the low 8 bits, so 256
    // arrives as 0.
    std::exit(static_cast<int>(exitCode));
}

}  // namespace win32
