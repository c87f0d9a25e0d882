// The machine under the platform xochip, row by row of its rules: one Step
// per case of the instruction tables, the display instructions under each
// plane mask in both modes as pictures of colour indexes ('.' background,
// '1' plane 1, '2' plane 2, '3' both), the key wait, the sound, the loads
// and the save state. Everything a case does not name must stay as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "KnownPrograms.h"
#include "Machine.h"
#include "MachineHost.h"
#include "MachineTestHost.h"
#include "MachineTestSupport.h"
#include "QuirkChoice.h"
#include "StateFileLayout.h"
#include "StepCase.h"
#include "XoChipTestImage.h"

namespace {

constexpr InstructionSet XOCHIP = InstructionSet::XoChip;

const Quirks& XoChipRules()
{
    return FindQuirkPlatform("xochip")->quirks;
}

// A machine that runs XO-CHIP by the set's rules, with a program of some
// size so that Step runs.
CMachine XoMachine()
{
    CMachine machine;
    machine.m_InstructionSet = XOCHIP;
    machine.m_Quirks = XoChipRules();
    machine.m_ProgramSize = 2;
    return machine;
}

void Bytes(CMachine& machine, int address, const std::vector<uint8_t>& bytes)
{
    for (size_t i = 0; i < bytes.size(); ++i) {
        machine.m_Memory[(address + i) & 0xFFFF] = bytes[i];
    }
}

// The colour indexes of a region of the buffer, row by row.
std::string Colours(const CMachine& machine, int column, int row, int width, int height)
{
    std::string text;
    for (int y = row; y < row + height; ++y) {
        if (y > row) {
            text += '\n';
        }
        for (int x = column; x < column + width; ++x) {
            const int colour = machine.CellColour(x % DISPLAY_WIDTH, y % DISPLAY_HEIGHT);
            text += colour == 0 ? '.' : static_cast<char>('0' + colour);
        }
    }
    return text;
}

// Paints colour indexes into both planes at a buffer position.
void PaintColours(CMachine& machine, int column, int row, std::initializer_list<const char*> rows)
{
    int y = row;
    for (const char* cells : rows) {
        for (int x = 0; cells[x]; ++x) {
            const int colour = cells[x] == '.' ? 0 : cells[x] - '0';
            machine.m_Display[y * DISPLAY_WIDTH + column + x] = static_cast<uint8_t>(colour & 1);
            machine.m_Plane2[y * DISPLAY_WIDTH + column + x] = static_cast<uint8_t>(colour >> 1);
        }
        ++y;
    }
}

using Values = std::vector<std::pair<int, int>>;

// One Step of the XO-CHIP machine: the shared fields (the program wraps at
// 0xFFFF there), the keys down, and the plane mask and sound it sets.
struct XoCase : StepCase<XoCase> {
    std::vector<int> keysDown;
    std::vector<uint8_t> pattern;  // the audio pattern after, where the step sets it
    int pitch = -1;
    int mask = -1;
    std::vector<std::string> warnings;

