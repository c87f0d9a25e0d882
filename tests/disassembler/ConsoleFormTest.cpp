// The console form of the mnemonic table, DisassembleNext, against the
// emulator form: the same texts for every opcode, the console's line end, and
// the read position. This program stands in for the console program's image
// and output.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

#include "ConsoleDisassembler.h"
#include "Disassembler.h"
#include "FileContents.h"
#include "ReferenceMnemonics.h"

// The console form's variables, which the console program defines.
uint8_t* g_Image;
uint32_t g_ImageSize;
uint32_t g_ReadPos;
FILE* g_Output;

// The console program's output, here one line at a time.
char s_OutputLine[OPCODE_LINE_SIZE];

char* OutputLine()
{
    return s_OutputLine;
}

void EndOutputLine(size_t length)
{
    fwrite(s_OutputLine, 1, length, g_Output);
}

namespace {

// Runs DisassembleNext `calls` times from `start` over an image held in a heap
// block of exactly its size (so that a sanitizer sees any read past it) and
// returns the bytes the output stream received, read back unconverted.
std::string RunConsoleForm(const std::vector<uint8_t>& bytes, uint32_t start, size_t calls)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
        ("quorix-console-form-" + std::to_string(getpid()) + ".txt");
    std::unique_ptr<uint8_t[]> image(new uint8_t[bytes.size()]);
    if (!bytes.empty()) {
        memcpy(image.get(), bytes.data(), bytes.size());
    }
    g_Image = image.get();
    g_ImageSize = static_cast<uint32_t>(bytes.size());
    g_ReadPos = start;
    g_Output = fopen(path.string().c_str(), OUTPUT_MODE);
    if (!g_Output) {
        ADD_FAILURE() << "cannot create " << path.string();
        return {};
    }
    for (size_t i = 0; i < calls; ++i) {
        DisassembleNext();
    }
    fclose(g_Output);
    g_Output = nullptr;
    g_Image = nullptr;
    std::string written = FileContents(path).value_or("");
    std::filesystem::remove(path);
    return written;
}

std::string ConsoleLineOf(uint16_t opcode)
{
    return RunConsoleForm({static_cast<uint8_t>(opcode >> 8), static_cast<uint8_t>(opcode)}, 0, 1);
}

struct OpcodeCase {
    uint16_t opcode;
    const char* emulator;
    const char* console; // without the line end
};

void PrintTo(const OpcodeCase& c, std::ostream* os)
{
    char opcode[8];
    snprintf(opcode, sizeof opcode, "0x%04x", static_cast<unsigned>(c.opcode));
    *os << opcode << " \"" << c.emulator << "\" / \"" << c.console << "\"";
}

std::string OpcodeName(const testing::TestParamInfo<OpcodeCase>& info)
{
    char name[16];
    snprintf(name, sizeof name, "op_%04x", static_cast<unsigned>(info.param.opcode));
    return name;
}

class OpcodeText : public testing::TestWithParam<OpcodeCase> {};

TEST_P(OpcodeText, BothFormsGiveTheTableText)
{
    const OpcodeCase& c = GetParam();
    DisassembleOpcode(c.opcode);
    EXPECT_STREQ(g_OpcodeText, c.emulator);
    EXPECT_EQ(ConsoleLineOf(c.opcode), std::string(c.console) + "\r\n");
}

