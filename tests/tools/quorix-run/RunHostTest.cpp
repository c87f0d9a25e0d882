// The seams of the machine in quorix-run: warnings, the fatal error, the
// beeps, the answer to the Game Over question and the seed of the random
// numbers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "QuorixRunSupport.h"

namespace {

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

// Every FX18 beeps, whatever the timer value.
TEST_F(QuorixRunTest, CountsBeeps)
{
    const RunResult result = RunTool({Rom({0xF018, 0x1200}), "--ticks", "2", "--opcodes-per-tick", "3"});
    EXPECT_EQ(result.out, Summary(2, 6, 0, 3, "lo", 0, BLANK_DISPLAY, "rules=default:1101000 speed=3"));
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

} // namespace
