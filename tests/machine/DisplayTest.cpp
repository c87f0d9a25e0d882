// The display instructions, compared as pictures ('#' lit, '.' dark) of the
// region they touch, in the 64 x 32 and the 128 x 64 mode.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "Machine.h"
#include "MachineTestSupport.h"
#include "MachineTestHost.h"

namespace {

class DisplayTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture, and with it a new machine, for each test, but g_Host is
    // shared, so it is reset here before a test looks at its warnings.
    void SetUp() override { ResetHost(); }

    // Runs the words one Step each, from 0x200.
    void Run(const std::vector<uint16_t>& words)
    {
        LoadWords(m_Machine, words);
        m_Machine.m_PC = PROGRAM_START;
        // The number of steps equals the number of words, so the sequence must be straight-line
        // code: a jump or a skip would make the loop execute something other than the listed
        // words.
        for (size_t i = 0; i < words.size(); ++i) {
            m_Machine.Step();
        }
    }

    void Sprite(int address, const std::vector<uint8_t>& bytes)
    {
        for (size_t i = 0; i < bytes.size(); ++i) {
            m_Machine.m_Memory[(address + i) & 0xFFF] = bytes[i];
        }
        m_Machine.m_I = static_cast<uint16_t>(address);
    }

    void FillBuffer()
    {
        // Fills the hidden cells too, so a test can tell whether an instruction reaches beyond the
        // 64 x 32 area.
        for (uint8_t& cell : m_Machine.m_Display) {
            cell = 1;
        }
    }

    CMachine m_Machine;
};

// Sprites wrap around on both axes: nothing is clipped.
TEST_F(DisplayTest, SpriteWrapsColumnsIn64x32)
{
    Sprite(0x300, {0xFF});
    // V0 = 62 and V1 = 5, so the eight cells fall on columns 62, 63 and 0 to 5. The screen picture
    // wraps after column 63 and shows them joined; the buffer picture goes on to columns 64 to 71,
    // which must stay dark.
    Run({0x603E, 0x6105, 0xD011});
    EXPECT_EQ(ScreenPicture(m_Machine, 60, 5, 12, 1), "..########..");
    EXPECT_EQ(BufferPicture(m_Machine, 60, 5, 12, 1), "..##........");
    EXPECT_EQ(LitCells(m_Machine), 8);
    EXPECT_EQ(m_Machine.m_V[15], 0);
    EXPECT_EQ(m_Machine.m_Redraw, 1);
}

TEST_F(DisplayTest, SpriteWrapsRowsIn64x32)
{
    Sprite(0x300, {0x80, 0x40, 0x20, 0x10});
    // V1 = 30, so the four sprite rows land on rows 30, 31, 0 and 1. The picture starts at row 29
    // to include a dark row on either side.
    Run({0x6000, 0x611E, 0xD014});
    EXPECT_EQ(ScreenPicture(m_Machine, 0, 29, 4, 6), Rows({
                                                         "....",
                                                         "#...",
                                                         ".#..",
                                                         "..#.",
                                                         "...#",
                                                         "....",
                                                     }));
    EXPECT_EQ(LitCells(m_Machine), 4);
}

TEST_F(DisplayTest, PositionBeyondTheScreenWrapsIn64x32)
{
    Sprite(0x300, {0xC0});
    // The start position is reduced modulo the screen size: column 200 % 64 = 8 and row 40 % 32 =
    // 8. The picture begins one cell up and to the left, at 7, 7.
    Run({0x60C8, 0x6128, 0xD011});
    EXPECT_EQ(BufferPicture(m_Machine, 7, 7, 4, 3), Rows({
                                                        "....",
                                                        ".##.",
                                                        "....",
                                                    }));
    EXPECT_EQ(LitCells(m_Machine), 2);
}

