// XO-CHIP's sound through the streaming buffer, as a device hears it that
// takes the ring's samples in real time, or faster as the file device of the
// GUI tests does, with ticks that come late or stop (a modal box): how long a
// burst lasts, that it goes on without a gap, how soon a change sounds, and
// that nothing is heard that the stream did not mean.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "PatternStream.h"
#include "ToneAnalysis.h"

namespace {

// Wine's write cursor runs 10 ms ahead of its play cursor.
constexpr size_t WRITE_LEAD = 220;
// The null device behind the GUI tests' sound file takes 3.6 seconds of samples a second.
constexpr double FILE_DEVICE_SPEED = 3.6;

constexpr uint8_t EIGHT_ON_EIGHT_OFF[PATTERN_BYTES] = {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00,
                                                       0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00};
constexpr uint8_t ONES[PATTERN_BYTES] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                         0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr uint8_t ZEROS[PATTERN_BYTES] = {};

const uint8_t HIGH = CPatternWave().m_High;

// A device's buffer: it plays from its play cursor on, and the stream may
// write anywhere but between the cursors. It starts full of a level that is
// not silence, so that what the stream leaves unwritten is heard.
class CFakeRing : public CSampleRing {
public:
    bool Playing() override { return m_Playing; }

    bool Cursors(size_t& play, size_t& write) override
    {
        if (m_CursorsFail) {
            return false;
        }
        play = m_Play;
        write = (m_Play + WRITE_LEAD) % STREAM_SAMPLES;
        return true;
    }

    bool Lock(size_t offset, size_t count, RingSpan& span) override
    {
        EXPECT_LT(offset, STREAM_SAMPLES);
        EXPECT_LE(count, STREAM_SAMPLES);
        for (size_t n = 0; m_Playing && n < count; ++n) {
            if ((offset + n + STREAM_SAMPLES - m_Play) % STREAM_SAMPLES < WRITE_LEAD) {
                ADD_FAILURE() << "written at " << (offset + n) % STREAM_SAMPLES << ", the play cursor at " << m_Play;
                break;
            }
        }
        const size_t first = std::min(count, STREAM_SAMPLES - offset);
        span = {m_Samples.data() + offset, first, count > first ? m_Samples.data() : nullptr, count - first};
        return true;
    }

    void Unlock(const RingSpan&) override {}

    void Start() override
    {
        m_Play = 0;
        m_Playing = true;
        m_Looping = false;
    }

    void SetLooping(bool looping) override
    {
        EXPECT_TRUE(m_Playing);
        m_Looping = looping;
    }

    void Stop() override { m_Playing = false; }

    // The device takes count samples: the ring's while it plays, else silence.
    void Take(size_t count)
    {
        for (size_t n = 0; n < count; ++n) {
            if (!m_Playing) {
                m_Heard.push_back(PATTERN_LOW);
                continue;
            }
            m_Heard.push_back(m_Samples[m_Play]);
            if (++m_Play == STREAM_SAMPLES) {
                m_Play = 0;
                m_Playing = m_Looping;
            }
        }
    }

    std::vector<uint8_t> m_Samples = std::vector<uint8_t>(STREAM_SAMPLES, 0x3C);
    size_t m_Play = 0;
    bool m_Playing = false;
    bool m_Looping = false;
    bool m_CursorsFail = false;
    std::vector<uint8_t> m_Heard;
};

// The machine's side, tick by tick, and the device that takes the samples.
class CPlayer {
public:
    // One tick: FX18 with set where it is given, the timers, the stream; then
    // the device takes a tick's samples at its speed (and late ticks' more),
    // in whole granules.
    void Tick(int set = -1, bool fromFirstBit = false, double late = 0)
    {
        if (set >= 0) {
            m_Timer = static_cast<uint8_t>(set);
            m_Stream.TimerSet(fromFirstBit);
        }
        if (m_Timer) {
            --m_Timer;
        }
        m_Stream.Update({m_Audible, m_Timer, m_Pattern, m_Pitch, m_Position}, m_Ring);
        m_Ticks += 1 + late;
        const size_t due = static_cast<size_t>(std::llround(m_Ticks * TICK_SAMPLES * m_Speed)) / m_Granule * m_Granule;
        if (due > Now()) {
            m_Ring.Take(due - Now());
        }
    }

