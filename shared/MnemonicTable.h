#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Disassembler.h"

// The mnemonic table, which both output forms format from, compiled into the
// tables of ComposeOpcodeLine. Inline, so that the console program's loop
// over a large image makes each line without a call.

// A composed line: the text, the console form's line end right after it, and
// bytes of no meaning up to the end. Lines are copied whole, whatever their
// length: a copy of a fixed size costs less than one that measures.
constexpr size_t OPCODE_LINE_SIZE = 20;

// Console lines end in CR LF on every platform, written as two bytes into a
// binary stream: a Windows text stream would make the same bytes from "\n",
// but half again as slow on a large image.
inline constexpr char LINE_END[] = "\r\n";

namespace Mnemonics {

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

// An opcode takes the first row that recognises it.
inline constexpr MnemonicRow MNEMONICS[] = {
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
inline constexpr size_t MNEMONIC_COUNT = sizeof MNEMONICS / sizeof MNEMONICS[0];

// Indexed by the form: the row of an unrecognised opcode.
inline constexpr MnemonicRow UNRECOGNISED[] = {
    {0, 0, "????", {}},                        // FORM_EMULATOR
    {0, 0, "???? (0x%04x)", {FIELD_OPCODE}},   // FORM_CONSOLE
};
inline constexpr unsigned UNRECOGNISED_ROW = MNEMONIC_COUNT;

// The table is turned at compile time into what formatting needs: the row
// of every opcode and, for every row, its line with the constant characters
// in place. Formatting an opcode is then a lookup, one copy and a store per
// opcode digit, instead of a walk through the format string.

// Where a field lies in the opcode.
struct FieldBits {
    uint8_t low;
    uint8_t width;
};

constexpr FieldBits FieldBitsOf(OpcodeField field)
{
    switch (field) {
    case FIELD_X:
        return {8, 4};
    case FIELD_Y:
        return {4, 4};
    case FIELD_N:
        return {0, 4};
    case FIELD_NN:
        return {0, 8};
    case FIELD_NNN:
        return {0, 12};
    case FIELD_OPCODE:
        return {0, 16};
    case FIELD_NONE:
        break;
    }
    return {0, 0};
}

// A row shows each of the opcode's four hexadecimal digits at most once. Its
// template keeps the line's place for each; a digit the row does not show is
// stored into the last byte of the line, which no text reaches.
inline constexpr size_t OPCODE_DIGITS = 4;
inline constexpr uint8_t SPARE_PLACE = OPCODE_LINE_SIZE - 1;

struct alignas(32) LineTemplate {
    char text[OPCODE_LINE_SIZE];
    uint8_t length;
    uint8_t place[OPCODE_DIGITS]; // of the opcode's digits, the most significant first
};

// Fills the row's placeholders, which are only "%x", "%02x" and "%04x" with
// their printf meaning, as far as they do not depend on the opcode. A format
// the template cannot hold stops the compilation.
constexpr LineTemplate CompileRow(const MnemonicRow& row)
{
    LineTemplate line{};
    for (uint8_t& place : line.place) {
        place = SPARE_PLACE;
    }
    size_t length = 0;
    size_t arg = 0;
    for (const char* p = row.format; *p != '\0'; ++p) {
        if (*p != '%') {
            line.text[length++] = *p;
            continue;
        }
        unsigned width = 1;
        if (p[1] == '0') {
            width = static_cast<unsigned>(p[2] - '0');
            p += 2;
        }
        ++p; // the 'x'
        const FieldBits bits = FieldBitsOf(row.args[arg++]);
        // "%x" has as many digits as the value needs: one for the 4-bit fields only.
        if (width * 4 < bits.width) {
            throw "a placeholder too narrow for its field";
        }
        for (unsigned k = width; k-- > 0;) {
            if (4 * k < bits.width) {
                uint8_t& place = line.place[OPCODE_DIGITS - 1 - (bits.low / 4 + k)];
                if (place != SPARE_PLACE) {
                    throw "a row that shows one opcode digit twice";
                }
                place = static_cast<uint8_t>(length);
            }
            line.text[length++] = '0';
        }
    }
    if (length + sizeof LINE_END - 1 > SPARE_PLACE) {
        throw "a line longer than the template";
    }
    line.length = static_cast<uint8_t>(length);
    for (size_t i = 0; i + 1 < sizeof LINE_END; ++i) {
        line.text[length + i] = LINE_END[i];
    }
    return line;
}

struct LineTemplates {
    LineTemplate row[MNEMONIC_COUNT + 2];
};

constexpr LineTemplates CompileRows()
{
    LineTemplates templates{};
    for (size_t row = 0; row < MNEMONIC_COUNT; ++row) {
        templates.row[row] = CompileRow(MNEMONICS[row]);
    }
    templates.row[UNRECOGNISED_ROW + FORM_EMULATOR] = CompileRow(UNRECOGNISED[FORM_EMULATOR]);
    templates.row[UNRECOGNISED_ROW + FORM_CONSOLE] = CompileRow(UNRECOGNISED[FORM_CONSOLE]);
    return templates;
}

inline constexpr LineTemplates TEMPLATES = CompileRows();

// The row of every opcode: the first row that recognises it, or
// UNRECOGNISED_ROW. Each row marks the opcodes it recognises, the last row
// first, so that an earlier row wins.
struct OpcodeRows {
    uint8_t row[0x10000];
};

constexpr OpcodeRows FindOpcodeRows()
{
    OpcodeRows rows{};
    for (uint8_t& row : rows.row) {
        row = UNRECOGNISED_ROW;
    }
    for (size_t row = MNEMONIC_COUNT; row-- > 0;) {
        if ((MNEMONICS[row].value & ~MNEMONICS[row].mask) != 0) {
            throw "a row whose value has bits that its mask does not test";
        }
        const unsigned free = ~MNEMONICS[row].mask & 0xFFFFu;
        for (unsigned bits = free;; bits = (bits - 1) & free) {
            rows.row[MNEMONICS[row].value | bits] = static_cast<uint8_t>(row);
            if (bits == 0) {
                break;
            }
        }
    }
    return rows;
}

inline constexpr OpcodeRows OPCODE_ROWS = FindOpcodeRows();

// The two hexadecimal digits of every byte.
struct HexPairs {
    char pair[256][2];
};

constexpr HexPairs MakeHexPairs()
{
    constexpr char HEX_DIGITS[] = "0123456789abcdef";
    HexPairs pairs{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        pairs.pair[byte][0] = HEX_DIGITS[byte >> 4];
        pairs.pair[byte][1] = HEX_DIGITS[byte & 0xF];
    }
    return pairs;
}

inline constexpr HexPairs HEX_PAIRS = MakeHexPairs();

// The template's line at line (room for OPCODE_LINE_SIZE bytes) with the four
// digits of word in their places; returns the length of its text.
inline size_t FillLineTemplate(const LineTemplate& lineTemplate, uint16_t word, char* line)
{
    memcpy(line, lineTemplate.text, OPCODE_LINE_SIZE);
    const char* high = HEX_PAIRS.pair[word >> 8];
    const char* low = HEX_PAIRS.pair[word & 0xFF];
    line[lineTemplate.place[0]] = high[0];
    line[lineTemplate.place[1]] = high[1];
    line[lineTemplate.place[2]] = low[0];
    line[lineTemplate.place[3]] = low[1];
    return lineTemplate.length;
}

// The text of a composed line into text, at most size bytes with the NUL;
// returns the length copied.
inline size_t CopyLineText(const char* line, size_t length, char* text, size_t size)
{
    if (size == 0) {
        return 0;
    }
    if (length > size - 1) {
        length = size - 1;
    }
    memcpy(text, line, length);
    text[length] = '\0';
    return length;
}

} // namespace Mnemonics

// Composes the opcode's line in the given form at line, which has room for
// OPCODE_LINE_SIZE bytes; returns the length of its text.
inline size_t ComposeOpcodeLine(uint16_t opcode, DisassemblyForm form, char* line)
{
    using namespace Mnemonics;
    unsigned row = OPCODE_ROWS.row[opcode];
    row += row == UNRECOGNISED_ROW ? form : 0;
    return FillLineTemplate(TEMPLATES.row[row], opcode, line);
}
