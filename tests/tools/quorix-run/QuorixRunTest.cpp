// quorix-run as a process, what its main does: the summary line, the
// loads of the ROM and the state and their failures, and the save state it
// writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "QuorixRunSupport.h"

namespace {

using StateLayout::At;

TEST_F(QuorixRunTest, SummarisesAGlyphProgram)
{
    const RunResult result = RunTool({Rom(GLYPH_PROGRAM), "--ticks", "10"});
    EXPECT_EQ(result.status, 0) << result.err;
    CMachine expected;
    Paint(expected, 8, 4, {"####", "#...", "####", "...#", "####"});
    EXPECT_EQ(result.out, Summary(10, 150, 0, 0, "lo", 0, expected.m_Display));
    EXPECT_EQ(result.err, "");
}

TEST_F(QuorixRunTest, RunsSixHundredTicksOfFifteenByDefault)
{
    const RunResult result = RunTool({Rom({0x1200})});
    EXPECT_EQ(result.out, Summary(600, 9000, 0, 0, "lo", 0, BLANK_DISPLAY));
}

struct SpeedCase {
    const char* opcodesPerTick;
    const char* ticks;
    long instructions;
};

class QuorixRunSpeedTest : public QuorixRunTest, public ::testing::WithParamInterface<SpeedCase> {};

// As the emulator's tick: K = 0 runs one instruction per tick, K < 0 none.
TEST_P(QuorixRunSpeedTest, CountsTheInstructionsOfEachTick)
{
    const SpeedCase& c = GetParam();
    const RunResult result = RunTool({Rom({0x1200}), "--ticks", c.ticks, "--opcodes-per-tick", c.opcodesPerTick});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, Summary(atol(c.ticks), c.instructions, 0, 0, "lo", 0, BLANK_DISPLAY,
                                  std::string("rules=default:1101000 speed=") + c.opcodesPerTick));
}

INSTANTIATE_TEST_SUITE_P(Speeds, QuorixRunSpeedTest,
                         ::testing::Values(SpeedCase{"7", "3", 21}, SpeedCase{"0", "5", 5}, SpeedCase{"-3", "5", 0},
                                           SpeedCase{"15", "0", 0}));

TEST_F(QuorixRunTest, MissingRomFailsWith1)
{
    const std::string rom = ::testing::TempDir() + "quorix-no-such-rom.ch8";
    const RunResult result = RunTool({rom, "--ticks", "3"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "quorix-run: cannot read the ROM " + rom + ": No such file or directory\n");
    EXPECT_EQ(result.out, "");
}

TEST_F(QuorixRunTest, ReportsTheExtendedMode)
{
    const RunResult result = RunTool({Rom({0x00FF, 0x1202}), "--ticks", "1"});
    EXPECT_EQ(result.out, Summary(1, 15, 0, 0, "hi", 0, BLANK_DISPLAY));
}

// The file is the layout filled from the same run made in this process.
TEST_F(QuorixRunTest, StateFileFollowsTheLayout)
{
    const RunResult result = RunTool({Rom(GLYPH_PROGRAM), "--ticks", "5", "--poke", "0x1FF=2", "--poke", "4=0x3c",
                                  "--state", m_State.Path()});
    ASSERT_EQ(result.status, 0) << result.err;

    CMachine expected;
    expected.m_Memory[0x1FF] = 2;
    expected.m_Memory[0x004] = 0x3C;
    expected.LoadRom(m_Rom.Path().c_str());
    for (int tick = 0; tick < 5; ++tick) {
        for (int step = 0; step < 15; ++step) {
            expected.Step();
        }
        expected.UpdateTimers();
        expected.m_Redraw = 0;
    }
    const std::vector<uint8_t> state = m_State.Read();
    EXPECT_EQ(state, ExpectedStateFile(expected));

    ASSERT_EQ(state.size(), StateLayout::FILE_SIZE);
    EXPECT_EQ(Text(std::vector<uint8_t>(state.begin(), state.begin() + StateLayout::MAGIC_SIZE)), "!SXQ");
    EXPECT_EQ(state[At(StateLayout::PROGRAM_SIZE)], 18);
    EXPECT_EQ(state[At(StateLayout::PROGRAM_SIZE, 1)], 0);
    EXPECT_EQ(state[At(StateLayout::DELAY_TIMER)], 0x42 - 5) << "delay timer";
    EXPECT_EQ(state[At(StateLayout::V, 3)], 0x42);
    EXPECT_EQ(state[At(StateLayout::MEMORY, 0x1FF)], 2);
    EXPECT_EQ(state[At(StateLayout::MEMORY, 0x004)], 0x3C);
    EXPECT_EQ(state[At(StateLayout::MEMORY, 0x200)], 0x00);
    EXPECT_EQ(state[At(StateLayout::MEMORY, 0x201)], 0xE0);
    EXPECT_EQ(state[At(StateLayout::PC)], 0x10);
    EXPECT_EQ(state[At(StateLayout::PC, 1)], 0x02);
}

// The machine's own warning, then which file: no summary.
TEST_F(QuorixRunTest, StateThatCannotBeWrittenFailsWith1)
{
    const std::string path = ::testing::TempDir() + "quorix-no-such-directory/out.qxs";
    const RunResult result = RunTool({Rom({0x1200}), "--ticks", "1", "--state", path});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "quorix-run: warning: Konnte Datei nicht erzeugen!\n"
                          "quorix-run: could not write the state " + path + " (the machine's warning above)\n");
    EXPECT_EQ(result.out, "");
}

