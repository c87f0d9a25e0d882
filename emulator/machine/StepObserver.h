#pragma once

#include <cstdint>

#include "Quirks.h"

class CMachine;

// What the other value of a rule (the one not in force) would have done to a
// step that consulted the rule, as the interpreter found where it applied it.
enum class RuleEffect : uint8_t {
    NONE,           // the same as this value
    STEP,           // another outcome of the step: registers, PC or display
    INDEX,          // another I, which shows once an instruction reads I
                    // again, unless one sets it anew first
    ENDED_RUN,      // this value ended the Run after the step; the other would have gone on
    WOULD_END_RUN,  // the other value would have ended the Run after the step
};

// How a step met I: it read what I holds (the sprite, the BCD digits, the
// registers stored or loaded, the sum of FX1E), or set I whatever it held.
enum class IndexUse : uint8_t { NONE, READS, SETS };

// A rule that a step consulted, and what its other value would have done.
struct RuleDecision {
    uint8_t Quirks::*rule;
    RuleEffect effect;
};

// One call of Step in an observed Run, as the interpreter executed it.
struct StepRecord {
    static constexpr bool KEPT = true;

    bool fetched = false;    // an instruction ran; false ends the Run
    uint16_t address = 0;    // where it was fetched
    bool unknownOpcode = false;  // the machine warned of it as unknown
    IndexUse index = IndexUse::NONE;
    int decisionCount = 0;   // each rule at most once
    RuleDecision decisions[QUIRK_COUNT] = {};

    void Decided(uint8_t Quirks::*rule, RuleEffect effect)
    {
        if (decisionCount < QUIRK_COUNT) {
            decisions[decisionCount++] = {rule, effect};
        }
    }
    void Used(IndexUse use) { index = use; }
    void Unknown() { unknownOpcode = true; }
};

// The record of Run's fast path: it keeps nothing, and what the interpreter
// tells it compiles to nothing.
struct NoStepRecord {
    static constexpr bool KEPT = false;

    void Decided(uint8_t Quirks::*, RuleEffect) {}
    void Used(IndexUse) {}
    void Unknown() {}
};

// Watches the instructions that CMachine::Run executes, one at a time.
class CStepObserver {
public:
    // Before Run looks whether it may fetch: a key that ends a key wait is
    // not yet stored in its register.
    virtual void BeforeStep(const CMachine&) {}
    // After it: what the step did (nothing fetched ends the Run).
    virtual void AfterStep(const CMachine& machine, const StepRecord& step) = 0;

protected:
    ~CStepObserver() = default;
};
