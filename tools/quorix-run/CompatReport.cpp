#include "CompatReport.h"

#include <cstring>

#include "Machine.h"
#include "RunHost.h"

namespace {

const char UNKNOWN_OPCODE_TEXT[] = "unknown-opcode";
const char UNKNOWN_OPCODE_MEANING[] = "opcodes this machine does not know; each was a warning";

// The index of the rule of that field in QUIRK_RULES.
constexpr int RuleOf(uint8_t Quirks::*field)
{
    for (int rule = 0; rule < QUIRK_COUNT; ++rule) {
        if (QUIRK_RULES[rule].field == field) {
            return rule;
        }
    }
    return -1;
}

constexpr int SHIFT = RuleOf(&Quirks::shift);
constexpr int MEMORY_LEAVE_I_UNCHANGED = RuleOf(&Quirks::memoryLeaveIUnchanged);
constexpr int MEMORY_INCREMENT_BY_X = RuleOf(&Quirks::memoryIncrementByX);
constexpr int WRAP = RuleOf(&Quirks::wrap);
constexpr int JUMP = RuleOf(&Quirks::jump);
constexpr int LOGIC = RuleOf(&Quirks::logic);
constexpr int VBLANK = RuleOf(&Quirks::vblank);

uint8_t RuleValue(const Quirks& quirks, int rule)
{
    return quirks.*QUIRK_RULES[rule].field;
}

// The rules with the one at index rule set to its other value.
Quirks Flipped(const Quirks& quirks, int rule)
{
    Quirks flipped = quirks;
    flipped.*QUIRK_RULES[rule].field = RuleValue(quirks, rule) ? 0 : 1;
    return flipped;
}

// How an instruction meets I: it reads what I holds (the sprite, the BCD
// digits, the registers stored or loaded, the sum of FX1E), or it sets I
// whatever it held. 00FD either restarts, which sets I to 0, or halts, after
// which nothing reads it.
enum class IndexUse { NONE, READS, SETS };

IndexUse IndexUseOf(uint16_t opcode)
{
    switch (opcode >> 12) {
    case 0x0:
        return opcode == 0x00FD ? IndexUse::SETS : IndexUse::NONE;
    case 0xA:
        return IndexUse::SETS;
    case 0xD:
        return IndexUse::READS;
    case 0xF:
        switch (opcode & 0xFF) {
        case 0x1E:
        case 0x33:
        case 0x55:
        case 0x65:
            return IndexUse::READS;
        case 0x29:
        case 0x30:
            return IndexUse::SETS;
        default:
            return IndexUse::NONE;
        }
    default:
        return IndexUse::NONE;
    }
}

bool IsLoadOrStore(uint16_t opcode)
{
    return (opcode >> 12) == 0xF && ((opcode & 0xFF) == 0x55 || (opcode & 0xFF) == 0x65);
}

bool IsSprite(uint16_t opcode)
{
    return (opcode >> 12) == 0xD;
}

// Whether a set pixel of the sprite of DXYN lies past the right or the bottom
// edge of the mode's area once the start position is taken modulo the area:
// there one rule wraps it to the other side and the other leaves it out. A
// start position beyond the area alone (V0 = 70 in the 64 x 32 mode) is not
// counted.
bool SpriteCrossesEdge(const CMachine& machine, const uint8_t (&v)[REGISTER_COUNT], uint16_t opcode)
{
    const int width = DisplayAreaWidth(machine.m_ExtendedMode);
    const int height = DisplayAreaHeight(machine.m_ExtendedMode);
    const int column = v[(opcode >> 8) & 0xF] % width;
    const int row = v[(opcode >> 4) & 0xF] % height;
    const SpriteShape shape = SpriteShapeOf(machine.m_ExtendedMode, opcode & 0xF);
    const int bitsPerRow = shape.bitsPerRow;
    for (int i = 0; i < shape.rows; ++i) {
        const int bits = machine.SpriteRowBits(shape, i);
        if (bits == 0) {
            continue;
        }
        int last = bitsPerRow - 1;  // the rightmost set pixel of the row
        while (!(bits & (1 << (bitsPerRow - 1 - last)))) {
            --last;
        }
        if (row + i >= height || column + last >= width) {
            return true;
        }
    }
    return false;
}

} // namespace

bool IsUnknownOpcodeWarning(const char* format)
{
    return format && strcmp(format, UNKNOWN_OPCODE_FORMAT) == 0;
}

void CCompatReport::Begin(const RunStart& start, const RunSettings& settings, long ticks)
{
    m_Start = &start;
    m_Settings = settings;
    m_Ticks = ticks;
}

void CCompatReport::BeforeStep(const CMachine& machine)
{
    m_Address = machine.m_PC;
    m_Opcode = machine.WordAt(machine.m_PC);
    m_Warnings = g_Run.warnings;
    memset(m_RuleMatters, 0, sizeof(m_RuleMatters));
    m_LogicTried = false;
    // A Step that ends a key wait stores the key in VX before it fetches, and
    // the instruction sees it.
    uint8_t v[REGISTER_COUNT];
    memcpy(v, machine.m_V, sizeof(v));
    if (machine.m_WaitingForKey && machine.KeyEndingWait() >= 0) {
        v[machine.m_KeyRegister] = static_cast<uint8_t>(machine.KeyEndingWait());
    }
    const uint16_t opcode = m_Opcode;
    const int x = (opcode >> 8) & 0xF;
    const int y = (opcode >> 4) & 0xF;
    switch (opcode >> 12) {
    case 0x8:
        if ((opcode & 0xF) == 0x6 || (opcode & 0xF) == 0xE) {
            m_RuleMatters[SHIFT] = v[x] != v[y];
        } else if ((opcode & 0xF) >= 0x1 && (opcode & 0xF) <= 0x3) {
            // The machine itself tells the VF of the other rule: the step
            // once more on a copy.
            CMachine other = machine;
            other.m_Quirks = Flipped(machine.m_Quirks, LOGIC);
            m_LogicTried = other.Step();
            m_OtherVf = other.m_V[15];
        }
        break;
    case 0xB: {
        const Quirks other = Flipped(machine.m_Quirks, JUMP);
        m_RuleMatters[JUMP] = v[JumpRegister(machine.m_Quirks, x)] != v[JumpRegister(other, x)];
        break;
    }
    case 0xD:
        m_RuleMatters[WRAP] = SpriteCrossesEdge(machine, v, opcode);
        break;
    default:
        break;
    }
}