// Counts in V0 and V1, sets the delay timer from V0 and draws the font glyph
// of V0 at (V0, V1) in a subroutine: memory, registers, the stack, a timer and
// the display all change from tick to tick, and nothing depends on a random
// number or a key.
const std::vector<uint16_t> COUNTER_PROGRAM = {0x7001, 0x4000, 0x7101, 0xF015, 0x220E, 0x1200, 0x0000,
                                               0xF029, 0x8200, 0x8310, 0xD235, 0x00EE};

// Running 300 ticks, saving, loading and running 300 more ends in the same
// state as 600 ticks in one go; the state is loaded after the ROM, over it.
TEST_F(QuorixRunTest, TwoHalvesThroughASaveStateEqualTheWholeRun)
{
    const std::string rom = Rom(COUNTER_PROGRAM);
    TempFile half(".qxs");
    TempFile whole(".qxs");
    const RunResult first = RunTool({rom, "--ticks", "300", "--state", half.Path()});
    const RunResult once = RunTool({rom, "--ticks", "600", "--state", whole.Path()});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(once.status, 0) << once.err;
    ASSERT_NE(half.Read(), whole.Read()) << "the program must change the state in the second half";

    TempFile other(".ch8");
    other.Write(ImageOf({0x6EFF, 0x1202}));
    for (const std::vector<std::string>& start :
         {std::vector<std::string>{"--load", half.Path()}, std::vector<std::string>{other.Path(), "--load", half.Path()}}) {
        std::vector<std::string> arguments = start;
        for (const char* argument : {"--ticks", "300", "--state"}) {
            arguments.push_back(argument);
        }
        arguments.push_back(m_State.Path());
        const RunResult second = RunTool(arguments);
        EXPECT_EQ(second.status, 0) << second.err;
        EXPECT_EQ(m_State.Read(), whole.Read()) << start.size();
        EXPECT_EQ(second.out.substr(second.out.find(" warnings=")), once.out.substr(once.out.find(" warnings=")));
    }
}

TEST_F(QuorixRunTest, MissingStateFailsWith1)
{
    const std::string state = ::testing::TempDir() + "quorix-no-such-state.qxs";
    const RunResult result = RunTool({"--load", state, "--ticks", "2"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "quorix-run: cannot read the state " + state + ": No such file or directory\n");
    EXPECT_EQ(result.out, "");
}

struct RefusedFile {
    const char* name;
    const char* option;  // "" for the ROM
    std::vector<uint8_t> bytes;
    const char* warning;  // the machine's, in UTF-8
};

void PrintTo(const RefusedFile& c, std::ostream* out)
{
    *out << c.name;
}

std::vector<uint8_t> StateWith(size_t size, size_t offset, uint8_t value)
{
    std::vector<uint8_t> state(size, 0);
    memcpy(state.data(), StateLayout::MAGIC, StateLayout::MAGIC_SIZE);
    state[offset] = value;
    return state;
}

class QuorixRunRefusedFileTest : public QuorixRunTest, public ::testing::WithParamInterface<RefusedFile> {};

// A readable file that the machine does not load: its warning as the machine
// gives it, the tool's line naming the file, exit 1 and nothing run.
TEST_P(QuorixRunRefusedFileTest, MachineWarningThenExit1)
{
    const RefusedFile& c = GetParam();
    TempFile file(".bin");
    file.Write(c.bytes);
    std::vector<std::string> arguments;
    if (*c.option) {
        arguments.push_back(c.option);
    }
    arguments.push_back(file.Path());
    const RunResult result = RunTool(arguments);
    EXPECT_EQ(result.status, 1);
    const std::string what = *c.option ? "the state " : "the ROM ";
    EXPECT_EQ(result.err, std::string("quorix-run: warning: ") + c.warning + "\nquorix-run: the machine did not load " +
                              what + file.Path() + " (its warning above)\n");
    EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Files, QuorixRunRefusedFileTest,
    ::testing::Values(
        RefusedFile{"RomOfMoreThan3584Bytes", "", std::vector<uint8_t>(3585, 0x12),
                    "program too large to fit into memory!"},
        RefusedFile{"StateWithAnotherMagic", "--load", std::vector<uint8_t>(StateLayout::FILE_SIZE, 0x21),
                    "Unbekannte Datei! Ladevorgang wird abgebrochen."},
        RefusedFile{"StateWithTheStackPointerOutOfRange", "--load",
                    StateWith(StateLayout::FILE_SIZE, At(StateLayout::SP), 17),
                    "Ung\xc3\xbcltiger Spielstand! Ladevorgang wird abgebrochen."},
        RefusedFile{"StateCutShort", "--load", StateWith(100, At(StateLayout::PROGRAM_SIZE), 2),
                    "Konnte nicht aus der Datei lesen! (checksum = 96)"}),
    [](const ::testing::TestParamInfo<RefusedFile>& info) { return std::string(info.param.name); });

// V0 and V1 take random numbers; with --seed the run is the one this process


} // namespace