TEST_F(DisplayTest, SpriteWrapsBothAxesIn128x64)
{
    Sprite(0x300, {0xFF, 0x81});
    m_Machine.m_ExtendedMode = 1;
    // Starts at column 126, row 63. The first byte lights columns 126, 127 and 0 to 5 of row 63;
    // the second, 0x81, wraps to row 0 and lights columns 126 and 5. That makes 8 + 2 = 10 lit
    // cells.
    Run({0x607E, 0x613F, 0xD012});
    EXPECT_EQ(ScreenPicture(m_Machine, 124, 62, 12, 3), Rows({
                                                            "............",
                                                            "..########..",
                                                            "..#......#..",
                                                        }));
    EXPECT_EQ(BufferPicture(m_Machine, 126, 0, 2, 1), "#.");
    EXPECT_EQ(BufferPicture(m_Machine, 0, 0, 6, 1), ".....#");
    EXPECT_EQ(LitCells(m_Machine), 10);
}

TEST_F(DisplayTest, DrawingTwiceRestoresAndReportsTheCollision)
{
    Sprite(0x300, {0xA5, 0x3C});
    Run({0x6010, 0x6108, 0xD012});
    EXPECT_EQ(m_Machine.m_V[15], 0);
    EXPECT_EQ(ScreenPicture(m_Machine, 16, 8, 8, 2), Rows({"#.#..#.#", "..####.."}));
    m_Machine.m_Redraw = 0;
    Run({0xD012});
    EXPECT_EQ(m_Machine.m_V[15], 1);
    EXPECT_EQ(LitCells(m_Machine), 0);
    EXPECT_EQ(m_Machine.m_Redraw, 1);
}

// VF is a flag, set when any lit cell goes dark; cells that light up do not set it.
TEST_F(DisplayTest, CollisionOnlyWhenALitCellGoesDark)
{
    // The one lit cell lies under the zero bit of 0x7F, so the first draw touches only dark cells
    // and VF stays 0.
    Paint(m_Machine, 0, 0, {"#.......", "........"});
    Sprite(0x300, {0x7F, 0xFF});
    Run({0x6000, 0x6100, 0xD012});
    EXPECT_EQ(m_Machine.m_V[15], 0);
    EXPECT_EQ(ScreenPicture(m_Machine, 0, 0, 8, 2), Rows({"########", "########"}));

    Sprite(0x300, {0xC0});
    // 0xC0 covers two cells that are lit by now. Both go dark, and the flag is 1, not a count of
    // 2.
    Run({0xD011});
    EXPECT_EQ(m_Machine.m_V[15], 1);
    EXPECT_EQ(ScreenPicture(m_Machine, 0, 0, 8, 1), "..######");
}

// A cell may hold any byte after a loaded state: toggling flips bit 0 only,
// and any nonzero cell counts as lit for the collision.
TEST_F(DisplayTest, ToggledCellHolding2Becomes3AndReportsTheCollision)
{
    m_Machine.m_Display[5 * DISPLAY_WIDTH + 7] = 2;
    Sprite(0x300, {0x80});
    Run({0x6007, 0x6105, 0xD011});
    EXPECT_EQ(m_Machine.m_Display[5 * DISPLAY_WIDTH + 7], 3);
    EXPECT_EQ(m_Machine.m_V[15], 1);
    // The cell stays nonzero after the toggle, so it still counts as lit although a collision was
    // reported.
    EXPECT_EQ(LitCells(m_Machine), 1);
}

TEST_F(DisplayTest, EmptySpriteChangesNoCellButClearsVFAndRequestsRedraw)
{
    Paint(m_Machine, 0, 0, {"##"});
    Sprite(0x300, {0x00, 0x00, 0x00});
    // VF starts at 1, so the check below proves that the draw writes 0 even when no cell is
    // toggled.
    m_Machine.m_V[15] = 1;
    const CMachine before = m_Machine;
    Run({0xD003});
    EXPECT_EQ(m_Machine.m_V[15], 0);
    EXPECT_EQ(m_Machine.m_Redraw, 1);
    EXPECT_EQ(BufferPicture(m_Machine, 0, 0, 128, 64), BufferPicture(before, 0, 0, 128, 64));
}

