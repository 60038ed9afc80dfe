/*
 * Changes process-wide state for the length of a scope and then puts it back: one class swaps the
 * working directory, the other descriptor 1. Each constructor saves what it replaces for its
 * destructor, so nested objects of the same class must end in reverse order. Captured output is
 * read back from the file through ReadFile, or from the master side of the pseudo-terminal.
 */
#include "support/TempDirectory.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

TempDirectory::TempDirectory() {
    // mkdtemp replaces the X characters in place, so this must be a writable array.
    char pattern[] = "/tmp/kez-test-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = pattern;
    previous = std::filesystem::current_path().string();
    std::filesystem::current_path(path);
}

TempDirectory::~TempDirectory() {
    // The process leaves the directory before it is removed.
    std::filesystem::current_path(previous);
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

StdoutCapture::StdoutCapture(Sink sink) {
    int fd = -1;
    if (sink == Sink::File) {
        char pattern[] = "/tmp/kez-stdout-XXXXXX";
        fd = mkstemp(pattern);
        if (fd < 0) throw std::runtime_error("mkstemp failed");
        file = pattern;
    } else {
        terminal = posix_openpt(O_RDWR | O_NOCTTY);
        if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) {
            throw std::runtime_error("no pseudo-terminal");
        }
        fd = open(ptsname(terminal), O_RDWR | O_NOCTTY);
        if (fd < 0) throw std::runtime_error("opening the pseudo-terminal failed");
        termios mode{};
        tcgetattr(fd, &mode);
        cfmakeraw(&mode);  // bytes pass unchanged (no CR LF translation)
        tcsetattr(fd, TCSANOW, &mode);
        // Lets the read loop in Take() end with -1 once the terminal is drained, instead of
        // waiting for more.
        fcntl(terminal, F_SETFL, O_NONBLOCK);
    }
    // Text buffered earlier belongs to the old target and must go out before descriptor 1 changes.
    std::fflush(stdout);
    savedFd = dup(STDOUT_FILENO);
    dup2(fd, STDOUT_FILENO);
    close(fd);
}

StdoutCapture::~StdoutCapture() {
    std::fflush(stdout);
    dup2(savedFd, STDOUT_FILENO);
    close(savedFd);
    if (terminal >= 0) close(terminal);
    if (!file.empty()) std::remove(file.c_str());
}

std::string StdoutCapture::Take() {
    std::fflush(stdout);
    if (terminal >= 0) {
        std::string fresh;
        char buffer[4096];
        for (ssize_t n; (n = read(terminal, buffer, sizeof buffer)) > 0;) fresh.append(buffer, static_cast<std::size_t>(n));
        return fresh;
    }
    std::string all = ReadFile(file);
    // The file holds everything since the start: after "ab" was taken and "cd" written, consumed
    // is 2 and "cd" is returned.
    std::string fresh = all.substr(consumed);
    consumed = all.size();
    return fresh;
}

std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace testsupport
