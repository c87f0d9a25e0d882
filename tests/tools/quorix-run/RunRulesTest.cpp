// The rules and the speed a run goes by: --platform, --quirk and
// --opcodes-per-tick, what the machine does under them, and the summary's
// last fields that say which.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KnownPrograms.h"
#include "QuorixRunSupport.h"

namespace {

// The last fields of the summary line.
std::string RulesOf(const std::string& out)
{
    const size_t at = out.find(" rules=");
    return at == std::string::npos ? "" : out.substr(at + 1, out.find('\n', at) - at - 1);
}

// The summary line without them.
std::string WithoutRules(const std::string& out)
{
    return out.substr(0, out.find(" rules="));
}

struct RulesCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* rules;
};

void PrintTo(const RulesCase& c, std::ostream* out)
{
    *out << c.name;
}

class QuorixRunRulesTest : public QuorixRunTest, public ::testing::WithParamInterface<RulesCase> {};

TEST_P(QuorixRunRulesTest, SummaryEndsWithTheRulesAndTheSpeed)
{
    std::vector<std::string> arguments = {Rom({0x1200}), "--ticks", "2"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const RunResult result = RunTool(arguments);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(RulesOf(result.out), GetParam().rules) << result.out;
    EXPECT_EQ(result.out.substr(result.out.size() - 1), "\n");
}

// The digits: shift, memoryLeaveIUnchanged, memoryIncrementByX, wrap, jump,
// logic, vblank.
INSTANTIATE_TEST_SUITE_P(
    Choices, QuorixRunRulesTest,
    ::testing::Values(
        RulesCase{"AutoByDefault", {}, "rules=default:1101000 speed=15"},
        RulesCase{"Auto", {"--platform", "auto"}, "rules=default:1101000 speed=15"},
        RulesCase{"Default", {"--platform", "default"}, "rules=default:1101000 speed=15"},
        RulesCase{"OriginalChip8", {"--platform", "originalChip8"}, "rules=originalChip8:0000011 speed=15"},
        RulesCase{"HybridVip", {"--platform", "hybridVIP"}, "rules=hybridVIP:0000011 speed=15"},
        RulesCase{"ModernChip8", {"--platform", "modernChip8"}, "rules=modernChip8:0000000 speed=15"},
        RulesCase{"Chip48", {"--platform", "chip48"}, "rules=chip48:1010100 speed=15"},
        RulesCase{"Superchip1", {"--platform", "superchip1"}, "rules=superchip1:1010100 speed=15"},
        RulesCase{"Superchip", {"--platform", "superchip"}, "rules=superchip:1100100 speed=15"},
        RulesCase{"LaterPlatformWins", {"--platform", "superchip", "--platform", "chip48"},
                  "rules=chip48:1010100 speed=15"},
        RulesCase{"AutoAfterASet", {"--platform", "superchip", "--platform", "auto"},
                  "rules=default:1101000 speed=15"},
        RulesCase{"QuirkWithoutPlatform", {"--quirk", "wrap=0"}, "rules=default+:1100000 speed=15"},
        RulesCase{"QuirkOverASet", {"--platform", "originalChip8", "--quirk", "wrap=1"},
                  "rules=originalChip8+:0001011 speed=15"},
        RulesCase{"QuirkBeforeTheSet", {"--quirk", "logic=0", "--platform", "originalChip8"},
                  "rules=originalChip8+:0000001 speed=15"},
        RulesCase{"QuirksRepeatedLaterWins",
                  {"--platform", "superchip", "--quirk", "wrap=1", "--quirk", "vblank=1", "--quirk", "WRAP=0"},
                  "rules=superchip+:1100101 speed=15"},
        RulesCase{"QuirkOfTheSetsOwnValue", {"--quirk", "shift=1"}, "rules=default+:1101000 speed=15"},
        RulesCase{"EveryRuleByHand",
                  {"--quirk", "shift=0", "--quirk", "memoryLeaveIUnchanged=0", "--quirk", "memoryincrementbyx=1",
                   "--quirk", "wrap=0", "--quirk", "jump=1", "--quirk", "logic=1", "--quirk", "vblank=1"},
                  "rules=default+:0010111 speed=15"},
        RulesCase{"SpeedWithASet", {"--opcodes-per-tick", "30", "--platform", "chip48"},
                  "rules=chip48:1010100 speed=30"},
        RulesCase{"NoInstructions", {"--opcodes-per-tick", "-2"}, "rules=default:1101000 speed=-2"}),
    [](const ::testing::TestParamInfo<RulesCase>& info) { return std::string(info.param.name); });

// The glyph 0 at column 62, row 4: its two left columns on the screen, its
// right two past the edge.
const std::vector<uint16_t> GLYPH_ACROSS_THE_EDGE = {0x00E0, 0x6A3E, 0x6B04, 0x6C00, 0xFC29, 0xDAB5, 0x120C};

CMachine Clipped()
{
    CMachine machine;
    Paint(machine, 62, 4, {"##", "#.", "#.", "#.", "##"});
    return machine;
}

CMachine Wrapped()
{
    CMachine machine = Clipped();
    Paint(machine, 0, 4, {"##", ".#", ".#", ".#", "##"});
    return machine;
}

struct DrawingCase {
    const char* name;
    std::vector<std::string> arguments;
    bool wraps;
    long instructions;  // 6 where the vblank rule ends the tick at the sprite
};

void PrintTo(const DrawingCase& c, std::ostream* out)
{
    *out << c.name;
}

class QuorixRunDrawingTest : public QuorixRunTest, public ::testing::WithParamInterface<DrawingCase> {};

// The machine draws by the rules of the summary: one program, two pictures.
TEST_P(QuorixRunDrawingTest, SpriteAcrossTheRightEdgeFollowsTheWrapRule)
{
    std::vector<std::string> arguments = {Rom(GLYPH_ACROSS_THE_EDGE), "--ticks", "1"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const RunResult result = RunTool(arguments);
    ASSERT_EQ(result.status, 0) << result.err;
    const CMachine expected = GetParam().wraps ? Wrapped() : Clipped();
    EXPECT_EQ(WithoutRules(result.out), WithoutRules(Summary(1, GetParam().instructions, 0, 0, "lo", 0, expected.m_Display)));
}

INSTANTIATE_TEST_SUITE_P(
    Rules, QuorixRunDrawingTest,
    ::testing::Values(DrawingCase{"Default", {}, true, 15},
                      DrawingCase{"Superchip", {"--platform", "superchip"}, false, 15},
                      DrawingCase{"DefaultWithoutWrap", {"--quirk", "wrap=0"}, false, 15},
                      DrawingCase{"OriginalChip8", {"--platform", "originalChip8"}, false, 6},
                      DrawingCase{"OriginalChip8WithWrap", {"--platform", "originalChip8", "--quirk", "wrap=1"}, true,
                                  6},
                      DrawingCase{"OriginalChip8WithoutVblank",
                                  {"--platform", "originalChip8", "--quirk", "vblank=0"}, false, 15}),
    [](const ::testing::TestParamInfo<DrawingCase>& info) { return std::string(info.param.name); });

// A save state holds no rules: the state saved before the sprite is drawn
// draws by the rules of the run that loads it.
TEST_F(QuorixRunTest, LoadedStateRunsByTheRulesGiven)
{
    ASSERT_EQ(RunTool({Rom(GLYPH_ACROSS_THE_EDGE), "--ticks", "0", "--state", m_State.Path()}).status, 0);
    const RunResult clipped = RunTool({"--load", m_State.Path(), "--ticks", "1", "--platform", "superchip"});
    const CMachine expected = Clipped();
    EXPECT_EQ(clipped.out, Summary(1, 15, 0, 0, "lo", 0, expected.m_Display, "rules=superchip:1100100 speed=15"));
    const RunResult wrapped = RunTool({"--load", m_State.Path(), "--ticks", "1"});
    const CMachine wrappedExpected = Wrapped();
    EXPECT_EQ(wrapped.out, Summary(1, 15, 0, 0, "lo", 0, wrappedExpected.m_Display));
}

struct RefusedCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string problem;  // the line before the usage
};

void PrintTo(const RefusedCase& c, std::ostream* out)
{
    *out << c.name;
}

class QuorixRunRefusedRulesTest : public QuorixRunTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(QuorixRunRefusedRulesTest, SaysWhyThenTheUsageAndExits2)
{
    std::vector<std::string> arguments = {Rom({0x1200})};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const RunResult result = RunTool(arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.substr(0, result.err.find('\n') + 1), "quorix-run: " + GetParam().problem + "\n");
    EXPECT_EQ(result.err.find("\nusage: quorix-run "), result.err.find('\n')) << result.err;
}

const char SETS[] = "--platform needs auto or one of the sets default originalChip8 hybridVIP modernChip8 chip48 "
                    "superchip1 superchip xochip: ";
const char FOREIGN[] = "--platform: Quorix does not run the instructions of this platform: ";
const char RULES[] = "--quirk needs RULE=0|1, RULE one of shift memoryLeaveIUnchanged memoryIncrementByX wrap jump "
                     "logic vblank: ";
const char VALUE[] = "--quirk takes 0 or 1 for a rule: ";

INSTANTIATE_TEST_SUITE_P(
    Arguments, QuorixRunRefusedRulesTest,
    ::testing::Values(
        RefusedCase{"UnknownPlatform", {"--platform", "chip9"}, std::string(SETS) + "chip9"},
        RefusedCase{"PlatformInAnotherCase", {"--platform", "Superchip"}, std::string(SETS) + "Superchip"},
        RefusedCase{"AutoInAnotherCase", {"--platform", "AUTO"}, std::string(SETS) + "AUTO"},
        RefusedCase{"EmptyPlatform", {"--platform", ""}, std::string(SETS)},
        RefusedCase{"PlatformWithoutName", {"--platform"}, "missing value after --platform"},
        RefusedCase{"Chip8x", {"--platform", "chip8x"}, std::string(FOREIGN) + "chip8x"},
        RefusedCase{"Megachip8", {"--platform", "megachip8"}, std::string(FOREIGN) + "megachip8"},
        RefusedCase{"ForeignAfterAGoodOne", {"--platform", "xochip", "--platform", "chip8x"},
                    std::string(FOREIGN) + "chip8x"},
        RefusedCase{"UnknownRule", {"--quirk", "clip=1"}, std::string(RULES) + "clip=1"},
        RefusedCase{"RuleWithoutValue", {"--quirk", "wrap"}, std::string(RULES) + "wrap"},
        RefusedCase{"PlatformAsAQuirk", {"--quirk", "platform=superchip"},
                    std::string(RULES) + "platform=superchip"},
        RefusedCase{"BlankBeforeTheRule", {"--quirk", " wrap=1"}, std::string(RULES) + " wrap=1"},
        RefusedCase{"QuirkWithoutSetting", {"--quirk"}, "missing value after --quirk"},
        RefusedCase{"ValueTwo", {"--quirk", "wrap=2"}, std::string(VALUE) + "wrap=2"},
        RefusedCase{"ValueEmpty", {"--quirk", "wrap="}, std::string(VALUE) + "wrap="},
        RefusedCase{"ValueOfTwoDigits", {"--quirk", "vblank=01"}, std::string(VALUE) + "vblank=01"},
        RefusedCase{"ValueAWord", {"--quirk", "shift=true"}, std::string(VALUE) + "shift=true"},
        RefusedCase{"BadAfterAGoodOne", {"--quirk", "wrap=0", "--quirk", "jump=yes"},
                    std::string(VALUE) + "jump=yes"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// The image that emulator/rules/data/quorix/programs.json lists (the
// end-to-end tests' RULES_AND_SPEED): rules 0001010, 200 instructions a tick.
// It counts rounds of a loop over two ticks and draws the count, and what the
// shift and logic rules did.
const std::vector<uint16_t> KNOWN_IMAGE = {
    0x6002, 0xF015, 0x6300, 0x7301, 0xF107, 0x3100, 0x1206, 0xA300, 0xF333, 0xF265, 0x6400, 0x6500,
    0xF029, 0xD455, 0x7405, 0xF129, 0xD455, 0x7405, 0xF229, 0xD455, 0x6A01, 0x6B04, 0x8AB6, 0x6F05,
    0x6C07, 0x6D00, 0x8CD1, 0x8EF0, 0x6400, 0x6508, 0xFA29, 0xD455, 0x7405, 0xFE29, 0xD455, 0x1246};

TEST(KnownImage, IsInTheTableAsQuorixOwn)
{
    const std::vector<uint8_t> image = ImageOf(KNOWN_IMAGE);
    const KnownProgram* known = RecognizeProgram(image.data(), image.size());
    ASSERT_NE(known, nullptr);
    EXPECT_EQ(known->source, KnownSource::Quorix);
    EXPECT_EQ(known->tickrate, 200u);
}

struct KnownCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* rules;
    long instructions;  // in two ticks
};

void PrintTo(const KnownCase& c, std::ostream* out)
{
    *out << c.name;
}

class QuorixRunKnownImageTest : public QuorixRunTest, public ::testing::WithParamInterface<KnownCase> {};

TEST_P(QuorixRunKnownImageTest, RunsByTheTableUnlessTheCommandLineSaysOtherwise)
{
    std::vector<std::string> arguments = {Rom(KNOWN_IMAGE), "--ticks", "2"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const RunResult result = RunTool(arguments);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(RulesOf(result.out), GetParam().rules) << result.out;
    EXPECT_EQ(result.out.rfind("ticks=2 instructions=" + std::to_string(GetParam().instructions) + " ", 0), 0u)
        << result.out;
}

INSTANTIATE_TEST_SUITE_P(
    Choices, QuorixRunKnownImageTest,
    ::testing::Values(
        KnownCase{"Auto", {}, "rules=quorix:0001010 speed=200", 400},
        KnownCase{"AutoNamed", {"--platform", "auto"}, "rules=quorix:0001010 speed=200", 400},
        KnownCase{"SpeedByHand", {"--opcodes-per-tick", "15"}, "rules=quorix:0001010 speed=15", 30},
        KnownCase{"SpeedByHandOfNone", {"--opcodes-per-tick", "-1"}, "rules=quorix:0001010 speed=-1", 0},
        KnownCase{"QuirkOverTheTable", {"--quirk", "shift=1", "--quirk", "vblank=0"},
                  "rules=quorix+:1001010 speed=200", 400},
        KnownCase{"SetReplacesTheTablesRules", {"--platform", "default"}, "rules=default:1101000 speed=200", 400},
        KnownCase{"SetAndQuirk", {"--platform", "superchip", "--quirk", "logic=1"},
                  "rules=superchip+:1100110 speed=200", 400},
        KnownCase{"SetAndSpeed", {"--platform", "chip48", "--opcodes-per-tick", "30"},
                  "rules=chip48:1010100 speed=30", 60}),
    [](const ::testing::TestParamInfo<KnownCase>& info) { return std::string(info.param.name); });

// The display under the table's rules and speed is the one under the same
// rules and speed by hand, and another than under Quorix's own. The count
// of two ticks is drawn in the third.
TEST_F(QuorixRunTest, KnownImageDrawsAsUnderItsRulesByHand)
{
    const std::string rom = Rom(KNOWN_IMAGE);
    const RunResult known = RunTool({rom, "--ticks", "3"});
    const RunResult byHand = RunTool({rom, "--ticks", "3", "--platform", "modernChip8", "--quirk", "wrap=1",
                                      "--quirk", "logic=1", "--opcodes-per-tick", "200"});
    const RunResult quorixOwn = RunTool({rom, "--ticks", "3", "--platform", "default", "--opcodes-per-tick", "200"});
    ASSERT_EQ(known.status, 0) << known.err;
    EXPECT_EQ(WithoutRules(known.out), WithoutRules(byHand.out));
    EXPECT_EQ(RulesOf(byHand.out), "rules=modernChip8+:0001010 speed=200");
    EXPECT_NE(WithoutRules(known.out), WithoutRules(quorixOwn.out));
    EXPECT_NE(WithoutRules(known.out), WithoutRules(Summary(3, 600, 0, 0, "lo", 0, BLANK_DISPLAY)))
        << "it draws in the third tick";
}

// A state recognises the image it holds, as the emulator's load does, and
// runs by the table whatever the run that saved it went by.
TEST_F(QuorixRunTest, StateOfAKnownImageRunsByTheTable)
{
    const std::string rom = Rom(KNOWN_IMAGE);
    ASSERT_EQ(RunTool({rom, "--ticks", "0", "--platform", "superchip", "--state", m_State.Path()}).status, 0);
    const RunResult loaded = RunTool({"--load", m_State.Path(), "--ticks", "2"});
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    EXPECT_EQ(loaded.out, RunTool({rom, "--ticks", "2"}).out);
    EXPECT_EQ(RulesOf(loaded.out), "rules=quorix:0001010 speed=200");
}

// Another program after the ROM: the state's own image is what the load
// recognises.
TEST_F(QuorixRunTest, StateOfAnotherProgramLoadedAfterAKnownImageRunsByDefault)
{
    ASSERT_EQ(RunTool({Rom(GLYPH_ACROSS_THE_EDGE), "--ticks", "0", "--state", m_State.Path()}).status, 0);
    TempFile known(".ch8");
    known.Write(ImageOf(KNOWN_IMAGE));
    const RunResult result = RunTool({known.Path(), "--load", m_State.Path(), "--ticks", "1"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(RulesOf(result.out), DEFAULT_RULES);
}

} // namespace