// In the 64 x 32 mode a 0 in the N field draws 8 x 16, not 16 x 16.
TEST_F(DisplayTest, DXY0Draws8x16In64x32)
{
    std::vector<uint8_t> bytes;
    // The seventeenth byte is there to be left out: reading one row too many would light row 16.
    // Column 8 of the picture would likewise show a second byte taken into a row, as in the 16 x
    // 16 form.
    for (int i = 0; i < 17; ++i) {
        bytes.push_back(static_cast<uint8_t>(0x80 >> (i % 8)));
    }
    Sprite(0x300, bytes);
    Run({0x6000, 0x6100, 0xD010});
    EXPECT_EQ(ScreenPicture(m_Machine, 0, 0, 9, 17), Rows({
                                                         "#........",
                                                         ".#.......",
                                                         "..#......",
                                                         "...#.....",
                                                         "....#....",
                                                         ".....#...",
                                                         "......#..",
                                                         ".......#.",
                                                         "#........",
                                                         ".#.......",
                                                         "..#......",
                                                         "...#.....",
                                                         "....#....",
                                                         ".....#...",
                                                         "......#..",
                                                         ".......#.",
                                                         ".........",
                                                     }));
    EXPECT_EQ(LitCells(m_Machine), 16);
}

TEST_F(DisplayTest, DXY0Draws16x16In128x64HighByteLeft)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 16; ++i) {
        // Rows 0 to 14 form a diagonal through both bytes. The last row, 0xFF01, is lopsided, so
        // swapped bytes would show as a lit right half.
        const int word = i < 15 ? 0x8000 >> i : 0xFF01;
        bytes.push_back(static_cast<uint8_t>(word >> 8));
        bytes.push_back(static_cast<uint8_t>(word));
    }
    // A 33rd byte beyond the 16 rows of two bytes; it would light row 16 if the draw ran too far.
    bytes.push_back(0xFF);
    Sprite(0x300, bytes);
    m_Machine.m_ExtendedMode = 1;
    Run({0x6000, 0x6100, 0xD010});
    EXPECT_EQ(ScreenPicture(m_Machine, 0, 0, 17, 17), Rows({
                                                          "#................",
                                                          ".#...............",
                                                          "..#..............",
                                                          "...#.............",
                                                          "....#............",
                                                          ".....#...........",
                                                          "......#..........",
                                                          ".......#.........",
                                                          "........#........",
                                                          ".........#.......",
                                                          "..........#......",
                                                          "...........#.....",
                                                          "............#....",
                                                          ".............#...",
                                                          "..............#..",
                                                          "########.......#.",
                                                          ".................",
                                                      }));
}

// The position is read before VF is cleared: a program that keeps a
// coordinate in VF draws there, and VF then holds the collision flag.
TEST_F(DisplayTest, PositionFromVF)
{
    Run({0x6F0C, 0x6105, 0x6000, 0xF029, 0xDF15});
    EXPECT_EQ(ScreenPicture(m_Machine, 11, 4, 6, 7), Rows({"......",
                                                          ".####.",
                                                          ".#..#.",
                                                          ".#..#.",
                                                          ".#..#.",
                                                          ".####.",
                                                          "......"}));
    EXPECT_EQ(LitCells(m_Machine), 14);
    EXPECT_EQ(m_Machine.m_V[15], 0);

    // VF must be loaded again because the draw replaced it with the collision flag. Now V1 = 5 is
    // the column and VF = 12 the row, so the second glyph misses the first and the count doubles
    // to 28.
    Run({0x6F0C, 0x6105, 0x6000, 0xF029, 0xD1F5});
    EXPECT_EQ(ScreenPicture(m_Machine, 4, 11, 6, 3), Rows({"......", ".####.", ".#..#."}));
    EXPECT_EQ(LitCells(m_Machine), 28);
    EXPECT_EQ(m_Machine.m_V[15], 0);

    // Repeats the first draw: that glyph is erased, the other 14 cells remain, and VF ends as 1.
    Run({0x6F0C, 0x6105, 0x6000, 0xF029, 0xDF15});
    EXPECT_EQ(LitCells(m_Machine), 14);
    EXPECT_EQ(m_Machine.m_V[15], 1);
}