    XoCase& KeysDown(std::vector<int> keys)
    {
        keysDown = std::move(keys);
        return *this;
    }
    XoCase& Pattern(std::vector<uint8_t> bytes)
    {
        pattern = std::move(bytes);
        return *this;
    }
    XoCase& Pitch(int value)
    {
        pitch = value;
        return *this;
    }
    XoCase& Mask(int value)
    {
        mask = value;
        return *this;
    }
    XoCase& Warns(std::string text)
    {
        warnings.push_back(std::move(text));
        return *this;
    }
};

XoCase Case(const char* name)
{
    XoCase c;
    c.name = name;
    return c;
}

class XoChipInstructionTest : public ::testing::TestWithParam<XoCase> {
protected:
    void SetUp() override { ResetHost(); }
};

TEST_P(XoChipInstructionTest, Step)
{
    const XoCase& c = GetParam();
    CMachine machine = XoMachine();
    ArrangeStep(machine, c);
    for (int key : c.keysDown) {
        machine.m_Keys[key] = 1;
    }
    CMachine expected = ExpectedAfterStep(machine, c);
    if (!c.pattern.empty()) {
        memcpy(expected.m_AudioPattern, c.pattern.data(), AUDIO_PATTERN_SIZE);
    }
    if (c.pitch >= 0) {
        expected.m_Pitch = static_cast<uint8_t>(c.pitch);
    }
    if (c.mask >= 0) {
        expected.m_PlaneMask = static_cast<uint8_t>(c.mask);
    }

    const CMachine before = machine;
    EXPECT_TRUE(machine.Step());
    const std::string report = StepReport(before, machine, expected, c.program);
    EXPECT_TRUE(report.empty()) << report;
    EXPECT_EQ(g_Host.warnings, c.warnings);
}

std::vector<uint8_t> Sixteen(uint8_t first)
{
    std::vector<uint8_t> bytes(AUDIO_PATTERN_SIZE);
    for (int k = 0; k < AUDIO_PATTERN_SIZE; ++k) {
        bytes[k] = static_cast<uint8_t>(first + k);
    }
    return bytes;
}

Values SixteenAt(int address, uint8_t first)
{
    Values bytes;
    for (int k = 0; k < AUDIO_PATTERN_SIZE; ++k) {
        bytes.emplace_back((address + k) & 0xFFFF, first + k);
    }
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    LongLoad, XoChipInstructionTest,
    ::testing::Values(
        Case("F000_LoadsTheNextWordIntoI").Program({0xF000, 0xBEEF}).I(0x0123, 0xBEEF).PC(0x204),
        // The word after an F000 at the end of memory is the first.
        Case("F000_AtTheEndOfMemory").Program({0xF000}, 0xFFFE).Memory({{0, 0x12}, {1, 0x34}}).I(0, 0x1234).PC(2),
        Case("F100_IsUnknown").Program({0xF100, 0x1234}).Warns("Opcode unknown (0xf100)!"),
        // 1NNN and 2NNN stay 12-bit; BNNN reaches past 0xFFF and the fetch goes there.
        Case("BNNN_PastTheClassicMemory").Program({0xBFFF}).Start({{0, 0xFF}}).PC(0x10FE)),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Skips, XoChipInstructionTest,
    ::testing::Values(
        Case("3XNN_SkipsAllOfF000").Program({0x3105, 0xF000, 0x1234}).Start({{1, 5}}).PC(0x206),
        Case("3XNN_NotTakenRunsF000Next").Program({0x3106, 0xF000, 0x1234}).Start({{1, 5}}),
        Case("3XNN_OverF001SkipsTwo").Program({0x3105, 0xF001}).Start({{1, 5}}).PC(0x204),
        Case("3XNN_OverF100SkipsTwo").Program({0x3105, 0xF100}).Start({{1, 5}}).PC(0x204),
        Case("4XNN_SkipsAllOfF000").Program({0x4106, 0xF000, 0x1234}).Start({{1, 5}}).PC(0x206),
        Case("5XY0_SkipsAllOfF000").Program({0x5120, 0xF000, 0x1234}).Start({{1, 5}, {2, 5}}).PC(0x206),
        Case("9XY0_SkipsAllOfF000").Program({0x9120, 0xF000, 0x1234}).Start({{1, 5}, {2, 6}}).PC(0x206),
        Case("EX9E_SkipsAllOfF000").Program({0xE19E, 0xF000, 0x1234}).Start({{1, 7}}).KeysDown({7}).PC(0x206),
        Case("EXA1_SkipsAllOfF000").Program({0xE1A1, 0xF000, 0x1234}).Start({{1, 7}}).PC(0x206),
        // The skipped word read across the end of memory.
        Case("3XNN_OverF000AtTheEnd").Program({0x3105}, 0xFFFC).Start({{1, 5}})
            .Memory({{0xFFFE, 0xF0}, {0xFFFF, 0x00}}).PC(0x0002),
        // Other 5XYN than 2 and 3 stay 5XY0.
        Case("5XY1_SkipsAs5XY0").Program({0x5121}).Start({{1, 5}, {2, 5}}).PC(0x204),
        Case("5XYF_SkipsAs5XY0").Program({0x512F}).Start({{1, 5}, {2, 6}})),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    RegisterRanges, XoChipInstructionTest,
    ::testing::Values(
        Case("5XY2_StoresVXToVYAndLeavesI").Program({0x5132}).Start({{1, 0x11}, {2, 0x22}, {3, 0x33}}).I(0x1500)
            .Memory({}, {{0x1500, 0x11}, {0x1501, 0x22}, {0x1502, 0x33}}),
        Case("5XY2_BackwardsWithXAboveY").Program({0x5312}).Start({{1, 0x11}, {2, 0x22}, {3, 0x33}}).I(0x1500)
            .Memory({}, {{0x1500, 0x33}, {0x1501, 0x22}, {0x1502, 0x11}}),
        Case("5XY2_OneRegister").Program({0x5552}).Start({{5, 0x55}, {6, 0x66}}).I(0x300)
            .Memory({{0x301, 0x99}}, {{0x300, 0x55}}),
        Case("5XY2_WrapsPastTheEndOfMemory").Program({0x50F2}).Start({{0, 0xAA}, {13, 0x0D}, {14, 0x0E}, {15, 0xFF}})
            .I(0xFFF2).Memory({}, {{0xFFF2, 0xAA}, {0xFFFF, 0x0D}, {0x0000, 0x0E}, {0x0001, 0xFF}}),
        Case("5XY3_LoadsVXToVY").Program({0x5243}).I(0x1600).Memory({{0x1600, 1}, {0x1601, 2}, {0x1602, 3}})
            .Expect({{2, 1}, {3, 2}, {4, 3}}),
        Case("5XY3_BackwardsWithXAboveY").Program({0x5423}).I(0x1600)
            .Memory({{0x1600, 1}, {0x1601, 2}, {0x1602, 3}}).Expect({{4, 1}, {3, 2}, {2, 3}}),
        // Up to VF, which takes the last byte.
        Case("5XY3_IntoVF").Program({0x5EF3}).I(0x1600).Memory({{0x1600, 0xE0}, {0x1601, 0xF0}})
            .Expect({{14, 0xE0}, {15, 0xF0}})),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    PlanesAndSound, XoChipInstructionTest,
    ::testing::Values(
        Case("FN01_SelectsThePlanes").Program({0xF201}).Mask(2),
        Case("F301_SelectsBoth").Program({0xF301}).Mask(3),
        Case("F001_SelectsNone").Program({0xF001}).Mask(0),
        Case("FN01_TakesNAnd3").Program({0xF601}).Mask(2),
        Case("F002_CopiesSixteenBytesAtI").Program({0xF002}).I(0x2000).Memory(SixteenAt(0x2000, 0x40))
            .Pattern(Sixteen(0x40)),
        Case("FX02_CopiesWhateverX").Program({0xFA02}).I(0x2000).Memory(SixteenAt(0x2000, 0x40))
            .Pattern(Sixteen(0x40)),
        Case("F002_WrapsPastTheEndOfMemory").Program({0xF002}).I(0xFFF8).Memory(SixteenAt(0xFFF8, 0x80))
            .Pattern(Sixteen(0x80)),
        Case("FX3A_SetsThePitch").Program({0xF53A}).Start({{5, 112}}).Pitch(112),
        Case("FX29_TakesTheLowDigit").Program({0xF129}).Start({{1, 0x1A}}).I(0x500, 0xA * 5),
        Case("FX30_TakesTheLowDigit").Program({0xF130}).Start({{1, 0x13}}).I(0x500, 0x50 + 3 * 10),
        // I and the accesses by it are 16-bit.
        Case("FX1E_PastTheClassicMemory").Program({0xF11E}).Start({{1, 0x20}}).I(0x0FF0, 0x1010),
        Case("FX33_AtTheEndOfMemory").Program({0xF133}).Start({{1, 234}}).I(0xFFFF)
            .Memory({}, {{0xFFFF, 2}, {0x0000, 3}, {0x0001, 4}}),
        Case("FX55_MovesIUnderTheSetsRules").Program({0xF155}).Start({{0, 7}, {1, 8}}).I(0xFFFF, 0x0001)
            .Memory({}, {{0xFFFF, 7}, {0x0000, 8}}),
        Case("FX65_PastTheClassicMemory").Program({0xF165}).I(0x4000, 0x4002)
            .Memory({{0x4000, 9}, {0x4001, 10}}).Expect({{0, 9}, {1, 10}}),
        // 00DN only with X = 0: 0XDN is unknown, where 0XCN is 00CN.
        Case("01D3_IsUnknown").Program({0x01D3}).Warns("Opcode unknown (0x01d3)!"),
        Case("F0FF_IsUnknown").Program({0xF0FF}).Warns("Opcode unknown (0xf0ff)!")),
    CaseName);

// The two planes of a region before a display instruction, and what the
// instruction makes of a plane it acts on: each plane's picture of '#' and '.'.
struct PlaneCase {
    const char* name;
    uint16_t opcode;
    uint8_t extended;
    int column;
    int row;
    std::vector<const char*> plane1;
    std::vector<const char*> plane2;
    std::vector<const char*> plane1After;  // where the mask selects plane 1
    std::vector<const char*> plane2After;  // where it selects plane 2
};

void PrintTo(const PlaneCase& c, std::ostream* out)
{
    *out << c.name;
}

void PaintPlane(uint8_t* plane, int column, int row, const std::vector<const char*>& rows)
{
    for (size_t y = 0; y < rows.size(); ++y) {
        for (int x = 0; rows[y][x]; ++x) {
            plane[(row + static_cast<int>(y)) * DISPLAY_WIDTH + column + x] = rows[y][x] == '#' ? 1 : 0;
        }
    }
}

std::string PlanePicture(const uint8_t* plane, int column, int row, size_t height, size_t width)
{
    std::string text;
    for (size_t y = 0; y < height; ++y) {
        for (size_t x = 0; x < width; ++x) {
            text += plane[(row + static_cast<int>(y)) * DISPLAY_WIDTH + column + static_cast<int>(x)] ? '#' : '.';
        }
        text += '\n';
    }
    return text;
}

std::string Joined(const std::vector<const char*>& rows)
{
    std::string text;
    for (const char* row : rows) {
        text += std::string(row) + '\n';
    }
    return text;
}

class XoChipPlaneTest : public ::testing::TestWithParam<std::tuple<PlaneCase, int>> {
protected:
    void SetUp() override { ResetHost(); }
};

// Every display instruction acts on the planes the mask selects, and leaves
// the others; a buffer full of cells elsewhere shows what it moves where.
TEST_P(XoChipPlaneTest, ActsOnTheSelectedPlanesOnly)
{
    const PlaneCase& c = std::get<0>(GetParam());
    const int mask = std::get<1>(GetParam());
    CMachine machine = XoMachine();
    machine.m_ExtendedMode = c.extended;
    machine.m_PlaneMask = static_cast<uint8_t>(mask);
    PaintPlane(machine.m_Display, c.column, c.row, c.plane1);
    PaintPlane(machine.m_Plane2, c.column, c.row, c.plane2);
    LoadWords(machine, {c.opcode});
    machine.m_PC = PROGRAM_START;
    ASSERT_TRUE(machine.Step());
    EXPECT_TRUE(g_Host.warnings.empty());
    const size_t width = strlen(c.plane1[0]);
    EXPECT_EQ(PlanePicture(machine.m_Display, c.column, c.row, c.plane1.size(), width),
              Joined(mask & 1 ? c.plane1After : c.plane1))
        << "plane 1, mask " << mask;
    EXPECT_EQ(PlanePicture(machine.m_Plane2, c.column, c.row, c.plane2.size(), width),
              Joined(mask & 2 ? c.plane2After : c.plane2))
        << "plane 2, mask " << mask;
}

// Region pictures: in the 64 x 32 mode the right and bottom edges of the
// area shown lie in them, columns 60-67 and rows 28-35.
const PlaneCase PLANE_CASES[] = {
    {"00E0_Lores", 0x00E0, 0, 0, 0, {"#.#.", ".#.#"}, {"##..", "..##"}, {"....", "...."}, {"....", "...."}},
    {"00E0_Hires", 0x00E0, 1, 124, 62, {"#.#.", ".#.#"}, {"##..", "..##"}, {"....", "...."}, {"....", "...."}},
    // Down in lores cells, past the rows shown into the buffer's hidden rows.
    {"00C2_Lores", 0x00C2, 0, 0, 29, {"#...", ".#..", "....", "....", "...."},
     {"..#.", "...#", "....", "....", "...."}, {"....", "....", "#...", ".#..", "...."},
     {"....", "....", "..#.", "...#", "...."}},
    {"00C2_Hires", 0x00C2, 1, 0, 60, {"#...", ".#..", "....", "...."}, {"..#.", "...#", "....", "...."},
     {"....", "....", "#...", ".#.."}, {"....", "....", "..#.", "...#"}},
    // Up within the 32 rows shown: row 31 is empty after it, what lies below comes not back.
    {"00D2_Lores", 0x00D2, 0, 0, 28, {"....", "....", "#...", ".#..", "##.."},
     {"....", "....", "..#.", "...#", "..##"}, {"#...", ".#..", "....", "....", "##.."},
     {"..#.", "...#", "....", "....", "..##"}},
    {"00D2_Hires", 0x00D2, 1, 0, 0, {"....", "....", "#...", ".#.."}, {"....", "....", "..#.", "...#"},
     {"#...", ".#..", "....", "...."}, {"..#.", "...#", "....", "...."}},
    {"00D0_DoesNothing", 0x00D0, 1, 0, 0, {"#...", ".#.."}, {"..#.", "...#"}, {"#...", ".#.."}, {"..#.", "...#"}},
    // Right by 4 cells within the mode's columns: columns 64 on are the lores area's outside.
    {"00FB_Lores", 0x00FB, 0, 56, 0, {"#.......#...", "...#....#..."}, {".#......##..", "..#.....#..."},
     {"....#...#...", ".......##..."}, {".....#..##..", "......#.#..."}},
    {"00FB_Hires", 0x00FB, 1, 120, 0, {"#...#...", "...#...#"}, {".#.....#", "..#....."},
     {"....#...", ".......#"}, {".....#..", "......#."}},
    {"00FC_Lores", 0x00FC, 0, 0, 0, {"#...#...", "...#.#.."}, {".#...##.", "..#....#"}, {"#.......", ".#......"},
     {".##.....", "...#...."}},
    {"00FC_Hires", 0x00FC, 1, 120, 63, {"#...#..#"}, {".#...##."}, {"#..#...."}, {".##....."}},
};

INSTANTIATE_TEST_SUITE_P(Masks, XoChipPlaneTest,
                         ::testing::Combine(::testing::ValuesIn(PLANE_CASES), ::testing::Values(0, 1, 2, 3)),
                         [](const ::testing::TestParamInfo<XoChipPlaneTest::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "_Mask" +
                                    std::to_string(std::get<1>(info.param));
                         });

class XoChipDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetHost();
        m_Machine = XoMachine();
    }

    // Runs the words one Step each from 0x200 (F000 NNNN counts one).
    void Run(const std::vector<uint16_t>& words, int steps)
    {
        LoadWords(m_Machine, words);
        m_Machine.m_PC = PROGRAM_START;
        for (int s = 0; s < steps; ++s) {
            ASSERT_TRUE(m_Machine.Step());
        }
    }

    CMachine m_Machine;
};

