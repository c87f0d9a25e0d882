#pragma once

#include <cstdint>
#include <ctime>
#include <vector>

#include "KeyScript.h"
#include "Machine.h"
#include "Quirks.h"

// Where a run starts: the machine with its program (or state) loaded, and
// what the world does to it. Runs from the same start under the same
// settings end alike, unless the start takes its seed from the clock.
struct RunStart {
    CMachine machine;
    std::vector<KeyEvent> keys;  // by tick
    bool seeded = false;         // seed is used instead of the clock
    std::time_t seed = 0;
    bool restartAnswer = false;  // to the Game Over question of 00FD
};

// What may differ between runs from the same start.
struct RunSettings {
    int32_t opcodesPerTick = 15;
    Quirks quirks = DEFAULT_QUIRKS;  // the rules in force, over those of the start's machine
    // The machine's warnings and its fatal error are counted but not printed:
    // a run repeated to be compared says nothing of its own.
    bool silent = false;
};

// Sees the display at the end of each tick, before the timers count down.
class CTickObserver {
public:
    virtual void AfterTick(const CMachine& machine, long tick) = 0;

protected:
    ~CTickObserver() = default;
};

struct RunEnd {
    long ticks = 0;  // run to the end; with fatal, the tick it cut short
    uint64_t instructions = 0;
    bool fatal = false;  // the machine's fatal error ended the run
};

// Copies the start into g_Machine and runs it for ticks ticks. The machine's
// warnings and beeps of the run are counted in g_Run from 0.
RunEnd RunTicks(const RunStart& start, const RunSettings& settings, long ticks, CStepObserver* steps = nullptr,
                CTickObserver* tickObserver = nullptr);
