#include "ScrambledMachine.h"

#include <cstdint>

CMachine ScrambledMachine(int seed)
{
    CMachine machine;
    machine.m_Halted = static_cast<uint8_t>(seed & 1);
    machine.m_ExtendedMode = static_cast<uint8_t>((seed >> 1) & 1);
    machine.m_Redraw = static_cast<uint8_t>((seed >> 2) & 1);
    machine.m_WaitingForKey = static_cast<uint8_t>((seed >> 3) & 1);
    machine.m_ProgramSize = static_cast<uint16_t>(0x0123 + seed);
    machine.m_DelayTimer = static_cast<uint8_t>(0x40 + seed);
    machine.m_SoundTimer = static_cast<uint8_t>(0x50 + seed);
    machine.m_I = static_cast<uint16_t>(0xA1B2 + seed);
    int i = 0;
    for (uint8_t& v : machine.m_V) {
        v = static_cast<uint8_t>(0x10 + i++ + seed);
    }
    i = 0;
    for (uint8_t& flag : machine.m_HpFlags) {
        flag = static_cast<uint8_t>(0x80 + i++ + seed);
    }
    // Six keys down in a row that starts elsewhere for each seed.
    i = 0;
    for (uint8_t& key : machine.m_Keys) {
        key = static_cast<uint8_t>((i++ + seed) % 16 < 6);
    }
    i = 0;
    for (uint16_t& entry : machine.m_Stack) {
        entry = static_cast<uint16_t>(0x1300 + 0x101 * i++ + seed);
    }
    // Every 17th cell lit, from a first cell that the seed moves.
    i = 0;
    for (uint8_t& cell : machine.m_Display) {
        cell = static_cast<uint8_t>((i++ * 5 + seed) % 17 == 0);
    }
    // The classic machine's memory; the XO-CHIP rest stays as a reset leaves it.
    for (int address = 0; address < MEMORY_SIZE; ++address) {
        machine.m_Memory[address] = static_cast<uint8_t>(address * 13 + address / 256 + seed);
    }
    machine.m_KeyRegister = static_cast<uint8_t>((7 + seed) % 16);
    machine.m_PC = static_cast<uint16_t>(0xC3D4 + seed);
    machine.m_SP = static_cast<uint8_t>((5 + seed) % 17);
    return machine;
}
