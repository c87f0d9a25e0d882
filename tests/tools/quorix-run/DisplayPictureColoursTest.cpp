// The pictures of quorix-run in the four colours of a cell. The classic
// machine lights only plane 1, so these draw cells of their own in this
// process, of every colour index.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "ColourCells.h"
#include "DisplayPicture.h"
#include "PictureFiles.h"
#include "TempFolder.h"

namespace {

struct CellsCase {
    const char* name;
    bool extended;
    std::vector<Cell> cells;
};

void PrintTo(const CellsCase& c, std::ostream* out)
{
    *out << c.name;
}

class DisplayPictureColoursTest : public ::testing::TestWithParam<CellsCase> {
protected:
    TempFolder m_Folder{"quorix_colours"};
};

// Each pixel in the colour of its cell's index; what --expect-png reads back
// in the same colours is the picture drawn.
TEST_P(DisplayPictureColoursTest, EachCellInTheColourOfItsIndex)
{
    const DisplayCells cells = Cells(GetParam().extended, GetParam().cells);
    const std::string path = m_Folder.Path("cells.png");
    ASSERT_EQ(WriteDisplayPng(cells, PALETTE, path.c_str()), "");
    const PictureFiles::Picture written = PictureFiles::ReadPng(path);
    ASSERT_EQ(written.width, 640u);
    ASSERT_EQ(written.height, 480u);
    std::vector<uint8_t> drawn(PICTURE_SIZE);
    DrawDisplay(cells, drawn.data());
    std::vector<uint8_t> read;
    ASSERT_EQ(ReadDisplayPng(path.c_str(), PALETTE, read), "");
    EXPECT_TRUE(read == drawn);
    EXPECT_EQ(WrongPixels(written, cells, "the picture"), 0);
}

// The four side by side and at the corners of the mode's area; in the
// 64 x 32 mode a cell of plane 2 outside it does not show.
INSTANTIATE_TEST_SUITE_P(
    Modes, DisplayPictureColoursTest,
    ::testing::Values(CellsCase{"Small", false, {{0, 0, 2}, {1, 0, 3}, {2, 0, 1}, {63, 31, 3}, {100, 40, 2}}},
                      CellsCase{"Extended", true, {{0, 0, 3}, {1, 1, 2}, {2, 2, 1}, {127, 63, 2}, {127, 0, 3}}}),
    [](const ::testing::TestParamInfo<CellsCase>& info) { return std::string(info.param.name); });

// A picture in other colours than those in force is refused, the four named.
TEST(DisplayPictureColours, PictureOfOtherColoursIsRefused)
{
    TempFolder folder("quorix_colours");
    const std::string path = folder.Path("cells.png");
    ASSERT_EQ(WriteDisplayPng(Cells(false, {{3, 2, 2}}), PALETTE, path.c_str()), "");
    CellPalette other = PALETTE;
    other[2] = {0x00, 0x00, 0xFF};
    std::vector<uint8_t> read;
    EXPECT_EQ(ReadDisplayPng(path.c_str(), other, read),
              "pixel 30,30 is FF6600, not one of the colours 102030,FFCC00,0000FF,662200");
}

struct ChangeCase {
    const char* name;
    bool extended;
    std::vector<Cell> actual;
    std::vector<Cell> expected;
    long cells;
    int column;
    int row;
};

void PrintTo(const ChangeCase& c, std::ostream* out)
{
    *out << c.name;
}

class DisplayPictureChangeTest : public ::testing::TestWithParam<ChangeCase> {};

// A cell differs when its colour index does, from one lit colour to another
// too. The diff picture marks its pixels green where only the run lights
// them, red where only the expected picture does, yellow where both do in
// other colours; the others keep their colours.
TEST_P(DisplayPictureChangeTest, CellsOfAnotherIndexDifferAndAreMarked)
{
    const ChangeCase& c = GetParam();
    const DisplayCells actualCells = Cells(c.extended, c.actual);
    const DisplayCells expectedCells = Cells(c.extended, c.expected);
    std::vector<uint8_t> actual(PICTURE_SIZE);
    std::vector<uint8_t> expected(PICTURE_SIZE);
    DrawDisplay(actualCells, actual.data());
    DrawDisplay(expectedCells, expected.data());
    const Difference difference = CompareDisplay(c.extended, actual, expected);
    EXPECT_EQ(difference.cells, c.cells);
    EXPECT_EQ(difference.column, c.column);
    EXPECT_EQ(difference.row, c.row);

    TempFolder folder("quorix_colours");
    const std::string path = folder.Path("diff.png");
    ASSERT_EQ(WriteDifferencePng(actual, expected, PALETTE, path.c_str()), "");
    const PictureFiles::Picture marked = PictureFiles::ReadPng(path);
    ASSERT_EQ(marked.rgb.size(), PICTURE_SIZE * 3);
    const auto markAt = [&actualCells, &expectedCells](unsigned x, unsigned y) {
        const int here = ColourAt(actualCells, x, y);
        const int there = ColourAt(expectedCells, x, y);
        return here == there ? Viewed(PALETTE[here])
               : !there      ? PictureFiles::Rgb{0x00, 0xFF, 0x00}
               : !here       ? PictureFiles::Rgb{0xFF, 0x00, 0x00}
                             : PictureFiles::Rgb{0xFF, 0xFF, 0x00};
    };
    EXPECT_EQ(WrongPixels(marked, markAt, "the diff picture"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, DisplayPictureChangeTest,
    ::testing::Values(
        // 1 for 2 and 3 for 1 (yellow), 3 for nothing (green), nothing for 3
        // (red); the cells of the same index are no difference.
        ChangeCase{"Small",
                   false,
                   {{5, 0, 1}, {6, 0, 2}, {7, 0, 3}, {0, 1, 2}, {2, 1, 3}, {63, 31, 1}},
                   {{5, 0, 2}, {6, 0, 2}, {0, 1, 2}, {1, 1, 3}, {2, 1, 1}, {63, 31, 1}},
                   4,
                   5,
                   0},
        // The last cell, on a row of 7 pixels, from both planes to plane 2.
        ChangeCase{"Extended", true, {{127, 63, 3}, {10, 10, 2}}, {{127, 63, 2}, {10, 10, 2}}, 1, 127, 63},
        ChangeCase{"Same", true, {{4, 4, 2}, {5, 4, 3}}, {{4, 4, 2}, {5, 4, 3}}, 0, -1, -1}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

} // namespace
