#include "Machine.h"

#include <cstdlib>
#include <cstring>

#include "Fonts.h"
#include "MachineHost.h"

bool CMachine::Step()
{
    return Run(1) == 1;
}

int32_t CMachine::RunFast(int32_t count)
{
    int32_t executed = 0;
    while (executed < count && ReadyToFetch()) {
        // Most instructions cannot change what ReadyToFetch tests: the next
        // one follows them without the tests.
        bool ready;
        do {
            ready = Execute();
            ++executed;
        } while (ready && executed < count);
        if (!ready && m_SpriteEndsRun) {
            m_SpriteEndsRun = 0;
            break;
        }
    }
    return executed;
}

int32_t CMachine::RunObserved(int32_t count, CStepObserver& observer)
{
    int32_t executed = 0;
    while (executed < count) {
        observer.BeforeStep(*this);
        const bool fetched = ReadyToFetch();
        if (fetched) {
            Execute();
            ++executed;
        }
        observer.AfterStep(*this, fetched);
        if (!fetched) {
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

// The six skips: the next instruction is passed over when the condition holds.
inline void CMachine::SkipIf(bool condition)
{
    if (condition) {
        m_PC = static_cast<uint16_t>(m_PC + 2);
    }
}

inline bool CMachine::Execute()
{
    const uint16_t opcode = WordAt(m_PC);
    m_PC = static_cast<uint16_t>(m_PC + 2);

    const int x = (opcode >> 8) & 0xF;
    const int y = (opcode >> 4) & 0xF;
    const uint8_t nn = opcode & 0xFF;
    const uint16_t nnn = opcode & 0xFFF;
    switch (opcode >> 12) {
    case 0x0:
        return ExecuteSystem(opcode);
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
        SkipIf(m_V[x] == nn);
        break;
    case 0x4:
        SkipIf(m_V[x] != nn);
        break;
    case 0x5:
        if ((opcode & 0xF) != 0) {
            return ExecuteOpenOpcode(opcode);
        }
        SkipIf(m_V[x] == m_V[y]);
        break;
    case 0x6:
        m_V[x] = nn;
        break;
    case 0x7:
        m_V[x] = static_cast<uint8_t>(m_V[x] + nn);
        break;
    case 0x8:
        return ExecuteArithmetic(opcode);
    case 0x9:
        SkipIf(m_V[x] != m_V[y]);
        break;
    case 0xA:
        m_I = nnn;
        break;
    case 0xB:
        // 16-bit sum, not reduced to 12 bits; the fetch wraps it.
        m_PC = static_cast<uint16_t>(m_V[JumpRegister(m_Quirks, x)] + nnn);
        break;
    case 0xC:
        SetRandom(x, nn);
        break;
    case 0xD:
        DrawSprite(x, y, opcode & 0xF);
        if (m_Quirks.vblank) {
            m_SpriteEndsRun = 1;
            return false;
        }
        break;
    case 0xE:
        return ExecuteKeypad(opcode);
    default:
        return ExecuteMisc(opcode);
    }
    return true;
}

inline bool CMachine::ExecuteSystem(uint16_t opcode)
{
    if ((opcode & 0xF0) == 0xC0) {
        ScrollDown(opcode & 0xF);
        return true;
    }
    switch (opcode) {
    case 0x00E0:
        ClearScreen();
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
        ScrollRight();
        return true;
    case 0x00FC:
        ScrollLeft();
        return true;
    case 0x00FD:
        if (AskRestart()) {
            Reset();
        } else {
            m_Halted = 1;
        }
        return false;
    case 0x00FE:
        m_ExtendedMode = 0;
        return true;
    case 0x00FF:
        m_ExtendedMode = 1;
        return true;
    default:
        return ExecuteOpenOpcode(opcode);
    }
}

// VX and VY are read once, before anything is written; VF gets the flag after
// VX, so with X = 15 VF ends as the flag, and with Y = 15 the operand is VF as
// it was. Programs compare numbers this way: 8F40 8F35 branches on the borrow.
// The logic rule's VF = 0 comes after VX as well.
inline bool CMachine::ExecuteArithmetic(uint16_t opcode)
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
        if (m_Quirks.logic) {
            m_V[15] = 0;
        }
        break;
    case 0x2:
        m_V[x] = static_cast<uint8_t>(vx & vy);
        if (m_Quirks.logic) {
            m_V[15] = 0;
        }
        break;
    case 0x3:
        m_V[x] = static_cast<uint8_t>(vx ^ vy);
        if (m_Quirks.logic) {
            m_V[15] = 0;
        }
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
        const uint8_t shifted = m_Quirks.shift ? vx : vy;
        m_V[x] = static_cast<uint8_t>(shifted >> 1);
        m_V[15] = shifted & 1;
        break;
    }
    case 0x7:
        m_V[x] = static_cast<uint8_t>(vy - vx);
        m_V[15] = vy >= vx ? 1 : 0;
        break;
    case 0xE: {
        const uint8_t shifted = m_Quirks.shift ? vx : vy;
        m_V[x] = static_cast<uint8_t>(shifted << 1);
        m_V[15] = shifted >> 7;
        break;
    }
    default:
        return ExecuteOpenOpcode(opcode);
    }
    return true;
}

