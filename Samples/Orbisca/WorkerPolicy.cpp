// How the explorer's OpenMP workers behave on a machine shared with other work. A worker that
// has no pass to run sleeps instead of spinning: spinning workers take whole time slices that
// other processes need, and a pass then waits for workers that the system has put aside. And
// there are never more workers than cores the process may run on.
#include <omp.h>
#include <sched.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The OpenMP runtime reads its environment while it initialises, before any constructor of the
// program runs; the program's pre-initialisation functions run earlier still. A wait policy that
// the user set stays.
void PreferSleepingWorkers(int, char**, char**) { setenv("OMP_WAIT_POLICY", "PASSIVE", 0); }

__attribute__((section(".preinit_array"), used)) void (*const preferSleepingWorkers)(int, char**, char**) =
    PreferSleepingWorkers;

// Caps the workers at the cores of the process's affinity mask (a larger OMP_NUM_THREADS only
// makes workers queue for the same cores).
__attribute__((constructor)) void AtMostOneWorkerPerCore() {
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) != 0) return;
    const int available = CPU_COUNT(&cores);
    if (available > 0 && omp_get_max_threads() > available) omp_set_num_threads(available);
}

}  // namespace
