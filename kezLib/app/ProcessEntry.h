// The framework's process entry, for a program's main to call once it has done what comes before
// any window (its command line, a run without a window): the command line joined as Windows
// hands it over, WinMain run, and its result made the process's exit code.
#pragma once

namespace kez {

int RunProcess(int argc, char** argv);

}  // namespace kez