// There are only keys 0-F: a VX above 15 names a key that is never down.
inline bool CMachine::ExecuteKeypad(uint16_t opcode)
{
    const uint8_t key = m_V[(opcode >> 8) & 0xF];
    const bool down = key < KEY_COUNT && m_Keys[key] != 0;
    switch (opcode & 0xFF) {
    case 0x9E:
        SkipIf(down);
        break;
    case 0xA1:
        SkipIf(!down);
        break;
    default:
        return ExecuteOpenOpcode(opcode);
    }
    return true;
}

inline bool CMachine::ExecuteMisc(uint16_t opcode)
{
    const int x = (opcode >> 8) & 0xF;
    switch (opcode & 0xFF) {
    case 0x07:
        m_V[x] = m_DelayTimer;
        break;
    case 0x0A:
        m_KeyRegister = static_cast<uint8_t>(x);
        m_WaitingForKey = 1;
        return false;
    case 0x15:
        m_DelayTimer = m_V[x];
        break;
    case 0x18:
        SetSoundTimer(x);
        return false;
    case 0x1E:
        m_I = static_cast<uint16_t>(m_I + m_V[x]);
        break;
    case 0x29:
        m_I = static_cast<uint16_t>(m_V[x] * SMALL_FONT_ROWS + SMALL_FONT_ADDRESS);
        break;
    case 0x30:
        m_I = static_cast<uint16_t>(m_V[x] * LARGE_FONT_ROWS + LARGE_FONT_ADDRESS);
        break;
    case 0x33:
        StoreBcd(x);
        break;
    case 0x55:
        for (int i = 0; i <= x; ++i) {
            m_Memory[MemoryAddress(m_I + i)] = m_V[i];
        }
        if (!m_Quirks.memoryLeaveIUnchanged) {
            m_I = static_cast<uint16_t>(m_I + IndexAdvance(m_Quirks, x));
        }
        break;
    case 0x65:
        for (int i = 0; i <= x; ++i) {
            m_V[i] = m_Memory[MemoryAddress(m_I + i)];
        }
        if (!m_Quirks.memoryLeaveIUnchanged) {
            m_I = static_cast<uint16_t>(m_I + IndexAdvance(m_Quirks, x));
        }
        break;
    case 0x75:
        memcpy(m_HpFlags, m_V, static_cast<size_t>(x + 1));
        break;
    case 0x85:
        memcpy(m_V, m_HpFlags, static_cast<size_t>(x + 1));
        break;
    default:
        return ExecuteOpenOpcode(opcode);
    }
    return true;
}

// The one place where the instruction set chooses what an opcode means, for
// the opcodes that the groups above leave open: 5XYN with N other than 0,
// which SUPER-CHIP 1.1 runs as 5XY0 by design, and those the groups do not
// know, of which it warns. These are the opcodes to which a second set gives
// meanings of its own; the others never come here and pay no test for it.
bool CMachine::ExecuteOpenOpcode(uint16_t opcode)
{
    if ((opcode >> 12) == 0x5) {
        SkipIf(m_V[(opcode >> 8) & 0xF] == m_V[(opcode >> 4) & 0xF]);
        return true;
    }
    ShowWarning(UNKNOWN_OPCODE_FORMAT, opcode);
    return false;
}

void CMachine::SetRandom(int x, uint8_t mask)
{
    m_V[x] = static_cast<uint8_t>(rand() & mask);
}

// The beep always plays its full length, whatever VX holds.
void CMachine::SetSoundTimer(int x)
{
    m_SoundTimer = m_V[x];
    if (SoundSetting()) {
        PlayBeep();
    }
}

void CMachine::StoreBcd(int x)
{
    const int value = m_V[x];
    m_Memory[MemoryAddress(m_I)] = static_cast<uint8_t>(value / 100);
    m_Memory[MemoryAddress(m_I + 1)] = static_cast<uint8_t>(value / 10 % 10);
    m_Memory[MemoryAddress(m_I + 2)] = static_cast<uint8_t>(value % 10);
}
