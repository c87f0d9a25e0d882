// The rules on which CHIP-8 machines differ: one table per rule, each opcode
// it touches run for one Step under both of its values and compared with the
// whole machine expected after it. Then the vblank rule's stop in Run, and
// where the rules live: not in Reset, LoadRom or the save state.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Machine.h"
#include "MachineHost.h"
#include "MachineTestHost.h"
#include "MachineTestSupport.h"
#include "StepCase.h"

namespace {

using Values = StepFields::Values;
using Rule = uint8_t Quirks::*;

// The shared fields, VF among the registers.
struct RuleCase : StepCase<RuleCase> {};

// Starts the chain in which With, Program, Start, Expect and the others fill in one case. The name
// becomes part of the gtest name through CaseName, so it has to be unique in its suite and consist
// of letters, digits and underscores.
RuleCase Case(const char* name)
{
    RuleCase c;
    c.name = name;
    return c;
}

// The cells (column, first .. first + count - 1) of one column.
Values ColumnCells(int column, int first, int count)
{
    Values cells;
    // Rows are not wrapped, so a sprite that wraps needs two spans. The 16 rows from row 20 of a
    // 32-row screen are ColumnCells(5, 20, 12), rows 20 to 31, joined with ColumnCells(5, 0, 4),
    // rows 0 to 3.
    for (int row = first; row < first + count; ++row) {
        cells.emplace_back(column, row);
    }
    return cells;
}

// The first list is a copy, so it can be extended and returned without touching the caller's.
// Calls nest to join more than two lists.
Values Joined(Values a, const Values& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Holds the one procedure that all five rule suites share; what differs between them is only the
// list of cases. The derived classes below exist because gtest ties a list of cases to a suite by
// its class name.
class RuleTest : public ::testing::TestWithParam<RuleCase> {
protected:
    // The host record is global and outlives a test, so without this a warning left by an earlier
    // test would fail the last check of RunCase.
    void SetUp() override { ResetHost(); }

    // Runs a single instruction and compares the whole machine with the expected one, so a change
    // that the case does not mention fails as well as a missing one. A case therefore lists just
    // what differs from its start.
    void RunCase()
    {
        const RuleCase& c = GetParam();
        CMachine machine;
        ArrangeStep(machine, c);
        // Derived from the arranged machine, so this has to happen before Step changes it.
        const CMachine expected = ExpectedAfterStep(machine, c);

        // Keeps the start for the report, and for the comparison of the rules further down.
        const CMachine before = machine;
        EXPECT_TRUE(machine.Step());

        const std::string report = StepReport(before, machine, expected, c.program);
        // The rules are part of the message because the same opcode and registers have different
        // correct results under them.
        EXPECT_TRUE(report.empty()) << "rules: " << DescribeQuirks(before.m_Quirks) << "\n" << report;
        // Executing an instruction must not alter the rules. They are compared on their own
        // because DifferingFields has no line for them.
        EXPECT_QUIRKS(before.m_Quirks, machine.m_Quirks);
        EXPECT_TRUE(g_Host.warnings.empty());
    }
};

// Each suite takes its cases from the INSTANTIATE_TEST_SUITE_P that names it. A case put in
// another suite's list would still run the same way, but be reported under the wrong rule.
class ShiftRuleTest : public RuleTest {};
class MemoryRuleTest : public RuleTest {};
class WrapRuleTest : public RuleTest {};
class JumpRuleTest : public RuleTest {};
class LogicRuleTest : public RuleTest {};

// The body is the same for every suite, so a case shows up under a name such as
// Rules/ShiftRuleTest.Step/8XY6_Shift1_ShiftsVX, which can also be used as a gtest filter.
TEST_P(ShiftRuleTest, Step) { RunCase(); }
TEST_P(MemoryRuleTest, Step) { RunCase(); }
TEST_P(WrapRuleTest, Step) { RunCase(); }
TEST_P(JumpRuleTest, Step) { RunCase(); }
TEST_P(LogicRuleTest, Step) { RunCase(); }

// These are pointers to members, so that With can set any rule. For 8126 with V1 = 0x03 and V2 =
// 0xF0, value 1 shifts V1: the result is 0x01 and the bit shifted out makes VF 1. Value 0 shifts
// V2 into V1: the result is 0x78 and VF is 0.
constexpr Rule SHIFT = &Quirks::shift;
constexpr Rule LEAVE_I = &Quirks::memoryLeaveIUnchanged;
// Counts only while LEAVE_I is 0. F255 from I = 0x300 then ends at 0x302 with value 1 and at 0x303
// with value 0; F055 with value 1 does not move I, as X is 0. Cases that set LEAVE_I to 0 and
// expect X + 1 rely on this rule being 0 unless named.
constexpr Rule BY_X = &Quirks::memoryIncrementByX;
// The rule also decides collisions. A row of three pixels from column 62 of 64 covers 62, 63 and
// 64. With value 1 the third lands on column 0, so a lit cell there goes dark and VF becomes 1.
// With value 0 it is dropped: the cell stays lit and VF stays 0.
constexpr Rule WRAP = &Quirks::wrap;
// Picks the register that is added to NNN. B300 with V0 = 0x10 and V3 = 0x20 goes to 0x310 under
// value 0 and to 0x320 under value 1. The digit X stays part of the address: BAF0 with VA = 0x20
// goes to 0xAF0 + 0x20 = 0xB10.
constexpr Rule JUMP = &Quirks::jump;
// Affects VF alone after OR, AND and XOR. 8121 with V1 = 0x0C and V2 = 0x0A gives V1 = 0x0E under
// both values, while a VF of 0x33 is kept under 0 and cleared under 1. When VF is the operand Y,
// its old value is used first: 0x0C | 0x30 = 0x3C, then VF becomes 0.
constexpr Rule LOGIC = &Quirks::logic;

// VX and VY are read before anything is written, and VF gets the flag last.
INSTANTIATE_TEST_SUITE_P(
    Rules, ShiftRuleTest,
    ::testing::Values(
        Case("8XY6_Shift1_ShiftsVX").With(SHIFT, 1).Program({0x8126}).Start({{1, 0x03}, {2, 0xF0}})
            .Expect({{1, 0x01}, {15, 1}}),
        Case("8XY6_Shift0_ShiftsVY").With(SHIFT, 0).Program({0x8126}).Start({{1, 0x03}, {2, 0xF0}})
            .Expect({{1, 0x78}, {15, 0}}),
        Case("8XY6_Shift0_FlagFromVY").With(SHIFT, 0).Program({0x8126}).Start({{1, 0x02}, {2, 0x05}})
            .Expect({{1, 0x02}, {15, 1}}),
        Case("8XYE_Shift1_ShiftsVX").With(SHIFT, 1).Program({0x812E}).Start({{1, 0x81}, {2, 0x40}})
            .Expect({{1, 0x02}, {15, 1}}),
        Case("8XYE_Shift0_ShiftsVY").With(SHIFT, 0).Program({0x812E}).Start({{1, 0x81}, {2, 0x40}})
            .Expect({{1, 0x80}, {15, 0}}),
        Case("8XYE_Shift0_FlagFromVY").With(SHIFT, 0).Program({0x812E}).Start({{1, 0x01}, {2, 0xC1}})
            .Expect({{1, 0x82}, {15, 1}}),
        Case("8XX6_Shift1").With(SHIFT, 1).Program({0x8116}).Start({{1, 0x06}}).Expect({{1, 0x03}, {15, 0}}),
        Case("8XX6_Shift0").With(SHIFT, 0).Program({0x8116}).Start({{1, 0x06}}).Expect({{1, 0x03}, {15, 0}}),
        Case("8XXE_Shift1").With(SHIFT, 1).Program({0x811E}).Start({{1, 0x81}}).Expect({{1, 0x02}, {15, 1}}),
        Case("8XXE_Shift0").With(SHIFT, 0).Program({0x811E}).Start({{1, 0x81}}).Expect({{1, 0x02}, {15, 1}}),
        // VF as X: the flag replaces the shifted value.
        Case("8FY6_Shift1_FlagOfVF").With(SHIFT, 1).Program({0x8F26}).Start({{15, 0x40}, {2, 0x05}})
            .Expect({{15, 0}}),
        Case("8FY6_Shift0_FlagOfVY").With(SHIFT, 0).Program({0x8F26}).Start({{15, 0x40}, {2, 0x05}})
            .Expect({{15, 1}}),
        Case("8FYE_Shift1_FlagOfVF").With(SHIFT, 1).Program({0x8F2E}).Start({{15, 0x01}, {2, 0x80}})
            .Expect({{15, 0}}),
        Case("8FYE_Shift0_FlagOfVY").With(SHIFT, 0).Program({0x8F2E}).Start({{15, 0x01}, {2, 0x80}})
            .Expect({{15, 1}}),
        // VF as Y: the operand is VF as it was.
        Case("8XF6_Shift1_IgnoresVF").With(SHIFT, 1).Program({0x81F6}).Start({{1, 0x00}, {15, 0x07}})
            .Expect({{1, 0x00}, {15, 0}}),
        Case("8XF6_Shift0_ShiftsOldVF").With(SHIFT, 0).Program({0x81F6}).Start({{1, 0x00}, {15, 0x07}})
            .Expect({{1, 0x03}, {15, 1}}),
        Case("8XFE_Shift1_IgnoresVF").With(SHIFT, 1).Program({0x81FE}).Start({{1, 0x01}, {15, 0x81}})
            .Expect({{1, 0x02}, {15, 0}}),
        Case("8XFE_Shift0_ShiftsOldVF").With(SHIFT, 0).Program({0x81FE}).Start({{1, 0x01}, {15, 0x81}})
            .Expect({{1, 0x02}, {15, 1}}),
        Case("8FF6_Shift0").With(SHIFT, 0).Program({0x8FF6}).Start({{15, 0x80}}).Expect({{15, 0}}),
        Case("8FFE_Shift0").With(SHIFT, 0).Program({0x8FFE}).Start({{15, 0x80}}).Expect({{15, 1}}),
        // The other arithmetic reads VX as ever.
        Case("8XY5_Shift0_Unchanged").With(SHIFT, 0).Program({0x8125}).Start({{1, 5}, {2, 3}})
            .Expect({{1, 2}, {15, 1}})),
    CaseName);

// I is 16-bit, as for FX1E: the move past the registers is not reduced to 12
// bits; the memory accesses wrap.
INSTANTIATE_TEST_SUITE_P(
    Rules, MemoryRuleTest,
    ::testing::Values(
        Case("FX55_Leave1_KeepsI").With(LEAVE_I, 1).Program({0xF255}).Start({{0, 0xA0}, {1, 0xA1}, {2, 0xA2}})
            .I(0x300).Memory({}, {{0x300, 0xA0}, {0x301, 0xA1}, {0x302, 0xA2}}),
        Case("FX55_Leave1_ByX_KeepsI").With(LEAVE_I, 1).With(BY_X, 1).Program({0xF255})
            .Start({{0, 0xA0}, {1, 0xA1}, {2, 0xA2}}).I(0x300)
            .Memory({}, {{0x300, 0xA0}, {0x301, 0xA1}, {0x302, 0xA2}}),
        Case("FX55_Leave0_MovesByXPlus1").With(LEAVE_I, 0).Program({0xF255})
            .Start({{0, 0xA0}, {1, 0xA1}, {2, 0xA2}}).I(0x300, 0x303)
            .Memory({}, {{0x300, 0xA0}, {0x301, 0xA1}, {0x302, 0xA2}}),
        Case("FX55_Leave0_ByX_MovesByX").With(LEAVE_I, 0).With(BY_X, 1).Program({0xF255})
            .Start({{0, 0xA0}, {1, 0xA1}, {2, 0xA2}}).I(0x300, 0x302)
            .Memory({}, {{0x300, 0xA0}, {0x301, 0xA1}, {0x302, 0xA2}}),
        Case("F055_Leave0_MovesBy1").With(LEAVE_I, 0).Program({0xF055}).Start({{0, 0xA0}}).I(0x300, 0x301)
            .Memory({}, {{0x300, 0xA0}}),
        Case("F055_Leave0_ByX_KeepsI").With(LEAVE_I, 0).With(BY_X, 1).Program({0xF055}).Start({{0, 0xA0}})
            .I(0x300).Memory({}, {{0x300, 0xA0}}),
        Case("FF55_Leave0_MovesBy16").With(LEAVE_I, 0).Program({0xFF55}).Start({{0, 0xA0}, {15, 0xAF}})
            .I(0x300, 0x310).Memory({}, {{0x300, 0xA0}, {0x30F, 0xAF}}),
        Case("FX55_Leave0_PastTheTopOf16Bits").With(LEAVE_I, 0).Program({0xF255})
            .Start({{0, 0xA0}, {1, 0xA1}, {2, 0xA2}}).I(0xFFFE, 0x0001)
            .Memory({}, {{0xFFE, 0xA0}, {0xFFF, 0xA1}, {0x000, 0xA2}}),
        Case("FX55_Leave0_NotReducedTo12Bits").With(LEAVE_I, 0).Program({0xF155}).Start({{0, 0xA0}, {1, 0xA1}})
            .I(0x0FFF, 0x1001).Memory({}, {{0xFFF, 0xA0}, {0x000, 0xA1}}),
        Case("FX65_Leave1_KeepsI").With(LEAVE_I, 1).Program({0xF265}).I(0x300)
            .Memory({{0x300, 0xB0}, {0x301, 0xB1}, {0x302, 0xB2}}).Expect({{0, 0xB0}, {1, 0xB1}, {2, 0xB2}}),
        Case("FX65_Leave1_ByX_KeepsI").With(LEAVE_I, 1).With(BY_X, 1).Program({0xF265}).I(0x300)
            .Memory({{0x300, 0xB0}, {0x301, 0xB1}, {0x302, 0xB2}}).Expect({{0, 0xB0}, {1, 0xB1}, {2, 0xB2}}),
        Case("FX65_Leave0_MovesByXPlus1").With(LEAVE_I, 0).Program({0xF265}).I(0x300, 0x303)
            .Memory({{0x300, 0xB0}, {0x301, 0xB1}, {0x302, 0xB2}}).Expect({{0, 0xB0}, {1, 0xB1}, {2, 0xB2}}),
        Case("FX65_Leave0_ByX_MovesByX").With(LEAVE_I, 0).With(BY_X, 1).Program({0xF265}).I(0x300, 0x302)
            .Memory({{0x300, 0xB0}, {0x301, 0xB1}, {0x302, 0xB2}}).Expect({{0, 0xB0}, {1, 0xB1}, {2, 0xB2}}),
        Case("FF65_Leave0_LoadsVFAndMovesBy16").With(LEAVE_I, 0).Program({0xFF65}).I(0x300, 0x310)
            .Memory({{0x300, 0xB0}, {0x30F, 0x5A}}).Expect({{0, 0xB0}, {15, 0x5A}}),
        Case("FX65_Leave0_ByX_PastTheTopOf16Bits").With(LEAVE_I, 0).With(BY_X, 1).Program({0xF165})
            .I(0xFFFF, 0x0000).Memory({{0xFFF, 0xB0}, {0x000, 0xB1}}).Expect({{0, 0xB0}, {1, 0xB1}}),
        Case("FX65_Leave0_NotReducedTo12Bits").With(LEAVE_I, 0).Program({0xF165}).I(0x0FFF, 0x1001)
            .Memory({{0xFFF, 0xB0}, {0x000, 0xB1}}).Expect({{0, 0xB0}, {1, 0xB1}}),
        // The other instructions that use I do not move it.
        Case("FX33_Leave0_KeepsI").With(LEAVE_I, 0).Program({0xF633}).Start({{6, 123}}).I(0x300)
            .Memory({}, {{0x300, 1}, {0x301, 2}, {0x302, 3}}),
        Case("FX1E_Leave0_AddsOnlyVX").With(LEAVE_I, 0).Program({0xF31E}).Start({{3, 0x20}}).I(0x300, 0x320),
        Case("FX75_Leave0_KeepsI").With(LEAVE_I, 0).Program({0xF175}).I(0x300)),
    CaseName);

// The start is taken modulo the mode's area in both cases; the wrap rule
// decides what becomes of the parts past the right and bottom edge.
INSTANTIATE_TEST_SUITE_P(
    Rules, WrapRuleTest,
    ::testing::Values(
        Case("D011_Right_Wrap1").With(WRAP, 1).Program({0xD011}).Start({{0, 60}, {1, 5}}).I(0x300)
            .Memory({{0x300, 0xFF}}).Display({}, {{60, 5}, {61, 5}, {62, 5}, {63, 5}, {0, 5}, {1, 5}, {2, 5}, {3, 5}}),
        Case("D011_Right_Wrap0").With(WRAP, 0).Program({0xD011}).Start({{0, 60}, {1, 5}}).I(0x300)
            .Memory({{0x300, 0xFF}}).Display({}, {{60, 5}, {61, 5}, {62, 5}, {63, 5}}),
        Case("D014_Bottom_Wrap1").With(WRAP, 1).Program({0xD014}).Start({{0, 10}, {1, 30}}).I(0x300)
            .Memory({{0x300, 0x80}, {0x301, 0x80}, {0x302, 0x80}, {0x303, 0x80}})
            .Display({}, {{10, 30}, {10, 31}, {10, 0}, {10, 1}}),
        Case("D014_Bottom_Wrap0").With(WRAP, 0).Program({0xD014}).Start({{0, 10}, {1, 30}}).I(0x300)
            .Memory({{0x300, 0x80}, {0x301, 0x80}, {0x302, 0x80}, {0x303, 0x80}})
            .Display({}, {{10, 30}, {10, 31}}),
        Case("D012_Corner_Wrap1").With(WRAP, 1).Program({0xD012}).Start({{0, 62}, {1, 31}}).I(0x300)
            .Memory({{0x300, 0xF0}, {0x301, 0xF0}})
            .Display({}, {{62, 31}, {63, 31}, {0, 31}, {1, 31}, {62, 0}, {63, 0}, {0, 0}, {1, 0}}),
        Case("D012_Corner_Wrap0").With(WRAP, 0).Program({0xD012}).Start({{0, 62}, {1, 31}}).I(0x300)
            .Memory({{0x300, 0xF0}, {0x301, 0xF0}}).Display({}, {{62, 31}, {63, 31}}),
        // 72 and 37 lie beyond 64 x 32: the sprite starts at (8, 5).
        Case("D011_StartBeyondTheArea_Wrap0").With(WRAP, 0).Program({0xD011}).Start({{0, 72}, {1, 37}})
            .I(0x300).Memory({{0x300, 0xC0}}).Display({}, {{8, 5}, {9, 5}}),
        Case("D011_StartBeyondTheAreaAtTheEdge_Wrap0").With(WRAP, 0).Program({0xD011})
            .Start({{0, 124}, {1, 0xFF}}).I(0x300).Memory({{0x300, 0xFF}})
            .Display({}, {{60, 31}, {61, 31}, {62, 31}, {63, 31}}),
        Case("D011_StartBeyondTheAreaAtTheEdge_Wrap1").With(WRAP, 1).Program({0xD011})
            .Start({{0, 124}, {1, 0xFF}}).I(0x300).Memory({{0x300, 0xFF}})
            .Display({}, {{60, 31}, {61, 31}, {62, 31}, {63, 31}, {0, 31}, {1, 31}, {2, 31}, {3, 31}}),
        // Only the cells drawn collide: a lit cell where the wrapped part would go stays lit.
        Case("D011_CollisionPastTheEdge_Wrap1").With(WRAP, 1).Program({0xD011}).Start({{0, 62}, {1, 5}})
            .I(0x300).Memory({{0x300, 0xE0}}).Display({{0, 5}, {30, 30}}, {{62, 5}, {63, 5}, {30, 30}})
            .Expect({{15, 1}}),
        Case("D011_NoCollisionPastTheEdge_Wrap0").With(WRAP, 0).Program({0xD011}).Start({{0, 62}, {1, 5}})
            .I(0x300).Memory({{0x300, 0xE0}}).Display({{0, 5}, {30, 30}}, {{0, 5}, {62, 5}, {63, 5}, {30, 30}}),
        Case("D012_NoCollisionBelowTheEdge_Wrap0").With(WRAP, 0).Program({0xD012}).Start({{0, 20}, {1, 31}})
            .I(0x300).Memory({{0x300, 0x80}, {0x301, 0x80}}).Display({{20, 0}}, {{20, 0}, {20, 31}}),
        Case("D011_CollisionBeforeTheEdge_Wrap0").With(WRAP, 0).Program({0xD011}).Start({{0, 62}, {1, 5}})
            .I(0x300).Memory({{0x300, 0xE0}}).Display({{63, 5}, {0, 5}}, {{62, 5}, {0, 5}}).Expect({{15, 1}}),
        // The position is read before VF is cleared.
        Case("DF11_ColumnFromVF_Wrap0").With(WRAP, 0).Program({0xDF11}).Start({{15, 63}, {1, 5}}).I(0x300)
            .Memory({{0x300, 0xC0}}).Display({}, {{63, 5}}).Expect({{15, 0}}),
        // In 64 x 32, DXY0 draws 8 x 16.
        Case("D010_LoRes8x16_Wrap1").With(WRAP, 1).Program({0xD010}).Start({{0, 5}, {1, 20}}).I(0x300)
            .Memory({{0x300, 0x80}, {0x301, 0x80}, {0x302, 0x80}, {0x303, 0x80}, {0x304, 0x80}, {0x305, 0x80},
                     {0x306, 0x80}, {0x307, 0x80}, {0x308, 0x80}, {0x309, 0x80}, {0x30A, 0x80}, {0x30B, 0x80},
                     {0x30C, 0x80}, {0x30D, 0x80}, {0x30E, 0x80}, {0x30F, 0x81}})
            .Display({}, Joined(ColumnCells(5, 20, 12), Joined(ColumnCells(5, 0, 4), {{12, 3}}))),
        Case("D010_LoRes8x16_Wrap0").With(WRAP, 0).Program({0xD010}).Start({{0, 5}, {1, 20}}).I(0x300)
            .Memory({{0x300, 0x80}, {0x301, 0x80}, {0x302, 0x80}, {0x303, 0x80}, {0x304, 0x80}, {0x305, 0x80},
                     {0x306, 0x80}, {0x307, 0x80}, {0x308, 0x80}, {0x309, 0x80}, {0x30A, 0x80}, {0x30B, 0x81},
                     {0x30C, 0x80}, {0x30D, 0x80}, {0x30E, 0x80}, {0x30F, 0x81}})
            .Display({}, Joined(ColumnCells(5, 20, 12), {{12, 31}})),
        Case("D010_LoRes8x16Corner_Wrap0").With(WRAP, 0).Program({0xD010}).Start({{0, 60}, {1, 30}}).I(0x300)
            .Memory({{0x300, 0xFF}, {0x301, 0x81}, {0x302, 0xFF}}).Display({}, {{60, 30}, {61, 30}, {62, 30},
                                                                             {63, 30}, {60, 31}}),
        Case("D010_LoRes8x16Right_Wrap1").With(WRAP, 1).Program({0xD010}).Start({{0, 60}, {1, 2}}).I(0x300)
            .Memory({{0x300, 0x81}, {0x30F, 0x01}}).Display({}, {{60, 2}, {3, 2}, {3, 17}}),
        Case("D010_LoRes8x16Right_Wrap0").With(WRAP, 0).Program({0xD010}).Start({{0, 60}, {1, 2}}).I(0x300)
            .Memory({{0x300, 0x81}, {0x30F, 0x01}}).Display({}, {{60, 2}}),
        // 128 x 64 with an 8-column sprite.
        Case("D012_Extended8WideRight_Wrap1").With(WRAP, 1).Extended().Program({0xD012}).Start({{0, 124}, {1, 10}})
            .I(0x300).Memory({{0x300, 0x81}, {0x301, 0x81}})
            .Display({}, {{124, 10}, {3, 10}, {124, 11}, {3, 11}}),
        Case("D012_Extended8WideRight_Wrap0").With(WRAP, 0).Extended().Program({0xD012}).Start({{0, 124}, {1, 10}})
            .I(0x300).Memory({{0x300, 0x81}, {0x301, 0x81}}).Display({}, {{124, 10}, {124, 11}}),
        Case("D012_Extended8WideBottom_Wrap1").With(WRAP, 1).Extended().Program({0xD012}).Start({{0, 10}, {1, 63}})
            .I(0x300).Memory({{0x300, 0x81}, {0x301, 0x81}})
            .Display({}, {{10, 63}, {17, 63}, {10, 0}, {17, 0}}),
        Case("D012_Extended8WideBottom_Wrap0").With(WRAP, 0).Extended().Program({0xD012}).Start({{0, 10}, {1, 63}})
            .I(0x300).Memory({{0x300, 0x81}, {0x301, 0x81}}).Display({}, {{10, 63}, {17, 63}}),
        // 0xFF and 0xC4 lie beyond 128 x 64: the sprite starts at (127, 4).
        Case("D011_ExtendedStartBeyondTheArea_Wrap0").With(WRAP, 0).Extended().Program({0xD011})
            .Start({{0, 0xFF}, {1, 0xC4}}).I(0x300).Memory({{0x300, 0xC0}}).Display({}, {{127, 4}}),
        Case("D012_Extended8Wide_Wrap1").With(WRAP, 1).Extended().Program({0xD012}).Start({{0, 124}, {1, 63}})
            .I(0x300).Memory({{0x300, 0x81}, {0x301, 0x81}})
            .Display({}, {{124, 63}, {3, 63}, {124, 0}, {3, 0}}),
        Case("D012_Extended8Wide_Wrap0").With(WRAP, 0).Extended().Program({0xD012}).Start({{0, 124}, {1, 63}})
            .I(0x300).Memory({{0x300, 0x81}, {0x301, 0x81}}).Display({}, {{124, 63}}),
        // 128 x 64 with DXY0: 16 x 16, two bytes a row; here only its four corners are lit.
        Case("D010_16x16Right_Wrap1").With(WRAP, 1).Extended().Program({0xD010}).Start({{0, 120}, {1, 10}})
            .I(0x300).Memory({{0x300, 0x80}, {0x301, 0x01}, {0x31E, 0x80}, {0x31F, 0x01}})
            .Display({}, {{120, 10}, {7, 10}, {120, 25}, {7, 25}}),
        Case("D010_16x16Right_Wrap0").With(WRAP, 0).Extended().Program({0xD010}).Start({{0, 120}, {1, 10}})
            .I(0x300).Memory({{0x300, 0x80}, {0x301, 0x01}, {0x31E, 0x80}, {0x31F, 0x01}})
            .Display({}, {{120, 10}, {120, 25}}),
        Case("D010_16x16Bottom_Wrap1").With(WRAP, 1).Extended().Program({0xD010}).Start({{0, 10}, {1, 60}})
            .I(0x300).Memory({{0x300, 0x80}, {0x301, 0x01}, {0x31E, 0x80}, {0x31F, 0x01}})
            .Display({}, {{10, 60}, {25, 60}, {10, 11}, {25, 11}}),
        Case("D010_16x16Bottom_Wrap0").With(WRAP, 0).Extended().Program({0xD010}).Start({{0, 10}, {1, 60}})
            .I(0x300).Memory({{0x300, 0x80}, {0x301, 0x01}, {0x31E, 0x80}, {0x31F, 0x01}})
            .Display({}, {{10, 60}, {25, 60}}),
        Case("D010_16x16Corner_Wrap1").With(WRAP, 1).Extended().Program({0xD010}).Start({{0, 120}, {1, 60}})
            .I(0x300).Memory({{0x300, 0x80}, {0x301, 0x01}, {0x31E, 0x80}, {0x31F, 0x01}})
            .Display({}, {{120, 60}, {7, 60}, {120, 11}, {7, 11}}),
        Case("D010_16x16Corner_Wrap0").With(WRAP, 0).Extended().Program({0xD010}).Start({{0, 120}, {1, 60}})
            .I(0x300).Memory({{0x300, 0x80}, {0x301, 0x01}, {0x31E, 0x80}, {0x31F, 0x01}})
            .Display({}, {{120, 60}}),
        // The last column and row before the edges are still drawn.
        Case("D010_16x16LastColumnAndRow_Wrap0").With(WRAP, 0).Extended().Program({0xD010})
            .Start({{0, 113}, {1, 49}}).I(0x300).Memory({{0x300, 0x80}, {0x301, 0x03}, {0x31C, 0x80}, {0x31E, 0x80}})
            .Display({}, {{113, 49}, {127, 49}, {113, 64 - 1}}),
        // 200 and 100 lie beyond 128 x 64: the sprite starts at (72, 36), inside.
        Case("D010_16x16StartBeyondTheArea_Wrap0").With(WRAP, 0).Extended().Program({0xD010})
            .Start({{0, 200}, {1, 100}}).I(0x300).Memory({{0x300, 0x80}, {0x301, 0x01}, {0x31E, 0x80}, {0x31F, 0x01}})
            .Display({}, {{72, 36}, {87, 36}, {72, 51}, {87, 51}}),
        Case("D010_16x16CollisionPastTheEdge_Wrap0").With(WRAP, 0).Extended().Program({0xD010})
            .Start({{0, 120}, {1, 60}}).I(0x300).Memory({{0x300, 0x80}, {0x301, 0x01}})
            .Display({{7, 60}}, {{7, 60}, {120, 60}}),
        Case("D010_16x16CollisionPastTheEdge_Wrap1").With(WRAP, 1).Extended().Program({0xD010})
            .Start({{0, 120}, {1, 60}}).I(0x300).Memory({{0x300, 0x80}, {0x301, 0x01}})
            .Display({{7, 60}}, {{120, 60}}).Expect({{15, 1}})),
    CaseName);

// The target is a 16-bit sum, not reduced to 12 bits.
INSTANTIATE_TEST_SUITE_P(
    Rules, JumpRuleTest,
    ::testing::Values(
        Case("BNNN_Jump0_AddsV0").With(JUMP, 0).Program({0xB300}).Start({{0, 0x10}, {3, 0x20}}).PC(0x310),
        Case("BXNN_Jump1_AddsVX").With(JUMP, 1).Program({0xB300}).Start({{0, 0x10}, {3, 0x20}}).PC(0x320),
        Case("B0NN_Jump1_AddsV0").With(JUMP, 1).Program({0xB050}).Start({{0, 0x10}}).PC(0x060),
        Case("B0NN_Jump0_AddsV0").With(JUMP, 0).Program({0xB050}).Start({{0, 0x10}}).PC(0x060),
        Case("BFNN_Jump1_AddsVF").With(JUMP, 1).Program({0xBFFF}).Start({{0, 0x01}, {15, 0xFF}}).PC(0x10FE),
        Case("BFNN_Jump0_AddsV0").With(JUMP, 0).Program({0xBFFF}).Start({{0, 0x01}, {15, 0xFF}}).PC(0x1000),
        Case("BXNN_Jump1_XIsTheFirstDigit").With(JUMP, 1).Program({0xBAF0}).Start({{0, 0x01}, {10, 0x20}}).PC(0xB10),
        Case("BXNN_Jump0_NNNWhole").With(JUMP, 0).Program({0xBAF0}).Start({{0, 0x01}, {10, 0x20}}).PC(0xAF1)),
    CaseName);

// VF = 0 is written after VX, so with X = 15 VF ends 0.
INSTANTIATE_TEST_SUITE_P(
    Rules, LogicRuleTest,
    ::testing::Values(
        Case("8XY1_Logic0_LeavesVF").With(LOGIC, 0).Program({0x8121}).Start({{1, 0x0C}, {2, 0x0A}, {15, 0x33}})
            .Expect({{1, 0x0E}}),
        Case("8XY1_Logic1_ClearsVF").With(LOGIC, 1).Program({0x8121}).Start({{1, 0x0C}, {2, 0x0A}, {15, 0x33}})
            .Expect({{1, 0x0E}, {15, 0}}),
        Case("8XY2_Logic0_LeavesVF").With(LOGIC, 0).Program({0x8122}).Start({{1, 0x0C}, {2, 0x0A}, {15, 0x33}})
            .Expect({{1, 0x08}}),
        Case("8XY2_Logic1_ClearsVF").With(LOGIC, 1).Program({0x8122}).Start({{1, 0x0C}, {2, 0x0A}, {15, 0x33}})
            .Expect({{1, 0x08}, {15, 0}}),
        Case("8XY3_Logic0_LeavesVF").With(LOGIC, 0).Program({0x8123}).Start({{1, 0x0C}, {2, 0x0A}, {15, 0x33}})
            .Expect({{1, 0x06}}),
        Case("8XY3_Logic1_ClearsVF").With(LOGIC, 1).Program({0x8123}).Start({{1, 0x0C}, {2, 0x0A}, {15, 0x33}})
            .Expect({{1, 0x06}, {15, 0}}),
        Case("8XX1_Logic1").With(LOGIC, 1).Program({0x8111}).Start({{1, 0x0C}, {15, 0x33}}).Expect({{15, 0}}),
        Case("8XX3_Logic1").With(LOGIC, 1).Program({0x8113}).Start({{1, 0x0C}, {15, 0x33}})
            .Expect({{1, 0}, {15, 0}}),
        // VF as X: its result is replaced by the 0.
        Case("8FY1_Logic0_VFIsTheResult").With(LOGIC, 0).Program({0x8F21}).Start({{15, 0x30}, {2, 0x03}})
            .Expect({{15, 0x33}}),
        Case("8FY1_Logic1_VFEnds0").With(LOGIC, 1).Program({0x8F21}).Start({{15, 0x30}, {2, 0x03}})
            .Expect({{15, 0}}),
        Case("8FY2_Logic1_VFEnds0").With(LOGIC, 1).Program({0x8F22}).Start({{15, 0x33}, {2, 0x03}})
            .Expect({{15, 0}}),
        Case("8FY3_Logic1_VFEnds0").With(LOGIC, 1).Program({0x8F23}).Start({{15, 0x30}, {2, 0x03}})
            .Expect({{15, 0}}),
        // VF as Y: the operand is VF as it was.
        Case("8XF1_Logic1_OldVFOperand").With(LOGIC, 1).Program({0x81F1}).Start({{1, 0x0C}, {15, 0x30}})
            .Expect({{1, 0x3C}, {15, 0}}),
        Case("8XF2_Logic1_OldVFOperand").With(LOGIC, 1).Program({0x81F2}).Start({{1, 0x3C}, {15, 0x30}})
            .Expect({{1, 0x30}, {15, 0}}),
        Case("8XF3_Logic1_OldVFOperand").With(LOGIC, 1).Program({0x81F3}).Start({{1, 0x3C}, {15, 0x30}})
            .Expect({{1, 0x0C}, {15, 0}}),
        Case("8FF1_Logic1").With(LOGIC, 1).Program({0x8FF1}).Start({{15, 0x30}}).Expect({{15, 0}}),
        // The copy is no logic operation.
        Case("8XY0_Logic1_LeavesVF").With(LOGIC, 1).Program({0x8120}).Start({{2, 0x0A}, {15, 0x33}})
            .Expect({{1, 0x0A}})),
    CaseName);

// The same sprites as pictures: a block of 8 x 4 in 64 x 32 and of 16 x 16 in
// 128 x 64, at the bottom right corner.
class WrapPictureTest : public ::testing::Test {
protected:
    void SetUp() override { ResetHost(); }

    // Runs the program with one Step per word, so it has to be straight-line code without jumps.
    // The screen and registers of an earlier call are not cleared; a test that draws twice needs a
    // new machine in between.
    void Draw(uint8_t wrap, uint8_t extended, std::vector<uint16_t> program, int bytes)
    {
        m_Machine.m_Quirks.wrap = wrap;
        // The mode is set directly in the machine, so the program needs no instruction for it.
        m_Machine.m_ExtendedMode = extended;
        for (int i = 0; i < bytes; ++i) {
            // Every sprite byte is 0xFF, which makes the sprite a solid block: 4 bytes for 8 x 4,
            // 32 bytes for 16 x 16 at two bytes a row. The data at 0x300 lies clear of the few
            // program words loaded at PROGRAM_START.
            m_Machine.m_Memory[0x300 + i] = 0xFF;
        }
        m_Machine.m_I = 0x300;
        LoadWords(m_Machine, program);
        m_Machine.m_PC = PROGRAM_START;
        for (size_t i = 0; i < program.size(); ++i) {
            m_Machine.Step();
        }
    }

    CMachine m_Machine;
};

TEST_F(WrapPictureTest, BlockAtTheCornerIn64x32)
{
    // 603D and 611E set the position to (61, 30), and D014 draws four rows. Without wrapping,
    // columns 61 to 63 and rows 30 and 31 remain, which is 3 x 2 cells. The picture starts at (59,
    // 28), so the block begins two cells in and two down.
    Draw(0, 0, {0x603D, 0x611E, 0xD014}, 4);
    // The buffer's columns 64 and up, hidden in this mode, stay dark.
    EXPECT_EQ(BufferPicture(m_Machine, 59, 28, 8, 4), Rows({
                                                          "........",
                                                          "........",
                                                          "..###...",
                                                          "..###...",
                                                      }));
    // The count covers the whole buffer, so six lit cells here and six in the picture mean that
    // none was drawn anywhere else.
    EXPECT_EQ(LitCells(m_Machine), 6);
    // The screen was dark, so nothing could collide; being cut off at the edge must not count as a
    // collision.
    EXPECT_EQ(m_Machine.m_V[15], 0);

    CMachine wrapped;
    // Starts again from a dark screen. Drawing toggles cells, so on the old screen the six cells
    // still lit would be switched off by the second block, and VF would report a collision.
    m_Machine = wrapped;
    Draw(1, 0, {0x603D, 0x611E, 0xD014}, 4);
    // The view wraps like the sprite, so columns 61 to 63 followed by 0 to 4, and rows 30, 31, 0
    // and 1, appear as one unbroken block of 8 x 4 although the buffer holds it in four corners.
    EXPECT_EQ(ScreenPicture(m_Machine, 59, 28, 12, 6), Rows({
                                                           "............",
                                                           "............",
                                                           "..########..",
                                                           "..########..",
                                                           "..########..",
                                                           "..########..",
                                                       }));
    // All 32 pixels are lit, so no two of them fell on the same cell.
    EXPECT_EQ(LitCells(m_Machine), 32);
}

TEST_F(WrapPictureTest, SixteenBySixteenAtTheCornerIn128x64)
{
    // 6072 and 613A set the position to (114, 58). In 128 x 64 that leaves 128 - 114 = 14 columns
    // and 64 - 58 = 6 rows of the sixteen each way.
    Draw(0, 1, {0x6072, 0x613A, 0xD010}, 32);
    EXPECT_EQ(BufferPicture(m_Machine, 112, 56, 16, 8), Rows({
                                                            "................",
                                                            "................",
                                                            "..##############",
                                                            "..##############",
                                                            "..##############",
                                                            "..##############",
                                                            "..##############",
                                                            "..##############",
                                                        }));
    EXPECT_EQ(LitCells(m_Machine), 14 * 6);
    // A wrapped block would light columns 0 and 1 of these rows, so this corner shows that the
    // rest was dropped.
    EXPECT_EQ(BufferPicture(m_Machine, 0, 0, 4, 2), Rows({"....", "...."}));
}

// The vblank rule: a DXYN is the last instruction of its call of Run.
class VblankTest : public ::testing::Test {
protected:
    void SetUp() override { ResetHost(); }

    // Prepares a sprite of a single pixel: one row, 0x80. With V0 left at 0, D011 lights the cell
    // in column 0 of row V1, so as long as V1 differs each time, LitCells equals the number of
    // sprites drawn. Only the vblank rule is set; the others keep the values the machine has.
    void Load(const std::vector<uint16_t>& words, uint8_t vblank)
    {
        LoadWords(m_Machine, words);
        m_Machine.m_PC = PROGRAM_START;
        m_Machine.m_I = 0x300;
        m_Machine.m_Memory[0x300] = 0x80;
        m_Machine.m_Quirks.vblank = vblank;
    }

    CMachine m_Machine;
};

// Draws at (V0, V1) with V1 moving down a row each time, in a loop.
const std::vector<uint16_t> TWO_SPRITES = {0x6105, 0xD011, 0x7101, 0xD011, 0x7101, 0x1202};

// TWO_SPRITES occupies 0x200 to 0x20B: 6105 at 0x200 runs once, and the jump at 0x20A returns to
// the sprite at 0x202. The three calls below cover the start, the middle of the loop and the way
// through the jump.
TEST_F(VblankTest, SecondSpriteWaitsForTheNextRun)
{
    Load(TWO_SPRITES, 1);
    // Run returns the number of instructions it executed, here 6105 and D011, and not the 15
    // allowed.
    EXPECT_EQ(m_Machine.Run(15), 2);
    EXPECT_EQ(m_Machine.m_PC, 0x204);
    EXPECT_EQ(m_Machine.m_V[1], 5);
    // The sprite is drawn at once, not at the end of the tick.
    EXPECT_EQ(ScreenPicture(m_Machine, 0, 5, 1, 2), Rows({"#", "."}));
    // The request to redraw must be set although the call ended early, since the sprite already
    // changed the display.
    EXPECT_EQ(m_Machine.m_Redraw, 1);

    // The next call goes on with the instruction after the sprite.
    EXPECT_EQ(m_Machine.Run(15), 2);
    // 7101 and D011 ran from 0x204, so the second sprite is on row 6 and the PC stands behind it.
    EXPECT_EQ(m_Machine.m_PC, 0x208);
    EXPECT_EQ(m_Machine.m_V[1], 6);
    EXPECT_EQ(ScreenPicture(m_Machine, 0, 5, 1, 3), Rows({"#", "#", "."}));

    // 7101 1202 D011: three, the jump taken.
    EXPECT_EQ(m_Machine.Run(15), 3);
    EXPECT_EQ(m_Machine.m_PC, 0x204);
    EXPECT_EQ(m_Machine.m_V[1], 7);
    // Rows 5, 6 and 7 hold one cell each.
    EXPECT_EQ(LitCells(m_Machine), 3);
    EXPECT_TRUE(g_Host.warnings.empty());
}

// A Run watched one instruction at a time stops where the fast one does.
TEST_F(VblankTest, ObservedRunStopsAfterTheSprite)
{
    // Counts both callbacks, with AfterStep split by whether the instruction was fetched, so that
    // a call missing from either side, or an additional one after the stop, shows up in the
    // totals.
    class CountingObserver : public CStepObserver {
    public:
        void BeforeStep(const CMachine&) override { ++before; }
        void AfterStep(const CMachine&, const StepRecord& step) override { step.fetched ? ++fetches : ++misses; }
        int before = 0;
        int fetches = 0;
        int misses = 0;
    } observer;
    Load(TWO_SPRITES, 1);
    EXPECT_EQ(m_Machine.Run(15, &observer), 2);
    EXPECT_EQ(m_Machine.m_PC, 0x204);
    // Both callbacks must come exactly as often as Run reports instructions. The counters go on in
    // the second call, so they are checked here, after the first.
    EXPECT_EQ(observer.before, 2);
    EXPECT_EQ(observer.fetches, 2);
    EXPECT_EQ(observer.misses, 0);
    EXPECT_EQ(m_Machine.Run(15, &observer), 2);
    // The same address and V1 as in SecondSpriteWaitsForTheNextRun: the observer must not alter
    // where a call stops or where the next one continues.
    EXPECT_EQ(m_Machine.m_PC, 0x208);
    EXPECT_EQ(m_Machine.m_V[1], 6);
}

TEST_F(VblankTest, Vblank0DrawsEverySpriteOfTheCall)
{
    Load(TWO_SPRITES, 0);
    // The first two instructions draw row 5. After that, every five instructions of the loop hold
    // two sprites, so the remaining 13 draw rows 6 to 10 and end with the 7101 at 0x208. V1 is
    // then 5 + 6 = 11.
    EXPECT_EQ(m_Machine.Run(15), 15);
    // 6105 D011, then 7101 D011 7101 1202 D011 ...: six sprites, the last
    // instruction 7101.
    EXPECT_EQ(m_Machine.m_PC, 0x20A);
    EXPECT_EQ(m_Machine.m_V[1], 11);
    EXPECT_EQ(LitCells(m_Machine), 6);
}

// Run under vblank ends in the state that the same instructions one Step each
// leave, whatever rules differ otherwise.
TEST_F(VblankTest, StopLeavesTheMachineAsStepsDo)
{
    Load(TWO_SPRITES, 1);
    CMachine stepped = m_Machine;
    // The copy goes by Step with the rule off. DifferingFields does not look at the rules, so this
    // difference does not appear in the comparison.
    stepped.m_Quirks.vblank = 0;
    // The four calls execute 2, 2, 3 and 2 instructions, so the loop is passed once with the jump
    // in it. Three is the longest way from one sprite to the next: 7101, 1202, D011.
    for (int call = 0; call < 4; ++call) {
        const int32_t executed = m_Machine.Run(15);
        EXPECT_LE(executed, 3);
        // The copy takes as many steps as Run reported, so a wrong return value appears as a
        // difference in the PC or V1.
        for (int k = 0; k < executed; ++k) {
            stepped.Step();
        }
        const std::string differences = DifferingFields(m_Machine, stepped);
        EXPECT_TRUE(differences.empty()) << "call " << call << ":\n" << differences;
        // The last instruction of each call drew.
        EXPECT_EQ(m_Machine.m_Memory[(m_Machine.m_PC - 2) & 0xFFF] >> 4, 0xD);
    }
}

// The stop comes after the sprite and not before it, so a call that begins at one still makes
// progress: it executes that sprite and nothing more.
TEST_F(VblankTest, SpriteFirstInTheCall)
{
    Load(TWO_SPRITES, 1);
    m_Machine.m_PC = 0x202;
    EXPECT_EQ(m_Machine.Run(15), 1);
    EXPECT_EQ(m_Machine.m_PC, 0x204);
}

// When the count ends the call at the sprite, nothing is left over for the
// next call: it runs its count, past instructions that end the fast loop.
TEST_F(VblankTest, CountReachedAtTheSprite)
{
    // The sprites are at 0x202 and 0x20E. Run(2) ends exactly at the first. Run(4) then executes
    // F018, 7101, 7101 and F018 and reaches 0x20C with V1 = 7; a stop left pending by the first
    // call would cut it short. The last call runs 7101 and D011, which leaves rows 5 and 8 lit.
    Load({0x6105, 0xD011, 0xF018, 0x7101, 0x7101, 0xF018, 0x7101, 0xD011, 0x1200}, 1);
    EXPECT_EQ(m_Machine.Run(2), 2);
    EXPECT_EQ(m_Machine.m_PC, 0x204);
    EXPECT_EQ(m_Machine.Run(4), 4);
    EXPECT_EQ(m_Machine.m_PC, 0x20C);
    EXPECT_EQ(m_Machine.m_V[1], 7);
    EXPECT_EQ(m_Machine.Run(15), 2);
    EXPECT_EQ(m_Machine.m_PC, 0x210);
    EXPECT_EQ(m_Machine.m_V[1], 8);
    EXPECT_EQ(LitCells(m_Machine), 2);
}

// The count stops before a sprite is reached as ever.
TEST_F(VblankTest, CountReachedBeforeTheSprite)
{
    // Only 6105 fits the count, so the PC stands at the sprite and the screen is still dark.
    Load(TWO_SPRITES, 1);
    EXPECT_EQ(m_Machine.Run(1), 1);
    EXPECT_EQ(m_Machine.m_PC, 0x202);
    EXPECT_EQ(LitCells(m_Machine), 0);
}

// Step executes one instruction, a sprite too, and the next Step goes on.
TEST_F(VblankTest, StepExecutesOneEachTime)
{
    Load(TWO_SPRITES, 1);
    // The address after each Step. The sixth executes the jump at 0x20A and returns to 0x202; the
    // second, fourth and seventh are sprites, hence the three lit cells at the end.
    const int pcs[] = {0x202, 0x204, 0x206, 0x208, 0x20A, 0x202, 0x204};
    for (int pc : pcs) {
        EXPECT_TRUE(m_Machine.Step());
        EXPECT_EQ(m_Machine.m_PC, pc);
    }
    EXPECT_EQ(LitCells(m_Machine), 3);
}

// A sprite drawn outside of Execute, as the debugger may, does not end the
// next call of Run.
TEST_F(VblankTest, DrawSpriteCalledDirectlyDoesNotStopRun)
{
    // The program holds no sprite of its own, so a stop could come only from the direct call
    // below.
    Load({0x6105, 0xF018, 0x7101, 0x1204}, 1);
    m_Machine.DrawSprite(0, 1, 1);
    // 6105 and F018 run once, and the other 13 instructions alternate between 7101 and the jump
    // back to it, beginning and ending with 7101. That makes seven additions: 5 + 7 = 12.
    EXPECT_EQ(m_Machine.Run(15), 15);
    EXPECT_EQ(m_Machine.m_V[1], 12);
}

// Where the rules live: the constructor sets Quorix's own, and nothing that
// restarts or loads the machine changes them, but for a state that brings
// rules of its own (SaveStateTest.cpp).
void ExpectQuirks(const CMachine& machine, const Quirks& expected, const char* after)
{
    EXPECT_EQ(DescribeQuirks(machine.m_Quirks), DescribeQuirks(expected)) << after;
}

// ResetHost also clears g_StatePath and g_Settings, so a state path set by one test does not reach
// the next.
class QuirksLifetimeTest : public ::testing::Test {
protected:
    void SetUp() override { ResetHost(); }
};

TEST_F(QuirksLifetimeTest, ConstructorSetsTheDefault)
{
    const CMachine machine;
    ExpectQuirks(machine, DEFAULT_QUIRKS, "construction");
    // The values are written out a second time on purpose of the check above: comparing with
    // DEFAULT_QUIRKS alone would still pass if that constant changed.
    const Quirks expected = {1, 1, 0, 1, 0, 0, 0};
    ExpectQuirks(machine, expected, "construction");
}

TEST_F(QuirksLifetimeTest, ResetAndLoadRomKeepThem)
{
    CMachine machine;
    // Each value in OTHER_QUIRKS is the opposite of the default, so a single rule put back by
    // Reset or LoadRom would show.
    machine.m_Quirks = OTHER_QUIRKS;
    machine.Reset();
    ExpectQuirks(machine, OTHER_QUIRKS, "Reset");

    TempFile rom(".ch8");
    rom.Write(ImageOf({0x6001, 0x1200}));
    machine.LoadRom(rom.Path().c_str());
    // Two words make four bytes. This confirms that the program was really loaded; otherwise
    // unchanged rules would prove nothing about a successful LoadRom.
    EXPECT_EQ(machine.m_ProgramSize, 4);
    ExpectQuirks(machine, OTHER_QUIRKS, "LoadRom");

    machine.LoadRom((rom.Path() + ".missing").c_str());
    // The one warning belongs to the missing file, so the Reset and the LoadRom before it gave
    // none. The failing path must keep the rules too.
    EXPECT_EQ(g_Host.warnings.size(), 1u);
    ExpectQuirks(machine, OTHER_QUIRKS, "LoadRom of a missing file");
}

// A state saved under Quorix's own rules holds none: its file is the one of
// the layout, and a load keeps the rules the machine has. (The rules of any
// other machine travel in the state's block: SaveStateTest.cpp.)
TEST_F(QuirksLifetimeTest, StateOfTheDefaultRulesHoldsNoRules)
{
    TempFile state(".sav");
    // SaveState and LoadState use this global path, so it has to be set before either is called.
    // It is a fixed buffer, and snprintf keeps the text within it and terminated.
    snprintf(g_StatePath, STATE_PATH_SIZE, "%s", state.Path().c_str());

    CMachine machine;
    LoadWords(machine, {0x6001, 0xD011, 0x1200});
    // A value that the new machine below does not have by itself; finding it there shows that the
    // state was really loaded.
    machine.m_V[3] = 0x42;
    machine.SaveState();
    const std::vector<uint8_t> underDefault = state.Read();
    // The exact size rules out anything added behind the layout, and the next check compares every
    // byte with the tests' own table.
    EXPECT_EQ(underDefault.size(), static_cast<size_t>(STATE_FILE_SIZE));
    EXPECT_TRUE(underDefault == ExpectedStateFile(machine));

    CMachine loaded;
    loaded.m_Quirks = OTHER_QUIRKS;
    // Whatever this one rule is, the other six still differ from the default, so a LoadState that
    // fell back to the default rules would be noticed.
    loaded.m_Quirks.jump = 0;
    const Quirks before = loaded.m_Quirks;
    loaded.LoadState();
    // A failed load could also leave the rules as they were, so the absence of warnings and the
    // value in V3 are checked before the rules.
    EXPECT_TRUE(g_Host.warnings.empty());
    EXPECT_EQ(loaded.m_V[3], 0x42);
    ExpectQuirks(loaded, before, "LoadState");
}

} // namespace
