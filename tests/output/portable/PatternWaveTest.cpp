// The samples of the audio pattern: the tone its bits make at a pitch, the
// order and length of its loop, and its levels against the beep's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "BeepWave.h"
#include "PatternWave.h"
#include "ToneAnalysis.h"

namespace {

constexpr uint8_t EIGHT_ON_EIGHT_OFF[PATTERN_BYTES] = {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00,
                                                       0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00};

std::vector<uint8_t> Samples(CPatternWave& wave, const uint8_t* pattern, uint8_t pitch, size_t count)
{
    std::vector<uint8_t> samples(count);
    wave.Fill(pattern, pitch, samples.data(), count);
    return samples;
}

// The strongest frequency from 100 to 2000 Hz.
double Fundamental(const std::vector<uint8_t>& samples)
{
    return ::Fundamental(samples.data(), samples.size(), 100, 2000);
}

} // namespace

TEST(PatternWave, BitRateDoublesEvery48Steps)
{
    EXPECT_DOUBLE_EQ(4000.0, PatternBitRate(64));
    EXPECT_DOUBLE_EQ(8000.0, PatternBitRate(112));
    EXPECT_DOUBLE_EQ(2000.0, PatternBitRate(16));
    EXPECT_NEAR(4000.0 * pow(2.0, -64.0 / 48.0), PatternBitRate(0), 1e-9);
    EXPECT_NEAR(4000.0 * pow(2.0, 191.0 / 48.0), PatternBitRate(255), 1e-6);
}

// Half a second of 8 bits on, 8 off: a period of 16 bits.
TEST(PatternWave, EightOnEightOffSoundsAtTheBitRateOverSixteen)
{
    struct {
        uint8_t pitch;
        double fundamental;
    } const cases[] = {{112, 500.0}, {64, 250.0}, {16, 125.0}};
    for (const auto& c : cases) {
        CPatternWave wave;
        const std::vector<uint8_t> samples = Samples(wave, EIGHT_ON_EIGHT_OFF, c.pitch, PATTERN_SAMPLE_RATE / 2);
        EXPECT_NEAR(c.fundamental, Fundamental(samples), 2.0) << "pitch " << int(c.pitch);
    }
}

// At 4000 bits a second a bit lasts 5.5125 samples and the loop 705.6.
TEST(PatternWave, FirstBitIsTheFirstBytesBit7AndTheLoopIs128Bits)
{
    uint8_t pattern[PATTERN_BYTES] = {0x80};
    CPatternWave wave;
    const std::vector<uint8_t> samples = Samples(wave, pattern, 64, 1500);
    for (size_t n = 0; n <= 4; ++n) {
        EXPECT_EQ(wave.m_High, samples[n]) << n;
    }
    EXPECT_GT(samples[5], PATTERN_LOW);
    EXPECT_LT(samples[5], wave.m_High);
    for (size_t n = 6; n <= 704; ++n) {
        ASSERT_EQ(PATTERN_LOW, samples[n]) << n;
    }
    EXPECT_GT(samples[705], PATTERN_LOW); // the loop's end and its first bit again
    for (size_t n = 706; n <= 710; ++n) {
        EXPECT_EQ(wave.m_High, samples[n]) << n;
    }
    EXPECT_EQ(PATTERN_LOW, samples[712]);
}

TEST(PatternWave, SwingsAsFarAsTheBeepBetweenSilenceAndHigh)
{
    const unsigned char* beep = g_BeepWave + BEEP_SAMPLES_OFFSET;
    const auto [lowest, highest] = std::minmax_element(beep, beep + BEEP_SAMPLE_COUNT);
    CPatternWave wave;
    EXPECT_EQ(0x80, PATTERN_LOW);
    EXPECT_EQ(PATTERN_LOW + (*highest - *lowest), wave.m_High);

    uint8_t ones[PATTERN_BYTES];
    std::fill(ones, ones + PATTERN_BYTES, 0xFF);
    const std::vector<uint8_t> high = Samples(wave, ones, 64, 1000);
    EXPECT_TRUE(std::all_of(high.begin(), high.end(), [&](uint8_t s) { return s == wave.m_High; }));
}

TEST(PatternWave, ZeroPatternIsSilentAtEveryPitch)
{
    const uint8_t zeros[PATTERN_BYTES] = {};
    for (int pitch : {0, 64, 112, 255}) {
        CPatternWave wave;
        const std::vector<uint8_t> samples = Samples(wave, zeros, static_cast<uint8_t>(pitch), 2000);
        EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](uint8_t s) { return s == PATTERN_LOW; }))
            << "pitch " << pitch;
    }
}

// Above the sample rate the bits blend: 0x55... at pitch 255 (2.87 bits a
// sample) stays between the levels, about half way on average.
TEST(PatternWave, BitsShorterThanASampleBlend)
{
    uint8_t alternate[PATTERN_BYTES];
    std::fill(alternate, alternate + PATTERN_BYTES, 0x55);
    CPatternWave wave;
    const std::vector<uint8_t> samples = Samples(wave, alternate, 255, 4000);
    double mean = 0;
    for (uint8_t s : samples) {
        EXPECT_GE(s, PATTERN_LOW);
        EXPECT_LE(s, wave.m_High);
        mean += s;
    }
    mean /= static_cast<double>(samples.size());
    EXPECT_NEAR((PATTERN_LOW + wave.m_High) / 2.0, mean, 1.0);
}

// Two calls make what one call of both their lengths makes, across the
// loop's end, and the pitch of the second call goes on from the position.
TEST(PatternWave, GoesOnAcrossCallsAndRestartsAtTheFirstBit)
{
    CPatternWave whole;
    const std::vector<uint8_t> once = Samples(whole, EIGHT_ON_EIGHT_OFF, 112, 2000);
    CPatternWave halves;
    std::vector<uint8_t> twice = Samples(halves, EIGHT_ON_EIGHT_OFF, 112, 1000);
    const std::vector<uint8_t> second = Samples(halves, EIGHT_ON_EIGHT_OFF, 112, 1000);
    twice.insert(twice.end(), second.begin(), second.end());
    EXPECT_EQ(once, twice);
    EXPECT_DOUBLE_EQ(whole.m_Position, halves.m_Position);
    EXPECT_NEAR(fmod(2000 * 8000.0 / PATTERN_SAMPLE_RATE, PATTERN_BITS), whole.m_Position, 1e-9);

    const double before = halves.m_Position;
    Samples(halves, EIGHT_ON_EIGHT_OFF, 64, 100);
    EXPECT_NEAR(fmod(before + 100 * 4000.0 / PATTERN_SAMPLE_RATE, PATTERN_BITS), halves.m_Position, 1e-9);

    halves.Restart();
    EXPECT_EQ(0.0, halves.m_Position);
    CPatternWave fresh;
    EXPECT_EQ(Samples(fresh, EIGHT_ON_EIGHT_OFF, 112, 500), Samples(halves, EIGHT_ON_EIGHT_OFF, 112, 500));
}