// 00FE and 00FF clear both planes whatever the mask, also when the mode stays.
TEST_F(XoChipDisplayTest, ModeSwitchesClearBothPlanesUnderEveryMask)
{
    for (int mask = 0; mask < 4; ++mask) {
        for (const uint16_t opcode : {0x00FE, 0x00FF}) {
            for (const uint8_t mode : {0, 1}) {
                m_Machine.m_PlaneMask = static_cast<uint8_t>(mask);
                m_Machine.m_ExtendedMode = mode;
                PaintColours(m_Machine, 0, 0, {"1230"});
                PaintColours(m_Machine, 120, 60, {"3"});
                Run({opcode}, 1);
                EXPECT_EQ(Colours(m_Machine, 0, 0, 4, 1), "....") << mask << " " << opcode << " " << int(mode);
                EXPECT_EQ(Colours(m_Machine, 120, 60, 1, 1), ".") << mask << " " << opcode << " " << int(mode);
                EXPECT_EQ(m_Machine.m_ExtendedMode, opcode == 0x00FF ? 1 : 0);
            }
        }
    }
}

// The second selected plane's rows follow the first's in memory: I + N, or
// I + 32 for 16 x 16; a single plane, whichever, takes them from I.
TEST_F(XoChipDisplayTest, SpriteRowsOfEachSelectedPlane)
{
    struct Expected {
        int mask;
        const char* picture;
    };
    const Expected cases[] = {
        {0, "....\n...."},
        {1, "1...\n.1.."},
        {2, "2...\n.2.."},
        {3, "1.2.\n.1.2"},
    };
    for (const uint8_t mode : {0, 1}) {
        for (const Expected& c : cases) {
            m_Machine.m_ExtendedMode = mode;
            memset(m_Machine.m_Display, 0, DISPLAY_SIZE);
            memset(m_Machine.m_Plane2, 0, DISPLAY_SIZE);
            m_Machine.m_PlaneMask = static_cast<uint8_t>(c.mask);
            Bytes(m_Machine, 0x1300, {0x80, 0x40, 0x20, 0x10});
            m_Machine.m_V[15] = 7;
            Run({0xF000, 0x1300, 0x6004, 0x6102, 0xD012}, 4);
            EXPECT_EQ(Colours(m_Machine, 4, 2, 4, 2), c.picture) << "mask " << c.mask << " mode " << int(mode);
            EXPECT_EQ(m_Machine.m_V[15], 0) << "mask " << c.mask;
            EXPECT_EQ(m_Machine.m_I, 0x1300) << "DXYN leaves I";
        }
    }
}

