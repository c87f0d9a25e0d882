// --compat: the instructions whose outcome a rule of the machine decides, and
// the tick at which the run with that rule flipped first shows another picture.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "QuorixRunSupport.h"
#include "XoChipTestImage.h"

namespace {

struct CompatCase {
    const char* name;
    std::vector<uint16_t> program;
    std::vector<std::string> arguments;  // after the ROM and --compat; KEYS is the key file
    const char* keys;
    // The report's lines. In the suite of the counts, a rule's line up to the
    // tick (" differs-at-tick=" follows); unknown-opcode lines whole.
    std::vector<std::string> lines;
};

void PrintTo(const CompatCase& c, std::ostream* out)
{
    *out << c.name;
}

class QuorixRunCompatTest : public QuorixRunTest {
protected:
    // The report of --compat; the summary before it is that of the run without it.
    std::vector<std::string> Report(const CompatCase& c)
    {
        m_Keys.WriteText(c.keys);
        std::vector<std::string> arguments = {Rom(c.program)};
        for (const std::string& argument : c.arguments) {
            arguments.push_back(argument == "KEYS" ? m_Keys.Path() : argument);
        }
        const RunResult plain = RunTool(arguments);
        arguments.push_back("--compat");
        const RunResult result = RunTool(arguments);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, plain.err) << "the runs again print nothing";
        std::vector<std::string> lines = Lines(result.out);
        if (lines.empty()) {
            ADD_FAILURE() << "no summary";
            return lines;
        }
        EXPECT_EQ(lines[0] + "\n", plain.out);
        lines.erase(lines.begin());
        return lines;
    }
};

class QuorixRunCompatCountTest : public QuorixRunCompatTest, public ::testing::WithParamInterface<CompatCase> {};
class QuorixRunCompatTickTest : public QuorixRunCompatTest, public ::testing::WithParamInterface<CompatCase> {};

TEST_P(QuorixRunCompatCountTest, CountsWhereTheOtherValueOfTheRuleCouldChangeSomething)
{
    const CompatCase& c = GetParam();
    const std::vector<std::string> lines = Report(c);
    ASSERT_EQ(lines.size(), c.lines.size()) << ::testing::PrintToString(lines);
    for (size_t i = 0; i < c.lines.size(); ++i) {
        if (c.lines[i].find('(') != std::string::npos) {
            EXPECT_EQ(lines[i], c.lines[i]);
        } else {
            EXPECT_EQ(lines[i].substr(0, c.lines[i].size() + 17), c.lines[i] + " differs-at-tick=") << lines[i];
        }
    }
}

TEST_P(QuorixRunCompatTickTest, NamesTheFirstTickWhosePictureDiffers)
{
    const CompatCase& c = GetParam();
    EXPECT_EQ(Report(c), c.lines);
}

const char UNKNOWN_MEANING[] = " (opcodes this machine does not know; each was a warning)";

// Sprites: set pixels past the right or bottom edge of the mode's area once
// the start is taken modulo the area; the 16 x 16 sprite of the 128 x 64 mode
// and the 16 rows of D..0 in the 64 x 32 mode. The glyph 0 at I = 0 is F0 90
// 90 90 F0: its rightmost pixel is the fourth. All in one tick: the vblank
// rule counts each sprite but the last.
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

// Shifts of another register with another value (0x202, 0x210) and not:
// X = Y, or VX = VY (V2 = V3 = 0, V4 = V5 = 5).
const std::vector<uint16_t> SHIFTS = {0x6007, 0x8016, 0x8006, 0x811E, 0x823E, 0x6405,
                                      0x6505, 0x845E, 0x846E, 0x1212};

// The FX55/FX65 whose I something reads again (FX33 0x208, FX1E 0x210, DXYN
// 0x21A, FX65 0x21E) before ANNN, FX29 or FX30 set it; I of those of 0x202,
// 0x20A, 0x212 is set anew first (by A310, F029, F030), that of 0x21E is read
// by nothing.
const std::vector<uint16_t> LOADS_AND_STORES = {0xA300, 0xF055, 0xA310, 0xF065, 0xF033, 0xF155, 0xF029, 0xF065,
                                                0xF01E, 0xF055, 0xF030, 0xA300, 0xF055, 0xD005, 0xF065, 0xF065,
                                                0x1220};