// The documented edge cases, zero and all-ones fields, unrecognised neighbours.
INSTANTIATE_TEST_SUITE_P(EdgeCases, OpcodeText, testing::Values(
    OpcodeCase{0x0000, "????", "???? (0x0000)"},
    OpcodeCase{0x00C0, "scdown 0x0", "scdown 0x0"},
    OpcodeCase{0x01C5, "scdown 0x5", "scdown 0x5"},
    OpcodeCase{0x00E0, "cls", "cls"},
    OpcodeCase{0x01E0, "????", "???? (0x01e0)"},
    OpcodeCase{0x00FA, "????", "???? (0x00fa)"},
    OpcodeCase{0x1ABC, "jmp 0x0abc", "jmp 0x0abc"},
    OpcodeCase{0x3A05, "skeq va,0x05", "skeq va,0x05"},
    OpcodeCase{0x5AB3, "skeq va,vb", "skeq va,vb"},
    OpcodeCase{0x8AB6, "shr va", "shr va"},
    OpcodeCase{0x8AB8, "????", "???? (0x8ab8)"},
    OpcodeCase{0x8ABE, "shl va", "shl va"},
    OpcodeCase{0xB123, "jmi 0x0123", "jmi 0x0123"},
    OpcodeCase{0xC3FF, "rand v3,0xff", "rand v3,0xff"},
    OpcodeCase{0xD120, "sprite v1,v2,0x00", "sprite v1,v2,0x00"},
    OpcodeCase{0xD12F, "sprite v1,v2,0x0f", "sprite v1,v2,0x0f"},
    OpcodeCase{0xE19F, "????", "???? (0xe19f)"},
    OpcodeCase{0xE5A1, "skup v5", "skup v5"},
    OpcodeCase{0xF000, "????", "???? (0xf000)"},
    OpcodeCase{0xF130, "xfont v1", "xfont v1"},
    OpcodeCase{0xFFFF, "????", "???? (0xffff)"},
    OpcodeCase{0x0FEE, "????", "???? (0x0fee)"},
    OpcodeCase{0xDFFF, "sprite vf,vf,0x0f", "sprite vf,vf,0x0f"},
    OpcodeCase{0x8FFF, "????", "???? (0x8fff)"},
    OpcodeCase{0xF0FF, "????", "???? (0xf0ff)"}
), OpcodeName);

// One opcode for every row, with distinct operand digits so that a swapped or
// wrong field shows.
INSTANTIATE_TEST_SUITE_P(EveryRow, OpcodeText, testing::Values(
    OpcodeCase{0x0AC7, "scdown 0x7", "scdown 0x7"},
    OpcodeCase{0x00EE, "rts", "rts"},
    OpcodeCase{0x00FB, "scright", "scright"},
    OpcodeCase{0x00FC, "scleft", "scleft"},
    OpcodeCase{0x00FD, "quit", "quit"},
    OpcodeCase{0x00FE, "low", "low"},
    OpcodeCase{0x00FF, "high", "high"},
    OpcodeCase{0x2F01, "jsr 0x0f01", "jsr 0x0f01"},
    OpcodeCase{0x4DE1, "skne vd,0xe1", "skne vd,0xe1"},
    OpcodeCase{0x6F09, "mov vf,0x09", "mov vf,0x09"},
    OpcodeCase{0x7C3A, "add vc,0x3a", "add vc,0x3a"},
    OpcodeCase{0x8120, "mov v1,v2", "mov v1,v2"},
    OpcodeCase{0x8231, "or v2,v3", "or v2,v3"},
    OpcodeCase{0x8342, "and v3,v4", "and v3,v4"},
    OpcodeCase{0x8453, "xor v4,v5", "xor v4,v5"},
    OpcodeCase{0x8564, "add v5,v6", "add v5,v6"},
    OpcodeCase{0x8675, "sub v6,v7", "sub v6,v7"},
    OpcodeCase{0x8897, "rsb v8,v9", "rsb v8,v9"},
    OpcodeCase{0x9AB7, "skne va,vb", "skne va,vb"},
    OpcodeCase{0xABCD, "mvi 0x0bcd", "mvi 0x0bcd"},
    OpcodeCase{0xDE95, "sprite ve,v9,0x05", "sprite ve,v9,0x05"},
    OpcodeCase{0xE39E, "skpr v3", "skpr v3"},
    OpcodeCase{0xF107, "gdelay v1", "gdelay v1"},
    OpcodeCase{0xF20A, "key v2", "key v2"},
    OpcodeCase{0xF315, "sdelay v3", "sdelay v3"},
    OpcodeCase{0xF418, "ssound v4", "ssound v4"},
    OpcodeCase{0xF51E, "adi v5", "adi v5"},
    OpcodeCase{0xF629, "font v6", "font v6"},
    OpcodeCase{0xF833, "bcd v8", "bcd v8"},
    OpcodeCase{0xF955, "str v9", "str v9"},
    OpcodeCase{0xFA65, "ldr va", "ldr va"},
    OpcodeCase{0xFB75, "strhp vb", "strhp vb"},
    OpcodeCase{0xFC85, "ldrhp vc", "ldrhp vc"}
), OpcodeName);

// Every opcode once, 0x0000 to 0xFFFF, big-endian.
std::vector<uint8_t> EveryOpcodeImage()
{
    std::vector<uint8_t> image;
    for (unsigned opcode = 0; opcode <= 0xFFFF; ++opcode) {
        image.push_back(static_cast<uint8_t>(opcode >> 8));
        image.push_back(static_cast<uint8_t>(opcode));
    }
    return image;
}