// VF is 1 when a cell of any plane goes dark, and 0 when none does.
TEST_F(XoChipDisplayTest, CollisionOnEitherPlane)
{
    const struct {
        const char* before;
        int vf;
    } cases[] = {{"2.", 1}, {"1.", 1}, {".3", 0}, {"..", 0}};
    for (const auto& c : cases) {
        memset(m_Machine.m_Display, 0, DISPLAY_SIZE);
        memset(m_Machine.m_Plane2, 0, DISPLAY_SIZE);
        PaintColours(m_Machine, 0, 0, {c.before});
        m_Machine.m_PlaneMask = 3;
        Bytes(m_Machine, 0x300, {0x80, 0x80});
        Run({0xA300, 0x6000, 0xD001}, 3);
        EXPECT_EQ(m_Machine.m_V[15], c.vf) << c.before;
    }
}

// DXY0 is 16 x 16 in lores as in hires, from 32 bytes per plane.
TEST_F(XoChipDisplayTest, SixteenBySixteenInLores)
{
    std::vector<uint8_t> sprite(64, 0);
    sprite[0] = 0x80;        // plane 1, row 0, column 0
    sprite[31] = 0x01;       // plane 1, row 15, column 15
    sprite[32 + 1] = 0x01;   // plane 2, row 0, column 15
    sprite[32 + 30] = 0x80;  // plane 2, row 15, column 0
    Bytes(m_Machine, 0x400, sprite);
    m_Machine.m_PlaneMask = 3;
    Run({0xA400, 0x6000, 0xD000}, 3);
    EXPECT_EQ(Colours(m_Machine, 0, 0, 16, 1), "1..............2");
    EXPECT_EQ(Colours(m_Machine, 0, 15, 16, 1), "2..............1");
    EXPECT_EQ(m_Machine.m_ExtendedMode, 0);
}

