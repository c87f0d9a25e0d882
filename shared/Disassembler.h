#pragma once

#include <cstddef>
#include <cstdint>

// The mnemonic table, shared by the emulator's debugger and the console
// disassembler. Both output forms take their texts from ComposeOpcodeLine
// (MnemonicTable.h).

// Large enough for the longest text of either form (17 characters) and a line end.
constexpr size_t OPCODE_TEXT_SIZE = 64;

enum DisassemblyForm : uint8_t {
    FORM_EMULATOR, // an unrecognised opcode is "????"
    FORM_CONSOLE,  // an unrecognised opcode is "???? (0x....)" with the opcode
};

// The emulator form's text of the most recent DisassembleOpcode.
extern char g_OpcodeText[OPCODE_TEXT_SIZE];

// Writes the opcode's text in the given form, without a line end, into text
// (at most size bytes, NUL included) and returns its length.
size_t FormatOpcode(uint16_t opcode, DisassemblyForm form, char* text, size_t size);

// Emulator form: the opcode's text into g_OpcodeText.
void DisassembleOpcode(uint16_t opcode);
