// The export's destination check.
#include "Destination.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

// Rehearses in the target folder the steps that give a finished picture its name, and turns the
// first failure into a message. Plain lookups come first, so the probe file is made only in an
// existing folder where the path is still free.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    // For "/a.png" the slash is at 0 and substr would give an empty string, so the root is named
    // outright.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string DestinationProblem(const std::string& path) {
    const std::string folder = FolderOf(path);
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        return "cannot write " + path + ": the folder " + folder + " " +
               (errno == ENOENT ? std::string("does not exist") : std::string("cannot be reached (") + std::strerror(errno) + ")");
    }
    if (!S_ISDIR(info.st_mode)) return "cannot write " + path + ": " + folder + " is not a folder";
    // lstat does not follow links, so a symbolic link whose target is missing also counts as
    // existing.
    if (::lstat(path.c_str(), &info) == 0) return path + " exists; an export never replaces a file";
    // A probe file of our own, and a second name for it: what writing the picture will do.
    std::string probe = folder + "/.orbisca-probe-" + std::to_string(::getpid()) + "-XXXXXX";
    const int file = ::mkstemp(probe.data());
    if (file < 0) return "cannot write " + path + ": no file can be made in " + folder + " (" + std::strerror(errno) + ")";
    ::close(file);
    const std::string second = probe + ".link";
    const bool linked = ::link(probe.c_str(), second.c_str()) == 0;
    // Kept for the message, because the unlink that follows may change errno.
    const int linkError = errno;
    ::unlink(probe.c_str());
    if (!linked) {
        return "cannot write " + path + ": the folder " + folder + " does not let a finished file take its name (" +
               std::strerror(linkError) + ")";
    }
    ::unlink(second.c_str());
    return std::string();
}
