#pragma once

#include <cstdint>
#include <cstdio>

// The console form of the mnemonic table. Its image and stream belong to the
// console program, which defines them; the emulator never links this module.

// Output lines end in CR LF on every platform. The stream is binary and the
// line end is written as two bytes: a Windows text stream would make the same
// bytes from "\n", but half again as slow on a large image.
#define QUORIX_OUTPUT_MODE "wb"
#define QUORIX_LINE_END "\r\n"

extern uint8_t* g_Image;
extern uint32_t g_ImageSize;
extern uint32_t g_ReadPos;
extern FILE* g_Output;

// Writes the line of the opcode at g_ReadPos to g_Output and advances
// g_ReadPos by 2. Call only while g_ReadPos < g_ImageSize.
void DisassembleNext();