    // The sample the device takes next, which the next tick's stream sees.
    size_t Now() const { return m_Ring.m_Heard.size(); }

    const std::vector<uint8_t>& Heard() const { return m_Ring.m_Heard; }

    double m_Speed = 1.0;
    size_t m_Granule = 1;
    bool m_Audible = true;
    uint8_t m_Timer = 0;
    const uint8_t* m_Pattern = EIGHT_ON_EIGHT_OFF;
    uint8_t m_Pitch = 64;
    double m_Position = 0;
    double m_Ticks = 0;
    CPatternStream m_Stream;
    CFakeRing m_Ring;
};

// Stretches of sound (first sample, count); quieter gaps shorter than gap
// samples (the 0 bits of a pattern) do not split one.
std::vector<std::pair<size_t, size_t>> Bursts(const std::vector<uint8_t>& heard, size_t gap = 100)
{
    std::vector<std::pair<size_t, size_t>> bursts;
    for (size_t n = 0; n < heard.size(); ++n) {
        if (heard[n] == PATTERN_LOW) {
            continue;
        }
        if (!bursts.empty() && n - (bursts.back().first + bursts.back().second) < gap) {
            bursts.back().second = n + 1 - bursts.back().first;
        } else {
            bursts.push_back({n, 1});
        }
    }
    return bursts;
}

std::string Describe(const std::vector<std::pair<size_t, size_t>>& bursts)
{
    std::string text = "bursts (first sample, count):";
    for (const auto& [first, count] : bursts) {
        text += " (" + std::to_string(first) + ", " + std::to_string(count) + ")";
    }
    return text;
}

// Every sample from first to last is the level.
bool AllAre(const std::vector<uint8_t>& heard, size_t first, size_t last, uint8_t level)
{
    return std::all_of(heard.begin() + static_cast<std::ptrdiff_t>(first),
                       heard.begin() + static_cast<std::ptrdiff_t>(last), [&](uint8_t s) { return s == level; });
}

double FundamentalOf(const std::vector<uint8_t>& heard, size_t first, size_t count)
{
    return Fundamental(heard.data() + first, count, 100, 1000);
}

} // namespace

// FX18 with 30: the timer holds 29 after its tick. In real time the burst
// lasts until the timer reaches 0; a device that takes its samples faster
// hears the samples written for the timer and the slack, and nothing after.
TEST(PatternStream, BurstLastsTheTimerWhetherTheDeviceTakesItInRealTimeOrFaster)
{
    struct {
        double speed;
        uint8_t pitch;
        double fundamental;
        int ticks;
    } const cases[] = {{1.0, 112, 500, 29},
                       {1.0, 64, 250, 29},
                       {FILE_DEVICE_SPEED, 112, 500, 29 + STREAM_SLACK_TICKS},
                       {FILE_DEVICE_SPEED, 64, 250, 29 + STREAM_SLACK_TICKS}};
    for (const auto& c : cases) {
        CPlayer player;
        player.m_Speed = c.speed;
        player.m_Pitch = c.pitch;
        player.Tick(30);
        for (int tick = 1; tick < 120; ++tick) {
            player.Tick();
        }
        const auto bursts = Bursts(player.Heard());
        ASSERT_EQ(1u, bursts.size()) << Describe(bursts) << " speed " << c.speed;
        const auto [first, count] = bursts[0];
        EXPECT_EQ(0u, first);
        // The last 0 bits of the pattern are silence.
        EXPECT_NEAR(c.ticks * TICK_SAMPLES, static_cast<double>(count), 16 * TICK_SAMPLES / (PatternBitRate(c.pitch) / 60))
            << "speed " << c.speed << ", pitch " << +c.pitch;
        EXPECT_NEAR(c.fundamental, FundamentalOf(player.Heard(), first, count), 2.0)
            << "speed " << c.speed << ", pitch " << +c.pitch;
    }
}

