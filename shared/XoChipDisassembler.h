#pragma once

#include <cstddef>
#include <cstdint>

// The debugger's texts under the platform xochip: the emulator form of the
// mnemonic table with the XO-CHIP instructions in place of what the classic
// rows make of their opcodes, and F000 NNNN as one instruction of four bytes.
// The classic forms (Disassembler.h) are not changed by it.

// Writes the text of the instruction that starts with opcode, next being the
// word after it, into text (at most size bytes, NUL included); returns the
// instruction's length in bytes: 4 for F000 NNNN, else 2.
unsigned FormatXoChipInstruction(uint16_t opcode, uint16_t next, char* text, size_t size);
