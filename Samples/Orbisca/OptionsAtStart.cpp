// Reads the command line as the program starts, before the framework opens its window: --help
// prints the options, a bad option ends the run with its message and exit code 2. Linked into
// the programs only (test programs have command lines of their own).
#include "ExplorerOptions.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

__attribute__((constructor)) void ReadOptions(int argc, char** argv, char**) {
    if (argv == nullptr || argc < 1) return;
    const std::string program = argv[0] != nullptr ? argv[0] : "Orbisca";
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    if (!ExplorerOptions::Parse(arguments, ExplorerOptions::AtStart(), error)) {
        std::fprintf(stderr, "%s: %s\n%s", program.c_str(), error.c_str(), ExplorerOptions::Usage(program).c_str());
        std::exit(2);
    }
    if (ExplorerOptions::AtStart().help) {
        std::fputs(ExplorerOptions::Usage(program).c_str(), stdout);
        std::exit(0);
    }
}

}  // namespace
