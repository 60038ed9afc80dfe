// The workers' wait policy and their number.
#include "WorkerPolicy.h"

#include <omp.h>
#include <sched.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Spins of a waiting export worker before it sleeps: about 0.2 ms (a pause is some 22 ns on the
// test machine), far longer than the gap between two passes; the runtime's default, 300,000, is
// some 6 ms. CPU time on 2 cores, the second start included, medians of five runs by turns: a
// 512 x 512 export of the home view with every point at 100,000 steps 0.053 s against 0.071 s, the
// home view at 1024 x 1024 until settled 0.194 s against 0.246 s, the deep 512 x 512 ones 0-5 %
// less; no wall time lost (1,000 spins did as well, 30,000 worse).
constexpr const char* kExportSpins = "10000";

void StartAgainWith(char** argv, const char* variable, const char* value) {
    if (std::getenv("OMP_WAIT_POLICY") != nullptr || std::getenv("GOMP_SPINCOUNT") != nullptr || argv == nullptr) return;
    // The program's own file, by its name: started through "/proc/self/exe" the process would be
    // named "exe". A file replaced since the start ("... (deleted)") is not started again.
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return;
    path[length] = '\0';
    if (access(path, X_OK) != 0) return;
    if (setenv(variable, value, 1) != 0) return;
    execv(path, argv);
    unsetenv(variable);
}

}  // namespace

void StartAgainWithSleepingWorkers(char** argv) { StartAgainWith(argv, "OMP_WAIT_POLICY", "PASSIVE"); }

void StartAgainWithBrieflySpinningWorkers(char** argv) { StartAgainWith(argv, "GOMP_SPINCOUNT", kExportSpins); }

void AtMostOneWorkerPerCore() {
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) != 0) return;
    const int available = CPU_COUNT(&cores);
    if (available > 0 && omp_get_max_threads() > available) omp_set_num_threads(available);
}
