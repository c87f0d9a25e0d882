// The pictures of quorix-run: --png as the window shows the display, and
// --expect-png with --diff-png.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuorixRunSupport.h"

namespace {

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

// The pixels of GLYPH_PROGRAM's glyph, the small 5.
const std::vector<std::vector<unsigned>> GLYPH_PIXELS = {
    {80, 60, 119, 74}, {80, 75, 89, 89}, {80, 90, 119, 104}, {110, 105, 119, 119}, {80, 120, 119, 134}};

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
                    GLYPH_PIXELS},
        PictureCase{"GlyphInChosenColours",
                    GLYPH_PROGRAM,
                    {"--colors", "102030,FFcc00"},
                    {0x10, 0x20, 0x30},
                    {0xFF, 0xCC, 0x00},
                    GLYPH_PIXELS},
        // The classic machine lights plane 1 only.
        PictureCase{"GlyphInFourColours",
                    GLYPH_PROGRAM,
                    {"--colors", "102030,FFcc00,ff6600,662200"},
                    {0x10, 0x20, 0x30},
                    {0xFF, 0xCC, 0x00},
                    GLYPH_PIXELS},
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
                          Case{GLYPH_PROGRAM, {"--colors", "102030,ffcc00,ff6600,662200"}},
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

// An expected picture holds the four colours in force, plane 2 and both in
// their defaults: a cell of plane 2 where the run has none differs (red), as
// does one of both planes where the run lights plane 1 (yellow).
TEST_F(QuorixRunTest, ExpectPngReadsPlanesTwoAndBothInTheirDefaultColours)
{
    TempFile png(".png");
    ASSERT_EQ(RunTool({Rom(GLYPH_PROGRAM), "--ticks", "1", "--png", png.Path()}).status, 0);
    const Picture actual = ReadPng(png.Path());
    Picture changed = actual;
    const Rgb plane2 = {0xAA, 0xAA, 0xAA};
    const Rgb both = {0x55, 0x55, 0x55};
    for (unsigned y = 0; y < 15; ++y) {
        for (unsigned x = 0; x < 10; ++x) {
            SetPixel(changed, x, y, plane2);             // cell 0, 0: dark in the run
            SetPixel(changed, 80 + x, 60 + y, both);     // cell 8, 4: lit in the run
        }
    }
    TempFile expected(".png");
    WritePng(expected.Path(), changed);
    TempFile diff(".png");
    const RunResult result =
        RunTool({Rom(GLYPH_PROGRAM), "--ticks", "1", "--expect-png", expected.Path(), "--diff-png", diff.Path()});
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.err, "quorix-run: 2 of 2048 cells differ from " + expected.Path() +
                              "; the first at column 0, row 0\n");
    const Picture marked = ReadPng(diff.Path());
    ASSERT_EQ(marked.rgb.size(), actual.rgb.size());
    EXPECT_EQ(marked.At(0, 0), (Rgb{0xFF, 0x00, 0x00}));
    EXPECT_EQ(marked.At(9, 14), (Rgb{0xFF, 0x00, 0x00}));
    EXPECT_EQ(marked.At(80, 60), (Rgb{0xFF, 0xFF, 0x00}));
    EXPECT_EQ(marked.At(89, 74), (Rgb{0xFF, 0xFF, 0x00}));
    EXPECT_EQ(marked.At(90, 60), DEFAULT_PIXEL) << "the glyph's next cell, the same in both";
    EXPECT_EQ(marked.At(10, 0), DEFAULT_BACKGROUND);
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
        {{"--expect-png", grey.Path()}, "pixel 5,7 is 808080, not one of the colours 000000,FFFFFF,AAAAAA,555555\n"},
        {{"--expect-png", own.Path(), "--colors", "000000,33ff66"},
         "pixel 80,60 is FFFFFF, not one of the colours 000000,33FF66,AAAAAA,555555\n"},
        {{"--expect-png", grey.Path(), "--colors", "000000,ffffff,ff6600,662200"},
         "pixel 5,7 is 808080, not one of the colours 000000,FFFFFF,FF6600,662200\n"},
        // Planes 2 and both take the first two of their list that the two
        // given are not.
        {{"--expect-png", own.Path(), "--colors", "aaaaaa,000000"},
         "pixel 80,60 is FFFFFF, not one of the colours AAAAAA,000000,555555,FF8000\n"},
        {{"--expect-png", own.Path(), "--colors", "555555,AAAAAA"},
         "pixel 0,0 is 000000, not one of the colours 555555,AAAAAA,FF8000,0080FF\n"},
        {{"--expect-png", own.Path(), "--colors", "ff8000,aaaaaa"},
         "pixel 0,0 is 000000, not one of the colours FF8000,AAAAAA,555555,0080FF\n"},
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

} // namespace