// VF after 8XY1/8XY2/8XY3 that the logic rule would leave otherwise: 0x202
// (VF = 1 stays or goes) and 0x20A (X = F: VF = 0 | 1); not 0x206 (VF = 0
// either way), 0x20E (VF = 0 & 0) or 0x214 (VF = 5 ^ 5).
const std::vector<uint16_t> LOGIC = {0x6F01, 0x8011, 0x6F00, 0x8011, 0x6101, 0x8F11, 0x6F00, 0x8F02,
                                     0x6F05, 0x6205, 0x8F23, 0x8123, 0x1218};

// An empty sprite (I = 0x300) at the third instruction of each round of three.
const std::vector<uint16_t> SPRITE_THIRD = {0xA300, 0x6000, 0xD005, 0x1202};

INSTANTIATE_TEST_SUITE_P(
    Rules, QuorixRunCompatCountTest,
    ::testing::Values(
        CompatCase{"Nothing", GLYPH_PROGRAM, {"--ticks", "60"}, "", {}},
        CompatCase{"SpritesInTheSmallMode", LOW_WRAPS, {"--ticks", "1", "--opcodes-per-tick", "30"}, "",
                   {"compat wrap count=3 first=0x020A", "compat vblank count=6 first=0x0206"}},
        CompatCase{"SpritesClippedInTheSmallMode", LOW_WRAPS,
                   {"--ticks", "1", "--opcodes-per-tick", "30", "--quirk", "wrap=0"}, "",
                   {"compat wrap count=3 first=0x020A", "compat vblank count=6 first=0x0206"}},
        CompatCase{"SpritesInTheLargeMode", HIGH_WRAPS, {"--ticks", "1", "--opcodes-per-tick", "30"}, "",
                   {"compat wrap count=3 first=0x020C", "compat vblank count=5 first=0x0208"}},
        CompatCase{"ShiftOfAnotherValue", SHIFTS, {"--ticks", "1"}, "", {"compat shift count=2 first=0x0202"}},
        CompatCase{"ShiftOfVyOfAnotherValue", SHIFTS, {"--ticks", "1", "--quirk", "shift=0"}, "",
                   {"compat shift count=2 first=0x0202"}},
        CompatCase{"LoadAndStoreWhoseIIsReadAgain", LOADS_AND_STORES, {"--ticks", "1", "--opcodes-per-tick", "16"},
                   "", {"compat memoryLeaveIUnchanged count=4 first=0x0206"}},
        // How far I moves matters only where it moves.
        CompatCase{"LoadAndStoreMovingI", LOADS_AND_STORES,
                   {"--ticks", "1", "--opcodes-per-tick", "16", "--quirk", "memoryLeaveIUnchanged=0"}, "",
                   {"compat memoryLeaveIUnchanged count=4 first=0x0206",
                    "compat memoryIncrementByX count=4 first=0x0206"}},
        // V0 = V2 = 0 at 0x202; the key that ends the wait is in V0 when
        // B211 runs (0x210).
        CompatCase{"JumpWithV0OtherThanVx",
                   {0x6000, 0xB206, 0x0000, 0x6002, 0xB20A, 0x0000, 0x6000, 0xF00A, 0xB211, 0x0000, 0x1214},
                   {"--ticks", "3", "--keys", "KEYS"},
                   "1:3:down\n",
                   {"compat jump count=2 first=0x0208"}},
        // V2 = 5 with V0 = 0 counts; V0 = V2 = 3 does not.
        CompatCase{"JumpWithVxOtherThanV0", {0x6205, 0xB206, 0x0000, 0x6003, 0x6203, 0xB20B, 0x0000, 0x120E},
                   {"--ticks", "1"}, "", {"compat jump count=1 first=0x0202"}},
        // Under the jump rule: B206 to 0x206 + V2 = 0x208 with V0 = V2, B20E
        // with V0 = 0, V2 = 2.
        CompatCase{"JumpUnderTheJumpRule", {0x6202, 0x6002, 0xB206, 0x0000, 0x6000, 0xB20E, 0x0000, 0x0000, 0x1210},
                   {"--ticks", "1", "--quirk", "jump=1"}, "", {"compat jump count=1 first=0x020A"}},
        CompatCase{"LogicWithAnotherVf", LOGIC, {"--ticks", "1"}, "", {"compat logic count=2 first=0x0202"}},
        CompatCase{"LogicUnderTheLogicRule", LOGIC, {"--ticks", "1", "--quirk", "logic=1"}, "",
                   {"compat logic count=2 first=0x0202"}},
        // One sprite a tick, and two.
        CompatCase{"OneSpriteATick", SPRITE_THIRD, {"--ticks", "2", "--opcodes-per-tick", "3"}, "", {}},
        CompatCase{"TwoSpritesATick", SPRITE_THIRD, {"--ticks", "2", "--opcodes-per-tick", "7"}, "",
                   {"compat vblank count=2 first=0x0204"}},
        // Under the vblank rule: the sprite ends its tick at the tick's count,
        // and before it.
        CompatCase{"SpriteEndingItsTickAtTheCount", SPRITE_THIRD,
                   {"--ticks", "2", "--opcodes-per-tick", "3", "--quirk", "vblank=1"}, "", {}},
        CompatCase{"SpriteEndingItsTickEarly", SPRITE_THIRD,
                   {"--ticks", "2", "--opcodes-per-tick", "4", "--quirk", "vblank=1"}, "",
                   {"compat vblank count=2 first=0x0204"}},
        // 00EE without a return address warns too, and 5121 is 5120 here (it skips).
        CompatCase{"UnknownOpcodes",
                   {0x0123, 0x00EE, 0xE1FF, 0x8008, 0xF0FF, 0x5121, 0x120C, 0x120E},
                   {"--ticks", "1"},
                   "",
                   {std::string("compat unknown-opcode count=4 first=0x0200") + UNKNOWN_MEANING}},
        // A restart sets I to 0 before anything reads the I that F055 left:
        // the F055 after it reads the new I.
        CompatCase{"RestartAfterLoadAndStore", {0xF055, 0x00FD}, {"--ticks", "3", "--restart", "yes"}, "", {}},
        // The rules in the order of the rule table, then unknown-opcode.
        CompatCase{"RulesInTheirOrderOverTicks",
                   {0x0000, 0xF065, 0x8016, 0x1202},
                   {"--ticks", "4", "--opcodes-per-tick", "3"},
                   "",
                   {"compat shift count=4 first=0x0204", "compat memoryLeaveIUnchanged count=3 first=0x0202",
                    std::string("compat unknown-opcode count=1 first=0x0200") + UNKNOWN_MEANING}}),
    [](const ::testing::TestParamInfo<CompatCase>& info) { return std::string(info.param.name); });