TEST_F(DisplayTest, SpriteDataWrapsAtTheEndOfMemory)
{
    Sprite(0xFFE, {0x18, 0x24});
    m_Machine.m_Memory[0x000] = 0x81;
    Run({0x6000, 0x6100, 0xD013});
    EXPECT_EQ(ScreenPicture(m_Machine, 0, 0, 8, 3), Rows({"...##...", "..#..#..", "#......#"}));
    EXPECT_EQ(m_Machine.m_I, 0xFFE);
}

TEST_F(DisplayTest, LargeSpriteDataWrapsAtTheEndOfMemory)
{
    Sprite(0x1FFF, {0x80});
    m_Machine.m_Memory[0x000] = 0x01;
    m_Machine.m_Memory[0x001] = 0x00;
    m_Machine.m_ExtendedMode = 1;
    Run({0x6000, 0x6100, 0xD010});
    // Only row 0 is compared, since the later rows come from memory that this test does not set
    // up.
    EXPECT_EQ(ScreenPicture(m_Machine, 0, 0, 16, 1), "#..............#");
    EXPECT_EQ(m_Machine.m_I, 0x1FFF);
}

TEST_F(DisplayTest, ScrollDownMovesWholeRowsAndClearsTheTop)
{
    Paint(m_Machine, 0, 0, {"#..#", ".##."});
    // Column 100 is hidden in the 64 x 32 mode, yet it has to move from row 1 to row 4 with the
    // rest of its row.
    m_Machine.m_Display[1 * DISPLAY_WIDTH + 100] = 1;
    Run({0x00C3});
    EXPECT_EQ(BufferPicture(m_Machine, 0, 0, 4, 5), Rows({"....", "....", "....", "#..#", ".##."}));
    EXPECT_EQ(m_Machine.m_Display[4 * DISPLAY_WIDTH + 100], 1);
    EXPECT_EQ(LitCells(m_Machine), 5);
    EXPECT_EQ(m_Machine.m_Redraw, 1);
}

// The second nibble of 0XCN is not examined.
TEST_F(DisplayTest, ScrollDownIgnoresTheSecondNibble)
{
    Paint(m_Machine, 0, 0, {"##"});
    Run({0x05C3});
    EXPECT_TRUE(g_Host.warnings.empty());
    EXPECT_EQ(BufferPicture(m_Machine, 0, 0, 2, 4), Rows({"..", "..", "..", "##"}));
}

// Rows that leave the 64 x 32 area stay in the hidden rows until they fall out.
TEST_F(DisplayTest, ScrollDownIn64x32KeepsRowsInTheHiddenArea)
{
    // Rows 30 and 31 move to the hidden rows 33 and 34, while rows 62 and 63 would move to 65 and
    // 66, past the end of the buffer, and are lost.
    Paint(m_Machine, 0, 30, {"#", "#"});
    Paint(m_Machine, 0, 62, {"#", "#"});
    Run({0x00C3});
    EXPECT_EQ(BufferPicture(m_Machine, 0, 32, 1, 3), Rows({".", "#", "#"}));
    EXPECT_EQ(BufferPicture(m_Machine, 0, 61, 1, 3), Rows({".", ".", "."}));
    EXPECT_EQ(ScreenPicture(m_Machine, 0, 29, 1, 3), Rows({".", ".", "."}));
}

TEST_F(DisplayTest, ScrollDownByZeroOnlyRequestsRedraw)
{
    Paint(m_Machine, 3, 3, {"#.#"});
    const CMachine before = m_Machine;
    Run({0x00C0});
    EXPECT_EQ(BufferPicture(m_Machine, 0, 0, 128, 64), BufferPicture(before, 0, 0, 128, 64));
    EXPECT_EQ(m_Machine.m_Redraw, 1);
}

