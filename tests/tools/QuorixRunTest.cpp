// tools/quorix-run as a process: its summary line, exit codes, key file,
// determinism, the save states it writes and loads, the seed of the random
// generator, the picture and the trace it writes.
#include <gtest/gtest.h>

#include <gif_lib.h>
#include <png.h>
#include <sys/wait.h>

#include <algorithm>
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

TEST_F(QuorixRunTest, MissingRomFailsWith1)
{
    const std::string rom = ::testing::TempDir() + "quorix-no-such-rom.ch8";
    const RunResult result = RunTool({rom, "--ticks", "3"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "quorix-run: cannot read the ROM " + rom + ": No such file or directory\n");
    EXPECT_EQ(result.out, "");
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
    memcpy(state.data(), "!SXQ", 4);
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
        RefusedFile{"StateWithAnotherMagic", "--load", std::vector<uint8_t>(12386, 0x21),
                    "Unbekannte Datei! Ladevorgang wird abgebrochen."},
        RefusedFile{"StateWithTheStackPointerOutOfRange", "--load", StateWith(12386, 4 + 12349, 17),
                    "Ung\xc3\xbcltiger Spielstand! Ladevorgang wird abgebrochen."},
        RefusedFile{"StateCutShort", "--load", StateWith(100, 4, 2),
                    "Konnte nicht aus der Datei lesen! (checksum = 96)"}),
    [](const ::testing::TestParamInfo<RefusedFile>& info) { return std::string(info.param.name); });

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

struct Unwritable {
    const char* name;
    std::vector<std::string> arguments;  // after the ROM; OUT is a path in a missing folder
    const char* message;                 // the start of the one line on standard error
};

void PrintTo(const Unwritable& c, std::ostream* out)
{
    *out << c.name;
}

class QuorixRunUnwritableTest : public QuorixRunTest, public ::testing::WithParamInterface<Unwritable> {};

TEST_P(QuorixRunUnwritableTest, OutputThatCannotBeWrittenFailsWith1)
{
    const Unwritable& c = GetParam();
    const std::string out = ::testing::TempDir() + "quorix-no-such-directory/out";
    TempFile expected(".png");
    ASSERT_EQ(RunTool({Rom({0x1200}), "--ticks", "1", "--png", expected.Path()}).status, 0);
    std::vector<std::string> arguments = {Rom({0x1200}), "--ticks", "1"};
    for (const std::string& argument : c.arguments) {
        arguments.push_back(argument == "OUT" ? out : argument == "EXPECTED" ? expected.Path() : argument);
    }
    const RunResult result = RunTool(arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err.rfind(c.message + out, 0), 0u) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, QuorixRunUnwritableTest,
    ::testing::Values(Unwritable{"Png", {"--png", "OUT"}, "quorix-run: could not write "},
                      Unwritable{"Trace", {"--trace", "OUT"}, "quorix-run: cannot write the trace file "},
                      Unwritable{"Gif", {"--gif", "OUT"}, "quorix-run: cannot write "},
                      Unwritable{"DiffPicture", {"--expect-png", "EXPECTED", "--diff-png", "OUT"},
                                 "quorix-run: could not write "}),
    [](const ::testing::TestParamInfo<Unwritable>& info) { return std::string(info.param.name); });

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

// The fetch at 0xFFF takes its second byte from 0x000, and so does the trace:
// its OP is the opcode that runs (here the jump to 0x202), not the byte
// after the memory.
TEST_F(QuorixRunTest, TraceAtTheLastAddressShowsTheWrappedOpcode)
{
    std::vector<uint8_t> image(MAX_PROGRAM_SIZE, 0);
    image[0] = 0x1F;  // 0x200: 1FFF
    image[1] = 0xFF;
    image[2] = 0x12;  // 0x202: 1202
    image[3] = 0x02;
    image[MAX_PROGRAM_SIZE - 1] = 0x12;  // 0xFFF, and 0x02 at 0x000
    m_Rom.Write(image);
    TempFile trace(".trace");
    const RunResult result = RunTool({m_Rom.Path(), "--ticks", "1", "--opcodes-per-tick", "3", "--poke", "0=2",
                                      "--trace", trace.Path()});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = Lines(Text(trace.Read()));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(0, 15), "PC:0200 OP:1FFF");
    EXPECT_EQ(lines[1].substr(0, 15), "PC:0FFF OP:1202");
    EXPECT_EQ(lines[2].substr(0, 15), "PC:0202 OP:1202");
}