void CCompatReport::AfterStep(const CMachine& machine, bool fetched)
{
    if (!fetched) {
        return;
    }
    ++m_TickSteps;
    m_SpriteLast = false;
    if (g_Run.warnings != m_Warnings && IsUnknownOpcodeWarning(g_Run.lastWarningFormat)) {
        Add(UNKNOWN_OPCODE, m_Address);
        return;
    }
    for (int rule = 0; rule < QUIRK_COUNT; ++rule) {
        if (m_RuleMatters[rule]) {
            Add(rule, m_Address);
        }
    }
    if (m_LogicTried && machine.m_V[15] != m_OtherVf) {
        Add(LOGIC, m_Address);
    }

    // An FX55/FX65 moves I under one rule and leaves it under the other; that
    // shows once I is read again, not when I is set anew first. How far it
    // moves matters only where it moves.
    const IndexUse use = IndexUseOf(m_Opcode);
    if (use == IndexUse::READS && m_IndexPending) {
        Add(MEMORY_LEAVE_I_UNCHANGED, m_IndexAddress);
        if (!machine.m_Quirks.memoryLeaveIUnchanged) {
            Add(MEMORY_INCREMENT_BY_X, m_IndexAddress);
        }
    }
    if (use != IndexUse::NONE) {
        m_IndexPending = IsLoadOrStore(m_Opcode);
        m_IndexAddress = m_Address;
    }

    // Under the vblank rule a DXYN ends its tick: without it, one that another
    // follows in its tick is counted; with it, one that ended its tick early
    // (at the end of the tick).
    if (IsSprite(m_Opcode)) {
        if (!machine.m_Quirks.vblank && m_SpritePending) {
            Add(VBLANK, m_SpriteAddress);
        }
        m_SpritePending = true;
        m_SpriteAddress = m_Address;
        m_SpriteLast = true;
    }
}

void CCompatReport::AfterTick(const CMachine& machine, long tick)
{
    if (machine.m_Quirks.vblank && m_SpriteLast && m_TickSteps < StepsPerTick(m_Settings.opcodesPerTick)) {
        Add(VBLANK, m_SpriteAddress);
    }
    m_TickSteps = 0;
    m_SpritePending = false;
    m_SpriteLast = false;
    m_Pictures.AfterTick(machine, tick);
}

void CCompatReport::EndFatally(const CMachine& machine)
{
    m_Pictures.EndFatally(machine);
}

void CCompatReport::Add(int kind, uint16_t address)
{
    Count& count = m_Counts[kind];
    if (count.count == 0) {
        count.first = address;
    }
    ++count.count;
}

void CCompatReport::Print(FILE* out)
{
    for (int rule = 0; rule < QUIRK_COUNT; ++rule) {
        if (m_Counts[rule].count != 0) {
            PrintRule(out, rule);
        }
    }
    const Count& unknown = m_Counts[UNKNOWN_OPCODE];
    if (unknown.count != 0) {
        fprintf(out, "compat %s count=%ld first=0x%04X (%s)\n", UNKNOWN_OPCODE_TEXT, unknown.count, unknown.first,
                UNKNOWN_OPCODE_MEANING);
    }
}

// The run once more under the other value of the rule, and the first tick
// whose picture differs from this run's.
void CCompatReport::PrintRule(FILE* out, int rule)
{
    RunSettings flipped = m_Settings;
    flipped.quirks = Flipped(m_Settings.quirks, rule);
    flipped.silent = true;
    CTickPictures pictures;
    if (RunTicks(*m_Start, flipped, m_Ticks, nullptr, &pictures).fatal) {
        pictures.EndFatally(g_Machine);
    }
    const long tick = FirstDifference(m_Pictures, pictures);
    const char* name = QUIRK_RULES[rule].name;
    const int value = RuleValue(flipped.quirks, rule);
    const Count& count = m_Counts[rule];
    fprintf(out, "compat %s count=%ld first=0x%04X differs-at-tick=", name, count.count, count.first);
    if (tick < 0) {
        fputs("never\n", out);
        return;
    }
    fprintf(out, "%ld", tick);
    // The tick the fatal error cut short in one run and not in the other.
    const bool thisCut = m_Pictures.Fatal() && tick == m_Pictures.Ticks() - 1;
    const bool otherCut = pictures.Fatal() && tick == pictures.Ticks() - 1;
    if (thisCut && !otherCut) {
        fputs(" (fatal error in this run)", out);
    } else if (otherCut && !thisCut) {
        fprintf(out, " (fatal error with %s=%d)", name, value);
    }
    fprintf(out, ": try [Platform] %s=%d\n", name, value);
}
