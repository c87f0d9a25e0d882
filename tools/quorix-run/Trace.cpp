/*
 * Writes the state before an instruction as one text line, each snprintf appending where the last
 * one ended.
 */
#include "Trace.h"

#include <cstdio>

#include "Machine.h"

void FormatTraceLine(const CMachine& machine, char (&line)[TRACE_LINE_SIZE])
{
    // XO-CHIP's F000 NNNN is one instruction of four bytes, shown whole.
    int length = machine.InstructionLength(machine.m_PC) == 4
                     ? snprintf(line, sizeof(line), "PC:%04X OP:%04X%04X", machine.m_PC, machine.WordAt(machine.m_PC),
                                machine.WordAt(machine.m_PC + 2))
                     : snprintf(line, sizeof(line), "PC:%04X OP:%04X", machine.m_PC, machine.WordAt(machine.m_PC));
    // Sixteen registers take 96 characters; with at most 19 before them and 26 after, the line has
    // 141 and a terminator, within TRACE_LINE_SIZE.
    for (int r = 0; r < REGISTER_COUNT; ++r) {
        length += snprintf(line + length, sizeof(line) - static_cast<size_t>(length), " V%X:%02X", r, machine.m_V[r]);
    }
    snprintf(line + length, sizeof(line) - static_cast<size_t>(length), " I:%04X SP:%02X DT:%02X ST:%02X\n",
             machine.m_I, machine.m_SP, machine.m_DelayTimer, machine.m_SoundTimer);
}
