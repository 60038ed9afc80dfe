// The framework's process entry, for a program's main to call once it has done what must come
// before any window: the command line joined as Windows hands it over, the framework's WinMain
// run, and its result turned into the process's exit code.
#pragma once

int RunWindowsProcess(int argc, char** argv);
