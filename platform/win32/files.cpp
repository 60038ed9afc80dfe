// Files behind HANDLEs: opening for writing, seeking, writing and closing.
#include "win32/platform_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace win32 {
namespace {

constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_SEEK = 25;

HandleObject* FromHandle(HANDLE handle) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
    return static_cast<HandleObject*>(handle);
}

void SetErrnoError(DWORD code, const char* what) {
    SetLastErrorText(code, std::string(what) + ": " + std::strerror(errno));
}

}  // namespace

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD, void*, DWORD disposition, DWORD, HANDLE) {
    if (platform::FaultActive(platform::testing::Fault::CreateFile) || name == nullptr) {
        SetLastErrorText(ERROR_ACCESS_DENIED, "Access is denied.");
        return INVALID_HANDLE_VALUE;
    }
    bool reads = (access & GENERIC_READ) != 0, writes = (access & GENERIC_WRITE) != 0;
    int flags = O_CLOEXEC | (reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY);
    if (disposition == OPEN_ALWAYS) flags |= O_CREAT;
    if (disposition == CREATE_ALWAYS) flags |= O_CREAT | O_TRUNC;
    int fd = ::open(name, flags, 0644);
    if (fd < 0) {
        SetErrnoError(ERROR_ACCESS_DENIED, name);
        return INVALID_HANDLE_VALUE;
    }
    return new HandleObject{fd, true, false};
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD moveMethod) {
    HandleObject* handle = FromHandle(file);
    if (handle == nullptr || platform::FaultActive(platform::testing::Fault::SetFilePointer)) {
        SetLastErrorText(ERROR_SEEK, "The drive cannot locate a specific area or track on the disk.");
        return INVALID_SET_FILE_POINTER;
    }
    off_t offset = distance;
    if (distanceHigh != nullptr) offset = (static_cast<off_t>(*distanceHigh) << 32) | static_cast<DWORD>(distance);
    int whence = moveMethod == FILE_END ? SEEK_END : (moveMethod == FILE_CURRENT ? SEEK_CUR : SEEK_SET);
    off_t position = ::lseek(handle->fd, offset, whence);
    if (position < 0) {
        SetErrnoError(ERROR_SEEK, "seek");
        return INVALID_SET_FILE_POINTER;
    }
    if (distanceHigh != nullptr) *distanceHigh = static_cast<LONG>(position >> 32);
    return static_cast<DWORD>(position & 0xFFFFFFFF);
}

BOOL WriteFile(HANDLE file, const void* data, DWORD size, DWORD* written, void*) {
    HandleObject* handle = FromHandle(file);
    if (written != nullptr) *written = 0;
    if (handle == nullptr) {
        SetLastErrorText(ERROR_INVALID_HANDLE, "The handle is invalid.");
        return FALSE;
    }
    const char* bytes = static_cast<const char*>(data);
    DWORD done = 0;
    while (done < size) {
        ssize_t n = ::write(handle->fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            SetErrnoError(ERROR_ACCESS_DENIED, "write");
            if (written != nullptr) *written = done;
            return FALSE;
        }
        done += static_cast<DWORD>(n);
    }
    if (written != nullptr) *written = done;
    return TRUE;
}

DWORD GetFileSize(HANDLE file, DWORD* high) {
    HandleObject* handle = FromHandle(file);
    struct stat status {};
    if (handle == nullptr || ::fstat(handle->fd, &status) != 0) {
        SetLastErrorText(ERROR_INVALID_HANDLE, "The handle is invalid.");
        return INVALID_FILE_SIZE;
    }
    auto size = static_cast<std::uint64_t>(status.st_size);
    if (high != nullptr) *high = static_cast<DWORD>(size >> 32);
    return static_cast<DWORD>(size & 0xFFFFFFFF);
}

BOOL ReadFile(HANDLE file, void* data, DWORD size, DWORD* read, void*) {
    HandleObject* handle = FromHandle(file);
    if (read != nullptr) *read = 0;
    if (handle == nullptr || data == nullptr) {
        SetLastErrorText(ERROR_INVALID_HANDLE, "The handle is invalid.");
        return FALSE;
    }
    ssize_t n;
    do {
        n = ::read(handle->fd, data, size);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        SetErrnoError(ERROR_ACCESS_DENIED, "read");
        return FALSE;
    }
    if (read != nullptr) *read = static_cast<DWORD>(n);
    return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
    HandleObject* object = FromHandle(handle);
    if (object == nullptr) {
        SetLastErrorText(ERROR_INVALID_HANDLE, "The handle is invalid.");
        return FALSE;
    }
    if (object->ownsFd) ::close(object->fd);
    delete object;
    return TRUE;
}

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
    std::string path;
    char chunk[4096];
    if (::getcwd(chunk, sizeof chunk) == nullptr) {
        SetErrnoError(ERROR_ACCESS_DENIED, "getcwd");
        return 0;
    }
    path = chunk;
    if (buffer == nullptr || path.size() + 1 > size) return static_cast<DWORD>(path.size() + 1);
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

}  // namespace win32
