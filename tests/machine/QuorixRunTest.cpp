// tools/quorix-run as a process: its summary line, exit codes, key file,
// determinism and the save state it writes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Machine.h"
#include "MachineTestSupport.h"
#include "TestHost.h"

namespace {

// A status of -1 means the tool did not end by a normal exit. No exit code can equal it, since
// those run from 0 to 255.
struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Wraps the text in single quotes for the shell, where nothing is expanded. A quote inside closes
// the string, adds an escaped quote and opens it again, so a'b becomes 'a'\''b'.
std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string Text(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// std::system yields only a status, so the shell sends the two output streams to separate
// temporary files, which are read back once the tool has ended. The redirections stay outside
// Quoted, or the shell would pass them on as arguments.
RunResult RunTool(const std::vector<std::string>& arguments)
{
    TempFile out(".out");
    TempFile err(".err");
    std::string command = Quoted(QUORIX_RUN);
    for (const std::string& argument : arguments) {
        command += " " + Quoted(argument);
    }
    command += " >" + Quoted(out.Path()) + " 2>" + Quoted(err.Path());
    RunResult result;
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code itself, so the code has to be extracted
    // before a test can compare it with 2 or 255.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = Text(out.Read());
    result.err = Text(err.Read());
    return result;
}

// Builds the exact line the tool must print. The display enters as a hash padded to 16 hex digits,
// so one differing byte changes the line, but a mismatch does not show which pixel is wrong.
std::string Summary(long ticks, long instructions, int warnings, int beeps, const char* mode, int halted,
                    const uint8_t* display)
{
    char line[256];
    snprintf(line, sizeof(line),
             "ticks=%ld instructions=%ld warnings=%d beeps=%d mode=%s halted=%d display=%016" PRIx64 "\n", ticks,
             instructions, warnings, beeps, mode, halted, Fnv1a64(display, DISPLAY_SIZE));
    return line;
}

const uint8_t BLANK_DISPLAY[DISPLAY_SIZE] = {};

// Draws the small 5 at column 8, row 4, sets V3 = 0x42 and the delay timer,
// then jumps to itself.
const std::vector<uint16_t> GLYPH_PROGRAM = {0x00E0, 0x6A08, 0x6B04, 0x6C05, 0xFC29, 0xDAB5, 0x6342, 0xF315, 0x1210};

class QuorixRunTest : public ::testing::Test {
protected:
    void SetUp() override { ResetHost(); }

    // Each call overwrites the same file and returns the same path, so a test has one program at a
    // time. A second call is fine once the earlier run has ended.
    const std::string& Rom(const std::vector<uint16_t>& words)
    {
        m_Rom.Write(ImageOf(words));
        return m_Rom.Path();
    }

    TempFile m_Rom{".ch8"};
    TempFile m_State{".qxs"};
    TempFile m_Keys{".keys"};
};

TEST_F(QuorixRunTest, SummarisesAGlyphProgram)
{
    // Eight instructions come before the jump at 0x200 + 8 * 2 = 0x210, which then repeats for the
    // rest of the 10 * 15 = 150 instructions.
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

// The first two members are strings because they go onto the command line as they are; the test
// converts ticks back to a number for the expected summary.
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
    EXPECT_EQ(result.out, Summary(atol(c.ticks), c.instructions, 0, 0, "lo", 0, BLANK_DISPLAY));
}

INSTANTIATE_TEST_SUITE_P(Speeds, QuorixRunSpeedTest,
                         ::testing::Values(SpeedCase{"7", "3", 21}, SpeedCase{"0", "5", 5}, SpeedCase{"-3", "5", 0},
                                           SpeedCase{"15", "0", 0}));

// The program at 0x200 calls itself. Sixteen calls fill the stack and the next one is fatal, in
// the second tick of 15, so the run ends without a summary.
TEST_F(QuorixRunTest, SeventeenthNestedCallEndsWith255)
{
    const RunResult result = RunTool({Rom({0x2200})});
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.err, "quorix-run: fatal: stack overflow!\n");
    EXPECT_EQ(result.out, "");
}

TEST_F(QuorixRunTest, CountsWarningsAndPrintsEachOnItsOwnLine)
{
    // Both faulty instructions count and execution moves on after each: 2 of them plus 13 jumps at
    // 0x204 make 15. If one did not advance, its warning would repeat.
    const RunResult result = RunTool({Rom({0x0123, 0x00EE, 0x1204}), "--ticks", "1"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "quorix-run: warning: Opcode unknown (0x0123)!\nquorix-run: warning: stack underflow!\n");
    EXPECT_EQ(result.out, Summary(1, 15, 2, 0, "lo", 0, BLANK_DISPLAY));
}

TEST_F(QuorixRunTest, MissingRomWarnsAndRunsNothing)
{
    const RunResult result = RunTool({::testing::TempDir() + "quorix-no-such-rom.ch8", "--ticks", "3"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "quorix-run: warning: could not open file!\n");
    // Ticks still pass without a program, hence 3 ticks but 0 instructions.
    EXPECT_EQ(result.out, Summary(3, 0, 1, 0, "lo", 0, BLANK_DISPLAY));
}

// Every FX18 beeps, whatever the timer value.
TEST_F(QuorixRunTest, CountsBeeps)
{
    // Six instructions alternate between FX18 and the jump back, giving 3 beeps. The loop runs on
    // across the tick boundary: the second tick starts with the jump.
    const RunResult result = RunTool({Rom({0xF018, 0x1200}), "--ticks", "2", "--opcodes-per-tick", "3"});
    EXPECT_EQ(result.out, Summary(2, 6, 0, 3, "lo", 0, BLANK_DISPLAY));
}

TEST_F(QuorixRunTest, ReportsTheExtendedMode)
{
    const RunResult result = RunTool({Rom({0x00FF, 0x1202}), "--ticks", "1"});
    EXPECT_EQ(result.out, Summary(1, 15, 0, 0, "hi", 0, BLANK_DISPLAY));
}

TEST_F(QuorixRunTest, GameOverAnsweredNoHalts)
{
    const RunResult result = RunTool({Rom({0x00FD}), "--ticks", "4", "--restart", "no"});
    // The 00FD itself counts as the one instruction; the ticks after it are counted but run
    // nothing.
    EXPECT_EQ(result.out, Summary(4, 1, 0, 0, "lo", 1, BLANK_DISPLAY));
    const RunResult byDefault = RunTool({Rom({0x00FD}), "--ticks", "4"});
    EXPECT_EQ(byDefault.out, result.out);
}

TEST_F(QuorixRunTest, GameOverAnsweredYesRestarts)
{
    const RunResult result = RunTool({Rom({0x00FD}), "--ticks", "4", "--restart", "yes"});
    // Each 00FD restarts the program and the tick goes on, so all 4 * 15 = 60 instructions run and
    // the machine is not halted at the end.
    EXPECT_EQ(result.out, Summary(4, 60, 0, 0, "lo", 0, BLANK_DISPLAY));
}

// The wait of FX0A fetches nothing until the key goes down at the start of tick 3.
TEST_F(QuorixRunTest, KeyFileEndsAKeyWait)
{
    // Also covers what the parser must accept: a comment, an empty line, key digits in either case
    // and a carriage return before the line feed.
    m_Keys.WriteText("# tick:key:state\n3:b:down\n\n5:B:up\r\n");
    const RunResult result =
        RunTool({Rom({0xF30A, 0x1202}), "--ticks", "6", "--keys", m_Keys.Path(), "--state", m_State.Path()});
    EXPECT_EQ(result.status, 0) << result.err;
    // Ticks count from 0: FX0A runs in tick 0, ticks 1 and 2 add nothing, and ticks 3, 4 and 5 run
    // 15 each, 46 in all.
    EXPECT_EQ(result.out, Summary(6, 1 + 3 * 15, 0, 0, "lo", 0, BLANK_DISPLAY));
    const std::vector<uint8_t> state = m_State.Read();
    ASSERT_EQ(state.size(), 12386u);
    EXPECT_EQ(state[13 + 3], 0xB);
    EXPECT_EQ(state[12335 + 0xB], 0) << "released at tick 5";
}

// The file is the layout filled from the same run made in this process.
TEST_F(QuorixRunTest, StateFileFollowsTheLayout)
{
    // The pokes cover hexadecimal and decimal addresses and values; 0x1FF is the last address
    // below the program area.
    const RunResult result = RunTool({Rom(GLYPH_PROGRAM), "--ticks", "5", "--poke", "0x1FF=2", "--poke", "4=0x3c",
                                  "--state", m_State.Path()});
    ASSERT_EQ(result.status, 0) << result.err;

    CMachine expected;
    expected.m_Memory[0x1FF] = 2;
    expected.m_Memory[0x004] = 0x3C;
    expected.LoadRom(m_Rom.Path().c_str());
    // Mirrors one tick of the tool: 15 steps, then one timer update, then the redraw flag cleared.
    // The flag is part of the state file, so leaving it set could make the files differ.
    for (int tick = 0; tick < 5; ++tick) {
        for (int step = 0; step < 15; ++step) {
            expected.Step();
        }
        expected.UpdateTimers();
        expected.m_Redraw = 0;
    }
    const std::vector<uint8_t> state = m_State.Read();
    EXPECT_EQ(state, ExpectedStateFile(expected));

    ASSERT_EQ(state.size(), 12386u);
    EXPECT_EQ(Text(std::vector<uint8_t>(state.begin(), state.begin() + 4)), "!SXQ");
    // Nine words make 18 bytes, stored with the low byte first.
    EXPECT_EQ(state[4], 18);
    EXPECT_EQ(state[5], 0);
    // The timer is set to 0x42 within the first tick, so all five updates lower it, to 0x3D.
    EXPECT_EQ(state[9], 0x42 - 5) << "delay timer";
    EXPECT_EQ(state[13 + 3], 0x42);
    EXPECT_EQ(state[8237 + 0x1FF], 2);
    EXPECT_EQ(state[8237 + 0x004], 0x3C);
    // Program words lie in memory high byte first, unlike the file's own 16-bit fields: the
    // program counter 0x0210 below is stored as 0x10, 0x02.
    EXPECT_EQ(state[8237 + 0x200], 0x00);
    EXPECT_EQ(state[8237 + 0x201], 0xE0);
    EXPECT_EQ(state[12351], 0x10);
    EXPECT_EQ(state[12352], 0x02);
}

TEST_F(QuorixRunTest, StateThatCannotBeWrittenCountsAsWarning)
{
    const RunResult result = RunTool({Rom({0x1200}), "--ticks", "1", "--state",
                                  ::testing::TempDir() + "quorix-no-such-directory/out.qxs"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "quorix-run: warning: Konnte Datei nicht erzeugen!\n");
    // The failed save is already in the warning count, so the summary has to be printed after the
    // state is written.
    EXPECT_EQ(result.out, Summary(1, 15, 1, 0, "lo", 0, BLANK_DISPLAY));
}

struct BadArguments {
    const char* name;
    std::vector<std::string> arguments;
};

// GoogleTest finds this overload by the argument's type and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const BadArguments& c, std::ostream* out)
{
    *out << c.name;
}

class QuorixRunUsageTest : public QuorixRunTest, public ::testing::WithParamInterface<BadArguments> {};

TEST_P(QuorixRunUsageTest, PrintsUsageAndExits2)
{
    std::vector<std::string> arguments;
    for (const std::string& argument : GetParam().arguments) {
        // The parameters are created before any fixture exists, so they hold the word ROM in place
        // of the path, which is known only here.
        arguments.push_back(argument == "ROM" ? Rom({0x1200}) : argument);
    }
    const RunResult result = RunTool(arguments);
    EXPECT_EQ(result.status, 2);
    // The leading line feed requires a message line before the usage text.
    EXPECT_NE(result.err.find("\nusage: quorix-run ROM "), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
}

// The limits sit just past what is accepted: 0x100 does not fit a byte, and 0x200 follows the
// highest address poked above. The names become test names, so they may hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Arguments, QuorixRunUsageTest,
    ::testing::Values(BadArguments{"NoRom", {}}, BadArguments{"TwoRoms", {"ROM", "ROM"}},
                      BadArguments{"UnknownOption", {"ROM", "--fast"}},
                      BadArguments{"MissingValue", {"ROM", "--ticks"}},
                      BadArguments{"TicksNotANumber", {"ROM", "--ticks", "12x"}},
                      BadArguments{"NegativeTicks", {"ROM", "--ticks", "-1"}},
                      BadArguments{"SpeedNotANumber", {"ROM", "--opcodes-per-tick", "fast"}},
                      BadArguments{"RestartMaybe", {"ROM", "--restart", "maybe"}},
                      BadArguments{"PokeWithoutValue", {"ROM", "--poke", "0x100"}},
                      BadArguments{"PokeValueTooLarge", {"ROM", "--poke", "0x100=0x100"}},
                      BadArguments{"PokeIntoTheProgramArea", {"ROM", "--poke", "0x200=1"}},
                      BadArguments{"MissingKeyFile", {"ROM", "--keys", "/nonexistent/quorix.keys"}},
                      BadArguments{"StatePathTooLong", {"ROM", "--state", std::string(1024, 'x')}}),
    [](const ::testing::TestParamInfo<BadArguments>& info) { return std::string(info.param.name); });

class QuorixRunKeyFileTest : public QuorixRunTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(QuorixRunKeyFileTest, MalformedLineIsRefused)
{
    m_Keys.WriteText(std::string("1:2:down\n") + GetParam() + "\n");
    const RunResult result = RunTool({Rom({0x1200}), "--keys", m_Keys.Path()});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(m_Keys.Path() + ":2: "), std::string::npos) << result.err;
}

// Each line breaks one part of tick:key:state: an unknown state, a key that is not a single hex
// digit, a negative, non-numeric or empty tick, or a field too few or too many.
INSTANTIATE_TEST_SUITE_P(Lines, QuorixRunKeyFileTest,
                         ::testing::Values("1:2:pressed", "1:g:down", "1:10:down", "-1:2:down", "x:2:up", "1:2",
                                           "1:2:down:extra", ":2:down"));

} // namespace
