#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "MnemonicTable.h"

// The console form's seam: what DisassembleNext, the console form of the
// mnemonic table, needs of the program around it. Every program that uses it
// defines these once, in one file: the console program (DisassembleFile.cpp)
// its image, read position and output, the console-form test
// (ConsoleFormTest.cpp) an image and an output of its own. The form
// composes the table's lines (MnemonicTable.h) straight into that output.

// The output stream is binary: the lines carry their own CR LF.
inline constexpr char OUTPUT_MODE[] = "wb";

extern uint8_t* g_Image;
extern uint32_t g_ImageSize;
extern uint32_t g_ReadPos;
extern FILE* g_Output;

// The console program's output to g_Output, a line at a time: the line is
// composed at OutputLine(), which has room for OPCODE_LINE_SIZE bytes, and
// EndOutputLine(length) keeps its first length bytes. Composed in place, a
// line is not copied again.
char* OutputLine();
void EndOutputLine(size_t length);

// Writes the line of the opcode at g_ReadPos to the output and advances
// g_ReadPos by 2. Call only while g_ReadPos < g_ImageSize. Inline, like the
// table, so that the console program's loop runs without a call per line.
inline void DisassembleNext()
{
    const uint32_t position = g_ReadPos;
    // The last opcode of an odd-length image has no low byte in the file: it is zero.
    const unsigned low = position + 1 < g_ImageSize ? g_Image[position + 1] : 0;
    const uint16_t opcode = static_cast<uint16_t>(g_Image[position] << 8 | low);
    g_ReadPos += 2;

    EndOutputLine(ComposeOpcodeLine(opcode, FORM_CONSOLE, OutputLine()) + sizeof LINE_END - 1);
}
