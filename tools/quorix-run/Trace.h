#pragma once

#include <cstddef>

class CMachine;

// One trace line, for the instruction at m_PC before it runs:
// PC:0200 OP:00E0 V0:00 ... VF:00 I:0000 SP:00 DT:00 ST:00 and a line feed;
// XO-CHIP's F000 NNNN as OP:F000NNNN.
// Upper-case hexadecimal with fixed widths; SP is the number of return
// addresses on the stack.
constexpr size_t TRACE_LINE_SIZE = 160;

void FormatTraceLine(const CMachine& machine, char (&line)[TRACE_LINE_SIZE]);
