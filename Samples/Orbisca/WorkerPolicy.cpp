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
// some 6 ms. 512 x 512 exports, 2 cores, CPU time: the home view with every point at 100,000
// steps 0.040 s against 0.098 s, deep views 5-12 % less, and no wall time lost (1,000 and 30,000
// spins were no better).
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
