// tools/quorix-run as a process: its summary line, exit codes, key file,
// determinism, the save states it writes and loads, the seed of the random
// generator, the picture and the trace it writes.
#include <gtest/gtest.h>

#include <png.h>
#include <sys/wait.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Machine.h"
#include "MachineTestSupport.h"
#include "Settings.h"
#include "MachineTestHost.h"

namespace {

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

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
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = Text(out.Read());
    result.err = Text(err.Read());
    return result;
}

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
    EXPECT_EQ(result.out, Summary(atol(c.ticks), c.instructions, 0, 0, "lo", 0, BLANK_DISPLAY));
}

INSTANTIATE_TEST_SUITE_P(Speeds, QuorixRunSpeedTest,
                         ::testing::Values(SpeedCase{"7", "3", 21}, SpeedCase{"0", "5", 5}, SpeedCase{"-3", "5", 0},
                                           SpeedCase{"15", "0", 0}));

TEST_F(QuorixRunTest, SeventeenthNestedCallEndsWith255)
{
    const RunResult result = RunTool({Rom({0x2200})});
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.err, "quorix-run: fatal: stack overflow!\n");
    EXPECT_EQ(result.out, "");
}

TEST_F(QuorixRunTest, CountsWarningsAndPrintsEachOnItsOwnLine)
{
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
    EXPECT_EQ(result.out, Summary(3, 0, 1, 0, "lo", 0, BLANK_DISPLAY));
}

// Every FX18 beeps, whatever the timer value.
TEST_F(QuorixRunTest, CountsBeeps)
{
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
    EXPECT_EQ(result.out, Summary(4, 1, 0, 0, "lo", 1, BLANK_DISPLAY));
    const RunResult byDefault = RunTool({Rom({0x00FD}), "--ticks", "4"});
    EXPECT_EQ(byDefault.out, result.out);
}

TEST_F(QuorixRunTest, GameOverAnsweredYesRestarts)
{
    const RunResult result = RunTool({Rom({0x00FD}), "--ticks", "4", "--restart", "yes"});
    EXPECT_EQ(result.out, Summary(4, 60, 0, 0, "lo", 0, BLANK_DISPLAY));
}

