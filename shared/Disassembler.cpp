#include "Disassembler.h"

char g_OpcodeText[OPCODE_TEXT_SIZE];

namespace {

enum OpcodeField : uint8_t {
    FIELD_NONE,
    FIELD_X,
    FIELD_Y,
    FIELD_N,
    FIELD_NN,
    FIELD_NNN,
    FIELD_OPCODE,
};

// A row recognises the opcodes with (opcode & mask) == value; its format's
// placeholders are filled from the fields in args, left to right.
struct MnemonicRow {
    uint16_t mask;
    uint16_t value;
    const char* format;
    OpcodeField args[3];
};

// In the order of the first hexadecimal digit, which FindRow relies on.
constexpr MnemonicRow MNEMONICS[] = {
    // The scroll amount is tested on the low byte alone, so 01C5 scrolls too.
    {0xF0F0, 0x00C0, "scdown 0x%x", {FIELD_N}},
    {0xFFFF, 0x00E0, "cls", {}},
    {0xFFFF, 0x00EE, "rts", {}},
    {0xFFFF, 0x00FB, "scright", {}},
    {0xFFFF, 0x00FC, "scleft", {}},
    {0xFFFF, 0x00FD, "quit", {}},
    {0xFFFF, 0x00FE, "low", {}},
    {0xFFFF, 0x00FF, "high", {}},
    {0xF000, 0x1000, "jmp 0x%04x", {FIELD_NNN}},
    {0xF000, 0x2000, "jsr 0x%04x", {FIELD_NNN}},
    {0xF000, 0x3000, "skeq v%x,0x%02x", {FIELD_X, FIELD_NN}},
    {0xF000, 0x4000, "skne v%x,0x%02x", {FIELD_X, FIELD_NN}},
    {0xF000, 0x5000, "skeq v%x,v%x", {FIELD_X, FIELD_Y}},
    {0xF000, 0x6000, "mov v%x,0x%02x", {FIELD_X, FIELD_NN}},
    {0xF000, 0x7000, "add v%x,0x%02x", {FIELD_X, FIELD_NN}},
    {0xF00F, 0x8000, "mov v%x,v%x", {FIELD_X, FIELD_Y}},
    {0xF00F, 0x8001, "or v%x,v%x", {FIELD_X, FIELD_Y}},
    {0xF00F, 0x8002, "and v%x,v%x", {FIELD_X, FIELD_Y}},
    {0xF00F, 0x8003, "xor v%x,v%x", {FIELD_X, FIELD_Y}},
    {0xF00F, 0x8004, "add v%x,v%x", {FIELD_X, FIELD_Y}},
    {0xF00F, 0x8005, "sub v%x,v%x", {FIELD_X, FIELD_Y}},
    {0xF00F, 0x8006, "shr v%x", {FIELD_X}},
    {0xF00F, 0x8007, "rsb v%x,v%x", {FIELD_X, FIELD_Y}},
    {0xF00F, 0x800E, "shl v%x", {FIELD_X}},
    {0xF000, 0x9000, "skne v%x,v%x", {FIELD_X, FIELD_Y}},
    {0xF000, 0xA000, "mvi 0x%04x", {FIELD_NNN}},
    {0xF000, 0xB000, "jmi 0x%04x", {FIELD_NNN}},
    {0xF000, 0xC000, "rand v%x,0x%02x", {FIELD_X, FIELD_NN}},
    {0xF000, 0xD000, "sprite v%x,v%x,0x%02x", {FIELD_X, FIELD_Y, FIELD_N}},
    {0xF0FF, 0xE09E, "skpr v%x", {FIELD_X}},
    {0xF0FF, 0xE0A1, "skup v%x", {FIELD_X}},
    {0xF0FF, 0xF007, "gdelay v%x", {FIELD_X}},
    {0xF0FF, 0xF00A, "key v%x", {FIELD_X}},
    {0xF0FF, 0xF015, "sdelay v%x", {FIELD_X}},
    {0xF0FF, 0xF018, "ssound v%x", {FIELD_X}},
    {0xF0FF, 0xF01E, "adi v%x", {FIELD_X}},
    {0xF0FF, 0xF029, "font v%x", {FIELD_X}},
    {0xF0FF, 0xF030, "xfont v%x", {FIELD_X}},
    {0xF0FF, 0xF033, "bcd v%x", {FIELD_X}},
    {0xF0FF, 0xF055, "str v%x", {FIELD_X}},
    {0xF0FF, 0xF065, "ldr v%x", {FIELD_X}},
    {0xF0FF, 0xF075, "strhp v%x", {FIELD_X}},
    {0xF0FF, 0xF085, "ldrhp v%x", {FIELD_X}},
};
constexpr size_t MNEMONIC_COUNT = sizeof MNEMONICS / sizeof MNEMONICS[0];

constexpr MnemonicRow UNRECOGNISED[] = {
    {0, 0, "????", {}},                        // FORM_EMULATOR
    {0, 0, "???? (0x%04x)", {FIELD_OPCODE}},   // FORM_CONSOLE
};

// The first row of every group and one past the last group.
struct GroupStarts {
    uint8_t first[17];
};

constexpr GroupStarts FindGroupStarts()
{
    GroupStarts starts{};
    size_t row = 0;
    for (unsigned group = 0; group <= 16; ++group) {
        while (row < MNEMONIC_COUNT && (MNEMONICS[row].value >> 12) < group) {
            ++row;
        }
        starts.first[group] = static_cast<uint8_t>(row);
    }
    return starts;
}

constexpr GroupStarts GROUP_STARTS = FindGroupStarts();

const MnemonicRow* FindRow(uint16_t opcode)
{
    const unsigned group = opcode >> 12;
    for (unsigned row = GROUP_STARTS.first[group]; row < GROUP_STARTS.first[group + 1]; ++row) {
        if ((opcode & MNEMONICS[row].mask) == MNEMONICS[row].value) {
            return &MNEMONICS[row];
        }
    }
    return nullptr;
}

unsigned FieldValue(OpcodeField field, uint16_t opcode)
{
    switch (field) {
    case FIELD_X:
        return (opcode >> 8) & 0xF;
    case FIELD_Y:
        return (opcode >> 4) & 0xF;
    case FIELD_N:
        return opcode & 0xF;
    case FIELD_NN:
        return opcode & 0xFF;
    case FIELD_NNN:
        return opcode & 0xFFF;
    case FIELD_OPCODE:
        return opcode;
    case FIELD_NONE:
        break;
    }
    return 0;
}

// Fills the row's placeholders, which are only "%x", "%02x" and "%04x" with
// their printf meaning. The console program formats millions of lines for a
// large image, and the C library's printf costs several times as much.
size_t FormatRow(const MnemonicRow& row, uint16_t opcode, char* text, size_t size)
{
    static const char HEX_DIGITS[] = "0123456789abcdef";
    if (size == 0) {
        return 0;
    }
    size_t length = 0;
    size_t arg = 0;
    for (const char* p = row.format; *p != '\0' && length + 1 < size; ++p) {
        if (*p != '%') {
            text[length++] = *p;
            continue;
        }
        unsigned width = 1;
        if (p[1] == '0') {
            width = static_cast<unsigned>(p[2] - '0');
            p += 2;
        }
        ++p; // the 'x'
        unsigned value = arg < 3 ? FieldValue(row.args[arg++], opcode) : 0;
        char digits[8];
        unsigned count = 0;
        do {
            digits[count++] = HEX_DIGITS[value & 0xF];
            value >>= 4;
        } while (value != 0 && count < sizeof digits);
        while (count < width && count < sizeof digits) {
            digits[count++] = '0';
        }
        while (count > 0 && length + 1 < size) {
            text[length++] = digits[--count];
        }
    }
    text[length] = '\0';
    return length;
}

} // namespace

size_t FormatOpcode(uint16_t opcode, DisassemblyForm form, char* text, size_t size)
{
    const MnemonicRow* row = FindRow(opcode);
    return FormatRow(row ? *row : UNRECOGNISED[form], opcode, text, size);
}

void DisassembleOpcode(uint16_t opcode)
{
    FormatOpcode(opcode, FORM_EMULATOR, g_OpcodeText, sizeof g_OpcodeText);
}
