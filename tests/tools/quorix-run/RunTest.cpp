// Runs from one start in this process, with the tool's own seams: the same
// start and settings end alike however often they run, whatever ran before.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Machine.h"
#include "MachineHost.h"
#include "Run.h"
#include "RunHost.h"
#include "Settings.h"

namespace {

// The display at the end of each tick.
class DisplayRecorder : public CTickObserver {
public:
    void AfterTick(const CMachine& machine, long tick) override
    {
        ticks.push_back(tick);
        displays.emplace_back(machine.m_Display, machine.m_Display + DISPLAY_SIZE);
    }

    std::vector<long> ticks;
    std::vector<std::vector<uint8_t>> displays;
};

// Counts the calls; checks that each AfterStep follows its BeforeStep.
class StepCounter : public CStepObserver {
public:
    void BeforeStep(const CMachine&) override
    {
        EXPECT_FALSE(m_Open);
        m_Open = true;
        ++before;
    }
    void AfterStep(const CMachine&, const StepRecord& step) override
    {
        EXPECT_TRUE(m_Open);
        m_Open = false;
        step.fetched ? ++fetches : ++misses;
    }

    long before = 0;
    long fetches = 0;
    long misses = 0;

private:
    bool m_Open = false;
};

// What a run leaves to compare.
struct Outcome {
    RunEnd end;
    int warnings;
    int beeps;
    std::vector<uint8_t> memory;
    std::vector<uint8_t> display;
    std::vector<std::vector<uint8_t>> displays;
};

Outcome Observe(const RunStart& start, const RunSettings& settings, long ticks, CStepObserver* steps = nullptr)
{
    DisplayRecorder recorder;
    Outcome outcome;
    outcome.end = RunTicks(start, settings, ticks, steps, &recorder);
    outcome.warnings = g_Run.warnings;
    outcome.beeps = g_Run.beeps;
    outcome.memory.assign(g_Machine.m_Memory, g_Machine.m_Memory + MEMORY_SIZE);
    outcome.display.assign(g_Machine.m_Display, g_Machine.m_Display + DISPLAY_SIZE);
    outcome.displays = recorder.displays;
    EXPECT_EQ(static_cast<long>(recorder.ticks.size()), outcome.end.ticks);
    return outcome;
}

class RunStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StoreDefaultSettings();
        g_Machine = CMachine();
    }

    void TearDown() override
    {
        if (!m_Path.empty()) {
            unlink(m_Path.c_str());
        }
    }

    // The start of the program, loaded as the tool loads it.
    RunStart Start(const std::vector<uint16_t>& words, std::vector<KeyEvent> keys, std::time_t seed)
    {
        char path[] = "/tmp/quorix-run-start-XXXXXX";
        const int descriptor = mkstemp(path);
        EXPECT_GE(descriptor, 0);
        m_Path = path;
        std::vector<uint8_t> image;
        for (uint16_t word : words) {
            image.push_back(static_cast<uint8_t>(word >> 8));
            image.push_back(static_cast<uint8_t>(word));
        }
        EXPECT_EQ(write(descriptor, image.data(), image.size()), static_cast<ssize_t>(image.size()));
        close(descriptor);
        g_Run = RunRecord();
        g_Run.seeded = true;
        g_Run.seed = seed;
        g_Machine.LoadRom(path);
        EXPECT_EQ(g_Run.warnings, 0);
        RunStart start;
        start.machine = g_Machine;
        start.keys = std::move(keys);
        start.seeded = true;
        start.seed = seed;
        return start;
    }

    std::string m_Path;
};

// The top row of the glyph 0 drawn at random places, a beep and an unknown
// opcode in each round, after a key wait that the script ends: everything a
// run takes from its start and the world.
const std::vector<uint16_t> RANDOM_DRAWING = {0xF00A, 0xC03F, 0xC11F, 0xA000, 0xD011, 0xF018, 0x0123, 0x1202};

TEST_F(RunStartTest, SecondRunFromTheSameStartEndsAlike)
{
    const RunStart start = Start(RANDOM_DRAWING, {{2, 0x5, 1}, {3, 0x5, 0}}, 7);
    const std::vector<uint8_t> startMemory(start.machine.m_Memory, start.machine.m_Memory + MEMORY_SIZE);
    RunSettings settings;
    settings.opcodesPerTick = 7;
    const Outcome first = Observe(start, settings, 40);

    RunSettings faster;
    faster.opcodesPerTick = 20;
    const Outcome between = Observe(start, faster, 40);
    const Outcome second = Observe(start, settings, 40);

    EXPECT_EQ(first.end.ticks, 40);
    EXPECT_FALSE(first.end.fatal);
    EXPECT_GT(first.beeps, 0);
    EXPECT_GT(first.warnings, 0);
    EXPECT_EQ(second.end.ticks, first.end.ticks);
    EXPECT_EQ(second.end.instructions, first.end.instructions);
    EXPECT_EQ(second.warnings, first.warnings);
    EXPECT_EQ(second.beeps, first.beeps);
    EXPECT_EQ(second.memory, first.memory);
    EXPECT_TRUE(second.displays == first.displays) << "tick by tick";
    EXPECT_NE(between.end.instructions, first.end.instructions) << "the settings must change the run";
    EXPECT_FALSE(between.display == first.display);
    EXPECT_EQ(std::vector<uint8_t>(start.machine.m_Memory, start.machine.m_Memory + MEMORY_SIZE), startMemory)
        << "a run leaves its start as it was";
}