// One instruction a tick where the tick matters: the tick is the
// instruction's, from 0.
INSTANTIATE_TEST_SUITE_P(
    Rules, QuorixRunCompatTickTest,
    ::testing::Values(
        // Glyph 1 or glyph 4 (V1 = 8 shifted) at tick 4.
        CompatCase{"Shift", {0x6003, 0x6108, 0x8016, 0xF029, 0xD225, 0x120A}, {"--ticks", "10", "--opcodes-per-tick", "1"},
                   "", {"compat shift count=1 first=0x0204 differs-at-tick=4 with [Platform] shift=0"}},
        CompatCase{"ShiftOfVy", {0x6003, 0x6108, 0x8016, 0xF029, 0xD225, 0x120A},
                   {"--ticks", "10", "--opcodes-per-tick", "1", "--quirk", "shift=0"}, "",
                   {"compat shift count=1 first=0x0204 differs-at-tick=4 with [Platform] shift=1"}},
        // The key 5 ends the wait in the tick it began: 8016 shifts it (or
        // V1 = 0), and the glyph of 2 (or 0) is drawn.
        CompatCase{"ShiftOfTheKeyThatEndedAWait", {0xF00A, 0x8016, 0xF029, 0x6A00, 0xDAA5, 0x120A},
                   {"--ticks", "3", "--keys", "KEYS"}, "0:5:down\n",
                   {"compat shift count=1 first=0x0202 differs-at-tick=0 with [Platform] shift=0"}},
        CompatCase{"ShiftWithoutEffect", {0x6003, 0x6108, 0x8016, 0x1206}, {"--ticks", "10"}, "",
                   {"compat shift count=1 first=0x0204 differs-at-tick=never"}},
        // The sprite of the stored V0 = 1 at 0x300, or the empty one at 0x301.
        CompatCase{"LoadAndStore", {0xA300, 0x6001, 0xF055, 0xD005, 0x1208}, {"--ticks", "10", "--opcodes-per-tick", "1"},
                   "",
                   {"compat memoryLeaveIUnchanged count=1 first=0x0204 differs-at-tick=3 with [Platform] "
                    "memoryLeaveIUnchanged=0"}},
        CompatCase{"LoadAndStoreMovingI", {0xA300, 0x6001, 0xF055, 0xD005, 0x1208},
                   {"--ticks", "10", "--opcodes-per-tick", "1", "--quirk", "memoryLeaveIUnchanged=0"}, "",
                   {"compat memoryLeaveIUnchanged count=1 first=0x0204 differs-at-tick=3 with [Platform] "
                    "memoryLeaveIUnchanged=1",
                    "compat memoryIncrementByX count=1 first=0x0204 differs-at-tick=3 with [Platform] "
                    "memoryIncrementByX=1"}},
        // FX1E reads I, then ANNN sets it.
        CompatCase{"LoadAndStoreWithoutEffect", {0xA300, 0xF055, 0xF01E, 0xA000, 0xD005, 0x120A}, {"--ticks", "10"},
                   "", {"compat memoryLeaveIUnchanged count=1 first=0x0202 differs-at-tick=never"}},
        // The glyph 0 at x = 62 runs on at 0 and 1, or not.
        CompatCase{"Wrap", {0xA000, 0x603E, 0xD015, 0x1206}, {"--ticks", "10", "--opcodes-per-tick", "1"}, "",
                   {"compat wrap count=1 first=0x0204 differs-at-tick=2 with [Platform] wrap=0"}},
        CompatCase{"Clip", {0xA000, 0x603E, 0xD015, 0x1206},
                   {"--ticks", "10", "--opcodes-per-tick", "1", "--quirk", "wrap=0"}, "",
                   {"compat wrap count=1 first=0x0204 differs-at-tick=2 with [Platform] wrap=1"}},
        // Cleared in the tick it is drawn in.
        CompatCase{"WrapWithoutEffect", {0xA000, 0x603E, 0xD015, 0x00E0, 0x1208}, {"--ticks", "10"}, "",
                   {"compat wrap count=1 first=0x0204 differs-at-tick=never"}},
        // B208 to the sprite at 0x208 + V0, or past it to 0x208 + V2.
        CompatCase{"Jump", {0x6202, 0xA000, 0xB208, 0x0000, 0xD005, 0x120A}, {"--ticks", "10", "--opcodes-per-tick", "1"},
                   "", {"compat jump count=1 first=0x0204 differs-at-tick=3 with [Platform] jump=1"}},
        // Only the mode differs: 00FF or not.
        CompatCase{"JumpToTheLargeMode", {0x6202, 0xB206, 0x0000, 0x00FF, 0x1208},
                   {"--ticks", "10", "--opcodes-per-tick", "1"}, "",
                   {"compat jump count=1 first=0x0202 differs-at-tick=2 with [Platform] jump=1"}},
        CompatCase{"JumpWithoutEffect", {0x6202, 0xB206, 0x0000, 0x1206, 0x1208}, {"--ticks", "10"}, "",
                   {"compat jump count=1 first=0x0202 differs-at-tick=never"}},
        // The glyph of VF, 1 or 0.
        CompatCase{"Logic", {0x6F01, 0x8011, 0xFF29, 0xD005, 0x1208}, {"--ticks", "10", "--opcodes-per-tick", "1"}, "",
                   {"compat logic count=1 first=0x0202 differs-at-tick=3 with [Platform] logic=1"}},
        CompatCase{"LogicWithoutEffect", {0x6F01, 0x8011, 0x6F00, 0xFF29, 0xD005, 0x120A}, {"--ticks", "10"}, "",
                   {"compat logic count=1 first=0x0202 differs-at-tick=never"}},
        // VF moves the sprite between x = 100 and 101, which the 64 x 32 mode
        // hides at the end of the tick.
        CompatCase{"LogicInHiddenCells", {0x00FF, 0x6F01, 0x8011, 0x6064, 0x80F4, 0xA000, 0xD015, 0x00FE, 0x1210},
                   {"--ticks", "10"}, "", {"compat logic count=1 first=0x0204 differs-at-tick=never"}},
        // Two glyphs in tick 0, or one in each of ticks 0 and 1.
        CompatCase{"Vblank", {0xA000, 0xD005, 0x6008, 0xD005, 0x1208}, {"--ticks", "3"}, "",
                   {"compat vblank count=1 first=0x0202 differs-at-tick=0 with [Platform] vblank=1"}},
        CompatCase{"VblankRule", {0xA000, 0xD005, 0x6008, 0xD005, 0x1208}, {"--ticks", "3", "--quirk", "vblank=1"}, "",
                   {"compat vblank count=2 first=0x0202 differs-at-tick=0 with [Platform] vblank=0"}},
        // Empty sprites.
        CompatCase{"VblankWithoutEffect", {0xA300, 0xD005, 0xD005, 0x1202}, {"--ticks", "1"}, "",
                   {"compat vblank count=9 first=0x0202 differs-at-tick=never"}},
        // The run again keeps the other rules: tick 2 draws the glyph of the
        // shift under the vblank rule, as tick 0 does not without it.
        CompatCase{"OtherRulesKept",
                   {0xA000, 0xD005, 0x6008, 0xD005, 0x6003, 0x6108, 0x8016, 0xF029, 0x6000, 0xD005, 0x1214},
                   {"--ticks", "5", "--quirk", "vblank=1"}, "",
                   {"compat shift count=1 first=0x020C differs-at-tick=2 with [Platform] shift=0",
                    "compat vblank count=3 first=0x0202 differs-at-tick=0 with [Platform] vblank=0"}},
        // The run again keeps the keys (the wait ends at tick 5, the glyph 7
        // at tick 6), the seed (the glyph at V3 = 7, the first number of seed
        // 1 masked, at tick 8) and the speed: the shift of 0x20C shows only at
        // tick 11, the glyph at x = 0 or 3.
        CompatCase{"KeysAndSeedKept", {0xF00A, 0xF029, 0xD125, 0xC31F, 0xD325, 0x6401, 0x8436, 0xD4A5, 0x1210},
                   {"--ticks", "20", "--opcodes-per-tick", "1", "--keys", "KEYS", "--seed", "1"}, "5:7:down\n",
                   {"compat shift count=1 first=0x020C differs-at-tick=11 with [Platform] shift=0"}},
        // The same after more than a thousand ticks, where the run with the
        // rule flipped begins from a copy of the first: the first random
        // number (V5) is drawn before, the second (the x of the glyph 0 at
        // tick 1602) and the key of the second wait (its y) after the shift
        // of 0x206; the glyph of V0, 1 or 4, shows at tick 1605.
        CompatCase{"KeysAndSeedKeptLater",
                   {0xC51F, 0xF00A, 0x6108, 0x8016, 0xF20A, 0xC31F, 0xA000, 0xD325, 0xF029, 0x6410, 0xD445, 0x1216},
                   {"--ticks", "1700", "--opcodes-per-tick", "1", "--keys", "KEYS", "--seed", "1"},
                   "1500:3:down\n1501:3:up\n1600:3:down\n",
                   {"compat shift count=1 first=0x0206 differs-at-tick=1605 with [Platform] shift=0"}}),
    [](const ::testing::TestParamInfo<CompatCase>& info) { return std::string(info.param.name); });

