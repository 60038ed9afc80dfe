// Signals as a cancellation token.
#include "Cancellation.h"

namespace {

// A handler stores the first signal's number in one process-wide flag, which the token's queries
// read. Construction clears the flag before installing the handler, and destruction puts the
// previous handlers back.
volatile std::sig_atomic_t caught = 0;

void OnSignal(int signal) {
    if (caught == 0) caught = signal;
}

}  // namespace

Cancellation::Cancellation() {
    caught = 0;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousInterrupt);
    sigaction(SIGTERM, &action, &previousTerminate);
}

Cancellation::~Cancellation() {
    sigaction(SIGINT, &previousInterrupt, nullptr);
    sigaction(SIGTERM, &previousTerminate, nullptr);
}

bool Cancellation::Requested() const { return caught != 0; }

int Cancellation::ExitCode() const { return caught != 0 ? 128 + caught : 0; }
