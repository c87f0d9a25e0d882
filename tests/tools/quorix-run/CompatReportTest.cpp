// --compat: what the program did that other machines do differently.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuorixRunSupport.h"

namespace {

struct CompatCase {
    const char* name;
    std::vector<uint16_t> program;
    std::vector<std::string> arguments;  // after the ROM and --compat; KEYS is the key file
    const char* keys;
    // Each line up to its explanation in parentheses.
    std::vector<std::string> lines;
};

void PrintTo(const CompatCase& c, std::ostream* out)
{
    *out << c.name;
}

class QuorixRunCompatTest : public QuorixRunTest, public ::testing::WithParamInterface<CompatCase> {};

// The report follows the summary, which is that of the run without it.
TEST_P(QuorixRunCompatTest, CountsEachKindWithItsFirstAddress)
{
    const CompatCase& c = GetParam();
    m_Keys.WriteText(c.keys);
    std::vector<std::string> arguments = {Rom(c.program)};
    for (const std::string& argument : c.arguments) {
        arguments.push_back(argument == "KEYS" ? m_Keys.Path() : argument);
    }
    const RunResult plain = RunTool(arguments);
    arguments.push_back("--compat");
    const RunResult result = RunTool(arguments);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = Lines(result.out);
    ASSERT_EQ(lines.size(), 1 + c.lines.size()) << result.out;
    EXPECT_EQ(lines[0] + "\n", plain.out);
    for (size_t i = 0; i < c.lines.size(); ++i) {
        EXPECT_EQ(lines[1 + i].substr(0, c.lines[i].size() + 2), c.lines[i] + " (") << lines[1 + i];
        EXPECT_EQ(lines[1 + i].back(), ')') << lines[1 + i];
    }
}

// Sprites: set pixels past the right or bottom edge of the mode's area once
// the start is taken modulo the area; the 16 x 16 sprite of the 128 x 64 mode
// and the 16 rows of D..0 in the 64 x 32 mode. The glyph 0 at I = 0 is F0 90
// 90 90 F0: its rightmost pixel is the fourth.
const std::vector<uint16_t> LOW_WRAPS = {
    0xA000, 0x603C, 0x6100, 0xD015,  // x = 60: columns 60-63
    0x603D, 0xD015,                  // x = 61: wraps (0x20A)
    0x6045, 0xD015,                  // x = 69 is 5
    0x60FF, 0xD015,                  // x = 255 is 63: wraps
    0x6000, 0x611B, 0xD015,          // y = 27: rows 27-31
    0x611C, 0xD015,                  // y = 28: wraps
    0xA226, 0x611E, 0xD013,          // y = 30, rows F0 F0 00: the empty row may wrap
    0x1224, 0xF0F0, 0x0000};
const std::vector<uint16_t> HIGH_WRAPS = {
    0x00FF, 0xA000, 0x607C, 0x6100, 0xD015,  // x = 124: columns 124-127
    0x607D, 0xD015,                          // x = 125: wraps (0x20C)
    0xA228, 0x6070, 0x6130, 0xD010,          // 16 x 16 at 112, 48
    0x6131, 0xD010,                          // at 112, 49: wraps
    0x00FE, 0x6000, 0x6110, 0xD010,          // 16 rows of 8 at 0, 16
    0x6111, 0xD010,                          // at 0, 17: wraps
    0x1226, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};

INSTANTIATE_TEST_SUITE_P(
    Kinds, QuorixRunCompatTest,
    ::testing::Values(
        CompatCase{"Nothing", GLYPH_PROGRAM, {"--ticks", "60"}, "", {}},
        CompatCase{"SpritesInTheSmallMode", LOW_WRAPS, {"--ticks", "1", "--opcodes-per-tick", "30"}, "",
                   {"compat sprite-wrap count=3 first=0x020A"}},
        CompatCase{"SpritesInTheLargeMode", HIGH_WRAPS, {"--ticks", "1", "--opcodes-per-tick", "30"}, "",
                   {"compat sprite-wrap count=3 first=0x020C"}},
        CompatCase{"LoadAndStore", {0xA300, 0xF375, 0xF355, 0xF065, 0xF285, 0x120A}, {"--ticks", "1"}, "",
                   {"compat fx55-fx65 count=2 first=0x0204"}},
        CompatCase{"ShiftOfAnotherRegister", {0x6007, 0x8016, 0x8006, 0x811E, 0x823E, 0x8017, 0x120C}, {"--ticks", "1"},
                   "", {"compat shift-vy count=2 first=0x0202"}},
        // The key that ends the wait is in V0 when B211 runs.
        CompatCase{"JumpWithV0",
                   {0x6000, 0xB206, 0x0000, 0x6002, 0xB20A, 0x0000, 0x6000, 0xF00A, 0xB211, 0x0000, 0x1214},
                   {"--ticks", "3", "--keys", "KEYS"},
                   "1:3:down\n",
                   {"compat bnnn-v0 count=2 first=0x0208"}},
        // 00EE without a return address warns too, and 5121 is 5120 here (it skips).
        CompatCase{"UnknownOpcodes",
                   {0x0123, 0x00EE, 0xE1FF, 0x8008, 0xF0FF, 0x5121, 0x120C, 0x120E},
                   {"--ticks", "1"},
                   "",
                   {"compat unknown-opcode count=4 first=0x0200"}},
        CompatCase{"KindsInTheirOrderOverTicks",
                   {0x0000, 0xF065, 0x8016, 0x1202},
                   {"--ticks", "4", "--opcodes-per-tick", "3"},
                   "",
                   {"compat fx55-fx65 count=4 first=0x0202", "compat shift-vy count=4 first=0x0204",
                    "compat unknown-opcode count=1 first=0x0200"}}),
    [](const ::testing::TestParamInfo<CompatCase>& info) { return std::string(info.param.name); });

} // namespace