// The fatal error (a 17th nested call, at tick 18) in the run as given ends
// it with the report alone; in the run again it counts as a difference, and
// prints nothing.
TEST_F(QuorixRunCompatTest, FatalErrorInEitherRunIsADifference)
{
    const std::vector<std::string> timing = {"--ticks", "30", "--opcodes-per-tick", "1", "--compat"};
    std::vector<std::string> arguments = {Rom({0x6002, 0xB206, 0x0000, 0x1206, 0x2208})};
    arguments.insert(arguments.end(), timing.begin(), timing.end());
    const RunResult fatal = RunTool(arguments);
    EXPECT_EQ(fatal.status, 255);
    EXPECT_EQ(fatal.err, "quorix-run: fatal: stack overflow!\n");
    EXPECT_EQ(fatal.out, "compat jump count=1 first=0x0202 differs-at-tick=18 (fatal error in this run) with [Platform] "
                         "jump=1\n");

    arguments[0] = Rom({0x6202, 0xB206, 0x0000, 0x1206, 0x2208});
    const RunResult again = RunTool(arguments);
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.err, "");
    const std::vector<std::string> lines = Lines(again.out);
    ASSERT_EQ(lines.size(), 2u) << again.out;
    EXPECT_EQ(lines[1], "compat jump count=1 first=0x0202 differs-at-tick=18 (fatal error with jump=1) with [Platform] "
                        "jump=1");
}

