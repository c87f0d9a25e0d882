// One Step per case: the program words at the start address, the registers
// before, and what the step must change. Everything not named must stay as it
// was; a failure lists the differing fields and the state before and after.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Machine.h"
#include "MachineTestSupport.h"
#include "Settings.h"
#include "MachineTestHost.h"
#include "StepCase.h"

namespace {

using Values = StepFields::Values;

// The shared fields, VF apart: the step must leave VF at vf, which is 0 unless
// Start or VF name it.
struct InstructionCase : StepCase<InstructionCase> {
    // Start copies a VF of its own in here, so a case that names VF only there demands that the
    // step leave it alone.
    int vf = 0;
    // Pairs of flag index and value, written straight into m_HpFlags before the step.
    Values hpFlags;
    // Pairs laid over the expected machine. A flag listed in hpFlags but not here must keep its
    // value: FX75_UpToX starts flag 2 at 9 and needs it to be 9 still.
    Values expectHpFlags;
    // Each value indexes m_Keys unchecked, so only keys that exist may be listed. A key number out
    // of range belongs in a register instead, as in EX9E_NoSuchKeyGoesOn.
    std::vector<int> keysDown;
    int delay = 0;
    int sound = 0;
    // -1 stands for no change. It cannot be 0, since 0 is a real result: FX18_ZeroStillBeeps
    // expects the sound timer to end there.
    int expectDelay = -1;
    int expectSound = -1;
    // Return addresses, oldest first. Their number becomes SP before the step.
    std::vector<uint16_t> stack;
    // -1 leaves SP as arranged. 0 is a real expectation, used for the return from an empty stack.
    int expectSP = -1;
    // Pairs of stack slot and address that the step must have written; the other slots must keep
    // their contents.
    Values expectStack;
    int soundSetting = 0;
    int beeps = 0;
    // The complete list in order. Left empty, it means that the step must not warn at all.
    std::vector<std::string> warnings;

    // Registers before the step; VF among them if the case needs it.
    InstructionCase& Start(Values registers)
    {
        // This must run before the list is moved into the base class below, which may leave it
        // empty. With Start({{15, 0x33}}) the case then expects VF to be 0x33 after the step,
        // unless VF says otherwise.
        for (const auto& r : registers) {
            if (r.first == 15) {
                vf = r.second;
            }
        }
        return StepCase::Start(std::move(registers));
    }
    // Call this after Start when both name VF, because Start overwrites the same field. In
    // 8F14_FlagReplacesSum, Start sets VF to 0x10 and expects 0x10, then VF(0) replaces only the
    // expectation.
    InstructionCase& VF(int value)
    {
        vf = value;
        return *this;
    }
    // With the second list left out, the step must leave the flags as they were, which is how the
    // FX85 cases show that reading does not alter them.
    InstructionCase& HpFlags(Values before, Values after = {})
    {
        hpFlags = std::move(before);
        expectHpFlags = std::move(after);
        return *this;
    }
    InstructionCase& KeysDown(std::vector<int> keys)
    {
        keysDown = std::move(keys);
        return *this;
    }
    // The two values after the step default to no change, so FX07_ReadsDelay also checks that
    // reading the delay timer does not alter it.
    InstructionCase& Timers(int delayBefore, int soundBefore, int delayAfter = -1, int soundAfter = -1)
    {
        delay = delayBefore;
        sound = soundBefore;
        expectDelay = delayAfter;
        expectSound = soundAfter;
        return *this;
    }
    // SP after the step has to be given, while a slot needs naming only if it changes.
    // 00EE_Returns starts with two entries and SP 2, and ends with SP 1. It names no slot, so the
    // popped address must still be in slot 1.
    InstructionCase& Stack(std::vector<uint16_t> entries, int spAfter, Values stackAfter = {})
    {
        stack = std::move(entries);
        expectSP = spAfter;
        expectStack = std::move(stackAfter);
        return *this;
    }
    // The setting goes to the host before the step, and count is the exact number of beeps
    // expected from that one step.
    InstructionCase& Beeps(int setting, int count)
    {
        soundSetting = setting;
        beeps = count;
        return *this;
    }
    // Adds to the list rather than replacing it, so several calls expect several warnings in the
    // order of the calls.
    InstructionCase& Warns(std::string text)
    {
        warnings.push_back(std::move(text));
        return *this;
    }
};

// Starts the chain of calls that describes a case. The calls return a reference to the temporary
// made here, which lives until the end of the full expression, long enough for Values to copy it.
// gtest accepts only letters, digits and underscores in the names of parameterized tests, and no
// duplicates within one instantiation.
InstructionCase Case(const char* name)
{
    InstructionCase c;
    c.name = name;
    return c;
}

// Turns a case into two machines, one that is stepped and one that is built by hand as the result,
// and compares them field by field along with what the host recorded. The opcode suites derive
// from it and differ only in their tables.
class InstructionTest : public ::testing::TestWithParam<InstructionCase> {
protected:
    // g_Host is shared by the tests of the process, so warnings and beeps of an earlier case would
    // otherwise count against this one.
    void SetUp() override { ResetHost(); }

