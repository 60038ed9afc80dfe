// The workers' wait policy and their number.
#include "WorkerPolicy.h"

#include <omp.h>
#include <sched.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

void StartAgainWithSleepingWorkers(char** argv) {
    if (std::getenv("OMP_WAIT_POLICY") != nullptr || argv == nullptr) return;
    // The program's own file, by its name: started through "/proc/self/exe" the process would be
    // named "exe". A file replaced since the start ("... (deleted)") is not started again.
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return;
    path[length] = '\0';
    if (access(path, X_OK) != 0) return;
    if (setenv("OMP_WAIT_POLICY", "PASSIVE", 1) != 0) return;
    execv(path, argv);
    unsetenv("OMP_WAIT_POLICY");
}

void AtMostOneWorkerPerCore() {
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) != 0) return;
    const int available = CPU_COUNT(&cores);
    if (available > 0 && omp_get_max_threads() > available) omp_set_num_threads(available);
}