// Every opcode through both forms: the counts of the table, and the two forms
// agreeing line for line.
TEST(AllOpcodes, BothFormsAgreeAndRecogniseTheSameOpcodes)
{
    const std::string written = RunConsoleForm(EveryOpcodeImage(), 0, 65536);
    EXPECT_EQ(g_ReadPos, 131072u);
    const std::vector<std::string> lines = LinesOf(written, "\r\n");
    ASSERT_EQ(lines.size(), 65536u);
    ASSERT_EQ(written.substr(written.size() - 2), "\r\n");

    unsigned unrecognised = 0;
    size_t longest = 0;
    std::set<std::string> mnemonics;
    for (unsigned opcode = 0; opcode <= 0xFFFF; ++opcode) {
        DisassembleOpcode(static_cast<uint16_t>(opcode));
        const std::string text = g_OpcodeText;
        const std::string& line = lines[opcode];
        ASSERT_EQ(line.find_first_of("\r\n"), std::string::npos) << "line " << opcode;
        longest = std::max(longest, text.size());
        if (text == "????") {
            ++unrecognised;
            char expected[32];
            snprintf(expected, sizeof expected, "???? (0x%04x)", opcode);
            ASSERT_EQ(line, expected);
        } else {
            ASSERT_EQ(line, text) << "opcode " << opcode;
            mnemonics.insert(text.substr(0, text.find(' ')));
        }
    }
    EXPECT_EQ(unrecognised, 13593u);
    EXPECT_EQ(longest, 17u);
    const std::set<std::string> expected = {
        "scdown", "cls", "rts", "scright", "scleft", "quit", "low", "high", "jmp", "jsr",
        "skeq", "skne", "mov", "add", "or", "and", "xor", "sub", "shr", "rsb", "shl", "mvi",
        "jmi", "rand", "sprite", "skpr", "skup", "gdelay", "key", "sdelay", "ssound", "adi",
        "font", "xfont", "bcd", "str", "ldr", "strhp", "ldrhp"};
    EXPECT_EQ(mnemonics, expected);
    EXPECT_EQ(mnemonics.size(), 39u);
}

// Every opcode in both forms against the tests' own rendering of the table,
// so that a wrong text, field or row shows even where both forms agree.
TEST(AllOpcodes, BothFormsGiveTheReferenceTexts)
{
    const std::string written = RunConsoleForm(EveryOpcodeImage(), 0, 65536);
    size_t at = 0;
    int differing = 0;
    for (unsigned opcode = 0; opcode <= 0xFFFF && differing < 10; ++opcode) {
        const std::string& line = Reference::ConsoleLine(static_cast<uint16_t>(opcode));
        if (at > written.size() || written.compare(at, line.size(), line) != 0) {
            ADD_FAILURE() << "console line of opcode " << opcode << ": \"" << written.substr(at, line.size())
                          << "\", expected \"" << line << "\"";
            ++differing;
        }
        at += line.size();
        DisassembleOpcode(static_cast<uint16_t>(opcode));
        if (g_OpcodeText != Reference::EmulatorText(static_cast<uint16_t>(opcode))) {
            ADD_FAILURE() << "emulator text of opcode " << opcode << ": \"" << g_OpcodeText << "\", expected \""
                          << Reference::EmulatorText(static_cast<uint16_t>(opcode)) << "\"";
            ++differing;
        }
    }
    EXPECT_EQ(at, written.size());
}

TEST(ConsoleForm, ReadsAtTheReadPositionAndAdvancesByTwo)
{
    EXPECT_EQ(RunConsoleForm({0xAA, 0xBB, 0x12, 0x34, 0xCC}, 2, 1), "jmp 0x0234\r\n");
    EXPECT_EQ(g_ReadPos, 4u);
}

// The last byte of an odd-length image is a high byte; its low byte is zero and
// nothing past the image is read.
TEST(ConsoleForm, OddLengthImageEndsWithAZeroLowByte)
{
    EXPECT_EQ(RunConsoleForm({0x12}, 0, 1), "jmp 0x0200\r\n");
    EXPECT_EQ(g_ReadPos, 2u);
    EXPECT_EQ(RunConsoleForm({0x00, 0xE0, 0xA5}, 0, 2), "cls\r\nmvi 0x0500\r\n");
    EXPECT_EQ(g_ReadPos, 4u);
}

} // namespace
