#pragma once

#include <ctime>

// What the machine reported through its seams during a run, and the answers
// the run gives it.
struct RunRecord {
    int warnings = 0;
    int beeps = 0;
    bool restartAnswer = false;
    bool seeded = false;     // SeedTime returns seed instead of the real time
    std::time_t seed = 0;
    bool silent = false;     // the warnings and the fatal error are not printed
};

extern RunRecord g_Run;

// Thrown by the machine's fatal error (after its message is printed): it ends
// the run where it is caught.
struct MachineFatalError {};