// Every option of the synopsis has its line, as do the summary's fields and
// the exit codes.
TEST_F(QuorixRunTest, HelpExplainsEveryOptionTheSummaryAndTheExitCodes)
{
    const RunResult result = RunTool({"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    ASSERT_EQ(result.out.rfind("usage: quorix-run ", 0), 0u) << result.out;
    const std::string synopsis = result.out.substr(0, result.out.find("\n\n"));
    std::vector<std::string> options;
    for (size_t at = synopsis.find("[--"); at != std::string::npos; at = synopsis.find("[--", at + 1)) {
        options.push_back(synopsis.substr(at + 1, synopsis.find_first_of(" ]", at) - at - 1));
    }
    EXPECT_EQ(options.size(), 16u) << synopsis;
    for (const std::string& option : options) {
        EXPECT_NE(result.out.find("\n  " + option + " "), std::string::npos) << option;
    }
    EXPECT_NE(result.out.find("\n  --help, -h "), std::string::npos);
    for (const char* field : {"ticks", "instructions", "warnings", "beeps", "mode", "halted", "display"}) {
        EXPECT_NE(result.out.find("\n  " + std::string(field)), std::string::npos) << field;
    }
    EXPECT_NE(result.out.find("FX18"), std::string::npos);
    for (const char* code : {"\n  0    ", "\n  1    ", "\n  2    ", "\n  3    ", "\n  255  "}) {
        EXPECT_NE(result.out.find(code), std::string::npos) << code;
    }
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
                      BadArguments{"KeymapUnknown", {"ROM", "--keys", "k", "--keymap", "azerty"}},
                      BadArguments{"KeymapWithoutKeys", {"ROM", "--keymap", "qwerty"}},
                      BadArguments{"StatePathTooLong", {"ROM", "--state", std::string(1024, 'x')}},
                      BadArguments{"LoadPathTooLong", {"--load", std::string(1024, 'x')}},
                      BadArguments{"LoadWithoutPath", {"ROM", "--load"}},
                      BadArguments{"SeedNotANumber", {"ROM", "--seed", "now"}},
                      BadArguments{"NegativeSeed", {"ROM", "--seed", "-1"}},
                      BadArguments{"SeedTooLarge", {"ROM", "--seed", "99999999999999999999"}},
                      BadArguments{"ColorsWithoutAPicture", {"ROM", "--colors", "000000,ffffff"}},
                      BadArguments{"DiffWithoutExpect", {"ROM", "--png", "x.png", "--diff-png", "d.png"}},
                      BadArguments{"GifOfNoTicks", {"ROM", "--gif", "x.gif", "--ticks", "0"}},
                      BadArguments{"ColorsOne", {"ROM", "--png", "x.png", "--colors", "000000"}},
                      BadArguments{"ColorsShort", {"ROM", "--png", "x.png", "--colors", "00000,ffffff"}},
                      BadArguments{"ColorsLong", {"ROM", "--png", "x.png", "--colors", "000000,fffffff"}},
                      BadArguments{"ColorsNotHex", {"ROM", "--png", "x.png", "--colors", "00000g,ffffff"}},
                      BadArguments{"ColorsSigned", {"ROM", "--png", "x.png", "--colors", "-00000,ffffff"}}),
    [](const ::testing::TestParamInfo<BadArguments>& info) { return std::string(info.param.name); });

struct KeyLine {
    const char* keymap;
    const char* line;
};

void PrintTo(const KeyLine& c, std::ostream* out)
{
    *out << c.keymap << " " << c.line;
}

class QuorixRunKeyFileTest : public QuorixRunTest, public ::testing::WithParamInterface<KeyLine> {};

// A key file is an input file: one it cannot use is exit 1, with the line.
TEST_P(QuorixRunKeyFileTest, MalformedLineFailsWith1)
{
    m_Keys.WriteText(std::string("1:2:down\n") + GetParam().line + "\n");
    const RunResult result = RunTool({Rom({0x1200}), "--keys", m_Keys.Path(), "--keymap", GetParam().keymap});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err.rfind("quorix-run: " + m_Keys.Path() + ":2: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(std::string(": ") + GetParam().line + "\n"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
}

// In the qwerty keymap the hexadecimal digits of other keys are no keys.
INSTANTIATE_TEST_SUITE_P(Lines, QuorixRunKeyFileTest,
                         ::testing::Values(KeyLine{"hex", "1:2:pressed"}, KeyLine{"hex", "1:g:down"},
                                           KeyLine{"hex", "1:10:down"}, KeyLine{"hex", "-1:2:down"},
                                           KeyLine{"hex", "x:2:up"}, KeyLine{"hex", "1:2"},
                                           KeyLine{"hex", "1:2:down:extra"}, KeyLine{"hex", ":2:down"},
                                           KeyLine{"qwerty", "1:5:down"}, KeyLine{"qwerty", "1:0:down"},
                                           KeyLine{"qwerty", "1:b:down"}, KeyLine{"qwerty", "1:G:up"},
                                           KeyLine{"qwerty", "1:;:down"}));

TEST_F(QuorixRunTest, UnreadableKeyFileFailsWith1)
{
    const RunResult result = RunTool({Rom({0x1200}), "--keys", "/nonexistent/quorix.keys"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "quorix-run: cannot read the key file /nonexistent/quorix.keys: No such file or directory\n");
}

// Waits for a key, stores it at 0x300 on, waits until it is released, and so
// on: memory holds the keypad keys in the order they went down.
const std::vector<uint16_t> KEY_RECORDER = {0xA300, 0x6101, 0xF00A, 0xF055, 0xF11E, 0xE0A1, 0x120A, 0x1204};

std::string KeyScript(const std::string& keys)
{
    std::string script;
    for (size_t i = 0; i < keys.size(); ++i) {
        script += std::to_string(2 * i + 1) + ":" + keys[i] + ":down\n";
        script += std::to_string(2 * i + 2) + ":" + keys[i] + ":up\n";
    }
    return script;
}

// The keys of today's games: 1 2 3 4 / Q W E R / A S D F / Z X C V, in either
// case, are the keypad's 1 2 3 C / 4 5 6 D / 7 8 9 E / A 0 B F; by default
// the same letters are hexadecimal digits.
TEST_F(QuorixRunTest, KeymapsNameTheKeypadKeys)
{
    struct Case {
        std::vector<std::string> keymap;
        std::string keys;
        std::vector<uint8_t> pressed;
    };
    const std::vector<Case> cases = {
        {{"--keymap", "qwerty"}, "1234qWerAsdfZXCV", {1, 2, 3, 0xC, 4, 5, 6, 0xD, 7, 8, 9, 0xE, 0xA, 0, 0xB, 0xF}},
        {{}, "0123456789aBcDeF", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xA, 0xB, 0xC, 0xD, 0xE, 0xF}},
        {{"--keymap", "hex"}, "ADEF", {0xA, 0xD, 0xE, 0xF}},
    };
    for (const Case& c : cases) {
        m_Keys.WriteText(KeyScript(c.keys));
        std::vector<std::string> arguments = {Rom(KEY_RECORDER), "--ticks", "40", "--keys", m_Keys.Path(),
                                              "--state", m_State.Path()};
        arguments.insert(arguments.end(), c.keymap.begin(), c.keymap.end());
        const RunResult result = RunTool(arguments);
        ASSERT_EQ(result.status, 0) << result.err;
        const std::vector<uint8_t> state = m_State.Read();
        ASSERT_EQ(state.size(), 12386u);
        const auto recorded = state.begin() + 8237 + 0x300;
        const std::vector<uint8_t> pressed(recorded, recorded + static_cast<long>(c.pressed.size()));
        EXPECT_EQ(pressed, c.pressed) << c.keys;
    }
}

// The palette pictures of --gif, --expect-png and --diff-png.

void WritePng(const std::string& path, const Picture& picture)
{
    png_image image;
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = picture.width;
    image.height = picture.height;
    image.format = PNG_FORMAT_RGB;
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, picture.rgb.data(), 0, nullptr)) << image.message;
}