TEST_F(DisplayTest, ScrollDownBy15In64x32ClearsRows0To14OfTheWholeBuffer)
{
    FillBuffer();
    Run({0x00CF});
    // Row 14 is the last cleared row and row 15 the first one still lit, over the full 128 columns
    // and not just the 64 visible ones.
    EXPECT_EQ(BufferPicture(m_Machine, 0, 14, 128, 1), std::string(128, '.'));
    EXPECT_EQ(BufferPicture(m_Machine, 0, 15, 128, 1), std::string(128, '#'));
    EXPECT_EQ(LitCells(m_Machine), (64 - 15) * 128);
}

// One row of buffer cells from a position on: '#' lit, '.' dark.
struct BufferRow {
    int column;
    int row;
    std::string cells;
};

// One scroll: the cells painted beforehand, the stretches of rows expected afterwards, and the lit
// cells expected in the whole buffer, which catches leftovers outside those stretches.
struct SidewaysScrollCase {
    const char* name;
    uint8_t extendedMode;
    uint16_t opcode;
    std::vector<BufferRow> before;
    std::vector<BufferRow> after;
    int lit;
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// SidewaysScrollCase. Failure messages then show the case name instead of raw bytes.
void PrintTo(const SidewaysScrollCase& c, std::ostream* out)
{
    *out << c.name;
}

// DisplayTest already brings in the test base class, so only the parameter interface is added,
// which supplies GetParam.
class SidewaysScroll : public DisplayTest, public ::testing::WithParamInterface<SidewaysScrollCase> {};

// 00FB and 00FC move the rows of the current mode's area by 4 cells: in the
// 64 x 32 mode the hidden columns and rows of the buffer stay as they are.
// The cells at width - 5 and width - 1 differ in every case, so that a move
// one cell too short shows.
TEST_P(SidewaysScroll, MovesTheAreaOfTheModeBy4)
{
    const SidewaysScrollCase& c = GetParam();
    m_Machine.m_ExtendedMode = c.extendedMode;
    for (const BufferRow& row : c.before) {
        Paint(m_Machine, row.column, row.row, {row.cells.c_str()});
    }
    Run({c.opcode});
    for (const BufferRow& row : c.after) {
        EXPECT_EQ(BufferPicture(m_Machine, row.column, row.row, static_cast<int>(row.cells.size()), 1), row.cells)
            << "row " << row.row << " from column " << row.column;
    }
    EXPECT_EQ(LitCells(m_Machine), c.lit);
    EXPECT_EQ(m_Machine.m_Redraw, 1);
}

// In RightIn64x32, row 0 goes from columns 0, 2, 3 to 4, 6, 7, and columns 64 and 65 stay. On row
// 30 the cell at 59 reaches 63, the last visible column; on row 31 the cells at 60 to 63 drop out
// instead of entering column 64. The sums for lit follow the surviving groups, here 3 + 1 + 3 + 2
// + 1 = 10. The case names become part of the test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, SidewaysScroll,
    ::testing::Values(
        SidewaysScrollCase{"RightIn64x32",
                           0,
                           0x00FB,
                           {{0, 0, "#.##"}, {56, 30, "...#...."}, {56, 31, "##.#####"}, {64, 0, "##"}, {0, 32, "#"}},
                           {{0, 0, "....#.##" + std::string(56, '.') + "##"},
                            {56, 30, ".......#."},
                            {56, 31, "....##.#.."},
                            {56, 32, ".........."},
                            {0, 32, "#."}},
                           3 + 1 + 3 + 2 + 1},
        SidewaysScrollCase{"LeftIn64x32",
                           0,
                           0x00FC,
                           {{0, 0, "##.##..#"}, {60, 31, "####"}, {64, 31, "#"}, {5, 40, "#"}},
                           {{0, 0, "#..#...."}, {54, 31, "..####....#"}, {5, 40, "#"}},
                           2 + 4 + 1 + 1},
        SidewaysScrollCase{"RightIn128x64",
                           1,
                           0x00FB,
                           {{0, 63, "#.#"}, {120, 62, "...#...."}, {120, 63, "######.#"}},
                           {{0, 63, "....#.#."}, {120, 62, ".......#"}, {120, 63, "....####"}},
                           1 + 6},
        SidewaysScrollCase{"LeftIn128x64",
                           1,
                           0x00FC,
                           {{0, 63, "#.#.##"}, {120, 63, "#######."}},
                           {{0, 63, "##......"}, {112, 63, "....#######....."}},
                           9}),
    [](const ::testing::TestParamInfo<SidewaysScrollCase>& info) { return std::string(info.param.name); });

