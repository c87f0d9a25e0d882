#include "Machine.h"

#include <cstdlib>
#include <cstring>

#include "Fonts.h"
#include "MachineHost.h"

namespace {

constexpr InstructionSet CHIP8 = InstructionSet::Chip8;
constexpr InstructionSet XOCHIP = InstructionSet::XoChip;

} // namespace

bool CMachine::Step()
{
    return Run(1) == 1;
}

template <InstructionSet Set>
int32_t CMachine::RunFast(int32_t count)
{
    NoStepRecord none;
    int32_t executed = 0;
    while (executed < count && ReadyToFetch()) {
        // Most instructions cannot change what ReadyToFetch tests: the next
        // one follows them without the tests.
        bool ready;
        do {
            ready = Execute<Set>(none);
            ++executed;
        } while (ready && executed < count);
        if (!ready && m_SpriteEndsRun) {
            m_SpriteEndsRun = 0;
            break;
        }
    }
    return executed;
}

template <InstructionSet Set>
int32_t CMachine::RunObserved(int32_t count, CStepObserver& observer)
{
    int32_t executed = 0;
    while (executed < count) {
        observer.BeforeStep(*this);
        StepRecord step;
        step.fetched = ReadyToFetch();
        if (step.fetched) {
            step.address = m_PC;
            Execute<Set>(step);
            ++executed;
        }
        observer.AfterStep(*this, step);
        if (!step.fetched) {
            break;
        }
        if (m_SpriteEndsRun) {
            m_SpriteEndsRun = 0;
            break;
        }
    }
    return executed;
}

inline bool CMachine::ReadyToFetch()
{
    if (m_Paused || m_Halted || m_ProgramSize == 0) {
        return false;
    }
    if (m_WaitingForKey) {
        const int key = KeyEndingWait();
        if (key < 0) {
            return false;
        }
        m_WaitingForKey = 0;
        m_V[m_KeyRegister] = static_cast<uint8_t>(key);
    }
    return true;
}

// The six skips: the next instruction is passed over when the condition holds,
// under XO-CHIP all four bytes of an F000 NNNN.
template <InstructionSet Set>
inline void CMachine::SkipIf(bool condition)
{
    if (condition) {
        m_PC = static_cast<uint16_t>(m_PC + InstructionLengthOf<Set>(m_PC));
    }
}

namespace {

// STEP where the rule's two values give different outcomes of the step.
constexpr RuleEffect StepEffect(bool differs)
{
    return differs ? RuleEffect::STEP : RuleEffect::NONE;
}

} // namespace

// Each part of the interpreter tells the step's record, where it applies a
// rule, what the rule's other value would have done, and how the step meets
// I: the one place that knows which instruction consults which rule.
template <InstructionSet Set, class Record>
inline bool CMachine::Execute(Record& record)
{
    const uint16_t opcode = WordAtOf<Set>(m_PC);
    m_PC = static_cast<uint16_t>(m_PC + 2);

    const int x = (opcode >> 8) & 0xF;
    const int y = (opcode >> 4) & 0xF;
    const uint8_t nn = opcode & 0xFF;
    const uint16_t nnn = opcode & 0xFFF;
    switch (opcode >> 12) {
    case 0x0:
        return ExecuteSystem<Set>(opcode, record);
    case 0x1:
        m_PC = nnn;
        break;
    case 0x2:
        if (m_SP >= STACK_SIZE) {
            FatalError("stack overflow!");
        }
        m_Stack[m_SP] = m_PC;
        ++m_SP;
        m_PC = nnn;
        break;
    case 0x3:
        SkipIf<Set>(m_V[x] == nn);
        break;
    case 0x4:
        SkipIf<Set>(m_V[x] != nn);
        break;
    case 0x5:
        if ((opcode & 0xF) != 0) {
            return ExecuteOpenOpcode<Set>(opcode, record);
        }
        SkipIf<Set>(m_V[x] == m_V[y]);
        break;
    case 0x6:
        m_V[x] = nn;
        break;
    case 0x7:
        m_V[x] = static_cast<uint8_t>(m_V[x] + nn);
        break;
    case 0x8:
        return ExecuteArithmetic(opcode, record);
    case 0x9:
        SkipIf<Set>(m_V[x] != m_V[y]);
        break;
    case 0xA:
        m_I = nnn;
        record.Used(IndexUse::SETS);
        break;
    case 0xB: {
        const uint8_t base = m_V[JumpRegister(m_Quirks, x)];
        record.Decided(&Quirks::jump,
                       StepEffect(base != m_V[JumpRegister(WithOtherValue(m_Quirks, &Quirks::jump), x)]));
        // 16-bit sum, not reduced to 12 bits; the fetch wraps it.
        m_PC = static_cast<uint16_t>(base + nnn);
        break;
    }
    case 0xC:
        SetRandom(x, nn);
        break;
    case 0xD:
        // Before the sprite clears VF, which may hold a coordinate.
        if constexpr (Record::KEPT) {
            record.Decided(&Quirks::wrap, StepEffect(SpriteCrossesEdge<Set>(x, y, opcode & 0xF)));
        }
        DrawSpriteOf<Set>(x, y, opcode & 0xF);
        record.Used(IndexUse::READS);
        if (m_Quirks.vblank) {
            record.Decided(&Quirks::vblank, RuleEffect::ENDED_RUN);
            m_SpriteEndsRun = 1;
            return false;
        }
        record.Decided(&Quirks::vblank, RuleEffect::WOULD_END_RUN);
        break;
    case 0xE:
        return ExecuteKeypad<Set>(opcode, record);
    default:
        return ExecuteMisc<Set>(opcode, record);
    }
    return true;
}