// The wait of FX0A fetches nothing until the key goes down at the start of tick 3.
TEST_F(QuorixRunTest, KeyFileEndsAKeyWait)
{
    m_Keys.WriteText("# tick:key:state\n3:b:down\n\n5:B:up\r\n");
    const RunResult result =
        RunTool({Rom({0xF30A, 0x1202}), "--ticks", "6", "--keys", m_Keys.Path(), "--state", m_State.Path()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, Summary(6, 1 + 3 * 15, 0, 0, "lo", 0, BLANK_DISPLAY));
    const std::vector<uint8_t> state = m_State.Read();
    ASSERT_EQ(state.size(), 12386u);
    EXPECT_EQ(state[13 + 3], 0xB);
    EXPECT_EQ(state[12335 + 0xB], 0) << "released at tick 5";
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

    ASSERT_EQ(state.size(), 12386u);
    EXPECT_EQ(Text(std::vector<uint8_t>(state.begin(), state.begin() + 4)), "!SXQ");
    EXPECT_EQ(state[4], 18);
    EXPECT_EQ(state[5], 0);
    EXPECT_EQ(state[9], 0x42 - 5) << "delay timer";
    EXPECT_EQ(state[13 + 3], 0x42);
    EXPECT_EQ(state[8237 + 0x1FF], 2);
    EXPECT_EQ(state[8237 + 0x004], 0x3C);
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
    EXPECT_EQ(result.out, Summary(1, 15, 1, 0, "lo", 0, BLANK_DISPLAY));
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

TEST_F(QuorixRunTest, StateThatCannotBeLoadedCountsAsWarning)
{
    const RunResult result = RunTool({"--load", ::testing::TempDir() + "quorix-no-such-state.qxs", "--ticks", "2"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "quorix-run: warning: Konnte Datei nicht \xc3\xb6"
                          "ffnen!\n") << "in UTF-8";
    EXPECT_EQ(result.out, Summary(2, 0, 1, 0, "lo", 0, BLANK_DISPLAY));
}

// V0 and V1 take random numbers; with --seed the run is the one this process
// makes with the same seed time, at load of the program and of a state.
TEST_F(QuorixRunTest, SeedPinsTheRandomNumbers)
{
    const std::string rom = Rom({0xC0FF, 0xC1FF, 0x1204});
    auto expectedState = [&rom](std::time_t seed) {
        g_Host.seedTime = seed;
        CMachine expected;
        expected.LoadRom(rom.c_str());
        expected.Run(15);
        expected.UpdateTimers();
        return ExpectedStateFile(expected);
    };
    for (const char* seed : {"7", "1700000000"}) {
        const RunResult result = RunTool({rom, "--ticks", "1", "--seed", seed, "--state", m_State.Path()});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(m_State.Read(), expectedState(atoll(seed))) << seed;
    }
    ASSERT_NE(expectedState(7), expectedState(8)) << "the seeds must give different numbers";

    TempFile start(".qxs");
    TempFile loaded(".qxs");
    ASSERT_EQ(RunTool({rom, "--ticks", "0", "--state", start.Path()}).status, 0);
    const RunResult result = RunTool({"--load", start.Path(), "--ticks", "1", "--seed", "7", "--state", loaded.Path()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(loaded.Read(), expectedState(7));
}

struct Rgb {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

struct Picture {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<uint8_t> rgb;

    Rgb At(unsigned x, unsigned y) const
    {
        const uint8_t* p = &rgb[(y * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

bool operator==(const Rgb& a, const Rgb& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << static_cast<int>(c.red) << "," << static_cast<int>(c.green) << "," << static_cast<int>(c.blue);
}

Picture ReadPng(const std::string& path)
{
    png_image image;
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    Picture picture;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << path << ": " << image.message;
        return picture;
    }
    image.format = PNG_FORMAT_RGB;
    picture.width = image.width;
    picture.height = image.height;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
        ADD_FAILURE() << path << ": " << image.message;
    }
    return picture;
}

int Setting(const char* keyName)
{
    for (const SettingEntry& entry : g_SettingsTable) {
        if (strcmp(entry.keyName, keyName) == 0) {
            return atoi(entry.defaultValue);
        }
    }
    ADD_FAILURE() << "no setting " << keyName;
    return -1;
}

struct PictureCase {
    const char* name;
    std::vector<uint16_t> program;
    std::vector<std::string> colors;  // the --colors option, if any
    Rgb background;
    Rgb pixel;
    // Pixel rectangles drawn in the pixel colour (x0, y0, x1, y1, inclusive);
    // every other pixel shows the background.
    std::vector<std::vector<unsigned>> lit;
};

void PrintTo(const PictureCase& c, std::ostream* out)
{
    *out << c.name;
}

class QuorixRunPictureTest : public QuorixRunTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(QuorixRunPictureTest, DrawsTheDisplayAsTheWindowShowsIt)
{
    const PictureCase& c = GetParam();
    TempFile png(".png");
    std::vector<std::string> arguments = {Rom(c.program), "--ticks", "1", "--png", png.Path()};
    arguments.insert(arguments.end(), c.colors.begin(), c.colors.end());
    const RunResult result = RunTool(arguments);
    ASSERT_EQ(result.status, 0) << result.err;
    const Picture picture = ReadPng(png.Path());
    ASSERT_EQ(picture.width, 640u);
    ASSERT_EQ(picture.height, 480u);
    int wrong = 0;
    for (unsigned y = 0; y < 480; ++y) {
        for (unsigned x = 0; x < 640; ++x) {
            bool lit = false;
            for (const std::vector<unsigned>& r : c.lit) {
                lit = lit || (x >= r[0] && y >= r[1] && x <= r[2] && y <= r[3]);
            }
            const Rgb expected = lit ? c.pixel : c.background;
            if (!(picture.At(x, y) == expected) && ++wrong <= 5) {
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << picture.At(x, y) << ", expected " << expected;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

const Rgb DEFAULT_BACKGROUND = {static_cast<uint8_t>(Setting("backColorR")), static_cast<uint8_t>(Setting("backColorG")),
                                static_cast<uint8_t>(Setting("backColorB"))};
const Rgb DEFAULT_PIXEL = {static_cast<uint8_t>(Setting("pixelColorR")), static_cast<uint8_t>(Setting("pixelColorG")),
                           static_cast<uint8_t>(Setting("pixelColorB"))};

// 64 x 32: cells of 10 x 15 pixels. 128 x 64: cells 5 wide, rows of 7.5
// that the window rasterises as 8, 7, 8, 7... pixels (rows 1 and 2 here).
INSTANTIATE_TEST_SUITE_P(
    Modes, QuorixRunPictureTest,
    ::testing::Values(
        PictureCase{"GlyphInDefaultColours",
                    GLYPH_PROGRAM,
                    {},
                    DEFAULT_BACKGROUND,
                    DEFAULT_PIXEL,
                    {{80, 60, 119, 74}, {80, 75, 89, 89}, {80, 90, 119, 104}, {110, 105, 119, 119}, {80, 120, 119, 134}}},
        PictureCase{"GlyphInChosenColours",
                    GLYPH_PROGRAM,
                    {"--colors", "102030,FFcc00"},
                    {0x10, 0x20, 0x30},
                    {0xFF, 0xCC, 0x00},
                    {{80, 60, 119, 74}, {80, 75, 89, 89}, {80, 90, 119, 104}, {110, 105, 119, 119}, {80, 120, 119, 134}}},
        PictureCase{"ExtendedModeRows",
                    {0x00FF, 0x6000, 0x6101, 0x6202, 0xA212, 0xD011, 0xA213, 0xD021, 0x1210, 0x8020},
                    {},
                    DEFAULT_BACKGROUND,
                    DEFAULT_PIXEL,
                    {{0, 8, 4, 14}, {10, 15, 14, 22}}},
        PictureCase{"ExtendedModeLastRowAndColumn",
                    {0x00FF, 0x607F, 0x613F, 0xA20C, 0xD011, 0x120A, 0x8000},
                    {},
                    DEFAULT_BACKGROUND,
                    DEFAULT_PIXEL,
                    {{635, 473, 639, 479}}}),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

TEST_F(QuorixRunTest, PictureThatCannotBeWrittenFailsWith1)
{
    const RunResult result =
        RunTool({Rom({0x1200}), "--ticks", "1", "--png", ::testing::TempDir() + "quorix-no-such-directory/out.png"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("quorix-run: could not write "), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

// One line per executed instruction with the state before it runs; the run
// itself is the one without --trace.
TEST_F(QuorixRunTest, TraceHasALinePerInstruction)
{
    TempFile trace(".trace");
    const std::string rom = Rom(GLYPH_PROGRAM);
    const RunResult traced = RunTool({rom, "--ticks", "2", "--trace", trace.Path()});
    ASSERT_EQ(traced.status, 0) << traced.err;
    EXPECT_EQ(traced.out, RunTool({rom, "--ticks", "2"}).out);

    const std::string text = Text(trace.Read());
    const std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(lines.size(), 30u);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(lines[0], "PC:0200 OP:00E0 V0:00 V1:00 V2:00 V3:00 V4:00 V5:00 V6:00 V7:00 V8:00 V9:00 VA:00 VB:00 "
                        "VC:00 VD:00 VE:00 VF:00 I:0000 SP:00 DT:00 ST:00");
    EXPECT_EQ(lines[5], "PC:020A OP:DAB5 V0:00 V1:00 V2:00 V3:00 V4:00 V5:00 V6:00 V7:00 V8:00 V9:00 VA:08 VB:04 "
                        "VC:05 VD:00 VE:00 VF:00 I:0019 SP:00 DT:00 ST:00");
    // Tick 1 starts after the timers counted down once.
    EXPECT_EQ(lines[15], "PC:0210 OP:1210 V0:00 V1:00 V2:00 V3:42 V4:00 V5:00 V6:00 V7:00 V8:00 V9:00 VA:08 VB:04 "
                         "VC:05 VD:00 VE:00 VF:00 I:0019 SP:00 DT:41 ST:00");
}

// Nothing is written while the machine waits for a key; SP counts the return
// addresses; the sound timer shows as ST.
TEST_F(QuorixRunTest, TraceSkipsStepsThatFetchNothing)
{
    m_Keys.WriteText("3:b:down\n");
    TempFile trace(".trace");
    const RunResult result = RunTool({Rom({0xF30A, 0x2206, 0x1204, 0x6420, 0xF418, 0x00EE}), "--ticks", "4",
                                      "--opcodes-per-tick", "4", "--keys", m_Keys.Path(), "--trace", trace.Path()});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = Lines(Text(trace.Read()));
    ASSERT_EQ(lines.size(), 5u) << Text(trace.Read());
    EXPECT_EQ(lines[0].substr(0, 15), "PC:0200 OP:F30A");
    EXPECT_EQ(lines[1].substr(0, 15), "PC:0202 OP:2206");
    EXPECT_EQ(lines[2].substr(0, 15), "PC:0206 OP:6420");
    EXPECT_EQ(lines[3].substr(lines[3].size() - 17), "SP:01 DT:00 ST:00") << lines[3];
    EXPECT_EQ(lines[4].substr(0, 15), "PC:020A OP:00EE");
    EXPECT_EQ(lines[4].substr(lines[4].size() - 17), "SP:01 DT:00 ST:20") << lines[4];
}

// The call that overflows the stack ends the run; its line is the last one.
TEST_F(QuorixRunTest, TraceEndsWithTheInstructionOfAFatalError)
{
    TempFile trace(".trace");
    const RunResult result = RunTool({Rom({0x2200}), "--trace", trace.Path()});
    EXPECT_EQ(result.status, 255);
    const std::vector<std::string> lines = Lines(Text(trace.Read()));
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[15].substr(lines[15].size() - 17), "SP:0F DT:00 ST:00");
    EXPECT_EQ(lines[16].substr(0, 15), "PC:0200 OP:2200");
    EXPECT_EQ(lines[16].substr(lines[16].size() - 17), "SP:10 DT:00 ST:00");
}

TEST_F(QuorixRunTest, HelpPrintsTheUsage)
{
    const RunResult result = RunTool({"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.rfind("usage: quorix-run ", 0), 0u) << result.out;
    EXPECT_EQ(result.err, "");
}

struct BadArguments {
    const char* name;
    std::vector<std::string> arguments;
};

void PrintTo(const BadArguments& c, std::ostream* out)
{
    *out << c.name;
}

class QuorixRunUsageTest : public QuorixRunTest, public ::testing::WithParamInterface<BadArguments> {};

TEST_P(QuorixRunUsageTest, PrintsUsageAndExits2)
{
    std::vector<std::string> arguments;
    for (const std::string& argument : GetParam().arguments) {
        arguments.push_back(argument == "ROM" ? Rom({0x1200}) : argument);
    }
    const RunResult result = RunTool(arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("\nusage: quorix-run "), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
}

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
                      BadArguments{"StatePathTooLong", {"ROM", "--state", std::string(1024, 'x')}},
                      BadArguments{"LoadPathTooLong", {"--load", std::string(1024, 'x')}},
                      BadArguments{"LoadWithoutPath", {"ROM", "--load"}},
                      BadArguments{"SeedNotANumber", {"ROM", "--seed", "now"}},
                      BadArguments{"NegativeSeed", {"ROM", "--seed", "-1"}},
                      BadArguments{"SeedTooLarge", {"ROM", "--seed", "99999999999999999999"}},
                      BadArguments{"ColorsWithoutPng", {"ROM", "--colors", "000000,ffffff"}},
                      BadArguments{"ColorsOne", {"ROM", "--png", "x.png", "--colors", "000000"}},
                      BadArguments{"ColorsShort", {"ROM", "--png", "x.png", "--colors", "00000,ffffff"}},
                      BadArguments{"ColorsLong", {"ROM", "--png", "x.png", "--colors", "000000,fffffff"}},
                      BadArguments{"ColorsNotHex", {"ROM", "--png", "x.png", "--colors", "00000g,ffffff"}},
                      BadArguments{"ColorsSigned", {"ROM", "--png", "x.png", "--colors", "-00000,ffffff"}},
                      BadArguments{"TraceUnwritable", {"ROM", "--trace", "/nonexistent/quorix.trace"}}),
    [](const ::testing::TestParamInfo<BadArguments>& info) { return std::string(info.param.name); });

class QuorixRunKeyFileTest : public QuorixRunTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(QuorixRunKeyFileTest, MalformedLineIsRefused)
{
    m_Keys.WriteText(std::string("1:2:down\n") + GetParam() + "\n");
    const RunResult result = RunTool({Rom({0x1200}), "--keys", m_Keys.Path()});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(m_Keys.Path() + ":2: "), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Lines, QuorixRunKeyFileTest,
                         ::testing::Values("1:2:pressed", "1:g:down", "1:10:down", "-1:2:down", "x:2:up", "1:2",
                                           "1:2:down:extra", ":2:down"));

} // namespace
