// How the explorer's OpenMP workers behave on a machine shared with other work. A worker that
// has no pass to run sleeps instead of spinning: spinning workers take whole time slices that
// other processes need, and a pass then waits for workers that the system has put aside. And
// there are never more workers than cores the process may run on.
#include <omp.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

// The OpenMP runtime reads its wait policy from the environment once, as the program loads and
// before any code of the program's own runs (even an early setenv is undone when the C library
// starts). So a run started without a policy sets it and starts the program again, once, with
// the same arguments; a policy the user set stays. Where the program cannot be started again,
// it runs on with the runtime's default. An export (--render) is not started again: its passes
// follow one another without pause, so its workers hardly wait, and it starts sooner.
__attribute__((constructor)) void SleepingWorkers(int argc, char** argv, char**) {
    if (std::getenv("OMP_WAIT_POLICY") != nullptr || argv == nullptr) return;
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--render") == 0) return;
    }
    if (setenv("OMP_WAIT_POLICY", "PASSIVE", 1) != 0) return;
    execv("/proc/self/exe", argv);
    unsetenv("OMP_WAIT_POLICY");
}

// Caps the workers at the cores of the process's affinity mask (a larger OMP_NUM_THREADS only
// makes workers queue for the same cores).
__attribute__((constructor)) void AtMostOneWorkerPerCore() {
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) != 0) return;
    const int available = CPU_COUNT(&cores);
    if (available > 0 && omp_get_max_threads() > available) omp_set_num_threads(available);
}

}  // namespace
