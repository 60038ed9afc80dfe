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

// Carries out the Win32 file calls on POSIX descriptors. CreateFileA wraps a descriptor in a
// heap-allocated HandleObject; the seek, read, write, flush and size calls unwrap it through
// FromHandle, and CloseHandle frees it. Failing calls leave a code and a text through
// SetLastErrorText. Test faults and the shared writeBudget make calls fail on purpose.
// ReadRegularFile works without handles and gives its reason in a string.
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_SEEK = 25;

// Maps both invalid forms to null so that callers need a single check. It cannot recognise a
// handle that was already closed or that came from FindFirstFileA.
HandleObject* FromHandle(HANDLE handle) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
    return static_cast<HandleObject*>(handle);
}

// Call this straight after the failed system call, while errno is still its own. The code is the
// caller's choice; the text carries the actual cause.
void SetErrnoError(DWORD code, const char* what) {
    SetLastErrorText(code, std::string(what) + ": " + std::strerror(errno));
}

constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;

// A test's full disk: bytes that may still be written to files (negative: no limit).
std::int64_t writeBudget = -1;

}  // namespace

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD, void*, DWORD disposition, DWORD, HANDLE) {
    if (platform::FaultActive(platform::testing::Fault::CreateFile) || name == nullptr) {
        SetLastErrorText(ERROR_ACCESS_DENIED, "Access is denied.");
        return INVALID_HANDLE_VALUE;
    }
    bool reads = (access & GENERIC_READ) != 0, writes = (access & GENERIC_WRITE) != 0;
    // With neither access bit set, the file is opened for reading.
    int flags = O_CLOEXEC | (reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY);
    if (disposition == OPEN_ALWAYS) flags |= O_CREAT;
    if (disposition == CREATE_ALWAYS) flags |= O_CREAT | O_TRUNC;
    // O_EXCL makes the check for an existing name and the creation one step. A disposition that
    // matches none of these tests adds no flag, so the file must exist.
    if (disposition == CREATE_NEW) flags |= O_CREAT | O_EXCL;
    // A file opened only for reading must be a regular file: a named pipe would block the open
    // (or the reads) for ever, and a device such as /dev/zero never ends.
    if (!writes) flags |= O_NONBLOCK;
    int fd = ::open(name, flags, 0644);
    if (fd < 0) {
        SetErrnoError(ERROR_ACCESS_DENIED, name);
        return INVALID_HANDLE_VALUE;
    }
    // The check looks at the open descriptor, not the name, so the file cannot be exchanged
    // between check and use. O_NONBLOCK is needed only until then and is cleared afterwards.
    if (!writes) {
        struct stat status {};
        if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
            ::close(fd);
            SetLastErrorText(ERROR_ACCESS_DENIED, std::string(name) + ": not a regular file");
            return INVALID_HANDLE_VALUE;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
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
    // The two halves form one signed 64-bit offset. The cast to DWORD keeps the sign of the low
    // half out of the high half: high -1 with low -10 gives -10, and high 1 with low 0 gives
    // 4294967296.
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
        // Only handles that own their descriptor use up the budget, so console output is exempt.
        // With a budget of 10 and 25 bytes to write, 10 go out, *written becomes 10 and the call
        // fails. A write that fits exactly succeeds and leaves 0.
        if (handle->ownsFd && writeBudget >= 0 && static_cast<std::int64_t>(size - done) > writeBudget) {
            // The test's disk is full: what fits is written, then the write fails.
            ssize_t n = writeBudget > 0 ? ::write(handle->fd, bytes + done, static_cast<std::size_t>(writeBudget)) : 0;
            if (n > 0) done += static_cast<DWORD>(n);
            // The disk stays full until FailWritesAfter sets a new budget.
            writeBudget = 0;
            SetLastErrorText(ERROR_DISK_FULL, "There is not enough space on the disk.");
            if (written != nullptr) *written = done;
            return FALSE;
        }
        // write may take fewer bytes than asked, so the loop goes on from `done` until everything
        // is out.
        ssize_t n = ::write(handle->fd, bytes + done, size - done);
        if (n > 0 && handle->ownsFd && writeBudget >= 0) writeBudget -= n;
        // A signal that arrived before any byte was written is no failure; the same range is tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            SetErrnoError(ERROR_ACCESS_DENIED, "write");
            // Earlier rounds may already have put bytes in the file, so the caller learns how
            // many.
            if (written != nullptr) *written = done;
            return FALSE;
        }
        done += static_cast<DWORD>(n);
    }
    if (written != nullptr) *written = done;
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
    HandleObject* handle = FromHandle(file);
    if (handle == nullptr) {
        SetLastErrorText(ERROR_INVALID_HANDLE, "The handle is invalid.");
        return FALSE;
    }
    if (platform::FaultActive(platform::testing::Fault::FlushFileBuffers)) {
        SetLastErrorText(ERROR_DISK_FULL, "There is not enough space on the disk.");
        return FALSE;
    }
    if (::fsync(handle->fd) != 0) {
        SetErrnoError(ERROR_ACCESS_DENIED, "fsync");
        return FALSE;
    }
    return TRUE;
}

BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
    if (from == nullptr || to == nullptr || platform::FaultActive(platform::testing::Fault::MoveFile)) {
        SetLastErrorText(ERROR_ACCESS_DENIED, "Access is denied.");
        return FALSE;
    }
    // rename replaces an existing target without asking, so a missing flag has to be honoured
    // before it.
    if (!(flags & MOVEFILE_REPLACE_EXISTING) && ::access(to, F_OK) == 0) {
        SetLastErrorText(ERROR_ALREADY_EXISTS, std::string(to) + ": Cannot create a file when that file already exists.");
        return FALSE;
    }
    // Within one file system the name changes in one step: a reader finds the old file or the new
    // one, never a mixture. Between file systems rename fails.
    if (::rename(from, to) != 0) {
        SetErrnoError(ERROR_ACCESS_DENIED, to);
        return FALSE;
    }
    if (flags & MOVEFILE_WRITE_THROUGH) {
        // The new name reaches the disk with its folder.
        std::string folder = to;
        std::size_t slash = folder.rfind('/');
        // "a/b.txt" gives "a", "/b.txt" gives "/" and "b.txt" gives ".".
        folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : folder.substr(0, slash));
        int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // Trouble with the folder does not fail the call, since the rename has already taken
        // place.
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
    return TRUE;
}

BOOL DeleteFileA(LPCSTR name) {
    if (name == nullptr || ::unlink(name) != 0) {
        SetErrnoError(ERROR_ACCESS_DENIED, name ? name : "(null)");
        return FALSE;
    }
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
    // A size of 4294967301 comes back as 5 with *high set to 1, so pass `high` when a file may
    // reach 4 GiB.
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
        // One successful read is enough: it may bring fewer bytes than asked, and the end of the
        // file shows as TRUE with *read at 0.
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
    // The handle from GetStdHandle does not own its descriptor, so closing it leaves standard
    // output open.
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
    // Too small a buffer returns the size needed, zero included; success returns the length
    // without it. For "/tmp", a size of 4 returns 5 and writes nothing, while 5 returns 4.
    if (buffer == nullptr || path.size() + 1 > size) return static_cast<DWORD>(path.size() + 1);
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

}  // namespace win32

namespace platform::testing {

void FailWritesAfter(std::int64_t bytes) { win32::writeBudget = bytes; }

}  // namespace platform::testing

namespace platform {

// Whenever this returns false, `bytes` is empty and `why` holds the reason; on success `why` is
// left as it was.
bool ReadRegularFile(const std::string& path, std::size_t largest, std::string& bytes, std::string& why) {
    bytes.clear();
    // O_NONBLOCK keeps a named pipe without a writer from blocking here, before the type check can
    // refuse it.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        why = "not a regular file";
        return false;
    }
    // The limit is checked before the resize, so an oversized file costs no memory.
    if (static_cast<std::uint64_t>(status.st_size) > largest) {
        ::close(fd);
        why = "larger than " + std::to_string(largest) + " bytes";
        return false;
    }
    bytes.resize(static_cast<std::size_t>(status.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::read(fd, &bytes[done], bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            ::close(fd);
            bytes.clear();
            return false;
        }
        if (n == 0) break;  // shorter now than when it was measured
        done += static_cast<std::size_t>(n);
    }
    // Cuts off the unread tail: 100 bytes measured but 60 read leaves 60. Growth after measuring
    // is ignored.
    bytes.resize(done);
    ::close(fd);
    return true;
}

}  // namespace platform