// A 16 x 16 sprite on both planes across the bottom right corner wraps on
// both axes, its 64 bytes from I at 0xFFF0 on, past the end of memory.
TEST_F(XoChipDisplayTest, SixteenBySixteenOnBothPlanesAcrossTheCornerFromTheEndOfMemory)
{
    std::vector<uint8_t> sprite(64, 0);
    for (int row = 0; row < 16; ++row) {
        sprite[2 * row] = 0xC0;           // plane 1: columns 0 and 1 of every row
        sprite[32 + 2 * row + 1] = 0x03;  // plane 2: columns 14 and 15
    }
    Bytes(m_Machine, 0xFFF0, sprite);
    m_Machine.m_ExtendedMode = 1;
    m_Machine.m_PlaneMask = 3;
    Run({0xF000, 0xFFF0, 0x6079, 0x613A, 0xD010}, 4);
    // Columns 121..127 and 0..8, rows 58..63 and 0..9.
    EXPECT_EQ(Colours(m_Machine, 120, 57, 16, 2), "................\n.11............2");
    EXPECT_EQ(Colours(m_Machine, 120, 73, 16, 2), ".11............2\n................");
    EXPECT_EQ(m_Machine.m_V[15], 0);
}

// Under wrap = 0 each plane's part past the edges is cut off.
TEST_F(XoChipDisplayTest, ClippingActsOnEachPlane)
{
    m_Machine.m_Quirks.wrap = 0;
    m_Machine.m_PlaneMask = 3;
    Bytes(m_Machine, 0x300, {0xFF, 0x3C});
    Run({0xA300, 0x603C, 0x6100, 0xD011}, 4);
    EXPECT_EQ(Colours(m_Machine, 60, 0, 4, 1), "1133");
    EXPECT_EQ(Colours(m_Machine, 0, 0, 4, 1), "....");
}

class XoChipKeyWaitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetHost();
        m_Machine = XoMachine();
        // FX0A into V3, then V4 = 1.
        LoadWords(m_Machine, {0xF30A, 0x6401});
        m_Machine.m_PC = PROGRAM_START;
    }

    CMachine m_Machine;
};

// The wait ends on a release during it, also of a key held since before it;
// the key goes into VX and the next instruction runs in the same Step.
TEST_F(XoChipKeyWaitTest, EndsWhenAKeyHeldBeforeTheWaitIsReleased)
{
    m_Machine.SetKeypadKey(6, 1);
    ASSERT_TRUE(m_Machine.Step());
    EXPECT_FALSE(m_Machine.Step()) << "a key held is no release";
    m_Machine.SetKeypadKey(9, 1);
    EXPECT_FALSE(m_Machine.Step()) << "nor is a press";
    m_Machine.SetKeypadKey(6, 0);
    EXPECT_TRUE(m_Machine.Step());
    EXPECT_EQ(m_Machine.m_V[3], 6);
    EXPECT_EQ(m_Machine.m_V[4], 1);
    EXPECT_EQ(m_Machine.m_WaitingForKey, 0);
}

// A key released before the wait, the window's loss of the focus and a key
// that was not down end nothing; a release through the key bindings does.
TEST_F(XoChipKeyWaitTest, OnlyAReleaseDuringTheWaitEndsIt)
{
    m_Machine.SetKeypadKey(2, 1);
    m_Machine.SetKeypadKey(2, 0);
    ASSERT_TRUE(m_Machine.Step());
    EXPECT_FALSE(m_Machine.Step());
    m_Machine.SetKeypadKey(5, 0);
    m_Machine.SetKeypadKey(7, 1);
    m_Machine.ClearKeys();
    EXPECT_FALSE(m_Machine.Step());
    int32_t bindings[KEY_COUNT];
    for (int k = 0; k < KEY_COUNT; ++k) {
        bindings[k] = 100 + k;
    }
    m_Machine.SetKey(100 + 0xB, 1, bindings);
    m_Machine.SetKey(100 + 0xB, 0, bindings);
    EXPECT_TRUE(m_Machine.Step());
    EXPECT_EQ(m_Machine.m_V[3], 0xB);
}

// The classic machine keeps its own wait: a key down ends it.
TEST_F(XoChipKeyWaitTest, TheClassicMachineEndsItOnAKeyDown)
{
    m_Machine.m_InstructionSet = InstructionSet::Chip8;
    m_Machine.SetKeypadKey(6, 1);
    ASSERT_TRUE(m_Machine.Step());
    EXPECT_TRUE(m_Machine.Step());
    EXPECT_EQ(m_Machine.m_V[3], 6);
}

// The position moves by 4000 x 2^((pitch - 64) / 48) bits a second, in
// 65536ths of a bit, each tick while the timer runs, modulo the 128 bits, and
// starts again where the timer reaches 0 or is set to 0.
TEST(XoChipSoundTest, ThePositionFollowsTheTimerAndThePitch)
{
    ResetHost();
    CMachine machine = XoMachine();
    machine.m_SoundTimer = 3;
    machine.UpdateTimers();
    EXPECT_EQ(machine.m_SoundPosition, 4000u * 65536 / 60);
    machine.UpdateTimers();
    EXPECT_EQ(machine.m_SoundPosition, 2 * (4000u * 65536 / 60) - 128u * 65536) << "past the pattern's 128 bits";
    machine.UpdateTimers();
    EXPECT_EQ(machine.m_SoundPosition, 0u) << "the timer reached 0";
    machine.UpdateTimers();
    EXPECT_EQ(machine.m_SoundPosition, 0u) << "no timer, no sound";

    // 8000 bits a second: more than the pattern in a tick.
    machine.m_Pitch = 112;
    machine.m_SoundTimer = 5;
    machine.UpdateTimers();
    machine.UpdateTimers();
    EXPECT_EQ(machine.m_SoundPosition, (2 * (8000u * 65536 / 60)) % (128u * 65536));

    // FX18: 0 starts the pattern again, another value lets it go on.
    LoadWords(machine, {0xF118, 0xF218});
    machine.m_PC = PROGRAM_START;
    machine.m_V[1] = 9;
    const uint32_t position = machine.m_SoundPosition;
    machine.Step();
    EXPECT_EQ(machine.m_SoundPosition, position);
    machine.Step();
    EXPECT_EQ(machine.m_SoundPosition, 0u);
    EXPECT_EQ(g_Host.beeps, 0) << "the sound setting of the record is off";
}

