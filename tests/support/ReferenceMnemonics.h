#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// A second rendering of the mnemonic table, written from the opcode list as
// it is documented and sharing nothing with shared/: the tests and the fuzz
// targets check the program's two forms against it, so that a wrong text,
// field or row in the program's table shows.
namespace Reference {

// The opcode as the list writes it: a hexadecimal digit must be there, X, Y
// and N are operand digits, '?' is any digit. The arguments name the fields
// that fill the format's placeholders, in order.
struct MnemonicRow {
    const char* opcode;
    const char* format;
    const char* arguments;
};

// In list order; an opcode takes the first row that matches.
inline constexpr MnemonicRow ROWS[] = {
    {"0?CN", "scdown 0x%x", "N"},
    {"00E0", "cls", ""},
    {"00EE", "rts", ""},
    {"00FB", "scright", ""},
    {"00FC", "scleft", ""},
    {"00FD", "quit", ""},
    {"00FE", "low", ""},
    {"00FF", "high", ""},
    {"1NNN", "jmp 0x%04x", "NNN"},
    {"2NNN", "jsr 0x%04x", "NNN"},
    {"3XNN", "skeq v%x,0x%02x", "X NN"},
    {"4XNN", "skne v%x,0x%02x", "X NN"},
    {"5XY?", "skeq v%x,v%x", "X Y"},
    {"6XNN", "mov v%x,0x%02x", "X NN"},
    {"7XNN", "add v%x,0x%02x", "X NN"},
    {"8XY0", "mov v%x,v%x", "X Y"},
    {"8XY1", "or v%x,v%x", "X Y"},
    {"8XY2", "and v%x,v%x", "X Y"},
    {"8XY3", "xor v%x,v%x", "X Y"},
    {"8XY4", "add v%x,v%x", "X Y"},
    {"8XY5", "sub v%x,v%x", "X Y"},
    {"8XY6", "shr v%x", "X"},
    {"8XY7", "rsb v%x,v%x", "X Y"},
    {"8XYE", "shl v%x", "X"},
    {"9XY?", "skne v%x,v%x", "X Y"},
    {"ANNN", "mvi 0x%04x", "NNN"},
    {"BNNN", "jmi 0x%04x", "NNN"},
    {"CXNN", "rand v%x,0x%02x", "X NN"},
    {"DXYN", "sprite v%x,v%x,0x%02x", "X Y N"},
    {"EX9E", "skpr v%x", "X"},
    {"EXA1", "skup v%x", "X"},
    {"FX07", "gdelay v%x", "X"},
    {"FX0A", "key v%x", "X"},
    {"FX15", "sdelay v%x", "X"},
    {"FX18", "ssound v%x", "X"},
    {"FX1E", "adi v%x", "X"},
    {"FX29", "font v%x", "X"},
    {"FX30", "xfont v%x", "X"},
    {"FX33", "bcd v%x", "X"},
    {"FX55", "str v%x", "X"},
    {"FX65", "ldr v%x", "X"},
    {"FX75", "strhp v%x", "X"},
    {"FX85", "ldrhp v%x", "X"},
};

inline bool RowMatches(const MnemonicRow& row, uint16_t opcode)
{
    for (int digit = 0; digit < 4; ++digit) {
        const char wanted = row.opcode[digit];
        const unsigned value = (opcode >> (12 - 4 * digit)) & 0xF;
        if (wanted >= '0' && wanted <= '9' && value != static_cast<unsigned>(wanted - '0')) {
            return false;
        }
        if (wanted >= 'A' && wanted <= 'F' && value != static_cast<unsigned>(wanted - 'A' + 10)) {
            return false;
        }
    }
    return true;
}

inline unsigned FieldValue(const std::string& name, uint16_t opcode)
{
    if (name == "X") {
        return (opcode >> 8) & 0xF;
    }
    if (name == "Y") {
        return (opcode >> 4) & 0xF;
    }
    if (name == "N") {
        return opcode & 0xF;
    }
    if (name == "NN") {
        return opcode & 0xFF;
    }
    return opcode & 0xFFF; // NNN
}

// The row's text of an opcode that it matches.
inline std::string RowText(const MnemonicRow& row, uint16_t opcode)
{
    unsigned values[3] = {};
    size_t count = 0;
    for (const char* p = row.arguments; *p != '\0' && count < 3;) {
        const size_t length = strcspn(p, " ");
        values[count++] = FieldValue(std::string(p, length), opcode);
        p += length + (p[length] == ' ' ? 1 : 0);
    }
    char text[32];
    snprintf(text, sizeof text, row.format, values[0], values[1], values[2]);
    return text;
}

// The emulator form's text: "????" for an unrecognised opcode.
inline std::string EmulatorText(uint16_t opcode)
{
    for (const MnemonicRow& row : ROWS) {
        if (RowMatches(row, opcode)) {
            return RowText(row, opcode);
        }
    }
    return "????";
}

// Under xochip the XO-CHIP instructions come before the list; F000 NNNN is
// one instruction of four bytes, its NNNN the next word.
inline constexpr MnemonicRow XOCHIP_ROWS[] = {
    {"00DN", "scup 0x%x", "N"},
    {"5XY2", "save v%x-v%x", "X Y"},
    {"5XY3", "load v%x-v%x", "X Y"},
    {"FX01", "plane 0x%x", "X"},
    {"F?02", "audio", ""},
    {"FX3A", "pitch v%x", "X"},
};

struct XoChipInstruction {
    std::string text;
    unsigned bytes;
};

inline XoChipInstruction XoChipText(uint16_t opcode, uint16_t next)
{
    if (opcode == 0xF000) {
        char text[32];
        snprintf(text, sizeof text, "mvi 0x%04x", static_cast<unsigned>(next));
        return {text, 4};
    }
    for (const MnemonicRow& row : XOCHIP_ROWS) {
        if (RowMatches(row, opcode)) {
            return {RowText(row, opcode), 2};
        }
    }
    return {EmulatorText(opcode), 2};
}

// The console program's line of the opcode, line end included. Made once for
// all opcodes, so that a check of a large image costs a lookup per line.
inline const std::string& ConsoleLine(uint16_t opcode)
{
    static const std::vector<std::string> s_Lines = [] {
        std::vector<std::string> lines(0x10000);
        for (unsigned each = 0; each <= 0xFFFF; ++each) {
            std::string text = EmulatorText(static_cast<uint16_t>(each));
            if (text == "????") {
                char unrecognised[32];
                snprintf(unrecognised, sizeof unrecognised, "???? (0x%04x)", each);
                text = unrecognised;
            }
            lines[each] = text + "\r\n";
        }
        return lines;
    }();
    return s_Lines[opcode];
}

} // namespace Reference