void SetPixel(Picture& picture, unsigned x, unsigned y, const Rgb& colour)
{
    uint8_t* p = &picture.rgb[(y * picture.width + x) * 3];
    p[0] = colour.red;
    p[1] = colour.green;
    p[2] = colour.blue;
}

// The frames as a viewer shows them, each drawn over the one before, and
// their delays in hundredths of a second.
struct Animation {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<int> delays;
    std::vector<Picture> frames;
};

Animation ReadGif(const std::string& path)
{
    Animation animation;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) {
        ADD_FAILURE() << path << ": " << GifErrorString(error);
        return animation;
    }
    if (DGifSlurp(gif) != GIF_OK) {
        ADD_FAILURE() << path << ": " << GifErrorString(gif->Error);
        DGifCloseFile(gif, &error);
        return animation;
    }
    animation.width = static_cast<unsigned>(gif->SWidth);
    animation.height = static_cast<unsigned>(gif->SHeight);
    Picture canvas;
    canvas.width = animation.width;
    canvas.height = animation.height;
    canvas.rgb.assign(static_cast<size_t>(canvas.width) * canvas.height * 3, 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        const GifImageDesc& place = image.ImageDesc;
        GraphicsControlBlock control = {};
        EXPECT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK) << "frame " << i << " has no delay";
        animation.delays.push_back(control.DelayTime);
        const ColorMapObject* palette = place.ColorMap ? place.ColorMap : gif->SColorMap;
        EXPECT_FALSE(place.Interlace);
        for (int y = 0; y < place.Height; ++y) {
            for (int x = 0; x < place.Width; ++x) {
                const int index = image.RasterBits[y * place.Width + x];
                const unsigned cx = static_cast<unsigned>(place.Left + x);
                const unsigned cy = static_cast<unsigned>(place.Top + y);
                if (!palette || index >= palette->ColorCount || cx >= canvas.width || cy >= canvas.height) {
                    ADD_FAILURE() << "frame " << i << ": pixel " << x << "," << y << " out of the picture or palette";
                    DGifCloseFile(gif, &error);
                    return animation;
                }
                const GifColorType& c = palette->Colors[index];
                SetPixel(canvas, cx, cy, {c.Red, c.Green, c.Blue});
            }
        }
        animation.frames.push_back(canvas);
    }
    DGifCloseFile(gif, &error);
    return animation;
}

