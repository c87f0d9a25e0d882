#pragma once

#include <cstdint>
#include <cstdio>

// The console form of the mnemonic table. Its image and stream belong to the
// console program, which defines them; the emulator never links this module.

// Output lines end in CR LF: a Windows text stream makes them from "\n",
// elsewhere the stream is written as is.
#ifdef _WIN32
#define QUORIX_OUTPUT_MODE "wt"
#define QUORIX_LINE_END "\n"
#else
#define QUORIX_OUTPUT_MODE "w"
#define QUORIX_LINE_END "\r\n"
#endif

extern uint8_t* g_Image;
extern uint32_t g_ImageSize;
extern uint32_t g_ReadPos;
extern FILE* g_Output;

// Writes the line of the opcode at g_ReadPos to g_Output and advances
// g_ReadPos by 2. Call only while g_ReadPos < g_ImageSize.
void DisassembleNext();
