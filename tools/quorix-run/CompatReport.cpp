#include "CompatReport.h"

#include "KnownPrograms.h"
#include "Machine.h"

namespace {

const char UNKNOWN_OPCODE_TEXT[] = "unknown-opcode";
const char UNKNOWN_OPCODE_MEANING[] = "opcodes this machine does not know; each was a warning";

// The index of the rule of that field in QUIRK_RULES; every decision's rule
// is one of them.
int RuleOf(uint8_t Quirks::*field)
{
    for (int rule = 0; rule < QUIRK_COUNT; ++rule) {
        if (QUIRK_RULES[rule].field == field) {
            return rule;
        }
    }
    return -1;
}

} // namespace

void CCompatReport::Begin(const RunSettings& settings, const KnownProgram* known)
{
    m_Settings = settings;
    m_Known = known;
    Quirks flipped[QUIRK_COUNT];
    for (int rule = 0; rule < QUIRK_COUNT; ++rule) {
        flipped[rule] = WithOtherValue(settings.quirks, QUIRK_RULES[rule].field);
    }
    m_Pictures.Begin(flipped, QUIRK_COUNT);
}

void CCompatReport::BeforeTick(const CRun& run)
{
    m_Pictures.BeforeTick(run);
}

void CCompatReport::AfterStep(const CMachine&, const StepRecord& step)
{
    if (!step.fetched) {
        return;
    }
    ++m_TickSteps;
    // An instruction followed the one after which the tick ended early.
    for (Pending& ended : m_Ended) {
        ended.waiting = false;
    }
    if (step.unknownOpcode) {
        Add(UNKNOWN_OPCODE, step.address);
        return;
    }
    if (step.index == IndexUse::NONE && step.decisionCount == 0) {
        return;  // most steps
    }

    // Another I left earlier shows where this step reads I; once a step has
    // met I, only its own rules can have left another.
    if (step.index == IndexUse::READS) {
        for (int rule = 0; rule < QUIRK_COUNT; ++rule) {
            if (m_Index[rule].waiting) {
                Add(rule, m_Index[rule].address);
            }
        }
    }
    if (step.index != IndexUse::NONE) {
        for (Pending& index : m_Index) {
            index = {false, step.address};
        }
    }
    for (int i = 0; i < step.decisionCount; ++i) {
        const int rule = RuleOf(step.decisions[i].rule);
        if (step.decisions[i].effect != RuleEffect::NONE) {
            m_Pictures.Diverges(rule, m_Tick);
        }
        switch (step.decisions[i].effect) {
        case RuleEffect::NONE:
            break;
        case RuleEffect::STEP:
            Add(rule, step.address);
            break;
        case RuleEffect::INDEX:
            m_Index[rule] = {true, step.address};
            break;
        case RuleEffect::WOULD_END_RUN:
            if (m_WouldEnd[rule].waiting) {
                Add(rule, m_WouldEnd[rule].address);
            }
            m_WouldEnd[rule] = {true, step.address};
            break;
        case RuleEffect::ENDED_RUN:
            m_Ended[rule] = {true, step.address};
            break;
        }
    }
}

void CCompatReport::AfterTick(const CMachine& machine, long tick)
{
    const bool cutShort = m_TickSteps < StepsPerTick(m_Settings.opcodesPerTick);
    for (int rule = 0; rule < QUIRK_COUNT; ++rule) {
        if (m_Ended[rule].waiting && cutShort) {
            Add(rule, m_Ended[rule].address);
        }
        m_Ended[rule].waiting = false;
        m_WouldEnd[rule].waiting = false;
    }
    m_TickSteps = 0;
    m_Pictures.AfterTick(machine, tick);
    m_Tick = tick + 1;
}

void CCompatReport::EndFatally(const CMachine& machine)
{
    m_Pictures.EndFatally(machine, m_Tick);
}

void CCompatReport::Add(int kind, uint16_t address)
{
    Count& count = m_Counts[kind];
    if (count.count == 0) {
        count.first = address;
        if (kind != UNKNOWN_OPCODE) {
            m_Pictures.Compare(kind);
        }
    }
    ++count.count;
}

void CCompatReport::Print(FILE* out)
{
    // The lines below say what a flip did, which is not always the author's
    // rule: for a known image the rules its author's entry gives come first.
    if (m_Known != nullptr) {
        fprintf(out, "compat known-image source=%s rules=", KnownSourceName(m_Known->source));
        for (const QuirkRule& rule : QUIRK_RULES) {
            fputc(m_Known->quirks.*rule.field ? '1' : '0', out);
        }
        fputs(" (the rules its entry gives)\n", out);
    }
    for (int rule = 0; rule < QUIRK_COUNT; ++rule) {
        if (m_Counts[rule].count != 0) {
            PrintRule(out, rule, m_Pictures.Difference(rule));
        }
    }
    const Count& unknown = m_Counts[UNKNOWN_OPCODE];
    if (unknown.count != 0) {
        fprintf(out, "compat %s count=%ld first=0x%04X (%s)\n", UNKNOWN_OPCODE_TEXT, unknown.count, unknown.first,
                UNKNOWN_OPCODE_MEANING);
    }
}

// The first tick at which the run under the other value of the rule showed
// another picture.
void CCompatReport::PrintRule(FILE* out, int rule, const PictureDifference& difference)
{
    const char* name = QUIRK_RULES[rule].name;
    const int value = WithOtherValue(m_Settings.quirks, QUIRK_RULES[rule].field).*QUIRK_RULES[rule].field;
    const Count& count = m_Counts[rule];
    fprintf(out, "compat %s count=%ld first=0x%04X differs-at-tick=", name, count.count, count.first);
    if (difference.tick < 0) {
        fputs("never\n", out);
        return;
    }
    fprintf(out, "%ld", difference.tick);
    if (difference.fatalHere) {
        fputs(" (fatal error in this run)", out);
    } else if (difference.fatalThere) {
        fprintf(out, " (fatal error with %s=%d)", name, value);
    }
    fprintf(out, " with [Platform] %s=%d\n", name, value);
}
