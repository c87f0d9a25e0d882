/*
 * Cuts the line from ComposeOpcodeLine to the caller's buffer; DisassembleOpcode does so into one
 * shared buffer that each call overwrites.
 */
#include "Disassembler.h"

#include <cstring>

#include "MnemonicTable.h"

char g_OpcodeText[OPCODE_TEXT_SIZE];

size_t FormatOpcode(uint16_t opcode, DisassemblyForm form, char* text, size_t size)
{
    if (size == 0) {
        return 0;
    }
    // ComposeOpcodeLine writes all OPCODE_LINE_SIZE bytes whatever the text's length, so it cannot
    // write straight into a smaller caller's buffer.
    char line[OPCODE_LINE_SIZE];
    size_t length = ComposeOpcodeLine(opcode, form, line);
    if (length > size - 1) {
        length = size - 1;
    }
    memcpy(text, line, length);
    text[length] = '\0';
    return length;
}

void DisassembleOpcode(uint16_t opcode)
{
    FormatOpcode(opcode, FORM_EMULATOR, g_OpcodeText, sizeof g_OpcodeText);
}
