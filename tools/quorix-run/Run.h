#pragma once

#include <cstdint>
#include <ctime>
#include <vector>

#include "KeyScript.h"
#include "Machine.h"
#include "Quirks.h"
#include "RunHost.h"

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

class CRun;

// Sees each tick of a run: the run as the tick begins, before its key events
// (a copy of it goes on from there), and the display at its end, before the
// timers count down.
class CTickObserver {
public:
    virtual void BeforeTick(const CRun&) {}
    virtual void AfterTick(const CMachine& machine, long tick) = 0;

protected:
    ~CTickObserver() = default;
};

struct RunEnd {
    long ticks = 0;  // run to the end; with fatal, the tick it cut short
    uint64_t instructions = 0;
    bool fatal = false;  // the machine's fatal error ended the run
};

// A run from a start that goes on a tick at a time, in a machine of its own,
// with random numbers and a record (g_Run) of its own: runs from one start go
// in step, each as it would go alone, also one that runs within the tick
// observer of another. A copy goes on from where the run is.
class CRun {
public:
    // The start's machine under the rules of the settings; the record answers
    // as the start, counting the warnings and beeps from 0.
    CRun(const RunStart& start, const RunSettings& settings);

    // Runs on until ticks ticks are done, each shown to the tick observer;
    // false once the fatal error has cut a tick short (End().ticks), which
    // leaves the machine where it stopped. The record is in g_Run meanwhile.
    bool RunTo(long ticks, CStepObserver* steps = nullptr, CTickObserver* tickObserver = nullptr);
    // The rules of the ticks to come.
    void SetRules(const Quirks& quirks) { m_Machine.m_Quirks = quirks; }
    // The machine's messages are no longer printed.
    void Silence() { m_Record.silent = true; }

    const CMachine& Machine() const { return m_Machine; }
    const RunEnd& End() const { return m_End; }
    // Its counts as of the last RunTo that ended (a copy made within one has
    // those of its start).
    const RunRecord& Record() const { return m_Record; }

private:
    // The C library's generator (rand), from which the machine draws its
    // numbers, has one state in force; a run keeps one of its own, in force
    // while it runs.
    class CRandomState {
    public:
        explicit CRandomState(unsigned seed);
        CRandomState(const CRandomState& other);
        CRandomState& operator=(const CRandomState& other);
        ~CRandomState();

        void PutInForce();

    private:
        // A state holds all of its position only while another is in force.
        void Leave() const;

        // The size of the library's own state: a seed draws the numbers that
        // srand's draws. The library writes the position into it on leaving.
        alignas(int32_t) mutable char m_State[128];
    };

    RunRecord m_Record;
    CRandomState m_Random;  // seeded as the record answers
    CMachine m_Machine;
    const KeyEvent* m_Key;  // the next key event
    const KeyEvent* m_LastKey;
    int32_t m_StepsPerTick;
    RunEnd m_End;
};

// Copies the start into g_Machine and runs it for ticks ticks. The machine's
// warnings and beeps of the run are counted in g_Run from 0.
RunEnd RunTicks(const RunStart& start, const RunSettings& settings, long ticks, CStepObserver* steps = nullptr,
                CTickObserver* tickObserver = nullptr);