// The machine's warnings, once: the runs again are silent.
TEST_F(QuorixRunCompatTest, WarningsOnceWithTheRunsAgain)
{
    const RunResult result = RunTool({Rom({0x0123, 0x6001, 0x8016, 0x1206}), "--ticks", "2", "--compat"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "quorix-run: warning: Opcode unknown (0x0123)!\n");
    const std::vector<std::string> lines = Lines(result.out);
    ASSERT_EQ(lines.size(), 3u) << result.out;
    EXPECT_NE(lines[0].find(" warnings=1 "), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "compat shift count=1 first=0x0204 differs-at-tick=never");
    EXPECT_EQ(lines[2], std::string("compat unknown-opcode count=1 first=0x0200") + UNKNOWN_MEANING);
}

// A recognised image: first the rules its entry gives, which a rule set by
// hand does not change; an image of no entry has no such line (the cases
// above).
TEST_F(QuorixRunCompatTest, AKnownImageFirstNamesTheRulesOfItsEntry)
{
    m_Rom.Write(XoChipTestImage());
    const RunResult result = RunTool({m_Rom.Path(), "--ticks", "2", "--quirk", "shift=1", "--compat"});
    EXPECT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = Lines(result.out);
    ASSERT_EQ(lines.size(), 2u) << result.out;
    EXPECT_NE(lines[0].find(" rules=quorix+:1001000 "), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "compat known-image source=quorix rules=0001000 (the rules its entry gives)");
}

// The image of a shell's printf of octal escapes.
std::vector<uint8_t> PrintfBytes(const std::string& format)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '\\' && i + 3 < format.size()) {
            bytes.push_back(static_cast<uint8_t>(std::stoi(format.substr(i + 1, 3), nullptr, 8)));
            i += 3;
        } else {
            bytes.push_back(static_cast<uint8_t>(format[i]));
        }
    }
    return bytes;
}