// A timer set to 2 every tick never reaches 0: 1000 ticks without a gap,
// across the ring's end more than once, with a device that takes its samples
// in periods of 20 ms as Wine's mixer does and a tick that comes a tick late.
// The tick after the last one finds the timer at 0.
TEST(PatternStream, TimerSetEveryTickSoundsOnWithoutAGapAcrossTheRingsEnd)
{
    CPlayer player;
    player.m_Pattern = ONES;
    player.m_Granule = 441;
    for (int tick = 0; tick < 1000; ++tick) {
        player.Tick(2, false, tick == 500 ? 1 : 0);
    }
    const size_t end = player.Now();
    for (int tick = 0; tick < 10; ++tick) {
        player.Tick();
    }
    ASSERT_GT(end, 2 * STREAM_SAMPLES);
    const auto bursts = Bursts(player.Heard(), 1);
    ASSERT_EQ(1u, bursts.size()) << Describe(bursts);
    EXPECT_EQ(end, bursts[0].second);
    EXPECT_TRUE(AllAre(player.Heard(), 0, end, HIGH));
}

// Ticks up to the lead late: the device never runs out of samples.
TEST(PatternStream, TicksLateByLessThanTheLeadLeaveNoGap)
{
    CPlayer player;
    player.m_Pattern = ONES;
    const double late = (STREAM_LEAD - WRITE_LEAD) / TICK_SAMPLES - 1.5;
    player.Tick(255, false, late);
    for (int tick = 1; tick < 30; ++tick) {
        player.Tick(-1, false, late);
    }
    EXPECT_TRUE(AllAre(player.Heard(), 0, player.Now(), HIGH));
}

// A tick whose cursors the device cannot tell writes nothing; the lead
// carries the burst over it, which goes on unbroken.
TEST(PatternStream, ATickWithoutTheCursorsLeavesTheBurstAsItWas)
{
    CPlayer player;
    player.m_Pattern = ONES;
    player.Tick(60);
    for (int tick = 1; tick < 40; ++tick) {
        player.m_Ring.m_CursorsFail = tick == 10;
        player.Tick();
    }
    EXPECT_TRUE(AllAre(player.Heard(), 0, player.Now(), HIGH));
}

// F002 and FX3A sound from the write cursor on: a tick's samples and the
// device's lead after the tick that made them.
TEST(PatternStream, PatternAndPitchChangesSoundFromTheWriteCursorOn)
{
    CPlayer player;
    player.m_Pattern = ONES;
    player.Tick(60);
    for (int tick = 1; tick < 10; ++tick) {
        player.Tick();
    }
    const size_t change = player.Now();
    player.m_Pattern = ZEROS;
    for (int tick = 10; tick < 20; ++tick) {
        player.Tick();
    }
    EXPECT_TRUE(AllAre(player.Heard(), 0, change + WRITE_LEAD, HIGH));
    EXPECT_TRUE(AllAre(player.Heard(), change + WRITE_LEAD, player.Now(), PATTERN_LOW));

    player.m_Pattern = EIGHT_ON_EIGHT_OFF;
    player.m_Pitch = 112;
    const size_t before = player.Now();
    for (int tick = 20; tick < 40; ++tick) {
        player.Tick();
    }
    const size_t pitch = player.Now();
    player.m_Pitch = 64;
    for (int tick = 40; tick < 59; ++tick) {
        player.Tick();
    }
    EXPECT_NEAR(500, FundamentalOf(player.Heard(), before + WRITE_LEAD, pitch - before), 2.0);
    EXPECT_NEAR(250, FundamentalOf(player.Heard(), pitch + WRITE_LEAD, player.Now() - pitch - WRITE_LEAD), 2.0);
    const auto bursts = Bursts(player.Heard());
    ASSERT_EQ(2u, bursts.size()) << Describe(bursts);
}

