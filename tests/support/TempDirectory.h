// Test helpers: a fresh working directory for the length of a test, and a capture of what the
// process writes to its standard output (the screen console).
#pragma once

#include <string>

namespace testsupport {

// Creates an empty directory and makes it the working directory; restores and removes on exit.
class TempDirectory {
public:
    TempDirectory();
    ~TempDirectory();
    const std::string& Path() const { return path; }

private:
    std::string path;
    std::string previous;
};

// Sends standard output to a file, or to a pseudo-terminal as a terminal program sees it,
// while alive; Take() returns what was written since the last call.
class StdoutCapture {
public:
    enum class Sink { File, Terminal };
    explicit StdoutCapture(Sink sink = Sink::File);
    ~StdoutCapture();
    std::string Take();

private:
    int savedFd;
    std::string file;             // Sink::File
    int terminal = -1;            // Sink::Terminal: the pseudo-terminal's master side
    std::size_t consumed = 0;
};

// The whole content of a file, or "" when it does not exist.
std::string ReadFile(const std::string& name);

}  // namespace testsupport
