#pragma once

// What the machine reported through its seams during a run.
struct RunRecord {
    int warnings = 0;
    int beeps = 0;
    bool restartAnswer = false;
};

extern RunRecord g_Run;
