#include "Trace.h"

#include <cstdio>

#include "Machine.h"

void FormatTraceLine(const CMachine& machine, char (&line)[TRACE_LINE_SIZE])
{
    // The two bytes that the fetch reads.
    const int high = machine.m_Memory[MemoryAddress(machine.m_PC)];
    const int low = machine.m_Memory[MemoryAddress(machine.m_PC + 1)];
    int length = snprintf(line, sizeof(line), "PC:%04X OP:%02X%02X", machine.m_PC, high, low);
    for (int r = 0; r < REGISTER_COUNT; ++r) {
        length += snprintf(line + length, sizeof(line) - static_cast<size_t>(length), " V%X:%02X", r, machine.m_V[r]);
    }
    snprintf(line + length, sizeof(line) - static_cast<size_t>(length), " I:%04X SP:%02X DT:%02X ST:%02X\n",
             machine.m_I, machine.m_SP, machine.m_DelayTimer, machine.m_SoundTimer);
}