// 60 ticks a second in hundredths: 2, 2, 1 for ticks 0, 1, 2, and so on.
int TickDelay(long tick)
{
    return tick % 3 == 2 ? 1 : 2;
}

// Draws the glyph 0 at (0, 0), then five times waits three ticks and scrolls
// right by 4 and down by 2, waits two ticks and switches to the 128 x 64 mode
// (which changes the picture without changing a cell).
const std::vector<uint16_t> SCROLL_PROGRAM = {0x00E0, 0x6000, 0x6100, 0x6205, 0xF029, 0xD015, 0x6303, 0xF315,
                                              0xF307, 0x3300, 0x1210, 0x00FB, 0x00C2, 0x72FF, 0x3200, 0x120C,
                                              0x6302, 0xF315, 0xF307, 0x3300, 0x1224, 0x00FF, 0x122C};

// The ticks after which the picture differs from the one before, and the first
// tick, from a run of the machine in this process (the program lights no
// hidden cell, so the cells and the mode tell).
std::vector<long> ChangedTicks(const std::string& rom, long ticks)
{
    CMachine machine;
    machine.LoadRom(rom.c_str());
    std::vector<long> changed;
    uint8_t display[DISPLAY_SIZE];
    uint8_t mode = 0;
    for (long tick = 0; tick < ticks; ++tick) {
        machine.Run(15);
        if (tick == 0 || machine.m_ExtendedMode != mode || memcmp(display, machine.m_Display, DISPLAY_SIZE) != 0) {
            changed.push_back(tick);
        }
        memcpy(display, machine.m_Display, DISPLAY_SIZE);
        mode = machine.m_ExtendedMode;
        machine.UpdateTimers();
        machine.m_Redraw = 0;
    }
    return changed;
}

