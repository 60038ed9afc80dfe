// The export's temporary file of records.
#include "CountsFile.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Free bytes for this user in the folder's file system; 0 where it cannot be told.
std::uint64_t FreeBytes(const std::string& folder) {
    struct statvfs info {};
    if (::statvfs(folder.c_str(), &info) != 0) return 0;
    // f_bavail counts the blocks open to unprivileged users, in units of f_frsize; widening first
    // makes the product 64-bit.
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

// An unnamed file in the folder: O_TMPFILE where the file system has it, else a name of its own
// that is removed at once.
int UnnamedFile(const std::string& folder) {
    const int file = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // These errors mean that O_TMPFILE itself is not supported here; a kernel that does not know
    // the flag sees a folder opened for writing and gives EISDIR. Any other failure is returned at
    // once with errno intact, since Create puts it in its message.
    if (file >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return file;
    std::string name = folder + "/orbisca-counts-XXXXXX";
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    // mkostemp has filled in the X's of `name`, so this removes the file just made. The open
    // descriptor keeps its data until it is closed.
    if (named >= 0) ::unlink(name.c_str());
    return named;
}

// Rounds up, so 1 byte reads as 1 MB and 1,048,577 bytes as 2 MB.
std::string Megabytes(std::uint64_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB"; }

}  // namespace

CountsFile::~CountsFile() {
    if (file >= 0) ::close(file);
}

bool CountsFile::Create(std::uint64_t values, const std::string& besideFolder, std::string& error) {
    // Four bytes a record: 1024 x 1024 records need 4,194,304 bytes.
    const std::uint64_t bytes = values * sizeof(std::uint32_t);
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string temporary = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
    const std::uint64_t temporaryFree = FreeBytes(temporary), besideFree = FreeBytes(besideFolder);
    // The space is only compared, not reserved, so Write can still run out later. A folder whose
    // free space cannot be told counts as having 0 bytes.
    if (temporaryFree >= bytes) {
        folder = temporary;
    } else if (besideFree >= bytes) {
        folder = besideFolder;
    } else {
        error = "the temporary file of the picture's counts needs " + Megabytes(bytes) + "; " + temporary + " has " +
                Megabytes(temporaryFree) + " free and " + besideFolder + " has " + Megabytes(besideFree) +
                " (TMPDIR names another folder)";
        return false;
    }
    file = UnnamedFile(folder);
    if (file < 0) {
        error = "no temporary file for the picture's counts in " + folder + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool CountsFile::Write(std::uint64_t at, const std::uint32_t* records, std::size_t count, std::string& error) {
    const auto* bytes = reinterpret_cast<const char*>(records);
    std::size_t left = count * sizeof *records;
    off_t offset = static_cast<off_t>(at * sizeof *records);
    // pwrite may take fewer bytes than asked, so pointer, remainder and offset advance together
    // until nothing is left; a count of 0 succeeds without a call.
    while (left > 0) {
        const ssize_t written = ::pwrite(file, bytes, left, offset);
        if (written <= 0) {
            // A return of 0 sets no errno, so it is reported as a full disk.
            error = "the temporary file of the picture's counts in " + folder + " could not be written: " +
                    std::strerror(written < 0 ? errno : ENOSPC);
            return false;
        }
        bytes += written;
        left -= static_cast<std::size_t>(written);
        offset += written;
    }
    return true;
}

bool CountsFile::Read(std::uint64_t at, std::uint32_t* records, std::size_t count, std::string& error) {
    auto* bytes = reinterpret_cast<char*>(records);
    std::size_t left = count * sizeof *records;
    off_t offset = static_cast<off_t>(at * sizeof *records);
    while (left > 0) {
        const ssize_t got = ::pread(file, bytes, left, offset);
        if (got < 0) {
            error = "the temporary file of the picture's counts could not be read back: " + std::string(std::strerror(errno));
            return false;
        }
        if (got == 0) {  // past what was written: records never written are 0 (still iterating)
            // Clears only the remainder: if 8 of 20 bytes were read before the end, the last 12
            // become 0.
            std::memset(bytes, 0, left);
            return true;
        }
        bytes += got;
        left -= static_cast<std::size_t>(got);
        offset += got;
    }
    return true;
}
