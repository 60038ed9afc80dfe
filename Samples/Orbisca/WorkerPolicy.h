// How the explorer's OpenMP workers behave on a machine shared with other work, and how an
// export's do. An explorer's worker that has no pass to run sleeps instead of spinning: spinning
// workers take whole time slices that other processes need, and a pass then waits for workers
// that the system has put aside. An export's passes follow one another, so its workers spin, but
// only briefly: the runtime's default spin (some milliseconds) burnt a second core through every
// stretch of work in one thread (a set-up, compacting the list, writing the file). And there are
// never more workers than cores the process may run on.
#pragma once

// The OpenMP runtime reads its wait policy from the environment once, as the program loads and
// before any code of the program's own runs (even an early setenv is undone when the C library
// starts). So a run started without a policy (neither OMP_WAIT_POLICY nor GOMP_SPINCOUNT) sets one
// and starts the program again, once, from the same file and with the same arguments, so that it
// keeps its name ("Orbisca" in ps, top and pgrep); a policy the user set stays. Where the program
// cannot be started again, it runs on with the runtime's default. Each returns only where the
// program goes on in this process.
void StartAgainWithSleepingWorkers(char** argv);
void StartAgainWithBrieflySpinningWorkers(char** argv);

// Caps the workers at the cores of the process's affinity mask (a larger OMP_NUM_THREADS only
// makes workers queue for the same cores).
void AtMostOneWorkerPerCore();
