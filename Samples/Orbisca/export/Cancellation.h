// Stopping a long piece of work from outside: Ctrl+C (SIGINT) and SIGTERM, caught for the
// lifetime of a Cancellation and turned into a token that every long phase of the work asks
// between its steps. The work then ends the way its caller chooses (nothing left behind, or what
// was computed kept) and the process leaves with the shell's code for the signal, 128 + its
// number (130 for Ctrl+C, 143 for SIGTERM).
#pragma once

#include <csignal>

class Cancellation {
public:
    Cancellation();
    ~Cancellation();
    Cancellation(const Cancellation&) = delete;
    Cancellation& operator=(const Cancellation&) = delete;

    // Whether a signal has come (the first one counts).
    bool Requested() const;
    // 128 + the signal's number; 0 while none has come.
    int ExitCode() const;

private:
    struct sigaction previousInterrupt {};
    struct sigaction previousTerminate {};
};
