/*
 * Composes the whole fixed-size line in a local buffer, then copies out its text, cut to the
 * caller's size.
 */
#include "Disassembler.h"

#include "MnemonicTable.h"

char g_OpcodeText[OPCODE_TEXT_SIZE];

size_t FormatOpcode(uint16_t opcode, DisassemblyForm form, char* text, size_t size)
{
    char line[OPCODE_LINE_SIZE];
    return Mnemonics::CopyLineText(line, ComposeOpcodeLine(opcode, form, line), text, size);
}

void DisassembleOpcode(uint16_t opcode)
{
    FormatOpcode(opcode, FORM_EMULATOR, g_OpcodeText, sizeof g_OpcodeText);
}
