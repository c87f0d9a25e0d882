// What an observed Run tells its observer of each step: the rules that the
// instruction consulted and what each rule's other value would have done, how
// it met I, and whether the opcode was unknown. One table, by opcode; each
// case is one Step under DEFAULT_QUIRKS but for the rules it names, on the
// classic machine unless it names the XO-CHIP one.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Machine.h"
#include "MachineTestHost.h"
#include "MachineTestSupport.h"
#include "StepCase.h"

namespace {

struct RecordCase : StepCase<RecordCase> {
    int keyDown = -1;  // a key wait into V0 that this key ends at the step
    int planeMask = -1;  // on the XO-CHIP machine, with that plane mask
    std::string record;

    RecordCase& XoChip(int mask = 1)
    {
        planeMask = mask;
        return *this;
    }
    RecordCase& EndsKeyWait(int key)
    {
        keyDown = key;
        return *this;
    }
    RecordCase& Records(std::string text)
    {
        record = std::move(text);
        return *this;
    }
};

RecordCase Case(const char* name)
{
    RecordCase c;
    c.name = name;
    return c;
}

const char* EffectName(RuleEffect effect)
{
    switch (effect) {
    case RuleEffect::NONE:
        return "NONE";
    case RuleEffect::STEP:
        return "STEP";
    case RuleEffect::INDEX:
        return "INDEX";
    case RuleEffect::ENDED_RUN:
        return "ENDED_RUN";
    case RuleEffect::WOULD_END_RUN:
        return "WOULD_END_RUN";
    }
    return "?";
}

const char* RuleName(uint8_t Quirks::*rule)
{
    for (const QuirkRule& known : QUIRK_RULES) {
        if (known.field == rule) {
            return known.name;
        }
    }
    return "?";
}

// "unknown", "reads I" or "sets I", then "RULE=EFFECT" in the order the
// interpreter decided them; words joined by blanks.
std::string Describe(const StepRecord& record)
{
    std::vector<std::string> words;
    if (record.unknownOpcode) {
        words.push_back("unknown");
    }
    if (record.index != IndexUse::NONE) {
        words.push_back(record.index == IndexUse::READS ? "reads I" : "sets I");
    }
    for (int i = 0; i < record.decisionCount; ++i) {
        words.push_back(std::string(RuleName(record.decisions[i].rule)) + "=" +
                        EffectName(record.decisions[i].effect));
    }
    std::string text;
    for (const std::string& word : words) {
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

// Keeps the records of the steps it sees.
class CRecorder : public CStepObserver {
public:
    void AfterStep(const CMachine&, const StepRecord& step) override { records.push_back(step); }

    std::vector<StepRecord> records;
};

class StepRecordTest : public ::testing::TestWithParam<RecordCase> {
protected:
    void SetUp() override { ResetHost(); }
};

TEST_P(StepRecordTest, Step)
{
    const RecordCase& c = GetParam();
    CMachine machine;
    if (c.planeMask >= 0) {
        machine.m_InstructionSet = InstructionSet::XoChip;
        machine.m_PlaneMask = static_cast<uint8_t>(c.planeMask);
    }
    ArrangeStep(machine, c);
    if (c.keyDown >= 0) {
        machine.m_WaitingForKey = 1;
        machine.m_KeyRegister = 0;
        machine.m_Keys[c.keyDown] = 1;
    }
    CRecorder recorder;
    machine.Run(1, &recorder);
    ASSERT_EQ(recorder.records.size(), 1u);
    const StepRecord& record = recorder.records[0];
    EXPECT_TRUE(record.fetched);
    EXPECT_EQ(record.address, c.at);
    EXPECT_EQ(Describe(record), c.record) << Words(c.program) << "\n" << DescribeState(machine);
}

// The glyph 0 at I = 0: F0 90 90 90 F0, its rightmost pixel the fourth.
INSTANTIATE_TEST_SUITE_P(
    Records, StepRecordTest,
    ::testing::Values(
        Case("8XY6_ShiftOfAnotherValue").Program({0x8016}).Start({{0, 1}, {1, 2}}).Records("shift=STEP"),
        Case("8XYE_ShiftOfVyOfAnotherValue").Program({0x801E}).Start({{0, 1}, {1, 2}}).With(&Quirks::shift, 0)
            .Records("shift=STEP"),
        Case("8XY6_ShiftOfTheSameValue").Program({0x8016}).Start({{0, 5}, {1, 5}}).Records("shift=NONE"),
        Case("8XXE_ShiftOfItself").Program({0x833E}).Start({{3, 9}}).Records("shift=NONE"),
        // The other logic value gives another VF where VF is not 0 after VX.
        Case("8XY1_VfLeftAsItWas").Program({0x8011}).Start({{15, 1}}).Records("logic=STEP"),
        Case("8XY2_VfZero").Program({0x8012}).Start({{0, 3}, {1, 3}}).Records("logic=NONE"),
        Case("8FY1_VfTheResult").Program({0x8F11}).Start({{1, 1}}).Records("logic=STEP"),
        Case("8XY3_VfClearedByTheRule").Program({0x8013}).Start({{15, 1}}).With(&Quirks::logic, 1)
            .Records("logic=STEP"),
        Case("8XY4_NoRule").Program({0x8014}).Start({{15, 1}}).Records(""),
        Case("BNNN_V0OtherThanVx").Program({0xB300}).Start({{3, 4}}).Records("jump=STEP"),
        Case("BNNN_V0EqualToVx").Program({0xB300}).Start({{0, 4}, {3, 4}}).Records("jump=NONE"),
        Case("BXNN_UnderTheJumpRule").Program({0xB300}).Start({{3, 4}}).With(&Quirks::jump, 1).Records("jump=STEP"),
        // The key that ends the wait is in V0 when the jump looks.
        Case("BNNN_AfterTheKeyOfAWait").Program({0xB200}).Start({{2, 3}}).EndsKeyWait(3).Records("jump=NONE"),
        Case("BNNN_AfterAnotherKeyOfAWait").Program({0xB200}).Start({{2, 3}}).EndsKeyWait(5)
            .Records("jump=STEP"),
        Case("DXYN_InsideTheArea").Program({0xD015}).Start({{0, 60}, {1, 27}})
            .Records("reads I wrap=NONE vblank=WOULD_END_RUN"),
        Case("DXYN_PastTheRightEdge").Program({0xD015}).Start({{0, 61}})
            .Records("reads I wrap=STEP vblank=WOULD_END_RUN"),
        Case("DXYN_PastTheBottomEdge").Program({0xD015}).Start({{1, 28}})
            .Records("reads I wrap=STEP vblank=WOULD_END_RUN"),
        // x = 69 is 5 in the 64 x 32 mode.
        Case("DXYN_StartBeyondTheArea").Program({0xD011}).Start({{0, 69}})
            .Records("reads I wrap=NONE vblank=WOULD_END_RUN"),
        Case("DXYN_EmptyRowPastTheEdge").Program({0xD013}).Start({{1, 30}}).I(0x300)
            .Memory({{0x300, 0xF0}, {0x301, 0xF0}, {0x302, 0x00}})
            .Records("reads I wrap=NONE vblank=WOULD_END_RUN"),
        Case("DXY0_SixteenBySixteenPastTheBottom").Extended().Program({0xD010}).Start({{0, 112}, {1, 49}})
            .I(0x300).Memory({{0x31E, 0x80}})
            .Records("reads I wrap=STEP vblank=WOULD_END_RUN"),
        Case("DXYN_UnderTheVblankRule").Program({0xD015}).With(&Quirks::vblank, 1)
            .Records("reads I wrap=NONE vblank=ENDED_RUN"),
        Case("FX55_LeavingI").Program({0xF255}).Records("reads I memoryLeaveIUnchanged=INDEX"),
        Case("FX65_MovingI").Program({0xF265}).With(&Quirks::memoryLeaveIUnchanged, 0)
            .Records("reads I memoryLeaveIUnchanged=INDEX memoryIncrementByX=INDEX"),
        Case("FX1E").Program({0xF11E}).Records("reads I"),
        Case("FX33").Program({0xF133}).I(0x300).Records("reads I"),
        Case("ANNN").Program({0xA123}).Records("sets I"),
        Case("FX29").Program({0xF129}).Records("sets I"),
        Case("FX30").Program({0xF130}).Records("sets I"),
        Case("00FD").Program({0x00FD}).Records("sets I"),
        Case("00E0_NoRule").Program({0x00E0}).Records(""),
        Case("0123_Unknown").Program({0x0123}).Records("unknown"),
        Case("8008_Unknown").Program({0x8008}).Records("unknown"),
        Case("EXFF_Unknown").Program({0xE1FF}).Records("unknown"),
        Case("FXFF_Unknown").Program({0xF0FF}).Records("unknown"),
        Case("5XY7_RunsAs5XY0").Program({0x5127}).Records(""),
        // The XO-CHIP machine's own instructions, and its sprites of two planes.
        Case("F000_XoChip").XoChip().Program({0xF000, 0x1234}).Records("sets I"),
        Case("5XY2_XoChip").XoChip().Program({0x5122}).Records("reads I"),
        Case("5XY3_XoChip").XoChip().Program({0x5213}).Records("reads I"),
        Case("F002_XoChip").XoChip().Program({0xF002}).Records("reads I"),
        Case("F301_XoChip").XoChip().Program({0xF301}).Records(""),
        Case("F100_UnknownOnXoChip").XoChip().Program({0xF100}).Records("unknown"),
        // Plane 1's row inside the area, plane 2's past its right edge.
        Case("DXYN_SecondPlanePastTheRightEdge").XoChip(3).Program({0xD011}).Start({{0, 57}}).I(0x300)
            .Memory({{0x300, 0xFE}, {0x301, 0x01}}).Records("reads I wrap=STEP vblank=WOULD_END_RUN"),
        Case("DXYN_OnePlaneFromI").XoChip(2).Program({0xD011}).Start({{0, 57}}).I(0x300)
            .Memory({{0x300, 0x80}, {0x301, 0x01}}).Records("reads I wrap=NONE vblank=WOULD_END_RUN"),
        Case("DXYN_NoPlane").XoChip(0).Program({0xD011}).Start({{0, 63}}).I(0x300).Memory({{0x300, 0xFF}})
            .Records("reads I wrap=NONE vblank=WOULD_END_RUN"),
        // 16 x 16 in the 64 x 32 mode too.
        Case("DXY0_SixteenBySixteenInLores").XoChip().Program({0xD010}).Start({{0, 48}, {1, 17}}).I(0x300)
            .Memory({{0x31E, 0x80}}).Records("reads I wrap=STEP vblank=WOULD_END_RUN")),
    CaseName);

// Each call of Step gets a record of its own: where it was fetched, or that
// nothing was.
TEST(StepRecordRunTest, EachStepHasItsAddressAndANothingEndsTheRun)
{
    ResetHost();
    CMachine machine;
    LoadWords(machine, {0x6001, 0x1206, 0x0000, 0xF00A});
    CRecorder recorder;
    EXPECT_EQ(machine.Run(15, &recorder), 3);
    ASSERT_EQ(recorder.records.size(), 4u);
    EXPECT_EQ(recorder.records[0].address, 0x200);
    EXPECT_EQ(recorder.records[1].address, 0x202);
    EXPECT_EQ(recorder.records[2].address, 0x206);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(recorder.records[i].fetched);
    }
    EXPECT_FALSE(recorder.records[3].fetched) << "the key wait fetches nothing";
}

} // namespace
