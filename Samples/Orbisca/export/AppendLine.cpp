// Whole-line appends.
#include "AppendLine.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Hands the line and its newline to a single write on a descriptor opened for appending, and cuts
// a short write off again before closing.
bool AppendWholeLine(const std::string& path, const std::string& line, std::string& why) {
    const int file = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (file < 0) {
        why = std::strerror(errno);
        return false;
    }
    const std::string whole = line + "\n";
    const ssize_t written = ::write(file, whole.data(), whole.size());
    // Saved at once, because later calls may change errno.
    const int writeError = errno;
    bool ok = written == static_cast<ssize_t>(whole.size());
    if (!ok) {
        why = written < 0 ? std::strerror(writeError) : "the disk took only part of the line";
        // With O_APPEND the part written ends at the file offset: cut it off again.
        if (written > 0) {
            // With 10 bytes written and the offset now at 110, the file is cut to 100.
            const off_t end = ::lseek(file, 0, SEEK_CUR);
            if (end >= written && ::ftruncate(file, end - written) != 0) why += "; the part written stays";
        }
    }
    // A failing close is reported only when the write succeeded, so `why` keeps the first reason.
    if (::close(file) != 0 && ok) {
        why = std::strerror(errno);
        ok = false;
    }
    return ok;
}