    // The order matters: arrange the machine completely, derive the expected one from it, lay the
    // named changes over that, and only then step.
    void RunCase()
    {
        const InstructionCase& c = GetParam();
        g_Host.soundSetting = c.soundSetting;

        CMachine machine;
        // The part of the case common to all step tests goes in first; the fields that only
        // InstructionCase has follow below.
        ArrangeStep(machine, c);
        for (const auto& f : c.hpFlags) {
            machine.m_HpFlags[f.first] = static_cast<uint8_t>(f.second);
        }
        for (int key : c.keysDown) {
            machine.m_Keys[key] = 1;
        }
        machine.m_DelayTimer = static_cast<uint8_t>(c.delay);
        machine.m_SoundTimer = static_cast<uint8_t>(c.sound);
        // Pushes as a call would, from slot 0 up. Fifteen entries leave SP at 15, so the call in
        // 2NNN_SixteenthCall writes slot 15 and ends with SP 16. Nothing here checks the size, so
        // a case must not list more entries than m_Stack holds.
        for (uint16_t entry : c.stack) {
            machine.m_Stack[machine.m_SP++] = entry;
        }

        // Taken from the machine as fully arranged. Anything arranged after this point would be
        // missing from the expected machine and show up as a change made by the step.
        CMachine expected = ExpectedAfterStep(machine, c);
        // Written unconditionally and after the shared expectations, so a value for register 15
        // given through Expect has no effect. A case states VF through VF or Start.
        expected.m_V[15] = static_cast<uint8_t>(c.vf);
        for (const auto& f : c.expectHpFlags) {
            expected.m_HpFlags[f.first] = static_cast<uint8_t>(f.second);
        }
        // Negative means not named, which leaves the value the timer was arranged with. The same
        // holds for the sound timer and SP below.
        if (c.expectDelay >= 0) {
            expected.m_DelayTimer = static_cast<uint8_t>(c.expectDelay);
        }
        if (c.expectSound >= 0) {
            expected.m_SoundTimer = static_cast<uint8_t>(c.expectSound);
        }
        if (c.expectSP >= 0) {
            expected.m_SP = static_cast<uint8_t>(c.expectSP);
        }
        for (const auto& s : c.expectStack) {
            expected.m_Stack[s.first] = static_cast<uint16_t>(s.second);
        }

        // Step changes the machine in place, so the report needs this copy to show the state
        // before it.
        const CMachine before = machine;
        machine.Step();

        const std::string report = StepReport(before, machine, expected, c.program);
        // An empty report means that no field differs.
        EXPECT_TRUE(report.empty()) << report;
        // Compares whole lists, so an extra warning fails the case just as a missing or
        // differently worded one does.
        EXPECT_EQ(g_Host.warnings, c.warnings);
        EXPECT_EQ(g_Host.beeps, c.beeps);
        // No case has a way to expect a restart question, so any instruction that asks one fails.
        EXPECT_EQ(g_Host.restartQuestions, 0);
    }
};

// gtest matches a TEST_P with its table by the name of the fixture class. A new group therefore
// needs all three: a class here, a TEST_P below and an instantiation with its cases.
class SystemOpcodeTest : public InstructionTest {};
class JumpOpcodeTest : public InstructionTest {};
class SkipOpcodeTest : public InstructionTest {};
class RegisterOpcodeTest : public InstructionTest {};
class ArithmeticOpcodeTest : public InstructionTest {};
class VFOperandTest : public InstructionTest {};
class IndexOpcodeTest : public InstructionTest {};
class TimerOpcodeTest : public InstructionTest {};
class MemoryOpcodeTest : public InstructionTest {};
class FetchTest : public InstructionTest {};

// The bodies are the same throughout; what a test does comes from the parameter that RunCase
// fetches.
TEST_P(SystemOpcodeTest, Step) { RunCase(); }
TEST_P(JumpOpcodeTest, Step) { RunCase(); }
TEST_P(SkipOpcodeTest, Step) { RunCase(); }
TEST_P(RegisterOpcodeTest, Step) { RunCase(); }
TEST_P(ArithmeticOpcodeTest, Step) { RunCase(); }
TEST_P(VFOperandTest, Step) { RunCase(); }
TEST_P(IndexOpcodeTest, Step) { RunCase(); }
TEST_P(TimerOpcodeTest, Step) { RunCase(); }
TEST_P(MemoryOpcodeTest, Step) { RunCase(); }
TEST_P(FetchTest, Step) { RunCase(); }

// The unknown words sit close to known ones: 01E0 shares its low byte with 00E0 and 00EF differs
// from 00EE in one bit, so a decoder that looked at part of the word would take them for those. A
// return on an empty stack must leave SP at 0 instead of wrapping below it.
INSTANTIATE_TEST_SUITE_P(
    Opcodes, SystemOpcodeTest,
    ::testing::Values(
        Case("00EE_Returns").Program({0x00EE}).Stack({0x0300, 0x0234}, 1).PC(0x234),
        Case("00EE_EmptyStackWarnsAndGoesOn").Program({0x00EE}).Stack({}, 0).Warns("stack underflow!"),
        Case("0000_Unknown").Program({0x0000}).Warns("Opcode unknown (0x0000)!"),
        Case("01E0_Unknown").Program({0x01E0}).Warns("Opcode unknown (0x01e0)!"),
        Case("00EF_Unknown").Program({0x00EF}).Warns("Opcode unknown (0x00ef)!"),
        Case("0ABC_Unknown").Program({0x0ABC}).Warns("Opcode unknown (0x0abc)!")),
    CaseName);

// A call at 0x200 pushes 0x202, the address after itself. BFFF with V0 = 0xFF goes to 0xFFF + 0xFF
// = 0x10FE, where a 12-bit target would be 0x0FE. In BNNN_IgnoresVX the digit 3 of the address
// also names V3, which holds 0x10; adding that register would give 0x310 instead of 0x300.
INSTANTIATE_TEST_SUITE_P(
    Opcodes, JumpOpcodeTest,
    ::testing::Values(
        Case("1NNN_Jumps").Program({0x1ABC}).PC(0xABC),
        Case("1NNN_ToItself").Program({0x1200}).PC(0x200),
        Case("2NNN_PushesNextAddress").Program({0x2468}).PC(0x468).Stack({}, 1, {{0, 0x202}}),
        Case("2NNN_SixteenthCall").Program({0x2468}).PC(0x468).Stack(std::vector<uint16_t>(15, 0x222), 16,
                                                                     {{15, 0x202}}),
        Case("BNNN_AddsV0").Program({0xB300}).Start({{0, 0x10}}).PC(0x310),
        // The target is not reduced to 12 bits.
        Case("BNNN_SixteenBitSum").Program({0xBFFF}).Start({{0, 0xFF}}).PC(0x10FE),
        Case("BNNN_IgnoresVX").Program({0xB300}).Start({{3, 0x10}}).PC(0x300)),
    CaseName);

// A taken skip goes from 0x200 past the word at 0x202 to 0x204. The key cases hold down neighbours
// or look-alikes of the key asked for: V3 = 0x10 with key 0 down would skip on EX9E if the value
// were cut to four bits, and 0xFF would likewise become key F.
INSTANTIATE_TEST_SUITE_P(
    Opcodes, SkipOpcodeTest,
    ::testing::Values(
        Case("3XNN_EqualSkips").Program({0x3A42}).Start({{10, 0x42}}).PC(0x204),
        Case("3XNN_UnequalGoesOn").Program({0x3A42}).Start({{10, 0x41}}),
        Case("4XNN_UnequalSkips").Program({0x4A42}).Start({{10, 0x41}}).PC(0x204),
        Case("4XNN_EqualGoesOn").Program({0x4A42}).Start({{10, 0x42}}),
        Case("5XY0_EqualSkips").Program({0x5120}).Start({{1, 7}, {2, 7}}).PC(0x204),
        Case("5XY0_UnequalGoesOn").Program({0x5120}).Start({{1, 7}, {2, 8}}),
        Case("5XY7_ActsAs5XY0").Program({0x5127}).Start({{1, 7}, {2, 7}}).PC(0x204),
        Case("9XY0_UnequalSkips").Program({0x9120}).Start({{1, 7}, {2, 8}}).PC(0x204),
        Case("9XY0_EqualGoesOn").Program({0x9120}).Start({{1, 7}, {2, 7}}),
        Case("9XY5_ActsAs9XY0").Program({0x9125}).Start({{1, 7}, {2, 8}}).PC(0x204),
        Case("EX9E_DownSkips").Program({0xE39E}).Start({{3, 0xC}}).KeysDown({0xC}).PC(0x204),
        Case("EX9E_UpGoesOn").Program({0xE39E}).Start({{3, 0xC}}).KeysDown({0xB, 0xD}),
        Case("EXA1_UpSkips").Program({0xE3A1}).Start({{3, 0xC}}).KeysDown({0xB}).PC(0x204),
        Case("EXA1_DownGoesOn").Program({0xE3A1}).Start({{3, 0xC}}).KeysDown({0xC}),
        // There is no key above F: it is never down.
        Case("EX9E_NoSuchKeyGoesOn").Program({0xE39E}).Start({{3, 0x10}}).KeysDown({0x0}),
        Case("EXA1_NoSuchKeySkips").Program({0xE3A1}).Start({{3, 0xFF}}).KeysDown({0xF}).PC(0x204),
        Case("E39F_Unknown").Program({0xE39F}).Warns("Opcode unknown (0xe39f)!")),
    CaseName);

// 7AFF on 3 gives 0x102, kept as 2, and VF must stay 0 although the sum overflowed. 8XY3_LeavesVF
// starts VF at 0x33 and names no change, so a logic operation that cleared VF would fail it. 6FNN
// gives its result through VF because RunCase sets register 15 from there.
INSTANTIATE_TEST_SUITE_P(
    Opcodes, RegisterOpcodeTest,
    ::testing::Values(Case("6XNN_Loads").Program({0x6A5C}).Expect({{10, 0x5C}}),
                      Case("6FNN_LoadsVF").Program({0x6F5C}).VF(0x5C),
                      Case("7XNN_Adds").Program({0x7A05}).Start({{10, 3}}).Expect({{10, 8}}),
                      Case("7XNN_WrapsWithoutFlag").Program({0x7AFF}).Start({{10, 3}}).Expect({{10, 2}}),
                      Case("8XY0_Copies").Program({0x8120}).Start({{2, 0x99}}).Expect({{1, 0x99}}),
                      Case("8XY1_Or").Program({0x8121}).Start({{1, 0x0C}, {2, 0x0A}}).Expect({{1, 0x0E}}),
                      Case("8XY2_And").Program({0x8122}).Start({{1, 0x0C}, {2, 0x0A}}).Expect({{1, 0x08}}),
                      Case("8XY3_Xor").Program({0x8123}).Start({{1, 0x0C}, {2, 0x0A}}).Expect({{1, 0x06}}),
                      Case("8XY3_LeavesVF").Program({0x8123}).Start({{1, 0x0C}, {15, 0x33}}),
                      Case("8XY8_Unknown").Program({0x8128}).Warns("Opcode unknown (0x8128)!"),
                      Case("8XYD_Unknown").Program({0x812D}).Warns("Opcode unknown (0x812d)!"),
                      Case("8XYF_Unknown").Program({0x812F}).Warns("Opcode unknown (0x812f)!")),
    CaseName);

// The flag of a subtraction is 1 when there is no borrow, equality included: 5 - 3 gives 2 and 1,
// 3 - 5 gives 0xFE and 0, 9 - 9 gives 0 and 1. Addition is tried on both sides of the limit, 0xFE
// + 1 = 0xFF without carry and 0x80 + 0x80 = 0x100 with it. The shifts work on VX: 0x03 becomes 1
// with the lost bit in VF, whereas shifting VY = 0xFF would give 0x7F.
INSTANTIATE_TEST_SUITE_P(
    Opcodes, ArithmeticOpcodeTest,
    ::testing::Values(
        Case("8XY4_NoCarry").Program({0x8014}).Start({{0, 0}, {1, 5}}).Expect({{0, 5}}).VF(0),
        Case("8XY4_Carry").Program({0x8014}).Start({{0, 0xFF}, {1, 1}}).Expect({{0, 0}}).VF(1),
        Case("8XY4_SumOf255NoCarry").Program({0x8014}).Start({{0, 0xFE}, {1, 1}}).Expect({{0, 0xFF}}).VF(0),
        Case("8XY4_SumOf256Carry").Program({0x8014}).Start({{0, 0x80}, {1, 0x80}}).Expect({{0, 0}}).VF(1),
        Case("8XX4_Carry").Program({0x8004}).Start({{0, 0x80}}).Expect({{0, 0}}).VF(1),
        Case("8XX4_NoCarry").Program({0x8004}).Start({{0, 0x01}}).Expect({{0, 2}}).VF(0),
        Case("8XY5_NoBorrow").Program({0x8015}).Start({{0, 5}, {1, 3}}).Expect({{0, 2}}).VF(1),
        Case("8XY5_Borrow").Program({0x8015}).Start({{0, 3}, {1, 5}}).Expect({{0, 0xFE}}).VF(0),
        Case("8XY5_Equal").Program({0x8015}).Start({{0, 9}, {1, 9}}).Expect({{0, 0}}).VF(1),
        Case("8XY6_ShiftsVXIgnoringVY").Program({0x8016}).Start({{0, 0x03}, {1, 0xFF}}).Expect({{0, 1}}).VF(1),
        Case("8XY6_EvenValue").Program({0x8016}).Start({{0, 0x02}}).Expect({{0, 1}}).VF(0),
        Case("8XY7_NoBorrow").Program({0x8017}).Start({{0, 3}, {1, 5}}).Expect({{0, 2}}).VF(1),
        Case("8XY7_Borrow").Program({0x8017}).Start({{0, 5}, {1, 3}}).Expect({{0, 0xFE}}).VF(0),
        Case("8XY7_Equal").Program({0x8017}).Start({{0, 9}, {1, 9}}).Expect({{0, 0}}).VF(1),
        Case("8XYE_HighBitSet").Program({0x801E}).Start({{0, 0x81}, {1, 0x00}}).Expect({{0, 0x02}}).VF(1),
        Case("8XYE_HighBitClear").Program({0x801E}).Start({{0, 0x41}, {1, 0xFF}}).Expect({{0, 0x82}}).VF(0)),
    CaseName);

// VF as an operand: VX and VY are read before anything is written, and the
// flag is written last, so with X = 15 VF ends as the flag and with Y = 15 the
// operand is VF as it was. With X = Y = 15, 8XY5 and 8XY7 compare VF with
// itself and can only give 1.
INSTANTIATE_TEST_SUITE_P(
    Opcodes, VFOperandTest,
    ::testing::Values(
        Case("81F4_OldVFAdded").Program({0x81F4}).Start({{1, 0x10}, {15, 0x20}}).Expect({{1, 0x30}}).VF(0),
        Case("81F4_CarryFromOldVF").Program({0x81F4}).Start({{1, 0xF0}, {15, 0x20}}).Expect({{1, 0x10}}).VF(1),
        Case("8F14_FlagReplacesSum").Program({0x8F14}).Start({{15, 0x10}, {1, 0x20}}).VF(0),
        Case("8F14_CarryReplacesSum").Program({0x8F14}).Start({{15, 0x10}, {1, 0xF5}}).VF(1),
        Case("8FF4_NoCarry").Program({0x8FF4}).Start({{15, 0x40}}).VF(0),
        Case("8FF4_Carry").Program({0x8FF4}).Start({{15, 0x80}}).VF(1),

        Case("81F5_OldVFSubtracted").Program({0x81F5}).Start({{1, 5}, {15, 3}}).Expect({{1, 2}}).VF(1),
        Case("81F5_BorrowFromOldVF").Program({0x81F5}).Start({{1, 3}, {15, 5}}).Expect({{1, 0xFE}}).VF(0),
        Case("8F15_FlagReplacesDifference").Program({0x8F15}).Start({{15, 5}, {1, 3}}).VF(1),
        Case("8F15_BorrowReplacesDifference").Program({0x8F15}).Start({{15, 3}, {1, 5}}).VF(0),
        Case("8FF5_Equal").Program({0x8FF5}).Start({{15, 0x77}}).VF(1),

        Case("81F7_OldVFMinuend").Program({0x81F7}).Start({{1, 3}, {15, 5}}).Expect({{1, 2}}).VF(1),
        Case("81F7_BorrowFromOldVF").Program({0x81F7}).Start({{1, 5}, {15, 3}}).Expect({{1, 0xFE}}).VF(0),
        Case("8F17_FlagReplacesDifference").Program({0x8F17}).Start({{15, 3}, {1, 5}}).VF(1),
        Case("8F17_BorrowReplacesDifference").Program({0x8F17}).Start({{15, 5}, {1, 3}}).VF(0),
        Case("8FF7_Equal").Program({0x8FF7}).Start({{15, 0x77}}).VF(1),

        Case("81F6_LowBitSet").Program({0x81F6}).Start({{1, 0x03}, {15, 0x40}}).Expect({{1, 0x01}}).VF(1),
        Case("81F6_LowBitClear").Program({0x81F6}).Start({{1, 0x02}, {15, 0x41}}).Expect({{1, 0x01}}).VF(0),
        Case("8F16_FlagReplacesShift").Program({0x8F16}).Start({{15, 0x03}, {1, 0xFE}}).VF(1),
        Case("8F16_ClearFlagReplacesShift").Program({0x8F16}).Start({{15, 0x02}, {1, 0xFF}}).VF(0),
        Case("8FF6_LowBitSet").Program({0x8FF6}).Start({{15, 0x81}}).VF(1),
        Case("8FF6_LowBitClear").Program({0x8FF6}).Start({{15, 0x80}}).VF(0),

        Case("81FE_HighBitSet").Program({0x81FE}).Start({{1, 0x81}, {15, 0x00}}).Expect({{1, 0x02}}).VF(1),
        Case("81FE_HighBitClear").Program({0x81FE}).Start({{1, 0x41}, {15, 0xFF}}).Expect({{1, 0x82}}).VF(0),
        Case("8F1E_FlagReplacesShift").Program({0x8F1E}).Start({{15, 0x81}, {1, 0x00}}).VF(1),
        Case("8F1E_ClearFlagReplacesShift").Program({0x8F1E}).Start({{15, 0x7F}, {1, 0xFF}}).VF(0),
        Case("8FFE_HighBitSet").Program({0x8FFE}).Start({{15, 0x80}}).VF(1),
        Case("8FFE_HighBitClear").Program({0x8FFE}).Start({{15, 0x01}}).VF(0),

        // DXYN reads the position before it clears VF: the sprite lands at VF's
        // old value, and VF ends as the collision flag.
        Case("DF11_ColumnFromVF").Program({0xDF11}).Start({{15, 12}, {1, 5}}).I(0x300).Memory({{0x300, 0xC0}})
            .Display({}, {{12, 5}, {13, 5}}).VF(0),
        Case("DF11_ColumnFromVFCollides").Program({0xDF11}).Start({{15, 12}, {1, 5}}).I(0x300)
            .Memory({{0x300, 0xC0}}).Display({{13, 5}, {40, 20}}, {{12, 5}, {40, 20}}).VF(1),
        Case("D1F1_RowFromVF").Program({0xD1F1}).Start({{1, 30}, {15, 20}}).I(0x300).Memory({{0x300, 0x80}})
            .Display({}, {{30, 20}}).VF(0),
        Case("D1F1_RowFromVFCollides").Program({0xD1F1}).Start({{1, 30}, {15, 20}}).I(0x300)
            .Memory({{0x300, 0x80}}).Display({{30, 20}}, {}).VF(1)),
    CaseName);

// Small glyphs take 5 bytes each from address 0, so 0x0A gives 50 and 0x1A gives 26 * 5 = 130.
// Large ones take 10 bytes each from 80 on, so 3 gives 110 and 0xFF gives 80 + 2550 = 2630. Digits
// above F are not masked. FX1E wraps only at 16 bits, 0xFF01 + 0xFF giving 0, and sets no flag.
INSTANTIATE_TEST_SUITE_P(
    Opcodes, IndexOpcodeTest,
    ::testing::Values(
        Case("ANNN_Loads").Program({0xA123}).I(0x456, 0x123),
        Case("FX1E_Adds").Program({0xF31E}).Start({{3, 0x20}}).I(0x300, 0x320),
        Case("FX1E_NotReducedTo12Bits").Program({0xF31E}).Start({{3, 0x01}}).I(0xFFF, 0x1000),
        Case("FX1E_WrapsAt16Bits").Program({0xF31E}).Start({{3, 0x02}}).I(0xFFFF, 0x0001),
        Case("FX1E_LeavesVF").Program({0xF31E}).Start({{3, 0xFF}, {15, 0x00}}).I(0xFF01, 0x0000),
        Case("FX29_SmallGlyph").Program({0xF329}).Start({{3, 0x0A}}).I(0, 50),
        Case("FX29_NotReduced").Program({0xF329}).Start({{3, 0x1A}}).I(0, 130),
        Case("FX30_LargeGlyph").Program({0xF330}).Start({{3, 3}}).I(0, 110),
        Case("FX30_NotReduced").Program({0xF330}).Start({{3, 0xFF}}).I(0, 2630)),
    CaseName);

// FX15 and FX18 each name both timers, so setting one must not disturb the other. CX00 is the one
// mask whose result is known whatever the random number is: the AND with 0 clears V5, which starts
// at 0x77 to make the write visible.
INSTANTIATE_TEST_SUITE_P(
    Opcodes, TimerOpcodeTest,
    ::testing::Values(
        Case("FX07_ReadsDelay").Program({0xF407}).Timers(0x3C, 0).Expect({{4, 0x3C}}),
        Case("FX15_SetsDelay").Program({0xF415}).Start({{4, 0x21}}).Timers(5, 7, 0x21, 7),
        Case("FX18_SetsSoundAndBeeps").Program({0xF418}).Start({{4, 0x21}}).Timers(5, 7, 5, 0x21).Beeps(1, 1),
        // The beep's length does not follow the timer: a 0 still beeps.
        Case("FX18_ZeroStillBeeps").Program({0xF418}).Timers(0, 7, 0, 0).Beeps(1, 1),
        Case("FX18_SilentWhenSoundOff").Program({0xF418}).Start({{4, 9}}).Timers(0, 0, 0, 9).Beeps(0, 0),
        Case("FX18_AnyNonzeroSetting").Program({0xF418}).Start({{4, 9}}).Timers(0, 0, 0, 9).Beeps(-1, 1),
        Case("CX00_MasksEverything").Program({0xC500}).Start({{5, 0x77}}).Expect({{5, 0}}),
        Case("FX08_Unknown").Program({0xF408}).Warns("Opcode unknown (0xf408)!")),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Opcodes, MemoryOpcodeTest,
    ::testing::Values(
        Case("FX33_Seven").Program({0xF633}).Start({{6, 7}}).I(0x300)
            .Memory({{0x300, 9}, {0x301, 9}, {0x302, 9}, {0x303, 9}}, {{0x300, 0}, {0x301, 0}, {0x302, 7}}),
        Case("FX33_Max").Program({0xF633}).Start({{6, 255}}).I(0x300)
            .Memory({}, {{0x300, 2}, {0x301, 5}, {0x302, 5}}),
        Case("FX33_WrapsPastMemoryEnd").Program({0xF633}).Start({{6, 123}}).I(0xFFE)
            .Memory({}, {{0xFFE, 1}, {0xFFF, 2}, {0x000, 3}}),
        Case("FX55_StoresUpToX").Program({0xF255}).Start({{0, 0xA0}, {1, 0xA1}, {2, 0xA2}, {3, 0xA3}}).I(0x300)
            .Memory({}, {{0x300, 0xA0}, {0x301, 0xA1}, {0x302, 0xA2}}),
        Case("FX55_WrapsPastMemoryEnd").Program({0xF155}).Start({{0, 0xA0}, {1, 0xA1}}).I(0x1FFF)
            .Memory({}, {{0xFFF, 0xA0}, {0x000, 0xA1}}),
        Case("FX65_LoadsUpToX").Program({0xF265}).I(0x300)
            .Memory({{0x300, 0xB0}, {0x301, 0xB1}, {0x302, 0xB2}, {0x303, 0xB3}})
            .Expect({{0, 0xB0}, {1, 0xB1}, {2, 0xB2}}),
        Case("FX65_WrapsPastMemoryEnd").Program({0xF165}).I(0xFFFF).Memory({{0xFFF, 0xB0}, {0x000, 0xB1}})
            .Expect({{0, 0xB0}, {1, 0xB1}}),
        Case("FF65_LoadsVF").Program({0xFF65}).I(0x300).Memory({{0x30F, 0x5A}}).VF(0x5A),
        Case("FX75_AllSixteen").Program({0xFF75}).Start({{0, 1}, {7, 8}, {15, 0x10}})
            .HpFlags({}, {{0, 1}, {7, 8}, {15, 0x10}}),
        Case("FX75_UpToX").Program({0xF175}).Start({{0, 1}, {1, 2}, {2, 3}}).HpFlags({{2, 9}}, {{0, 1}, {1, 2}}),
        Case("FX85_UpToX").Program({0xF185}).Start({{2, 0x33}}).HpFlags({{0, 4}, {1, 5}, {2, 6}})
            .Expect({{0, 4}, {1, 5}}),
        Case("FF85_LoadsVF").Program({0xFF85}).HpFlags({{15, 0x44}}).VF(0x44)),
    CaseName);

// The fetch wraps at the end of memory; PC itself is 16-bit.
INSTANTIATE_TEST_SUITE_P(
    Opcodes, FetchTest,
    ::testing::Values(Case("FetchAtLastByteWraps").Program({0x6A42}, 0xFFF).Expect({{10, 0x42}}).PC(0x1001),
                      Case("FetchBeyondMemory").Program({0x6A42}, 0x1300).Expect({{10, 0x42}}).PC(0x1302),
                      Case("FetchAtTopOfPCRange").Program({0x6A42}, 0xFFFF).Expect({{10, 0x42}}).PC(0x0001)),
    CaseName);

} // namespace