// Within the tick observer of the run it watches, as the compat report runs
// its runs: a second run goes a tick in each tick of the first, and after
// tick 10 a copy of the second made then.
class CRunBeside : public CTickObserver {
public:
    CRunBeside(const RunStart& start, const RunSettings& settings) : m_Run(start, settings) {}

    void AfterTick(const CMachine& machine, long tick) override
    {
        watched.AfterTick(machine, tick);
        if (m_Copy) {
            m_Copy->RunTo(tick + 1, nullptr, &copy);
        }
        m_Run.RunTo(tick + 1, nullptr, &beside);
        // Where the second's random numbers are in force.
        if (tick == 10) {
            m_Copy = std::make_unique<CRun>(m_Run);
        }
    }
    const CRun& Run() const { return m_Run; }
    const CRun& Copy() const { return *m_Copy; }

    DisplayRecorder watched;
    DisplayRecorder beside;
    DisplayRecorder copy;

private:
    CRun m_Run;
    std::unique_ptr<CRun> m_Copy;
};

// Runs in step draw their random numbers, take their keys and count their
// warnings and beeps each as it would alone.
TEST_F(RunStartTest, RunsInStepGoEachAsAlone)
{
    const RunStart start = Start(RANDOM_DRAWING, {{2, 0x5, 1}, {3, 0x5, 0}}, 7);
    RunSettings settings;
    settings.opcodesPerTick = 7;
    settings.silent = true;
    RunSettings faster = settings;
    faster.opcodesPerTick = 20;
    const Outcome first = Observe(start, settings, 40);
    const Outcome second = Observe(start, faster, 40);

    CRunBeside runs(start, faster);
    const RunEnd end = RunTicks(start, settings, 40, nullptr, &runs);
    EXPECT_EQ(end.instructions, first.end.instructions);
    EXPECT_EQ(g_Run.warnings, first.warnings);
    EXPECT_EQ(g_Run.beeps, first.beeps);
    EXPECT_TRUE(runs.watched.displays == first.displays);
    EXPECT_EQ(runs.Run().End().instructions, second.end.instructions);
    EXPECT_EQ(runs.Run().Record().warnings, second.warnings);
    EXPECT_EQ(runs.Run().Record().beeps, second.beeps);
    EXPECT_TRUE(runs.beside.displays == second.displays);
    ASSERT_EQ(runs.copy.displays.size(), 29u);
    EXPECT_TRUE(std::equal(runs.copy.displays.begin(), runs.copy.displays.end(), second.displays.begin() + 11));
    EXPECT_EQ(runs.Copy().Record().warnings, second.warnings);
    EXPECT_NE(first.displays, second.displays) << "the settings must change the run";
}

// The key goes down at tick 2: ticks 0 and 1 fetch nothing after the wait.
TEST_F(RunStartTest, ObservedStepsRunAsTheFastPath)
{
    const RunStart start = Start(RANDOM_DRAWING, {{2, 0x5, 1}}, 3);
    RunSettings settings;
    const Outcome fast = Observe(start, settings, 5);
    StepCounter counter;
    const Outcome observed = Observe(start, settings, 5, &counter);
    EXPECT_EQ(observed.end.instructions, fast.end.instructions);
    EXPECT_EQ(observed.memory, fast.memory);
    EXPECT_TRUE(observed.displays == fast.displays);
    EXPECT_EQ(counter.fetches, static_cast<long>(fast.end.instructions));
    EXPECT_EQ(counter.fetches, 1 + 3 * 15);
    EXPECT_EQ(counter.misses, 2) << "one Step that fetches nothing ends each waiting tick";
    EXPECT_EQ(counter.before, counter.fetches + counter.misses);
}

// The 17th nested call ends the run in the tick it cuts short; the next run
// from the start of another program counts from 0.
TEST_F(RunStartTest, FatalErrorEndsTheRunAtItsTick)
{
    const RunStart calls = Start({0x2200}, {}, 1);
    RunSettings settings;
    const Outcome fatal = Observe(calls, settings, 600);
    EXPECT_TRUE(fatal.end.fatal);
    EXPECT_EQ(fatal.end.ticks, 1);
    EXPECT_EQ(fatal.displays.size(), 1u) << "the cut tick is not observed";

    const RunStart loop = Start({0x1200}, {}, 1);
    const Outcome after = Observe(loop, settings, 3);
    EXPECT_FALSE(after.end.fatal);
    EXPECT_EQ(after.end.instructions, 45u);
    EXPECT_EQ(after.warnings, 0);
}

// A start whose machine holds other rules runs under the rules of the
// settings: 8016 shifts V0 under the shift rule, V1 into V0 without it.
TEST_F(RunStartTest, RunsUnderTheRulesOfTheSettings)
{
    RunStart start = Start({0x6001, 0x6104, 0x8016, 0x1206}, {}, 1);
    start.machine.m_Quirks.shift = 0;
    RunSettings settings;
    Observe(start, settings, 1);
    EXPECT_EQ(g_Machine.m_V[0], 0);
    EXPECT_EQ(g_Machine.m_Quirks.shift, 1);

    RunSettings vyShifted;
    vyShifted.quirks.shift = 0;
    Observe(start, vyShifted, 1);
    EXPECT_EQ(g_Machine.m_V[0], 2);
}

} // namespace