TEST(XoChipSoundTest, TheClassicMachineHasNoPosition)
{
    CMachine machine;
    machine.m_SoundTimer = 3;
    machine.UpdateTimers();
    EXPECT_EQ(machine.m_SoundPosition, 0u);
}

// A copy: later writes to its memory leave the pattern.
TEST(XoChipSoundTest, ThePatternIsACopy)
{
    ResetHost();
    CMachine machine = XoMachine();
    Bytes(machine, 0x1000, Sixteen(1));
    LoadWords(machine, {0xF000, 0x1000, 0xF002, 0x6FEE, 0xFF55});
    machine.m_PC = PROGRAM_START;
    for (int s = 0; s < 4; ++s) {
        machine.Step();
    }
    EXPECT_EQ(std::vector<uint8_t>(machine.m_AudioPattern, machine.m_AudioPattern + 16), Sixteen(1));
    EXPECT_EQ(machine.m_Memory[0x100F], 0xEE) << "FX55 wrote there";
}

class XoChipLoadTest : public ::testing::Test {
protected:
    void SetUp() override { ResetHost(); }

    // The machine as Quorix starts it: [Platform] as the settings give it,
    // recognition on.
    void Choose(std::initializer_list<const char*> settings)
    {
        QuirkChoice choice = NO_QUIRK_CHOICE;
        for (const char* setting : settings) {
            ASSERT_EQ(ParseQuirkSetting(setting, choice), QuirkSettingResult::Ok) << setting;
        }
        m_Machine.m_QuirkChoice = choice;
        m_Machine.m_Quirks = ResolveQuirks(choice);
    }

    void Load(const std::vector<uint8_t>& image)
    {
        TempFile file(".ch8");
        file.Write(image);
        m_Machine.LoadRom(file.Path().c_str());
    }

    bool MemoryClearFrom(int address) const
    {
        for (int a = address; a < XO_MEMORY_SIZE; ++a) {
            if (m_Machine.m_Memory[a] != 0) {
                return false;
            }
        }
        return true;
    }

    CMachine m_Machine;
};

// A known XO-CHIP image of more than 3584 bytes loads from a plain start
// and runs on its machine, by its rules and at its speed.
TEST_F(XoChipLoadTest, KnownLargeImageFromAPlainStart)
{
    Choose({});
    const std::vector<uint8_t> image = XoChipTestImage();
    ASSERT_GT(image.size(), static_cast<size_t>(MAX_PROGRAM_SIZE));
    Load(image);
    EXPECT_TRUE(g_Host.warnings.empty());
    ASSERT_EQ(m_Machine.m_ProgramSize, image.size());
    EXPECT_EQ(m_Machine.m_InstructionSet, XOCHIP);
    EXPECT_QUIRKS(XoChipRules(), m_Machine.m_Quirks);
    EXPECT_EQ(m_Machine.OpcodesPerTick(15), 100);
    EXPECT_STREQ(m_Machine.RulesName(), "quorix");
    m_Machine.Run(100);
    EXPECT_EQ(m_Machine.m_ExtendedMode, 1);
    EXPECT_EQ(Colours(m_Machine, 111, 47, 17, 3), ".................\n.1111111133333333\n.1111111133333333");
    EXPECT_EQ(Colours(m_Machine, 111, 62, 17, 2), ".........22222222\n.........22222222");
    EXPECT_TRUE(g_Host.warnings.empty());
}

// Where another set is named, the classic machine refuses it, and the load
// leaves the machine as a failed load does: stopped, its memory clear.
TEST_F(XoChipLoadTest, KnownLargeImageUnderAClassicSetIsTooLarge)
{
    Choose({"platform=superchip"});
    Load(XoChipTestImage());
    EXPECT_EQ(g_Host.warnings, std::vector<std::string>{"program too large to fit into memory!"});
    EXPECT_EQ(m_Machine.m_ProgramSize, 0);
    EXPECT_EQ(m_Machine.m_InstructionSet, InstructionSet::Chip8);
    EXPECT_TRUE(MemoryClearFrom(PROGRAM_START));
    EXPECT_STREQ(m_Machine.RulesName(), "superchip");
    EXPECT_FALSE(m_Machine.Step());
}

// The sizes an unknown image may have: 3584 on the classic machine, 65024
// under platform=xochip.
TEST_F(XoChipLoadTest, LargestImageOfEachMachine)
{
    const struct {
        std::initializer_list<const char*> settings;
        size_t size;
        bool loads;
    } cases[] = {
        {{}, 3584, true},
        {{}, 3585, false},
        {{"platform=xochip"}, 3585, true},
        {{"platform=xochip"}, 65024, true},
        {{"platform=xochip"}, 65025, false},
    };
    for (const auto& c : cases) {
        ResetHost();
        m_Machine = CMachine();
        Choose(c.settings);
        std::vector<uint8_t> image(c.size, 0x12);
        Load(image);
        EXPECT_EQ(m_Machine.m_ProgramSize, c.loads ? c.size : 0) << c.size;
        EXPECT_EQ(g_Host.warnings.empty(), c.loads) << c.size;
        if (!c.loads) {
            EXPECT_TRUE(MemoryClearFrom(PROGRAM_START)) << c.size;
        }
    }
}

// Reset clears the memory after the image up to the end of the machine's
// memory; XO-CHIP's state starts again, at a load too.
TEST_F(XoChipLoadTest, ResetAndLoadClearTheXoChipState)
{
    Choose({"platform=xochip"});
    Load({0x12, 0x00});
    const CMachine loaded = m_Machine;
    m_Machine.m_Memory[0x5000] = 1;
    m_Machine.m_Plane2[7] = 1;
    m_Machine.m_PlaneMask = 2;
    m_Machine.m_AudioPattern[3] = 9;
    m_Machine.m_Pitch = 10;
    m_Machine.m_SoundPosition = 11;
    m_Machine.Reset();
    EXPECT_EQ(DifferingFields(m_Machine, loaded), "");
    EXPECT_EQ(loaded.m_PlaneMask, 1);
    EXPECT_EQ(loaded.m_Pitch, 64);

    // The classic machine's Reset keeps to its 4096 bytes.
    m_Machine.m_InstructionSet = InstructionSet::Chip8;
    m_Machine.m_Memory[0xFFF] = 1;
    m_Machine.m_Memory[0x5000] = 1;
    m_Machine.Reset();
    EXPECT_EQ(m_Machine.m_Memory[0xFFF], 0);
    EXPECT_EQ(m_Machine.m_Memory[0x5000], 1);
    Load({0x12, 0x00});
    EXPECT_EQ(m_Machine.m_Memory[0x5000], 0) << "a load clears all of memory after the image";
}

