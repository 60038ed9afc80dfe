// The console lines that a piece of code prints, for tests of the exact messages.
#pragma once

#include "diagnostics/Console.h"

#include <string>
#include <vector>

namespace testsupport {

// Console lines added by `step`, oldest first (at most the last 20).
template <class Step>
std::vector<std::string> ConsoleLinesOf(Step step) {
    Console::Print("--marker--");
    step();
    std::vector<std::string> lines;
    for (int i = 0; i < 20 && Console::GetLine(i) != "--marker--"; ++i) lines.insert(lines.begin(), Console::GetLine(i));
    return lines;
}

}  // namespace testsupport