// Each frame is the picture of --png after its tick, shown until the next
// frame's tick, the last until the end of the run.
TEST_F(QuorixRunTest, GifHasAFrameForEachTickThatChangedThePicture)
{
    const std::string rom = Rom(SCROLL_PROGRAM);
    const long ticks = 30;
    const std::vector<long> changed = ChangedTicks(rom, ticks);
    ASSERT_EQ(changed.size(), 7u) << "the first tick, five scrolls and the mode";
    ASSERT_EQ(changed[1], 3) << "the first scroll, when the delay timer has counted 3 down";

    TempFile gif(".gif");
    const RunResult result =
        RunTool({rom, "--ticks", std::to_string(ticks), "--gif", gif.Path(), "--colors", "102030,ffcc00"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, RunTool({rom, "--ticks", std::to_string(ticks)}).out);
    const Animation animation = ReadGif(gif.Path());
    EXPECT_EQ(animation.width, 640u);
    EXPECT_EQ(animation.height, 480u);
    ASSERT_EQ(animation.frames.size(), changed.size());
    ASSERT_EQ(animation.delays.size(), changed.size());
    int total = 0;
    for (size_t k = 0; k < changed.size(); ++k) {
        const long end = k + 1 < changed.size() ? changed[k + 1] : ticks;
        int delay = 0;
        for (long tick = changed[k]; tick < end; ++tick) {
            delay += TickDelay(tick);
        }
        EXPECT_EQ(animation.delays[k], delay) << "frame " << k;
        total += animation.delays[k];

        TempFile png(".png");
        ASSERT_EQ(RunTool({rom, "--ticks", std::to_string(changed[k] + 1), "--png", png.Path(), "--colors",
                           "102030,ffcc00"})
                      .status,
                  0);
        const Picture expected = ReadPng(png.Path());
        EXPECT_TRUE(animation.frames[k].rgb == expected.rgb) << "frame " << k << " after tick " << changed[k];
    }
    EXPECT_EQ(total, 50) << "30 ticks are half a second";
}

struct DelayCase {
    const char* name;
    std::vector<uint16_t> program;
    const char* opcodesPerTick;
    const char* ticks;
    std::vector<int> delays;
};

void PrintTo(const DelayCase& c, std::ostream* out)
{
    *out << c.name;
}

class QuorixRunGifDelayTest : public QuorixRunTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(QuorixRunGifDelayTest, FramesLastTheirTicks)
{
    const DelayCase& c = GetParam();
    TempFile gif(".gif");
    const RunResult result =
        RunTool({Rom(c.program), "--ticks", c.ticks, "--opcodes-per-tick", c.opcodesPerTick, "--gif", gif.Path()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadGif(gif.Path()).delays, c.delays);
}

// A glyph drawn again each tick toggles the picture every tick. Cells that
// the 64 x 32 mode hides (drawn in the 128 x 64 mode, then scrolled down each
// tick) change no picture. A delay holds at most 65535 hundredths: a picture
// that stays longer is repeated (39321 ticks are 65535).
INSTANTIATE_TEST_SUITE_P(
    Frames, QuorixRunGifDelayTest,
    ::testing::Values(DelayCase{"EveryTick", {0xD015, 0x1200}, "2", "7", {2, 2, 1, 2, 2, 1, 2}},
                      DelayCase{"HiddenCells", {0x00FF, 0x6064, 0xD011, 0x00FE, 0x00C1, 0x1208}, "6", "6", {10}},
                      DelayCase{"LongerThanOneDelay", {0x1200}, "1", "40000", {65535, 1132}}),
    [](const ::testing::TestParamInfo<DelayCase>& info) { return std::string(info.param.name); });

// The fatal error ends the recording with the display of the tick it cut
// short, and the report is printed, as at the end of a run.
TEST_F(QuorixRunTest, FatalErrorFinishesTheGifAndTheReport)
{
    TempFile gif(".gif");
    const RunResult result = RunTool({Rom({0x0123, 0x2202}), "--gif", gif.Path(), "--compat"});
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.out.rfind("compat unknown-opcode count=1 first=0x0200 (", 0), 0u) << result.out;
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1) << result.out;
    const Animation animation = ReadGif(gif.Path());
    EXPECT_EQ(animation.delays, std::vector<int>{4}) << "tick 0 and the part of tick 1";
}