// What the public quirks test checks of the XO-CHIP rules, as one program of
// our own: VF after 8XY1 stays (vF reset off), FX55 moves I (memory on), two
// sprites in one tick (display wait none), a sprite at the right edge wraps
// (clipping none), 8XY6 shifts VY (shifting on), BNNN adds V0 (jumping off).
TEST_F(XoChipLoadTest, WhatTheQuirksTestChecks)
{
    Choose({"platform=xochip"});
    Load(ImageOf({
        0x6F05, 0x6001, 0x8011,  // 200: VF = 5, V0 = 1, V0 |= V1: VF stays 5
        0x8AF0,                  // 206: VA = VF
        0xA400, 0xF155,          // 208: I = 0x400, store V0, V1: I = 0x402
        0xF265,                  // 20C: load V0..V2 from 0x402: V2 = (0x404) = 0x77
        0x6B00, 0x6C3E,          // 20E: VB = 0, VC = 62
        0xA406,                  // 212: I = 0x406, one byte FF
        0xDCB1, 0xDCB1,          // 214: drawn twice in the tick: gone again, VF = 1
        0x8DF0,                  // 218: VD = VF
        0x6581, 0x6E00, 0x8E56,  // 21A: V5 = 0x81, VE = 0, VE = V5 >> 1 = 0x40, VF = 1
        0x6010, 0x6320, 0xB222,  // 220: V0 = 0x10: BNNN to 0x232 (V0), not 0x299 (V2, under jumping)
        0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,  // 226
        0x1232,                  // 232: stay
    }));
    m_Machine.m_Memory[0x404] = 0x77;
    m_Machine.m_Memory[0x406] = 0xFF;
    m_Machine.Run(100);
    EXPECT_TRUE(g_Host.warnings.empty()) << g_Host.warnings[0];
    EXPECT_EQ(m_Machine.m_V[0xA], 5) << "vF reset off";
    EXPECT_EQ(m_Machine.m_V[0xD], 1) << "display wait none: the second sprite in the same tick";
    EXPECT_EQ(m_Machine.m_V[2], 0x77) << "memory on: FX65 read from where FX55 left I";
    EXPECT_EQ(m_Machine.m_V[0xE], 0x40) << "shifting: VY shifted, not VX";
    EXPECT_EQ(m_Machine.m_V[15], 1) << "the bit shifted out of VY";
    EXPECT_EQ(m_Machine.m_PC, 0x232) << "jumping off";
    // Both sprites in the first tick: the second erased the first.
    EXPECT_EQ(Colours(m_Machine, 60, 0, 8, 1), "........");
}

// What the public scrolling test checks, in both modes, as one program: a
// mark scrolled right, left, down and up lands by whole cells of the mode:
// 4 columns and N rows in lores cells as in hires cells.
TEST_F(XoChipLoadTest, WhatTheScrollingTestChecks)
{
    for (const uint16_t mode : {0x00FE, 0x00FF}) {
        ResetHost();
        m_Machine = CMachine();
        Choose({"platform=xochip"});
        Load(ImageOf({
            mode, 0xF301,            // 200: the mode, both planes
            0xA300, 0x6010, 0x6108,  // 204: I = 0x300, the mark at (16, 8)
            0xD011,                  // 20A
            0x00FB, 0x00FB,          // 20C: right by 8
            0x00FC,                  // 210: left by 4: at 20
            0x00C3,                  // 212: down 3: row 11
            0x00D1,                  // 214: up 1: row 10
            0x1216,                  // 216
        }));
        m_Machine.m_Memory[0x300] = 0x80;
        m_Machine.m_Memory[0x301] = 0x80;  // plane 2's row
        m_Machine.Run(20);
        ASSERT_TRUE(g_Host.warnings.empty());
        EXPECT_EQ(Colours(m_Machine, 19, 9, 3, 3), "...\n.3.\n...") << "mode " << mode;
        EXPECT_EQ(m_Machine.m_ExtendedMode, mode == 0x00FF ? 1 : 0);
    }
}

