#pragma once

#include <cstdio>
#include <ctime>

// What the machine reported through its seams during a run, and the answers
// the run gives it.
struct RunRecord {
    int warnings = 0;
    const char* lastWarningFormat = nullptr;  // the machine's format text of the last warning
    int beeps = 0;
    bool restartAnswer = false;
    bool seeded = false;     // SeedTime returns seed instead of the real time
    std::time_t seed = 0;
    // With --trace: the file, and the line of the instruction being executed,
    // which a fatal error writes before the process ends.
    FILE* trace = nullptr;
    const char* pendingTraceLine = nullptr;
    // Finishes the other outputs when a fatal error ends the process.
    void (*beforeFatalExit)() = nullptr;
};

extern RunRecord g_Run;