// The program draws two cells in the 128 x 64 mode (see ExtendedModeRows).
const std::vector<uint16_t> EXTENDED_PROGRAM = {0x00FF, 0x6000, 0x6101, 0x6202, 0xA212,
                                                0xD011, 0xA213, 0xD021, 0x1210, 0x8020};

// --diff-png then shows the picture as it is.
TEST_F(QuorixRunTest, ExpectPngPassesOnItsOwnPicture)
{
    struct Case {
        std::vector<uint16_t> program;
        std::vector<std::string> colors;
    };
    for (const Case& c : {Case{GLYPH_PROGRAM, {}}, Case{GLYPH_PROGRAM, {"--colors", "102030,ffcc00"}},
                          Case{EXTENDED_PROGRAM, {}}}) {
        TempFile png(".png");
        std::vector<std::string> arguments = {Rom(c.program), "--ticks", "2"};
        arguments.insert(arguments.end(), c.colors.begin(), c.colors.end());
        std::vector<std::string> writing = arguments;
        writing.insert(writing.end(), {"--png", png.Path()});
        const RunResult written = RunTool(writing);
        ASSERT_EQ(written.status, 0) << written.err;
        TempFile diff(".png");
        arguments.insert(arguments.end(), {"--expect-png", png.Path(), "--diff-png", diff.Path()});
        const RunResult checked = RunTool(arguments);
        EXPECT_EQ(checked.status, 0) << checked.err;
        EXPECT_EQ(checked.err, "");
        EXPECT_EQ(checked.out, written.out);
        EXPECT_TRUE(ReadPng(diff.Path()).rgb == ReadPng(png.Path()).rgb);
    }
}

// Which cell of the mode's grid covers a pixel: cells of 10 x 15, or 5 x 7.5
// (rows of 8 and 7 pixels).
bool InCell(unsigned x, unsigned y, bool extended, unsigned column, unsigned row)
{
    return extended ? x / 5 == column && y * 2 / 15 == row : x / 10 == column && y / 15 == row;
}

struct ChangedPicture {
    const char* name;
    std::vector<uint16_t> program;
    bool extended;
    std::vector<std::vector<unsigned>> cells;  // column, row: flipped in the expected picture
    unsigned firstColumn;
    unsigned firstRow;
};

void PrintTo(const ChangedPicture& c, std::ostream* out)
{
    *out << c.name;
}

class QuorixRunExpectPngTest : public QuorixRunTest, public ::testing::WithParamInterface<ChangedPicture> {};