// A saved XO-CHIP game loaded alone goes on as if it had never stopped: N
// ticks, a save, a load into a fresh machine and N more end in the state of
// 2N at once, byte for byte, plane 2, memory above 0xFFF and sound included.
TEST_F(XoChipLoadTest, StateRoundTripGoesOnAsIfItHadNeverStopped)
{
    // Each tick: a sprite on plane 2 moved right, a byte counted above 0xFFF,
    // the pattern taken from there, the pitch raised, a sound, the mask turned.
    const std::vector<uint8_t> program = ImageOf({
        0x00FF,                  // 200
        0xF000, 0x2000,          // 202: I = 0x2000
        0xF265,                  // 206: V0..V2 from there
        0x7001, 0x7103,          // 208: V0 += 1, V1 += 3
        0xF000, 0x2000, 0xF255,  // 20C: store them back (I moves past)
        0xF000, 0x2000, 0xF002,  // 212: the pattern from 0x2000
        0xF13A,                  // 218: pitch = V1
        0x6305, 0xF318,          // 21A: a sound of 5 ticks
        0xF201, 0xA300, 0xD0A4,  // 21E: plane 2, a sprite at (V0, VA)
        0xF301, 0x00D1,          // 224: both planes up one row
        0x1202,                  // 228
    });
    auto started = [&]() {
        CMachine machine;
        machine.m_QuirkChoice = m_Machine.m_QuirkChoice;
        machine.m_Quirks = m_Machine.m_Quirks;
        return machine;
    };
    auto run = [](CMachine& machine, int ticks) {
        for (int tick = 0; tick < ticks; ++tick) {
            machine.Run(machine.OpcodesPerTick(20));
            machine.UpdateTimers();
        }
    };
    Choose({"platform=xochip"});
    TempFile rom(".ch8");
    rom.Write(program);
    CMachine once = started();
    once.LoadRom(rom.Path().c_str());
    once.m_Memory[0x300] = 0xF0;
    CMachine first = once;
    run(once, 40);

    run(first, 20);
    TempFile state(".qxs");
    snprintf(g_StatePath, sizeof(g_StatePath), "%s", state.Path().c_str());
    first.SaveState();
    CMachine second;  // a plain start: no [Platform], recognition off
    EXPECT_EQ(second.LoadState(), StateLoadResult::Loaded);
    EXPECT_EQ(second.m_InstructionSet, XOCHIP);
    run(second, 20);
    EXPECT_TRUE(g_Host.warnings.empty());
    second.m_QuirkChoice = once.m_QuirkChoice;
    EXPECT_EQ(DifferingFields(second, once), "");
    EXPECT_NE(once.m_Memory[0x2000], 0);
    EXPECT_NE(once.m_SoundPosition, 0u);

    TempFile other(".qxs");
    second.SaveState();
    const std::vector<uint8_t> secondFile = state.Read();
    snprintf(g_StatePath, sizeof(g_StatePath), "%s", other.Path().c_str());
    once.SaveState();
    EXPECT_EQ(secondFile, other.Read());
    EXPECT_EQ(secondFile, StateLayout::SavedFileOf(once));
}

// The block's XOCH part keeps the image of more than 3584 bytes loadable;
// without it such a state is refused.
TEST_F(XoChipLoadTest, StateOfALargeImageNeedsItsXoChipPart)
{
    Choose({});
    Load(XoChipTestImage());
    m_Machine.Run(100);
    TempFile state(".qxs");
    snprintf(g_StatePath, sizeof(g_StatePath), "%s", state.Path().c_str());
    m_Machine.SaveState();
    std::vector<uint8_t> file = state.Read();

    CMachine loaded;
    EXPECT_EQ(loaded.LoadState(), StateLoadResult::Loaded);
    EXPECT_EQ(Colours(loaded, 111, 47, 17, 2), Colours(m_Machine, 111, 47, 17, 2));
    EXPECT_EQ(loaded.m_ProgramSize, XO_TEST_IMAGE_SIZE);
    EXPECT_STREQ(loaded.RulesName(), "quorix");
    EXPECT_EQ(loaded.OpcodesPerTick(15), 100);

    // The fields alone: an image too large for them.
    file.resize(StateLayout::FILE_SIZE);
    state.Write(file);
    ResetHost();
    snprintf(g_StatePath, sizeof(g_StatePath), "%s", state.Path().c_str());
    EXPECT_EQ(loaded.LoadState(), StateLoadResult::Refused);
    EXPECT_EQ(g_Host.warnings, std::vector<std::string>{"Ung\xfcltiger Spielstand! Ladevorgang wird abgebrochen."});
}

// An XOCH part out of range, twice or cut short damages the block.
TEST_F(XoChipLoadTest, DamagedXoChipPartRefusesTheState)
{
    Choose({"platform=xochip"});
    Load({0x12, 0x00});
    TempFile state(".qxs");
    snprintf(g_StatePath, sizeof(g_StatePath), "%s", state.Path().c_str());
    m_Machine.SaveState();
    const std::vector<uint8_t> good = state.Read();
    StateLayout::MachineBlock block;
    ASSERT_EQ(StateLayout::ReadBlockBytes(good.data() + StateLayout::FILE_SIZE, good.size() - StateLayout::FILE_SIZE,
                                          block),
              StateLayout::BlockKind::Valid);
    ASSERT_EQ(block.xoChip, StateLayout::XoChipPartOf(m_Machine));
    const size_t part = good.size() - StateLayout::XOCH_SIZE;
    using Damage = std::function<void(std::vector<uint8_t>&)>;
    const std::pair<const char*, Damage> damages[] = {
        {"MaskOfFour", [&](std::vector<uint8_t>& f) { f[part + StateLayout::XOCH_MASK_AT] = 4; }},
        {"PlaneCellOfTwo", [&](std::vector<uint8_t>& f) { f[part + StateLayout::XOCH_PLANE_AT + 9] = 2; }},
        {"PositionPastThePattern",
         [&](std::vector<uint8_t>& f) { StateLayout::PutLittleEndian(f, part + StateLayout::XOCH_POSITION_AT,
                                                                     StateLayout::XOCH_POSITION_END, 4); }},
        {"CutShort", [&](std::vector<uint8_t>& f) {
             f.pop_back();
             StateLayout::PutLittleEndian(f, StateLayout::FILE_SIZE + StateLayout::BLOCK_LENGTH_AT,
                                          static_cast<uint32_t>(f.size() - StateLayout::FILE_SIZE - 8), 4);
         }},
        {"Twice", [&](std::vector<uint8_t>& f) {
             const std::vector<uint8_t> again(f.begin() + static_cast<long>(part) - 8, f.end());
             f.insert(f.end(), again.begin(), again.end());
             StateLayout::PutLittleEndian(f, StateLayout::FILE_SIZE + StateLayout::BLOCK_LENGTH_AT,
                                          static_cast<uint32_t>(f.size() - StateLayout::FILE_SIZE - 8), 4);
         }},
    };
    for (const auto& damage : damages) {
        std::vector<uint8_t> file = good;
        damage.second(file);
        state.Write(file);
        ResetHost();
        snprintf(g_StatePath, sizeof(g_StatePath), "%s", state.Path().c_str());
        CMachine loaded;
        EXPECT_EQ(loaded.LoadState(), StateLoadResult::DamagedBlock) << damage.first;
        EXPECT_EQ(loaded.m_ProgramSize, 0) << damage.first;
        EXPECT_EQ(g_Host.warnings.size(), 1u) << damage.first;
    }
}

} // namespace