TEST_F(DisplayTest, ClearScreenClearsTheWholeBufferAndLeavesRedraw)
{
    // Both flag values are tried, because a single one could not tell keeping the flag from
    // setting or clearing it. The buffer is refilled on each pass since the previous one emptied
    // it.
    for (int redraw = 0; redraw < 2; ++redraw) {
        FillBuffer();
        m_Machine.m_Redraw = static_cast<uint8_t>(redraw);
        Run({0x00E0});
        EXPECT_EQ(LitCells(m_Machine), 0);
        EXPECT_EQ(m_Machine.m_Redraw, redraw);
    }
}

// Switching the mode keeps the buffer: the old picture takes the top-left quarter.
TEST_F(DisplayTest, ModeSwitchKeepsTheBufferAndRequestsNoRedraw)
{
    Sprite(0x300, {0xF0, 0x90});
    // Draws at column 60, row 31, so the second sprite row wraps to row 0.
    Run({0x603C, 0x611F, 0xD012});
    const CMachine drawn = m_Machine;
    // The draw has set the flag; it is cleared so that a redraw requested by the mode switch would
    // show.
    m_Machine.m_Redraw = 0;
    Run({0x00FF});
    EXPECT_EQ(m_Machine.m_ExtendedMode, 1);
    EXPECT_EQ(m_Machine.m_Redraw, 0);
    EXPECT_EQ(BufferPicture(m_Machine, 0, 0, 128, 64), BufferPicture(drawn, 0, 0, 128, 64));
    // The same picture position reads differently by mode: below row 31 comes row 32 here, which
    // is dark, but row 0 in the 64 x 32 mode, where the wrapped sprite row appears again.
    EXPECT_EQ(ScreenPicture(m_Machine, 60, 31, 4, 2), Rows({"####", "...."}));
    EXPECT_EQ(ScreenPicture(m_Machine, 60, 0, 4, 1), "#..#");
    Run({0x00FE});
    EXPECT_EQ(m_Machine.m_ExtendedMode, 0);
    EXPECT_EQ(m_Machine.m_Redraw, 0);
    EXPECT_EQ(ScreenPicture(m_Machine, 60, 31, 4, 2), Rows({"####", "#..#"}));
}

TEST_F(DisplayTest, SmallFontGlyphDraws)
{
    // V3 = 10 selects the glyph A, and the draw takes five rows of it.
    Run({0x630A, 0xF329, 0x6000, 0x6100, 0xD015});
    EXPECT_EQ(ScreenPicture(m_Machine, 0, 0, 5, 5), Rows({
                                                        "####.",
                                                        "#..#.",
                                                        "####.",
                                                        "#..#.",
                                                        "#..#.",
                                                    }));
}

TEST_F(DisplayTest, LargeFontGlyphDraws)
{
    m_Machine.m_ExtendedMode = 1;
    // V3 = 2 selects the large glyph 2. Its height of ten rows is the A in 0xD01A; being nonzero,
    // it keeps the sprite 8 cells wide even in the 128 x 64 mode.
    Run({0x6302, 0xF330, 0x6000, 0x6100, 0xD01A});
    EXPECT_EQ(ScreenPicture(m_Machine, 0, 0, 8, 10), Rows({
                                                         "..#####.",
                                                         ".#######",
                                                         "##....##",
                                                         ".....##.",
                                                         "....##..",
                                                         "...##...",
                                                         "..##....",
                                                         ".##.....",
                                                         "########",
                                                         "########",
                                                     }));
}

} // namespace
