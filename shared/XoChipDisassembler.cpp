#include "XoChipDisassembler.h"

#include "MnemonicTable.h"

namespace {

using namespace Mnemonics;

// Looked at before the classic rows, the first that recognises an opcode wins.
constexpr MnemonicRow XOCHIP_MNEMONICS[] = {
    {0xFFF0, 0x00D0, "scup 0x%x", {FIELD_N}},
    {0xF00F, 0x5002, "save v%x-v%x", {FIELD_X, FIELD_Y}},
    {0xF00F, 0x5003, "load v%x-v%x", {FIELD_X, FIELD_Y}},
    {0xF0FF, 0xF001, "plane 0x%x", {FIELD_X}},
    // The pattern is loaded whatever X is.
    {0xF0FF, 0xF002, "audio", {}},
    {0xF0FF, 0xF03A, "pitch v%x", {FIELD_X}},
};
constexpr size_t XOCHIP_MNEMONIC_COUNT = sizeof XOCHIP_MNEMONICS / sizeof XOCHIP_MNEMONICS[0];

// F000 NNNN: the row's digits are those of the word after F000.
constexpr uint16_t LONG_INDEX_OPCODE = 0xF000;
constexpr MnemonicRow LONG_INDEX = {0xFFFF, LONG_INDEX_OPCODE, "mvi 0x%04x", {FIELD_OPCODE}};

struct XoChipTemplates {
    LineTemplate row[XOCHIP_MNEMONIC_COUNT];
    LineTemplate longIndex;
};

constexpr XoChipTemplates CompileXoChipRows()
{
    XoChipTemplates templates{};
    for (size_t row = 0; row < XOCHIP_MNEMONIC_COUNT; ++row) {
        if ((XOCHIP_MNEMONICS[row].value & ~XOCHIP_MNEMONICS[row].mask) != 0) {
            throw "a row whose value has bits that its mask does not test";
        }
        templates.row[row] = CompileRow(XOCHIP_MNEMONICS[row]);
    }
    templates.longIndex = CompileRow(LONG_INDEX);
    return templates;
}

constexpr XoChipTemplates XOCHIP_TEMPLATES = CompileXoChipRows();

// The opcode's line among the XO-CHIP rows, or the classic one.
size_t ComposeXoChipLine(uint16_t opcode, char* line)
{
    for (size_t row = 0; row < XOCHIP_MNEMONIC_COUNT; ++row) {
        if ((opcode & XOCHIP_MNEMONICS[row].mask) == XOCHIP_MNEMONICS[row].value) {
            return FillLineTemplate(XOCHIP_TEMPLATES.row[row], opcode, line);
        }
    }
    return ComposeOpcodeLine(opcode, FORM_EMULATOR, line);
}

} // namespace

unsigned FormatXoChipInstruction(uint16_t opcode, uint16_t next, char* text, size_t size)
{
    char line[OPCODE_LINE_SIZE];
    if (opcode == LONG_INDEX_OPCODE) {
        CopyLineText(line, FillLineTemplate(XOCHIP_TEMPLATES.longIndex, next, line), text, size);
        return 4;
    }
    CopyLineText(line, ComposeXoChipLine(opcode, line), text, size);
    return 2;
}