template <InstructionSet Set, class Record>
inline bool CMachine::ExecuteSystem(uint16_t opcode, Record& record)
{
    if ((opcode & 0xF0) == 0xC0) {
        ScrollDownOf<Set>(opcode & 0xF);
        return true;
    }
    switch (opcode) {
    case 0x00E0:
        ClearScreenOf<Set>();
        return true;
    case 0x00EE:
        // Nothing to return to: report it and go on with the next instruction.
        if (m_SP == 0) {
            ShowWarning("stack underflow!");
            return false;
        }
        --m_SP;
        m_PC = m_Stack[m_SP];
        return true;
    case 0x00FB:
        ScrollSidewaysOf<Set, true>();
        return true;
    case 0x00FC:
        ScrollSidewaysOf<Set, false>();
        return true;
    case 0x00FD:
        // A restart sets I to 0; after a halt nothing reads it.
        record.Used(IndexUse::SETS);
        if (AskRestart()) {
            Reset();
        } else {
            m_Halted = 1;
        }
        return false;
    case 0x00FE:
        SetModeOf<Set>(0);
        return true;
    case 0x00FF:
        SetModeOf<Set>(1);
        return true;
    default:
        return ExecuteOpenOpcode<Set>(opcode, record);
    }
}

// VX and VY are read once, before anything is written; VF gets the flag after
// VX, so with X = 15 VF ends as the flag, and with Y = 15 the operand is VF as
// it was. Programs compare numbers this way: 8F40 8F35 branches on the borrow.
// The logic rule's VF = 0 comes after VX as well.
template <class Record>
inline bool CMachine::ExecuteArithmetic(uint16_t opcode, Record& record)
{
    const int x = (opcode >> 8) & 0xF;
    const int y = (opcode >> 4) & 0xF;
    const uint8_t vx = m_V[x];
    const uint8_t vy = m_V[y];
    switch (opcode & 0xF) {
    case 0x0:
        m_V[x] = vy;
        break;
    case 0x1:
        m_V[x] = static_cast<uint8_t>(vx | vy);
        ApplyLogicRule(record);
        break;
    case 0x2:
        m_V[x] = static_cast<uint8_t>(vx & vy);
        ApplyLogicRule(record);
        break;
    case 0x3:
        m_V[x] = static_cast<uint8_t>(vx ^ vy);
        ApplyLogicRule(record);
        break;
    case 0x4:
        m_V[x] = static_cast<uint8_t>(vx + vy);
        m_V[15] = vx + vy > 0xFF ? 1 : 0;
        break;
    case 0x5:
        m_V[x] = static_cast<uint8_t>(vx - vy);
        m_V[15] = vx >= vy ? 1 : 0;
        break;
    case 0x6: {
        const uint8_t shifted = ShiftOperand(vx, vy, record);
        m_V[x] = static_cast<uint8_t>(shifted >> 1);
        m_V[15] = shifted & 1;
        break;
    }
    case 0x7:
        m_V[x] = static_cast<uint8_t>(vy - vx);
        m_V[15] = vy >= vx ? 1 : 0;
        break;
    case 0xE: {
        const uint8_t shifted = ShiftOperand(vx, vy, record);
        m_V[x] = static_cast<uint8_t>(shifted << 1);
        m_V[15] = shifted >> 7;
        break;
    }
    default:
        // No instruction set gives 8XY8-8XYD or 8XYF a meaning.
        return ExecuteOpenOpcode<CHIP8>(opcode, record);
    }
    return true;
}

