// The rules and the speed a run goes by: --platform, --quirk and
// --opcodes-per-tick, what the machine does under them, and the summary's
// last fields that say which.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "KnownPrograms.h"
#include "QuorixRunSupport.h"
#include "StateFileLayout.h"

namespace {

// The last fields of the summary line.
std::string RulesOf(const std::string& out)
{
    // The +1 steps over the blank found before "rules=", and the length stops short of the
    // newline, so a line ending " rules=default:1101000 speed=15\n" gives "rules=default:1101000
    // speed=15". Output with no such field gives "", which matches no expected value here and so
    // fails the comparison.
    const size_t at = out.find(" rules=");
    return at == std::string::npos ? "" : out.substr(at + 1, out.find('\n', at) - at - 1);
}

// The summary line without them.
std::string WithoutRules(const std::string& out)
{
    // Cuts at the blank before "rules=", so the newline goes too. Without the field, find gives
    // npos and the text comes back whole. Cutting both sides of a comparison lets runs under
    // differently named rules be compared by their counts and display.
    return out.substr(0, out.find(" rules="));
}

// One choice of options and the end of the summary line it must give.
struct RulesCase {
    const char* name;
    // Order matters among options of one kind, where the later wins, but not between the two
    // kinds: a quirk is laid over the set even when it comes first. So logic=0 followed by
    // originalChip8, 0000011, gives 0000001.
    std::vector<std::string> arguments;
    // The name, a "+" if a quirk was given, the seven digits and the speed. The "+" tells that
    // --quirk was used, not that a digit changed: shift=1 over the default set still reads
    // default+:1101000.
    const char* rules;
};

// googletest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const RulesCase& c, std::ostream* out)
{
    *out << c.name;
}

class QuorixRunRulesTest : public QuorixRunTest, public ::testing::WithParamInterface<RulesCase> {};

// Runs each choice on a program that just jumps to itself, so that it raises no warning and the
// options alone decide the end of the line.
TEST_P(QuorixRunRulesTest, SummaryEndsWithTheRulesAndTheSpeed)
{
    std::vector<std::string> arguments = {Rom({0x1200}), "--ticks", "2"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const RunResult result = RunTool(arguments);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(RulesOf(result.out), GetParam().rules) << result.out;
    // RulesOf drops the newline, so the end of the line needs its own check.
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

// The expected display without wrap. The glyph's rows are "####", "#..#" three times and "####";
// from column 62 of 64 only their left halves, "##" and "#.", fit.
CMachine Clipped()
{
    CMachine machine;
    Paint(machine, 62, 4, {"##", "#.", "#.", "#.", "##"});
    return machine;
}

// The same picture plus the right halves of the rows, "##" and ".#", which come back in at column
// 0 of the same rows.
CMachine Wrapped()
{
    CMachine machine = Clipped();
    Paint(machine, 0, 4, {"##", ".#", ".#", ".#", "##"});
    return machine;
}

// A choice of options, with the picture and the instruction count it must lead to.
struct DrawingCase {
    const char* name;
    std::vector<std::string> arguments;
    // Picks the expected picture, Wrapped() or Clipped(). It follows the fourth digit of the
    // rules.
    bool wraps;
    long instructions;  // 6 where the vblank rule ends the tick at the sprite
};

void PrintTo(const DrawingCase& c, std::ostream* out)
{
    *out << c.name;
}

// Runs GLYPH_ACROSS_THE_EDGE for one tick per case. The sprite is the program's sixth instruction,
// after which it jumps to itself at 0x20C; a tick that goes on to 15 therefore adds nothing to the
// picture.
class QuorixRunDrawingTest : public QuorixRunTest, public ::testing::WithParamInterface<DrawingCase> {};

// The machine draws by the rules of the summary: one program, two pictures.
TEST_P(QuorixRunDrawingTest, SpriteAcrossTheRightEdgeFollowsTheWrapRule)
{
    std::vector<std::string> arguments = {Rom(GLYPH_ACROSS_THE_EDGE), "--ticks", "1"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const RunResult result = RunTool(arguments);
    ASSERT_EQ(result.status, 0) << result.err;
    const CMachine expected = GetParam().wraps ? Wrapped() : Clipped();
    // Summary is called without the rules text, so its end need not be that of this run. Both
    // sides are cut before comparing; the rules themselves are checked by QuorixRunRulesTest.
    EXPECT_EQ(WithoutRules(result.out), WithoutRules(Summary(1, GetParam().instructions, 0, 0, "lo", 0, expected.m_Display)));
}

// Wrap and vblank are varied apart from each other, so the four pairings of picture and count all
// occur: a wrapped or clipped sprite, with 15 instructions or with 6.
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

// A state of Quorix's own machine holds no rules: the state saved before the
// sprite is drawn draws by the rules of the run that loads it.
TEST_F(QuorixRunTest, LoadedStateRunsByTheRulesGiven)
{
    // Zero ticks save the program loaded but not started, under the default rules, which wrap. Had
    // the state carried those rules along, the superchip run below would wrap as well.
    ASSERT_EQ(RunTool({Rom(GLYPH_ACROSS_THE_EDGE), "--ticks", "0", "--state", m_State.Path()}).status, 0);
    const RunResult clipped = RunTool({"--load", m_State.Path(), "--ticks", "1", "--platform", "superchip"});
    const CMachine expected = Clipped();
    EXPECT_EQ(clipped.out, Summary(1, 15, 0, 0, "lo", 0, expected.m_Display, "rules=superchip:1100100 speed=15"));
    // The same file without --platform: the default rules apply again and the sprite wraps, so the
    // rules of the load before it left no mark on the state.
    const RunResult wrapped = RunTool({"--load", m_State.Path(), "--ticks", "1"});
    const CMachine wrappedExpected = Wrapped();
    EXPECT_EQ(wrapped.out, Summary(1, 15, 0, 0, "lo", 0, wrappedExpected.m_Display));
}

// Arguments that must be refused before anything runs, and the reason given.
struct RefusedCase {
    const char* name;
    std::vector<std::string> arguments;
    // Without the leading "quorix-run: " and the newline, which the test adds.
    std::string problem;  // the line before the usage
};

void PrintTo(const RefusedCase& c, std::ostream* out)
{
    *out << c.name;
}

class QuorixRunRefusedRulesTest : public QuorixRunTest, public ::testing::WithParamInterface<RefusedCase> {};

// A refused command line exits with 2, unlike a file that cannot be loaded, which exits with 1,
// and prints nothing on standard output.
TEST_P(QuorixRunRefusedRulesTest, SaysWhyThenTheUsageAndExits2)
{
    // The ROM is a good one and the case's arguments come last. The refusal can then come only
    // from them, and an option that ends the list really has no value after it.
    std::vector<std::string> arguments = {Rom({0x1200})};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const RunResult result = RunTool(arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    // The first line with its newline. If there is no newline, npos + 1 wraps to 0 and the empty
    // string fails the comparison.
    EXPECT_EQ(result.err.substr(0, result.err.find('\n') + 1), "quorix-run: " + GetParam().problem + "\n");
    // Both searches must stop at the same newline, which means the usage starts on the second
    // line, with nothing between it and the reason.
    EXPECT_EQ(result.err.find("\nusage: quorix-run "), result.err.find('\n')) << result.err;
}

const char SETS[] = "--platform needs auto or one of the sets default originalChip8 hybridVIP modernChip8 chip48 "
                    "superchip1 superchip xochip: ";
// For platform names the tool knows but does not run, as opposed to unknown ones such as chip9,
// which get the list of sets.
const char FOREIGN[] = "--platform: Quorix does not run the instructions of this platform: ";
// For a setting without "=" or with an unknown rule before it. A leading blank counts as part of
// the name. Case does not: WRAP=0 is accepted in the cases above.
const char RULES[] = "--quirk needs RULE=0|1, RULE one of shift memoryLeaveIUnchanged memoryIncrementByX wrap jump "
                     "logic vblank: ";
// For a known rule whose value is not exactly the one character 0 or 1, so "01", "true" and an
// empty value are refused too.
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

// The end-to-end tests' MEASURE_AFTER_KEY: rules 0000010, 100 instructions a
// tick. It counts its starts in the byte at 0x25C, inside its own image,
// waits for a key, then measures and draws as KNOWN_IMAGE does, moved to
// 0x214 (its jumps with it).
std::vector<uint16_t> MeasureAfterKey()
{
    std::vector<uint16_t> words = {0xA25C, 0xF065, 0x7001, 0xA25C, 0xF055, 0xF029, 0x6414, 0x6508, 0xD455, 0xF00A};
    for (uint16_t word : KNOWN_IMAGE) {
        words.push_back(word >> 12 == 1 ? static_cast<uint16_t>(word + 0x14) : word);
    }
    words.push_back(0x0000);
    return words;
}
const std::vector<uint16_t> WRITING_IMAGE = MeasureAfterKey();
constexpr int WRITING_IMAGE_COUNT = 0x25C;

TEST(KnownImage, BothAreInTheTableAsQuorixOwn)
{
    for (const auto& [words, tickrate] :
         {std::pair<std::vector<uint16_t>, uint32_t>{KNOWN_IMAGE, 200}, {WRITING_IMAGE, 100}}) {
        const std::vector<uint8_t> image = ImageOf(words);
        const KnownProgram* known = RecognizeProgram(image.data(), image.size());
        ASSERT_NE(known, nullptr);
        EXPECT_EQ(known->source, KnownSource::Quorix);
        EXPECT_EQ(known->tickrate, tickrate);
    }
}

// Options given with the known image, and the rules, speed and count they must lead to.
struct KnownCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* rules;
    // Twice the speed, 2 * 200 = 400 by the table, and 0 for a negative speed.
    long instructions;  // in two ticks
};

void PrintTo(const KnownCase& c, std::ostream* out)
{
    *out << c.name;
}

class QuorixRunKnownImageTest : public QuorixRunTest, public ::testing::WithParamInterface<KnownCase> {};

// The table supplies both rules and speed, and the command line replaces each on its own:
// --platform default changes the digits but keeps speed=200, while --opcodes-per-tick 15 keeps the
// table's digits.
TEST_P(QuorixRunKnownImageTest, RunsByTheTableUnlessTheCommandLineSaysOtherwise)
{
    std::vector<std::string> arguments = {Rom(KNOWN_IMAGE), "--ticks", "2"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const RunResult result = RunTool(arguments);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(RulesOf(result.out), GetParam().rules) << result.out;
    // rfind from position 0 tests for a prefix. The blank after the number is part of it, so that
    // a count of 4000 does not pass for 400.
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
    // modernChip8 is 0000000; wrap=1 and logic=1 make it 0001010, the table's digits. The speed
    // must be given as well, because --platform leaves the table's in force.
    const RunResult byHand = RunTool({rom, "--ticks", "3", "--platform", "modernChip8", "--quirk", "wrap=1",
                                      "--quirk", "logic=1", "--opcodes-per-tick", "200"});
    // The table's speed again, so that the rules alone make the difference. By the table 8AB6
    // halves VB, 4 to 2, and 8CD1 clears VF, so the last two digits drawn are 2 and 0. The default
    // rules halve VA itself, 1 to 0, and leave VF at 5: 0 and 5.
    const RunResult quorixOwn = RunTool({rom, "--ticks", "3", "--platform", "default", "--opcodes-per-tick", "200"});
    ASSERT_EQ(known.status, 0) << known.err;
    EXPECT_EQ(WithoutRules(known.out), WithoutRules(byHand.out));
    EXPECT_EQ(RulesOf(byHand.out), "rules=modernChip8+:0001010 speed=200");
    EXPECT_NE(WithoutRules(known.out), WithoutRules(quorixOwn.out));
    // Guards the comparisons above against a run that has not drawn yet: 3 * 200 = 600
    // instructions with a blank display would mean the third tick did not reach the sprites.
    EXPECT_NE(WithoutRules(known.out), WithoutRules(Summary(3, 600, 0, 0, "lo", 0, BLANK_DISPLAY)))
        << "it draws in the third tick";
}

// A state holds the machine it ran on where that is not Quorix's own: saved
// under --platform superchip, the known image resumes under that set and at
// its table's speed, not under the rules the table gives it.
TEST_F(QuorixRunTest, StateOfAKnownImageRunsByTheRulesItWasSavedWith)
{
    const std::string rom = Rom(KNOWN_IMAGE);
    ASSERT_EQ(RunTool({rom, "--ticks", "0", "--platform", "superchip", "--state", m_State.Path()}).status, 0);
    const RunResult loaded = RunTool({"--load", m_State.Path(), "--ticks", "2"});
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    EXPECT_EQ(loaded.out, RunTool({rom, "--ticks", "2", "--platform", "superchip"}).out);
    EXPECT_EQ(RulesOf(loaded.out), "rules=superchip:1100100 speed=200");
}

struct SavedMachineCase {
    const char* name;
    bool known;                      // KNOWN_IMAGE, else GLYPH_ACROSS_THE_EDGE
    std::vector<std::string> saved;  // the options of the run that saves
    std::vector<std::string> load;   // and of the one that loads the state alone
    bool block;                      // the state goes on past its 12386 bytes
    const char* rules;               // after the load
};

void PrintTo(const SavedMachineCase& c, std::ostream* out)
{
    *out << c.name;
}

class QuorixRunSavedMachineTest : public QuorixRunTest, public ::testing::WithParamInterface<SavedMachineCase> {};

// The summary after a load names the machine that the state was saved on,
// but for what the loading run sets by hand.
TEST_P(QuorixRunSavedMachineTest, SummaryAfterTheLoad)
{
    const SavedMachineCase& c = GetParam();
    std::vector<std::string> saving = {Rom(c.known ? KNOWN_IMAGE : GLYPH_ACROSS_THE_EDGE), "--ticks", "1", "--state",
                                       m_State.Path()};
    saving.insert(saving.end(), c.saved.begin(), c.saved.end());
    const RunResult saved = RunTool(saving);
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(m_State.Read().size() > 12386, c.block);
    std::vector<std::string> loading = {"--load", m_State.Path(), "--ticks", "1"};
    loading.insert(loading.end(), c.load.begin(), c.load.end());
    const RunResult loaded = RunTool(loading);
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    EXPECT_EQ(RulesOf(loaded.out), c.rules);
}

INSTANTIATE_TEST_SUITE_P(
    Machines, QuorixRunSavedMachineTest,
    ::testing::Values(
        SavedMachineCase{"KnownImage", true, {}, {}, true, "rules=quorix:0001010 speed=200"},
        SavedMachineCase{"KnownImageWithAQuirk", true, {"--quirk", "shift=1"}, {}, true,
                         "rules=quorix+:1001010 speed=200"},
        SavedMachineCase{"KnownImageAtASpeedByHand", true, {"--opcodes-per-tick", "30"}, {}, true,
                         "rules=quorix:0001010 speed=15"},
        SavedMachineCase{"KnownImageAtItsOwnSpeedByHand", true, {"--opcodes-per-tick", "200"}, {}, true,
                         "rules=quorix:0001010 speed=200"},
        SavedMachineCase{"KnownImageLoadedAtASpeedByHand", true, {}, {"--opcodes-per-tick", "30"}, true,
                         "rules=quorix:0001010 speed=30"},
        SavedMachineCase{"KnownImageLoadedUnderASet", true, {}, {"--platform", "chip48"}, true,
                         "rules=chip48:1010100 speed=200"},
        SavedMachineCase{"KnownImageLoadedUnderAQuirk", true, {}, {"--quirk", "logic=0"}, true,
                         "rules=quorix+:0001000 speed=200"},
        SavedMachineCase{"ASet", false, {"--platform", "originalChip8"}, {}, true,
                         "rules=originalChip8:0000011 speed=15"},
        SavedMachineCase{"AQuirk", false, {"--quirk", "wrap=0"}, {}, true, "rules=default+:1100000 speed=15"},
        SavedMachineCase{"QuorixOwnMachine", false, {}, {}, false, DEFAULT_RULES.c_str()},
        // Quorix's own rules at a speed of its own: nothing to hold, and the
        // state's memory is still the known image.
        SavedMachineCase{"KnownImageOnQuorixOwnMachine", true,
                         {"--platform", "default", "--opcodes-per-tick", "15"}, {}, false,
                         "rules=quorix:0001010 speed=200"}),
    [](const ::testing::TestParamInfo<SavedMachineCase>& info) { return std::string(info.param.name); });

// A known program that writes into its own image: 300 ticks, saved, loaded
// alone and 300 more end in the state of 600 ticks at once, byte for byte;
// the key pressed in the second half makes it measure the machine there.
TEST_F(QuorixRunTest, KnownImageWritingIntoItselfResumesOnItsMachine)
{
    const std::string rom = Rom(WRITING_IMAGE);
    TempFile half(".qxs");
    TempFile whole(".qxs");
    TempFile wholeKeys(".keys");
    TempFile secondKeys(".keys");
    wholeKeys.WriteText("350:5:down\n360:5:up\n");
    secondKeys.WriteText("50:5:down\n60:5:up\n");
    const RunResult first = RunTool({rom, "--ticks", "300", "--state", half.Path()});
    const RunResult once = RunTool({rom, "--ticks", "600", "--keys", wholeKeys.Path(), "--state", whole.Path()});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(once.status, 0) << once.err;
    EXPECT_EQ(RulesOf(once.out), "rules=quorix:0000010 speed=100");
    // The premise: the saved memory holds another image than the known one.
    const std::vector<uint8_t> state = half.Read();
    const size_t image = StateLayout::FIELDS[StateLayout::MEMORY].offset + PROGRAM_START;
    ASSERT_GT(state.size(), image + WRITING_IMAGE.size() * 2);
    EXPECT_EQ(state[image - PROGRAM_START + WRITING_IMAGE_COUNT], 1);
    EXPECT_EQ(RecognizeProgram(state.data() + image, WRITING_IMAGE.size() * 2), nullptr);

    const RunResult second =
        RunTool({"--load", half.Path(), "--ticks", "300", "--keys", secondKeys.Path(), "--state", m_State.Path()});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_TRUE(m_State.Read() == whole.Read());
    EXPECT_EQ(second.out.substr(second.out.find(" warnings=")), once.out.substr(once.out.find(" warnings=")));
    EXPECT_EQ(RulesOf(second.out), "rules=quorix:0000010 speed=100");
    // And the measurement shows it: Quorix's own machine draws another picture.
    const RunResult own = RunTool({"--load", half.Path(), "--ticks", "300", "--keys", secondKeys.Path(),
                                   "--platform", "default", "--opcodes-per-tick", "15"});
    EXPECT_NE(WithoutRules(own.out), WithoutRules(second.out));
}

struct DamagedBlockCase {
    const char* name;
    int change;  // bytes added to the end of the state (negative: taken)
    int checksum;
};

void PrintTo(const DamagedBlockCase& c, std::ostream* out)
{
    *out << c.name;
}

class QuorixRunDamagedBlockTest : public QuorixRunTest, public ::testing::WithParamInterface<DamagedBlockCase> {};

// A state whose block is damaged is refused: the machine's warning, the line
// that names the block, exit 1, nothing run.
TEST_P(QuorixRunDamagedBlockTest, Exits1NamingTheBlock)
{
    ASSERT_EQ(RunTool({Rom(KNOWN_IMAGE), "--ticks", "1", "--state", m_State.Path()}).status, 0);
    std::vector<uint8_t> state = m_State.Read();
    ASSERT_EQ(state.size(), 12386u + 37);
    state.resize(static_cast<size_t>(static_cast<int>(state.size()) + GetParam().change));
    TempFile damaged(".qxs");
    damaged.Write(state);
    const RunResult result = RunTool({"--load", damaged.Path(), "--png", m_Rom.Path() + ".png"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "quorix-run: warning: Konnte nicht aus der Datei lesen! (checksum = " +
                              std::to_string(GetParam().checksum) +
                              ")\nquorix-run: the machine did not load the state " + damaged.Path() +
                              ": its machine block (the rules and the speed after the first 12386 bytes) is damaged "
                              "(its warning above)\n");
    EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(Damages, QuorixRunDamagedBlockTest,
                         ::testing::Values(DamagedBlockCase{"CutByOneByte", -1, 12382 + 36},
                                           DamagedBlockCase{"OneByteTooLong", 1, 12382 + 38}),
                         [](const ::testing::TestParamInfo<DamagedBlockCase>& info) {
                             return std::string(info.param.name);
                         });

// Another program after the ROM: the state's own image is what the load
// recognises.
TEST_F(QuorixRunTest, StateOfAnotherProgramLoadedAfterAKnownImageRunsByDefault)
{
    ASSERT_EQ(RunTool({Rom(GLYPH_ACROSS_THE_EDGE), "--ticks", "0", "--state", m_State.Path()}).status, 0);
    TempFile known(".ch8");
    known.Write(ImageOf(KNOWN_IMAGE));
    // The known ROM comes first and the state is loaded over it. Had the ROM's recognition stayed
    // in force, the line would end in rules=quorix:0001010 speed=200.
    const RunResult result = RunTool({known.Path(), "--load", m_State.Path(), "--ticks", "1"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(RulesOf(result.out), DEFAULT_RULES);
}

} // namespace
