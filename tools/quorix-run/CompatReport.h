#pragma once

#include <cstdint>
#include <cstdio>

#include "Run.h"
#include "TickPictures.h"

// What a run did whose outcome hangs on a rule in which CHIP-8 machines
// differ: for each rule of QUIRK_RULES, the instructions whose outcome the
// rule's other value (the one not in force) could have changed, how many and
// the first one's address; then, for each rule that had any, the tick at
// which the run, repeated from its start with only that rule flipped, first
// shows another picture. Besides, the opcodes the machine did not know.
class CCompatReport : public CStepObserver, public CTickObserver {
public:
    // The run about to be watched: its start (which must outlive the report),
    // its settings and its length, all of which the repetitions keep.
    void Begin(const RunStart& start, const RunSettings& settings, long ticks);

    void BeforeStep(const CMachine& machine) override;
    void AfterStep(const CMachine& machine, bool fetched) override;
    void AfterTick(const CMachine& machine, long tick) override;
    // The machine where the fatal error ended the run.
    void EndFatally(const CMachine& machine);

    // A line for each rule counted, after the run once more under its other
    // value (in g_Machine and g_Run), then one for the unknown opcodes;
    // nothing when nothing was counted.
    void Print(FILE* out);

private:
    // The counts by the index of their rule in QUIRK_RULES, then this one.
    static constexpr int UNKNOWN_OPCODE = QUIRK_COUNT;
    static constexpr int KIND_COUNT = QUIRK_COUNT + 1;

    struct Count {
        long count;
        uint16_t first;
    };
    void Add(int kind, uint16_t address);
    void PrintRule(FILE* out, int rule);

    const RunStart* m_Start = nullptr;
    RunSettings m_Settings;
    long m_Ticks = 0;
    CTickPictures m_Pictures;
    Count m_Counts[KIND_COUNT] = {};

    // The instruction at hand, between BeforeStep and AfterStep: what
    // BeforeStep found of it.
    uint16_t m_Address = 0;
    uint16_t m_Opcode = 0;
    int m_Warnings = 0;
    bool m_RuleMatters[QUIRK_COUNT] = {};  // the rules decided before the step
    bool m_LogicTried = false;             // 8XY1/2/3: VF under the other logic rule
    uint8_t m_OtherVf = 0;

    // The last FX55/FX65 whose I was not read again since, while it was not
    // set anew either.
    bool m_IndexPending = false;
    uint16_t m_IndexAddress = 0;

    // The tick at hand: its instructions, its last DXYN, and whether that is
    // not yet counted and whether it was the last instruction.
    int32_t m_TickSteps = 0;
    uint16_t m_SpriteAddress = 0;
    bool m_SpritePending = false;
    bool m_SpriteLast = false;
};

// Whether a warning of the machine (its format text) is the one about an
// unknown opcode.
bool IsUnknownOpcodeWarning(const char* format);
