#include "ConsoleDisassembler.h"

#include <cstring>

#include "Disassembler.h"

void DisassembleNext()
{
    const uint32_t position = g_ReadPos;
    // The last opcode of an odd-length image has no low byte in the file: it is zero.
    const unsigned low = position + 1 < g_ImageSize ? g_Image[position + 1] : 0;
    const uint16_t opcode = static_cast<uint16_t>(g_Image[position] << 8 | low);
    g_ReadPos += 2;

    static const char LINE_END[] = QUORIX_LINE_END;
    char line[OPCODE_TEXT_SIZE + sizeof LINE_END];
    size_t length = FormatOpcode(opcode, FORM_CONSOLE, line, OPCODE_TEXT_SIZE);
    memcpy(line + length, LINE_END, sizeof LINE_END - 1);
    length += sizeof LINE_END - 1;
    fwrite(line, 1, length, g_Output);
}