// There are only keys 0-F: a VX above 15 names a key that is never down.
template <InstructionSet Set, class Record>
inline bool CMachine::ExecuteKeypad(uint16_t opcode, Record& record)
{
    const uint8_t key = m_V[(opcode >> 8) & 0xF];
    const bool down = key < KEY_COUNT && m_Keys[key] != 0;
    switch (opcode & 0xFF) {
    case 0x9E:
        SkipIf<Set>(down);
        break;
    case 0xA1:
        SkipIf<Set>(!down);
        break;
    default:
        return ExecuteOpenOpcode<Set>(opcode, record);
    }
    return true;
}

template <InstructionSet Set, class Record>
inline bool CMachine::ExecuteMisc(uint16_t opcode, Record& record)
{
    const int x = (opcode >> 8) & 0xF;
    // XO-CHIP's glyphs are those of VX's low digit.
    const int glyph = Set == XOCHIP ? m_V[x] & 0xF : m_V[x];
    switch (opcode & 0xFF) {
    case 0x07:
        m_V[x] = m_DelayTimer;
        break;
    case 0x0A:
        m_KeyRegister = static_cast<uint8_t>(x);
        m_WaitingForKey = 1;
        m_ReleasedKey = -1;
        return false;
    case 0x15:
        m_DelayTimer = m_V[x];
        break;
    case 0x18:
        SetSoundTimerOf<Set>(x);
        return false;
    case 0x1E:
        record.Used(IndexUse::READS);
        m_I = static_cast<uint16_t>(m_I + m_V[x]);
        break;
    case 0x29:
        m_I = static_cast<uint16_t>(glyph * SMALL_FONT_ROWS + SMALL_FONT_ADDRESS);
        record.Used(IndexUse::SETS);
        break;
    case 0x30:
        m_I = static_cast<uint16_t>(glyph * LARGE_FONT_ROWS + LARGE_FONT_ADDRESS);
        record.Used(IndexUse::SETS);
        break;
    case 0x33:
        StoreBcdOf<Set>(x);
        record.Used(IndexUse::READS);
        break;
    case 0x55:
        for (int i = 0; i <= x; ++i) {
            m_Memory[MemoryAddressOf<Set>(m_I + i)] = m_V[i];
        }
        record.Used(IndexUse::READS);
        MoveIndexPastRegisters(x, record);
        break;
    case 0x65:
        for (int i = 0; i <= x; ++i) {
            m_V[i] = m_Memory[MemoryAddressOf<Set>(m_I + i)];
        }
        record.Used(IndexUse::READS);
        MoveIndexPastRegisters(x, record);
        break;
    case 0x75:
        memcpy(m_HpFlags, m_V, static_cast<size_t>(x + 1));
        break;
    case 0x85:
        memcpy(m_V, m_HpFlags, static_cast<size_t>(x + 1));
        break;
    default:
        return ExecuteOpenOpcode<Set>(opcode, record);
    }
    return true;
}

// The one place where the instruction set chooses what an opcode means, for
// the opcodes that the groups above leave open: 5XYN with N other than 0,
// which SUPER-CHIP 1.1 runs as 5XY0 by design, and those the groups do not
// know, of which it warns. XO-CHIP gives some of them meanings of its own;
// the others never come here and pay no test for it.
template <InstructionSet Set, class Record>
bool CMachine::ExecuteOpenOpcode(uint16_t opcode, Record& record)
{
    if (Set == XOCHIP && ExecuteXoChipOpcode(opcode, record)) {
        return true;
    }
    if ((opcode >> 12) == 0x5) {
        SkipIf<Set>(m_V[(opcode >> 8) & 0xF] == m_V[(opcode >> 4) & 0xF]);
        return true;
    }
    record.Unknown();
    ShowWarning(UNKNOWN_OPCODE_FORMAT, opcode);
    return false;
}