// The timer set to 0 or run out, or the sound switched off (which is also what
// the classic machine's stream sees): silence from that tick on, and the
// sound again when it is switched on while the timer runs.
TEST(PatternStream, TimerAtZeroOrTheSoundOffStopsTheBurstAtItsTick)
{
    struct {
        const char* name;
        int start;      // the timer's first value
        int setToZero;  // the tick that sets it to 0, or -1
        int soundOff;   // the tick whose sound is off, or -1
        int stop;       // the tick of the silence
    } const cases[] = {{"TimerRunsOut", 10, -1, -1, 9}, {"TimerSetToZero", 60, 10, -1, 10}, {"SoundOff", 60, -1, 10, 10}};
    for (const auto& c : cases) {
        CPlayer player;
        player.m_Pattern = ONES;
        size_t stop = 0;
        size_t again = 0;
        for (int tick = 0; tick < 30; ++tick) {
            player.m_Audible = tick != c.soundOff;
            if (tick == c.stop) {
                stop = player.Now();
            }
            if (tick == c.soundOff + 1) {
                again = player.Now();
            }
            player.Tick(tick == 0 ? c.start : tick == c.setToZero ? 0 : -1);
        }
        EXPECT_TRUE(AllAre(player.Heard(), 0, stop, HIGH)) << c.name;
        if (c.soundOff < 0) {
            EXPECT_TRUE(AllAre(player.Heard(), stop, player.Now(), PATTERN_LOW)) << c.name;
        } else {
            EXPECT_TRUE(AllAre(player.Heard(), stop, again, PATTERN_LOW)) << c.name;
            EXPECT_TRUE(AllAre(player.Heard(), again, player.Now(), HIGH)) << c.name;
        }
    }
}

// At pitch 64 a bit lasts 5.5 samples: a burst that starts at the machine's
// position 4 of 8 on, 8 off sounds 4 bits high first, and a timer set where
// the machine's position is back at 0 starts the pattern from its first bit
// at the write cursor.
TEST(PatternStream, BurstsAndRestartsStartWhereTheMachinesPositionIs)
{
    CPlayer player;
    player.m_Position = 4;
    player.Tick(60);
    const std::vector<uint8_t>& heard = player.Heard();
    EXPECT_TRUE(AllAre(heard, 0, 21, HIGH));
    EXPECT_TRUE(AllAre(heard, 23, 65, PATTERN_LOW));

    player.Tick();
    const size_t restart = player.Now() + WRITE_LEAD;
    player.m_Position = 0;
    player.Tick(60, true);
    player.Tick();
    EXPECT_TRUE(AllAre(heard, restart, restart + 44, HIGH));
    EXPECT_TRUE(AllAre(heard, restart + 45, restart + 88, PATTERN_LOW));
}

// Ticks that stop (a modal box) while the timer holds 254, in the ring's
// second lap: the sound runs on to the lead's end, then the ring is silent
// (the first lap's samples too) and stops at its end, however long the device
// plays on. The timer set again sounds again.
TEST(PatternStream, StoppedTicksLeaveTheSoundAtTheLeadsEndAndTheRingSilent)
{
    CPlayer player;
    for (int tick = 0; tick < 400; ++tick) {
        player.Tick(255);
    }
    ASSERT_GT(player.Now(), STREAM_SAMPLES);
    const size_t lastTick = player.Now();
    player.Tick(255);
    player.m_Ring.Take(20 * static_cast<size_t>(PATTERN_SAMPLE_RATE));
    EXPECT_FALSE(player.m_Ring.m_Playing);
    const auto bursts = Bursts(player.Heard());
    ASSERT_EQ(1u, bursts.size()) << Describe(bursts);
    EXPECT_LE(bursts[0].second, lastTick + WRITE_LEAD + STREAM_LEAD);
    EXPECT_GT(bursts[0].second, lastTick + WRITE_LEAD + STREAM_LEAD - 100);

    player.m_Ticks = static_cast<double>(player.Now()) / TICK_SAMPLES;
    const size_t resumed = player.Now();
    player.Tick();
    player.Tick();
    EXPECT_TRUE(AllAre(player.Heard(), resumed, player.Now(), PATTERN_LOW));
    player.Tick(30);
    player.Tick();
    EXPECT_EQ(2u, Bursts(player.Heard()).size());
}

// A timer set lower takes back what was written beyond its new end: with the
// ticks stopped after it, the sound ends there.
TEST(PatternStream, TimerSetLowerTakesBackTheSamplesBeyondItsEnd)
{
    CPlayer player;
    player.m_Pattern = ONES;
    player.Tick(60);
    player.Tick();
    const size_t set = player.Now();
    player.Tick(3);
    player.m_Ring.Take(STREAM_SAMPLES);
    const auto bursts = Bursts(player.Heard());
    ASSERT_EQ(1u, bursts.size()) << Describe(bursts);
    EXPECT_EQ(set + WRITE_LEAD + static_cast<size_t>(std::llround((2 + STREAM_SLACK_TICKS) * TICK_SAMPLES)),
              bursts[0].second);
}