// The README's example of the report is what the tool prints for its program.
TEST_F(QuorixRunCompatTest, ReadmeExampleIsARun)
{
    std::ifstream file(QUORIX_README);
    std::stringstream text;
    text << file.rdbuf();
    const std::string readme = text.str();
    const std::string printf = "$ printf '";
    const std::string command = "\n      $ quorix-run compat.ch8 --compat\n";
    const size_t run = readme.find(command);
    ASSERT_NE(run, std::string::npos) << "no example of --compat in " << QUORIX_README;
    const size_t image = readme.rfind(printf, run);
    ASSERT_NE(image, std::string::npos);
    const size_t imageEnd = readme.find("' > compat.ch8\n", image);
    ASSERT_LT(imageEnd, run);
    m_Rom.Write(PrintfBytes(readme.substr(image + printf.size(), imageEnd - image - printf.size())));

    std::string shown;
    std::istringstream lines(readme.substr(run + command.size()));
    for (std::string line; std::getline(lines, line) && line.rfind("      ", 0) == 0;) {
        shown += line.substr(6) + "\n";
    }
    const RunResult result = RunTool({m_Rom.Path(), "--compat"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, shown);
    EXPECT_NE(shown.find("differs-at-tick=never"), std::string::npos) << "the example shows both kinds of line";
    EXPECT_NE(shown.find(" with [Platform] "), std::string::npos);
}

} // namespace