// XO-CHIP's own opcodes; false for one it does not have. Of the 5XYN it has
// 5XY2 and 5XY3 (the other N stay 5XY0, as in the classic machine), of 00DN
// only 00DN itself (0XDN with X not 0 is unknown, where 0XCN is 00CN), and
// F000 only with X = 0; F002 copies the pattern whatever X is. Kept out of
// the loop: inlined, it makes the compiler lay the XO-CHIP loop out worse for
// every instruction (a tenth more host instructions on a tight loop).
template <class Record>
__attribute__((noinline)) bool CMachine::ExecuteXoChipOpcode(uint16_t opcode, Record& record)
{
    const int x = (opcode >> 8) & 0xF;
    const int y = (opcode >> 4) & 0xF;
    if ((opcode & 0xF00E) == 0x5002) {
        // VX first, counting towards VY; I unchanged.
        const int last = x > y ? x - y : y - x;
        const int direction = x > y ? -1 : 1;
        for (int k = 0; k <= last; ++k) {
            uint8_t& memory = m_Memory[MemoryAddressOf<XOCHIP>(m_I + k)];
            uint8_t& value = m_V[x + direction * k];
            if (opcode & 1) {
                value = memory;
            } else {
                memory = value;
            }
        }
        record.Used(IndexUse::READS);
        return true;
    }
    if ((opcode & 0xFFF0) == 0x00D0) {
        ScrollUp(opcode & 0xF);
        return true;
    }
    if ((opcode >> 12) != 0xF) {
        return false;
    }
    switch (opcode & 0xFF) {
    case 0x00:
        if (x != 0) {
            return false;
        }
        m_I = WordAtOf<XOCHIP>(m_PC);
        m_PC = static_cast<uint16_t>(m_PC + 2);
        record.Used(IndexUse::SETS);
        return true;
    case 0x01:
        m_PlaneMask = static_cast<uint8_t>(x & 3);
        return true;
    case 0x02:
        for (int k = 0; k < AUDIO_PATTERN_SIZE; ++k) {
            m_AudioPattern[k] = m_Memory[MemoryAddressOf<XOCHIP>(m_I + k)];
        }
        record.Used(IndexUse::READS);
        return true;
    case 0x3A:
        m_Pitch = m_V[x];
        return true;
    default:
        return false;
    }
}

// The value that 8XY6 and 8XYE shift: VX under the shift rule, else VY.
template <class Record>
inline uint8_t CMachine::ShiftOperand(uint8_t vx, uint8_t vy, Record& record) const
{
    record.Decided(&Quirks::shift, StepEffect(vx != vy));
    return m_Quirks.shift ? vx : vy;
}

// 8XY1, 8XY2 and 8XY3 after VX is written: VF = 0 under the logic rule. The
// other value gives another VF exactly where VF is not 0 by then.
template <class Record>
inline void CMachine::ApplyLogicRule(Record& record)
{
    record.Decided(&Quirks::logic, StepEffect(m_V[15] != 0));
    if (m_Quirks.logic) {
        m_V[15] = 0;
    }
}

// FX55 and FX65 after the registers: I moves past them, unless the rule
// leaves it. The other value of either rule would leave another I.
template <class Record>
inline void CMachine::MoveIndexPastRegisters(int x, Record& record)
{
    record.Decided(&Quirks::memoryLeaveIUnchanged, RuleEffect::INDEX);
    if (!m_Quirks.memoryLeaveIUnchanged) {
        record.Decided(&Quirks::memoryIncrementByX, RuleEffect::INDEX);
        m_I = static_cast<uint16_t>(m_I + IndexAdvance(m_Quirks, x));
    }
}

void CMachine::SetRandom(int x, uint8_t mask)
{
    m_V[x] = static_cast<uint8_t>(rand() & mask);
}

// The beep always plays its full length, whatever VX holds. Under XO-CHIP
// the pattern's position starts again when the timer is set to 0.
template <InstructionSet Set>
void CMachine::SetSoundTimerOf(int x)
{
    m_SoundTimer = m_V[x];
    if (Set == XOCHIP && m_SoundTimer == 0) {
        m_SoundPosition = 0;
    }
    if (SoundSetting()) {
        PlayBeep();
    }
}

void CMachine::SetSoundTimer(int x)
{
    m_InstructionSet == XOCHIP ? SetSoundTimerOf<XOCHIP>(x) : SetSoundTimerOf<CHIP8>(x);
}

template <InstructionSet Set>
void CMachine::StoreBcdOf(int x)
{
    const int value = m_V[x];
    m_Memory[MemoryAddressOf<Set>(m_I)] = static_cast<uint8_t>(value / 100);
    m_Memory[MemoryAddressOf<Set>(m_I + 1)] = static_cast<uint8_t>(value / 10 % 10);
    m_Memory[MemoryAddressOf<Set>(m_I + 2)] = static_cast<uint8_t>(value % 10);
}

void CMachine::StoreBcd(int x)
{
    m_InstructionSet == XOCHIP ? StoreBcdOf<XOCHIP>(x) : StoreBcdOf<CHIP8>(x);
}

template int32_t CMachine::RunFast<CHIP8>(int32_t);
template int32_t CMachine::RunFast<XOCHIP>(int32_t);
template int32_t CMachine::RunObserved<CHIP8>(int32_t, CStepObserver&);
template int32_t CMachine::RunObserved<XOCHIP>(int32_t, CStepObserver&);