// The run's own picture with some cells flipped: exit 3 with the count and
// the first cell in reading order; the summary as always. The diff picture is
// the run's picture with those pixels green where only the run lights them,
// red where only the expected picture does.
TEST_P(QuorixRunExpectPngTest, ChangedCellsFailWith3)
{
    const ChangedPicture& c = GetParam();
    TempFile png(".png");
    const RunResult written = RunTool({Rom(c.program), "--ticks", "1", "--png", png.Path()});
    ASSERT_EQ(written.status, 0) << written.err;
    const Picture actual = ReadPng(png.Path());
    Picture changed = actual;
    for (unsigned y = 0; y < 480; ++y) {
        for (unsigned x = 0; x < 640; ++x) {
            for (const std::vector<unsigned>& cell : c.cells) {
                if (InCell(x, y, c.extended, cell[0], cell[1])) {
                    SetPixel(changed, x, y, actual.At(x, y) == DEFAULT_PIXEL ? DEFAULT_BACKGROUND : DEFAULT_PIXEL);
                }
            }
        }
    }
    TempFile expected(".png");
    WritePng(expected.Path(), changed);
    TempFile diff(".png");
    const RunResult result =
        RunTool({Rom(c.program), "--ticks", "1", "--expect-png", expected.Path(), "--diff-png", diff.Path()});
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.err, "quorix-run: " + std::to_string(c.cells.size()) + " of " + (c.extended ? "8192" : "2048") +
                              " cells differ from " + expected.Path() + "; the first at column " +
                              std::to_string(c.firstColumn) + ", row " + std::to_string(c.firstRow) + "\n");
    EXPECT_EQ(result.out, written.out);

    const Picture marked = ReadPng(diff.Path());
    ASSERT_EQ(marked.rgb.size(), actual.rgb.size());
    int wrong = 0;
    for (unsigned y = 0; y < 480; ++y) {
        for (unsigned x = 0; x < 640; ++x) {
            const bool lit = actual.At(x, y) == DEFAULT_PIXEL;
            const Rgb mark = !(actual.At(x, y) == changed.At(x, y)) ? (lit ? Rgb{0, 255, 0} : Rgb{255, 0, 0})
                                                                     : actual.At(x, y);
            if (!(marked.At(x, y) == mark) && ++wrong <= 5) {
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << marked.At(x, y) << ", expected " << mark;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

// Cells lit by the program and dark ones, at the edges, on rows of 8 and of 7
// pixels.
INSTANTIATE_TEST_SUITE_P(
    Modes, QuorixRunExpectPngTest,
    ::testing::Values(ChangedPicture{"Glyph", GLYPH_PROGRAM, false, {{63, 31}, {8, 4}}, 8, 4},
                      ChangedPicture{"GlyphOneCell", GLYPH_PROGRAM, false, {{0, 0}}, 0, 0},
                      ChangedPicture{"Extended", EXTENDED_PROGRAM, true, {{2, 2}, {127, 0}, {0, 63}}, 127, 0}),
    [](const ::testing::TestParamInfo<ChangedPicture>& info) { return std::string(info.param.name); });

// A picture of the 64 x 32 mode against a display in the 128 x 64 mode: each
// lit cell of the glyph covers 2 x 2 cells of the finer grid.
TEST_F(QuorixRunTest, ExpectPngComparesInTheGridOfTheFinalMode)
{
    TempFile png(".png");
    ASSERT_EQ(RunTool({Rom(GLYPH_PROGRAM), "--ticks", "1", "--png", png.Path()}).status, 0);
    const RunResult result = RunTool({Rom({0x00FF, 0x1202}), "--ticks", "1", "--expect-png", png.Path()});
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.err,
              "quorix-run: 56 of 8192 cells differ from " + png.Path() + "; the first at column 16, row 8\n");
}

// A file that is not a picture of --png in the run's colours is an input the
// tool cannot use: exit 1, nothing run.
TEST_F(QuorixRunTest, ExpectPngThatIsNoSuchPictureFailsWith1)
{
    TempFile own(".png");
    ASSERT_EQ(RunTool({Rom(GLYPH_PROGRAM), "--ticks", "1", "--png", own.Path()}).status, 0);
    const Picture picture = ReadPng(own.Path());

    TempFile small(".png");
    Picture tiny;
    tiny.width = 64;
    tiny.height = 32;
    tiny.rgb.assign(64 * 32 * 3, 0);
    WritePng(small.Path(), tiny);
    TempFile grey(".png");
    Picture third = picture;
    SetPixel(third, 5, 7, {0x80, 0x80, 0x80});
    WritePng(grey.Path(), third);
    TempFile text(".png");
    text.WriteText("not a picture\n");

    struct Case {
        std::vector<std::string> arguments;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {{"--expect-png", small.Path()}, "64 x 32 pixels, not 640 x 480"},
        {{"--expect-png", grey.Path()}, "pixel 5,7 is 808080, not one of the colours 000000,FFFFFF"},
        {{"--expect-png", own.Path(), "--colors", "000000,33ff66"},
         "pixel 80,60 is FFFFFF, not one of the colours 000000,33FF66"},
        {{"--expect-png", text.Path()}, ""},
        {{"--expect-png", ::testing::TempDir() + "quorix-no-such.png"}, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {Rom(GLYPH_PROGRAM), "--ticks", "1"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const RunResult result = RunTool(arguments);
        EXPECT_EQ(result.status, 1) << c.arguments[1];
        const std::string start = "quorix-run: " + c.arguments[1] + " is not a picture of --png: " + c.reason;
        EXPECT_EQ(result.err.rfind(start, 0), 0u) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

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
