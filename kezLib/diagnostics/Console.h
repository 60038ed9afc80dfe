// The framework's one message channel: every line goes to a 20-line history, the screen console
// and the log file "system.log"; lines reported before the outputs open wait in a pending buffer.
// Depends on the platform layer's console and file operations. Main thread only.
#pragma once

#include <cstdint>
#include <string>

class Console {
public:
    // Flags of Init.
    static constexpr int ConsoleScreen = 1;
    static constexpr int ConsoleFile = 2;
    static constexpr int HistorySize = 20;
    static constexpr int LineBufferSize = 2000;

    // Formats a line printf-style (at most 1999 characters; longer text is cut) and adds it. A
    // "$" in a text argument is written as "$$", so that names print as they are.
    static void Print(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // Adds a finished line: history first, then the open outputs or the pending buffer.
    static void AddLine(const char* text);
    // History line `index` (0 = newest); empty for 20 and above.
    static std::string GetLine(int index);
    // How many lines have been added since the process started (to tell which history lines are
    // newer than a moment).
    static std::uint64_t LinesAdded();
    // A line without its colour codes: "$$" as "$", "$n" dropped (as the log file has it).
    static std::string PlainText(const std::string& line);
    // Opens the outputs named by the flags and writes out the pending lines.
    static void Init(int flags);
    // Adds the closing lines and closes both outputs; later lines collect in the pending buffer
    // again.
    static void DeInit();
    // Closes both outputs without adding a line (the way out after an uncaught error, whose
    // report stays the last line of the log).
    static void CloseOutputs();
};
