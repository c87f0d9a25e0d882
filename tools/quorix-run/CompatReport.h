#pragma once

#include <cstdint>
#include <cstdio>

#include "Run.h"
#include "TickPictures.h"

struct KnownProgram;

// What a run did whose outcome hangs on a rule in which CHIP-8 machines
// differ: for each rule of QUIRK_RULES, the instructions whose outcome the
// rule's other value (the one not in force) could have changed, how many and
// the first one's address; then, for each rule that had any, the tick at
// which the run with only that rule flipped first shows another picture.
// Besides, the opcodes the machine did not know.
//
// The machine says which rule each step consulted and what the rule's other
// value would have done (StepRecord); the report keeps the books where that
// shows only later: at the next read of I, or by the end of the tick. The run
// with a rule flipped goes as this one until a step that the other value
// would have changed; from there it runs beside this one (CTickPictures).
class CCompatReport : public CStepObserver, public CTickObserver {
public:
    // The settings of the run about to be watched, which the runs with a
    // rule flipped keep but for the rule; known, the entry of the image that
    // the loads recognised, or nullptr.
    void Begin(const RunSettings& settings, const KnownProgram* known = nullptr);

    void BeforeTick(const CRun& run) override;
    void AfterStep(const CMachine& machine, const StepRecord& step) override;
    void AfterTick(const CMachine& machine, long tick) override;
    // The machine where the fatal error ended the run.
    void EndFatally(const CMachine& machine);

    // For a recognised image the rules its entry gives; then a line for each
    // rule counted, then one for the unknown opcodes. Nothing when there is
    // none of these.
    void Print(FILE* out);

private:
    // The counts by the index of their rule in QUIRK_RULES, then this one.
    static constexpr int UNKNOWN_OPCODE = QUIRK_COUNT;
    static constexpr int KIND_COUNT = QUIRK_COUNT + 1;

    struct Count {
        long count;
        uint16_t first;
    };
    // An effect of a rule's other value that has not shown yet, and the
    // instruction of it.
    struct Pending {
        bool waiting;
        uint16_t address;
    };
    void Add(int kind, uint16_t address);
    void PrintRule(FILE* out, int rule, const PictureDifference& difference);

    RunSettings m_Settings;
    const KnownProgram* m_Known = nullptr;
    long m_Tick = 0;  // at hand
    CTickPictures m_Pictures;  // of the runs with a rule flipped, by rule
    Count m_Counts[KIND_COUNT] = {};

    // By rule: another I left by the last instruction that met I, which
    // shows when an instruction reads I before one sets it anew.
    Pending m_Index[QUIRK_COUNT] = {};
    // By rule, in the tick at hand: the last instruction after which the
    // other value would have ended the tick, which shows when another such
    // follows in the tick; the tick's last instruction, when this value ended
    // the tick after it, which shows when the tick had instructions to spare.
    Pending m_WouldEnd[QUIRK_COUNT] = {};
    Pending m_Ended[QUIRK_COUNT] = {};
    int32_t m_TickSteps = 0;
};
