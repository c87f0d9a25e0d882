// Step across several instructions: key waits, the stopped states, the
// stack's limits, the 00FD question and random numbers.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Machine.h"
#include "MachineTestSupport.h"
#include "MachineTestHost.h"

namespace {

// GoogleTest builds a new fixture for each test, so m_Machine starts afresh, while the global host
// has to be reset by hand.
class InterpreterTest : public ::testing::Test {
protected:
    void SetUp() override { ResetHost(); }

    // The first word lands at 0x200, each word with its high byte first, so the second word fills
    // 0x202 and 0x203.
    void Load(const std::vector<uint16_t>& words) { LoadWords(m_Machine, words); }

    CMachine m_Machine;
};

TEST_F(InterpreterTest, FX0AWaitsWithoutMovingPC)
{
    // The second word would set V4 to 1. It must not run during the wait.
    Load({0xF30A, 0x6401});
    m_Machine.m_DelayTimer = 10;
    m_Machine.Step();
    EXPECT_EQ(m_Machine.m_WaitingForKey, 1);
    EXPECT_EQ(m_Machine.m_KeyRegister, 3);
    // PC has already passed FX0A when the wait begins; from then on it stands still.
    EXPECT_EQ(m_Machine.m_PC, 0x202);

    const CMachine waiting = m_Machine;
    for (int i = 0; i < 5; ++i) {
        m_Machine.Step();
        m_Machine.UpdateTimers();
    }
    // Only the delay timer may move: five calls of UpdateTimers take it from 10 to 5. Comparing
    // whole machines shows that the waiting Steps did nothing else.
    CMachine expected = waiting;
    expected.m_DelayTimer = 5;
    EXPECT_EQ(DifferingFields(m_Machine, expected), "");
}

// The scan runs 0 to F, and the next instruction runs in the same Step.
TEST_F(InterpreterTest, FX0AEndsAtFirstKeyInScanOrderAndRunsNextInstruction)
{
    Load({0xF30A, 0x6401, 0x6502});
    m_Machine.Step();
    // Key 7 is set first, but key 3 wins because the scan meets it earlier.
    m_Machine.m_Keys[7] = 1;
    m_Machine.m_Keys[3] = 1;
    m_Machine.Step();
    EXPECT_EQ(m_Machine.m_WaitingForKey, 0);
    EXPECT_EQ(m_Machine.m_V[3], 3);
    EXPECT_EQ(m_Machine.m_V[4], 1);
    // V5 still being 0 shows that ending the wait runs exactly one further instruction, not two.
    EXPECT_EQ(m_Machine.m_V[5], 0);
    EXPECT_EQ(m_Machine.m_PC, 0x204);
}

TEST_F(InterpreterTest, FX0AWithKeyAlreadyDownEndsAtNextStep)
{
    Load({0xFA0A, 0x6401});
    // The key is down before FX0A executes, yet that Step only starts the wait. The keys are
    // looked at in the following Step.
    m_Machine.m_Keys[0xE] = 1;
    m_Machine.Step();
    EXPECT_EQ(m_Machine.m_WaitingForKey, 1);
    EXPECT_EQ(m_Machine.m_V[0xA], 0);
    m_Machine.Step();
    EXPECT_EQ(m_Machine.m_WaitingForKey, 0);
    EXPECT_EQ(m_Machine.m_V[0xA], 0xE);
    EXPECT_EQ(m_Machine.m_V[4], 1);
}

TEST_F(InterpreterTest, FX0AIntoVFStoresTheKey)
{
    // 0x1202 sits at 0x202 and jumps to itself, so the instruction that runs as the wait ends
    // cannot disturb VF.
    Load({0xFF0A, 0x1202});
    m_Machine.Step();
    m_Machine.m_Keys[9] = 1;
    m_Machine.Step();
    EXPECT_EQ(m_Machine.m_V[15], 9);
}

// The states in which Step must do nothing. A new one also needs a branch in the switch and an
// entry in the instantiation below.
enum class Stop { Paused, Halted, NoProgram, WaitingForKey };

// InterpreterTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class StoppedMachineTest : public InterpreterTest, public ::testing::WithParamInterface<Stop> {};

TEST_P(StoppedMachineTest, StepChangesNothing)
{
    // If the first word ran it would change both V[0xA] and PC, so a Step that fails to stop is
    // noticed.
    Load({0x6A01, 0x00E0});
    m_Machine.m_DelayTimer = 3;
    switch (GetParam()) {
    case Stop::Paused:
        m_Machine.m_Paused = 1;
        break;
    case Stop::Halted:
        m_Machine.m_Halted = 1;
        break;
    case Stop::NoProgram:
        m_Machine.m_ProgramSize = 0;
        break;
    case Stop::WaitingForKey:
        // No key is down, so this wait cannot end.
        m_Machine.m_WaitingForKey = 1;
        m_Machine.m_KeyRegister = 2;
        break;
    }
    const CMachine before = m_Machine;
    // false tells the caller that nothing was executed; Run must agree by counting 0.
    EXPECT_FALSE(m_Machine.Step());
    EXPECT_EQ(DifferingFields(m_Machine, before), "");
    EXPECT_EQ(m_Machine.Run(5), 0);
    EXPECT_EQ(DifferingFields(m_Machine, before), "");
    EXPECT_TRUE(g_Host.warnings.empty());
}

// Run counts what Step fetched and stops where Step stops: at a key wait
// (FX0A), or when 00FD answered No halts the machine.
TEST_F(InterpreterTest, RunExecutesUpToCountAndStopsWhereStepStops)
{
    // Run(2) does the first two words, so V[0xA] is 2. The next Run counts FX0A and stops at the
    // wait; another returns 0 as no key is down. With key 4 down, V3 becomes 4, 7A01 raises V[0xA]
    // to 3 and 00FD halts, which makes a count of 2. The last word never runs.
    Load({0x6A01, 0x7A01, 0xF30A, 0x7A01, 0x00FD, 0x7A01});
    EXPECT_EQ(m_Machine.Run(2), 2);
    EXPECT_EQ(m_Machine.m_V[0xA], 2);
    EXPECT_EQ(m_Machine.Run(100), 1);
    EXPECT_EQ(m_Machine.m_PC, 0x206);
    EXPECT_EQ(m_Machine.Run(100), 0);
    m_Machine.m_Keys[4] = 1;
    EXPECT_EQ(m_Machine.Run(100), 2);
    EXPECT_EQ(m_Machine.m_V[3], 4);
    EXPECT_EQ(m_Machine.m_V[0xA], 3);
    EXPECT_EQ(m_Machine.m_Halted, 1);
    EXPECT_EQ(g_Host.restartQuestions, 1);
    EXPECT_EQ(m_Machine.Run(0), 0);
}

// Run skips the tests of Step after the instructions that cannot change
// them, but not after a warning: while its box is open the user may pause
// the machine or load another program, and Run must see that at once.
TEST_F(InterpreterTest, RunStopsWhenTheMachineIsPausedDuringAWarning)
{
    for (const uint16_t warned : {0x0000, 0x00EE, 0x8AB8, 0xE19F, 0xF000}) {
        SCOPED_TRACE(testing::Message() << std::hex << warned);
        ResetHost();
        // The previous pass left the machine paused, and 00EE warns only if the stack is empty.
        m_Machine.m_Paused = 0;
        m_Machine.m_SP = 0;
        Load({0x7A01, warned, 0x7A01, 0x1200});
        // Takes PC back to 0x200 and V[0xA] to 0, which each pass needs for its checks below.
        m_Machine.Reset();
        // Called while the warning is being shown, so the pause arrives in the middle of Run.
        g_Host.duringWarning = [this] { m_Machine.m_Paused = 1; };
        // The warned word counts as executed. Had the pause been missed, the closing jump would
        // keep the program looping until all 15 were used up.
        EXPECT_EQ(m_Machine.Run(15), 2);
        EXPECT_EQ(m_Machine.m_V[0xA], 1);
        EXPECT_EQ(m_Machine.m_PC, 0x204);
        EXPECT_EQ(g_Host.warnings.size(), 1u);
    }
}

// 0 still gives one step, whereas a negative setting stops execution. The two extremes must come
// through without overflow.
TEST(StepsPerTick, OneForZeroNoneBelowZero)
{
    EXPECT_EQ(StepsPerTick(15), 15);
    EXPECT_EQ(StepsPerTick(1), 1);
    EXPECT_EQ(StepsPerTick(0), 1);
    EXPECT_EQ(StepsPerTick(-1), 0);
    EXPECT_EQ(StepsPerTick(INT32_MIN), 0);
    EXPECT_EQ(StepsPerTick(INT32_MAX), INT32_MAX);
}

INSTANTIATE_TEST_SUITE_P(Stops, StoppedMachineTest,
                         ::testing::Values(Stop::Paused, Stop::Halted, Stop::NoProgram, Stop::WaitingForKey));

TEST_F(InterpreterTest, SixteenNestedCallsSucceedTheSeventeenthIsFatal)
{
    // Each call goes to the next word, which calls again.
    std::vector<uint16_t> program;
    // Word i lies at 0x200 + 2 * i and calls the address right after itself. The sixteenth, at
    // 0x21E, therefore pushes 0x220.
    for (int i = 0; i < 17; ++i) {
        program.push_back(static_cast<uint16_t>(0x2000 | (0x202 + 2 * i)));
    }
    Load(program);
    for (int i = 0; i < 16; ++i) {
        m_Machine.Step();
    }
    EXPECT_EQ(m_Machine.m_SP, 16);
    EXPECT_EQ(m_Machine.m_Stack[15], 0x220);
    const CMachine full = m_Machine;
    // The test host reports a fatal error by throwing, which lets the test go on and inspect the
    // machine.
    try {
        m_Machine.Step();
        FAIL() << "the seventeenth call returned";
    } catch (const FatalErrorThrown& error) {
        EXPECT_STREQ(error.what(), "stack overflow!");
    }
    EXPECT_EQ(m_Machine.m_SP, 16);
    // The limit must be checked before anything is written. The arrays are copied into vectors
    // because bare arrays would be compared as pointers.
    EXPECT_EQ(std::vector<uint16_t>(m_Machine.m_Stack, m_Machine.m_Stack + 16),
              std::vector<uint16_t>(full.m_Stack, full.m_Stack + 16));
}

TEST_F(InterpreterTest, CallAndReturnComeBackAfterTheCall)
{
    // The call goes to 0x206, sets V[0xA], returns to 0x202 and sets V[0xB]: four Steps. The word
    // at 0x204 jumps to itself.
    Load({0x2206, 0x6B02, 0x1204, 0x6A01, 0x00EE});
    for (int i = 0; i < 4; ++i) {
        m_Machine.Step();
    }
    EXPECT_EQ(m_Machine.m_V[0xA], 1);
    EXPECT_EQ(m_Machine.m_V[0xB], 2);
    EXPECT_EQ(m_Machine.m_SP, 0);
    EXPECT_EQ(m_Machine.m_PC, 0x204);
}

TEST_F(InterpreterTest, ReturnOnEmptyStackWarnsEachTimeAndStaysInRange)
{
    // Both returns must leave m_SP at 0 rather than count below it, and the third word shows that
    // execution carries on.
    Load({0x00EE, 0x00EE, 0x6A01});
    m_Machine.Step();
    m_Machine.Step();
    m_Machine.Step();
    EXPECT_EQ(g_Host.warnings, std::vector<std::string>({"stack underflow!", "stack underflow!"}));
    EXPECT_EQ(m_Machine.m_SP, 0);
    EXPECT_EQ(m_Machine.m_V[0xA], 1);
}

TEST_F(InterpreterTest, UnknownOpcodeWarnsOnEveryExecution)
{
    // The jump leads back to the unknown word, so four Steps execute it twice.
    Load({0x0000, 0x1200});
    for (int i = 0; i < 4; ++i) {
        m_Machine.Step();
    }
    EXPECT_EQ(g_Host.warnings, std::vector<std::string>(2, "Opcode unknown (0x0000)!"));
    EXPECT_EQ(m_Machine.m_PC, 0x200);
}

TEST_F(InterpreterTest, GameOverAnsweredYesRestarts)
{
    Load({0x6A07, 0x00FD});
    g_Host.restartAnswer = true;
    m_Machine.Step();
    // Set after the first Step so that the restart has a running timer to clear.
    m_Machine.m_DelayTimer = 9;
    m_Machine.Step();
    EXPECT_EQ(g_Host.restartQuestions, 1);
    EXPECT_EQ(m_Machine.m_PC, 0x200);
    EXPECT_EQ(m_Machine.m_Halted, 0);
    EXPECT_EQ(m_Machine.m_V[0xA], 0);
    EXPECT_EQ(m_Machine.m_DelayTimer, 0);
    EXPECT_EQ(m_Machine.m_Memory[0x203], 0xFD) << "the program image stays";
    // Running the first word again proves that the program can really start over.
    m_Machine.Step();
    EXPECT_EQ(m_Machine.m_V[0xA], 7);
}

TEST_F(InterpreterTest, GameOverAnsweredNoHaltsUntilReset)
{
    Load({0x00FD, 0x6A07});
    m_Machine.Step();
    EXPECT_EQ(g_Host.restartQuestions, 1);
    EXPECT_EQ(m_Machine.m_Halted, 1);
    EXPECT_EQ(m_Machine.m_PC, 0x202);
    const CMachine halted = m_Machine;
    // A halted machine must not fetch 00FD again, so the question is not repeated.
    m_Machine.Step();
    EXPECT_EQ(DifferingFields(m_Machine, halted), "");
    EXPECT_EQ(g_Host.restartQuestions, 1);

    // Reset lifts the halt and returns to 0x200, where 00FD asks a second time.
    m_Machine.Reset();
    EXPECT_EQ(m_Machine.m_Halted, 0);
    m_Machine.Step();
    EXPECT_EQ(g_Host.restartQuestions, 2);
}

TEST_F(InterpreterTest, RandomIsMaskedAndVaries)
{
    // The jump makes each draw take two Steps. Nothing is assumed about the distribution, only
    // that 200 draws are not all equal.
    Load({0xC30F, 0x1200});
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        m_Machine.Step();
        EXPECT_LE(m_Machine.m_V[3], 0x0F);
        seen.insert(m_Machine.m_V[3]);
        m_Machine.Step();
    }
    EXPECT_GT(seen.size(), 1u);
}

