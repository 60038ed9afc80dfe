// The explorer's start, in the order it happens:
//   1. the command line is read: --help prints the options and a bad option ends the run with
//      its message (exit code 2), before anything else is done;
//   2. an export (--render) sets its workers to spin only briefly while they wait (the program
//      starts itself again once for that), caps them at the cores it may use, runs without a
//      window and ends the program with its exit code;
//   3. otherwise the workers are set to sleep while they wait (again by a second start) and
//      capped at the cores, and the framework's entry opens the window and runs the frames.
#include "ExplorerOptions.h"
#include "WorkerPolicy.h"
#include "export/ExportPicture.h"

#include "app/ProcessEntry.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::string program = argc > 0 && argv[0] != nullptr ? argv[0] : "Orbisca";
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    ExplorerOptions& options = ExplorerOptions::AtStart();
    std::string error;
    if (!ExplorerOptions::Parse(arguments, options, error)) {
        std::fprintf(stderr, "%s: %s\n%s", program.c_str(), error.c_str(), ExplorerOptions::Usage(program).c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(ExplorerOptions::Usage(program).c_str(), stdout);
        return 0;
    }
    if (options.render) {
        StartAgainWithBrieflySpinningWorkers(argv);
        AtMostOneWorkerPerCore();
        return RunExport(options);
    }
    StartAgainWithSleepingWorkers(argv);
    AtMostOneWorkerPerCore();
    return kez::RunProcess(argc, argv);
}