TEST_F(InterpreterTest, RandomMaskKeepsOnlyItsBits)
{
    // 0xA5 has gaps between its bits, so merely limiting the range would fail: 0x81 is allowed,
    // 0x02 is not.
    Load({0xC3A5, 0x1200});
    for (int i = 0; i < 100; ++i) {
        m_Machine.Step();
        EXPECT_EQ(m_Machine.m_V[3] & ~0xA5, 0);
        m_Machine.Step();
    }
}

// The common assembler compiles a comparison into a subtraction on VF and a
// skip on the borrow flag that it leaves there; the instruction after the
// skip (here VA = 1) must run exactly when the comparison holds.
struct Comparison {
    // Also used as the test name, so it must be unique and consist of letters, digits and
    // underscores.
    const char* name;
    std::vector<uint16_t> words;
    // Both values are OR-ed into the load opcodes and must stay within 0 to 255, or they would
    // change the opcode.
    int v3;
    int v4;
    bool holds;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Comparison.
void PrintTo(const Comparison& c, std::ostream* out)
{
    *out << c.name;
}

class ComparisonIdiomTest : public ::testing::TestWithParam<Comparison> {};

TEST_P(ComparisonIdiomTest, GuardedInstructionRunsWhenItHolds)
{
    ResetHost();
    const Comparison& c = GetParam();
    std::vector<uint16_t> words = {static_cast<uint16_t>(0x6300 | c.v3), static_cast<uint16_t>(0x6400 | c.v4)};
    words.insert(words.end(), c.words.begin(), c.words.end());
    words.push_back(0x6A01);
    words.push_back(0x6B01);
    CMachine machine;
    LoadWords(machine, words);
    // Exactly one of the last two words is passed over: 6A01 by the skip, or 6B01 because the
    // Steps run out. One Step fewer than there are words thus suits both outcomes.
    for (size_t i = 0; i < words.size() - 1; ++i) {
        machine.Step();
    }
    EXPECT_EQ(machine.m_V[0xA], c.holds ? 1 : 0) << c.name << " with v3 = " << c.v3 << ", v4 = " << c.v4;
    EXPECT_EQ(machine.m_V[0xB], c.holds ? 0 : 1);
    EXPECT_EQ(machine.m_V[3], c.v3);
    EXPECT_EQ(machine.m_V[4], c.v4);
}

// VF = V4, then VF -= V3, then skip if VF is not 0. For 5 > 3, 3 - 5 borrows, the flag is 0 and
// the guarded word runs; equal values give 1 and skip it.
const std::vector<uint16_t> GREATER = {0x8F40, 0x8F35, 0x4F00};
const std::vector<uint16_t> LESS = {0x8F30, 0x8F45, 0x4F00};
// The same subtraction as LESS with the opposite skip: 3 - 3 leaves 1, so 3F00 does not skip and
// equality holds.
const std::vector<uint16_t> GREATER_OR_EQUAL = {0x8F30, 0x8F45, 0x3F00};
const std::vector<uint16_t> LESS_OR_EQUAL = {0x8F40, 0x8F35, 0x3F00};
// The constant is loaded into VF in place of V4, which plays no part here.
const std::vector<uint16_t> GREATER_THAN_5 = {0x6F05, 0x8F35, 0x4F00};

// Equal operands separate the strict comparisons from the others. The across_zero cases show that
// values are unsigned: 0xFF counts as 255, not as -1.
INSTANTIATE_TEST_SUITE_P(
    Programs, ComparisonIdiomTest,
    ::testing::Values(Comparison{"v3_gt_v4_equal", GREATER, 3, 3, false},
                      Comparison{"v3_gt_v4_smaller", GREATER, 3, 5, false},
                      Comparison{"v3_gt_v4_larger", GREATER, 5, 3, true},
                      Comparison{"v3_lt_v4_equal", LESS, 3, 3, false},
                      Comparison{"v3_lt_v4_smaller", LESS, 3, 5, true},
                      Comparison{"v3_lt_v4_larger", LESS, 5, 3, false},
                      Comparison{"v3_ge_v4_equal", GREATER_OR_EQUAL, 3, 3, true},
                      Comparison{"v3_ge_v4_smaller", GREATER_OR_EQUAL, 3, 5, false},
                      Comparison{"v3_ge_v4_larger", GREATER_OR_EQUAL, 5, 3, true},
                      Comparison{"v3_le_v4_equal", LESS_OR_EQUAL, 3, 3, true},
                      Comparison{"v3_le_v4_smaller", LESS_OR_EQUAL, 3, 5, true},
                      Comparison{"v3_le_v4_larger", LESS_OR_EQUAL, 5, 3, false},
                      Comparison{"v3_gt_5_equal", GREATER_THAN_5, 5, 0, false},
                      Comparison{"v3_gt_5_smaller", GREATER_THAN_5, 4, 0, false},
                      Comparison{"v3_gt_5_larger", GREATER_THAN_5, 6, 0, true},
                      Comparison{"v3_gt_v4_across_zero", GREATER, 0xFF, 0, true},
                      Comparison{"v3_lt_v4_across_zero", LESS, 0, 0xFF, true}),
    [](const ::testing::TestParamInfo<Comparison>& info) { return std::string(info.param.name); });

} // namespace
