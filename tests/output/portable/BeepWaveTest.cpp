// The built-in beep image: its header, and the tone its samples make.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "BeepWave.h"
#include "ToneAnalysis.h"

namespace {

// Reads the beep image in two ways: the little-endian readers check the header fields at fixed
// offsets, and the sample helpers pass everything after the header to the tone analysis. The tone
// test finds the fundamental first, then measures each overtone at a multiple of it and relative
// to its strength. The tests only read the shared image, so their order does not matter.
constexpr size_t HEADER_SIZE = 44;
constexpr size_t SAMPLE_COUNT = 2292;

uint32_t Dword(size_t offset)
{
    // Each byte is widened before its shift: as a promoted int, a top byte of 0x80 or more would
    // reach the sign bit. The bytes 22 56 00 00 give 0x5622, which is 22050.
    return static_cast<uint32_t>(g_BeepWave[offset]) | static_cast<uint32_t>(g_BeepWave[offset + 1]) << 8 |
           static_cast<uint32_t>(g_BeepWave[offset + 2]) << 16 | static_cast<uint32_t>(g_BeepWave[offset + 3]) << 24;
}

uint16_t Word(size_t offset)
{
    return static_cast<uint16_t>(g_BeepWave[offset] | g_BeepWave[offset + 1] << 8);
}

const unsigned char* Samples()
{
    return g_BeepWave + HEADER_SIZE;
}

double Amplitude(double frequency)
{
    // The leading :: reaches the global three-argument function, which this function's own name
    // hides here.
    return ::Amplitude(Samples(), SAMPLE_COUNT, frequency);
}

// The frequency between 800 and 1100 Hz with the strongest component.
double Fundamental()
{
    return ::Fundamental(Samples(), SAMPLE_COUNT, 800, 1100);
}

double Decibels(double ratio)
{
    // The factor 20 is for amplitudes, not powers: a ratio of 0.01 gives -40 dB.
    return 20 * log10(ratio);
}

} // namespace

TEST(BeepWave, HeaderIsPcm22050HzMono8BitWithOneDataChunk)
{
    static_assert(BEEP_WAVE_SIZE == 2336, "the image is 2336 bytes");
    EXPECT_EQ(0, memcmp(g_BeepWave + 0, "RIFF", 4));
    // The RIFF size leaves out its own 8-byte chunk header: 2336 - 8 = 2328.
    EXPECT_EQ(BEEP_WAVE_SIZE - 8, Dword(4));
    EXPECT_EQ(0, memcmp(g_BeepWave + 8, "WAVE", 4));
    EXPECT_EQ(0, memcmp(g_BeepWave + 12, "fmt ", 4));
    EXPECT_EQ(16u, Dword(16));
    EXPECT_EQ(1, Word(20));      // PCM
    EXPECT_EQ(1, Word(22));      // mono
    EXPECT_EQ(22050u, Dword(24));
    // Bytes per second: 22050 samples of one byte in one channel.
    EXPECT_EQ(22050u, Dword(28));
    EXPECT_EQ(1, Word(32));
    EXPECT_EQ(8, Word(34));
    EXPECT_EQ(0, memcmp(g_BeepWave + 36, "data", 4));
    EXPECT_EQ(SAMPLE_COUNT, Dword(40));
    EXPECT_EQ(BEEP_WAVE_SIZE, HEADER_SIZE + SAMPLE_COUNT);
}

TEST(BeepWave, SamplesStayWithinRangeAroundTheSilenceLevel)
{
    const auto [low, high] = std::minmax_element(Samples(), Samples() + SAMPLE_COUNT);
    EXPECT_GE(*low, 70);
    EXPECT_LE(*high, 176);

    double sum = 0, squares = 0;
    for (size_t n = 0; n < SAMPLE_COUNT; ++n) {
        sum += Samples()[n];
        squares += (Samples()[n] - 128.0) * (Samples()[n] - 128.0);
    }
    EXPECT_NEAR(122.0, sum / SAMPLE_COUNT, 1.0);
    EXPECT_NEAR(27.0, sqrt(squares / SAMPLE_COUNT), 1.5);
}

TEST(BeepWave, ToneNear928HzWithOddOvertonesOnly)
{
    const double f = Fundamental();
    EXPECT_NEAR(928.0, f, 6.0);
    const double first = Amplitude(f);
    // -19 dB is about 0.11 of the fundamental and -12 dB about 0.25, so the fifth harmonic is
    // stronger than the third.
    EXPECT_NEAR(-19.0, Decibels(Amplitude(3 * f) / first), 1.5);
    EXPECT_NEAR(-12.0, Decibels(Amplitude(5 * f) / first), 1.5);
    EXPECT_LT(Decibels(Amplitude(2 * f) / first), -40.0);
    EXPECT_LT(Decibels(Amplitude(4 * f) / first), -40.0);
}

TEST(BeepWave, LoudnessIsEvenFromFirstToLastSample)
{
    // RMS of each tenth of the sound against the whole: no fade in or out.
    constexpr size_t parts = 10;
    // Integer division gives 229 samples a part, so the last 2 of the 2292 are not measured.
    constexpr size_t length = SAMPLE_COUNT / parts;
    double rms[parts];
    for (size_t p = 0; p < parts; ++p) {
        double squares = 0;
        for (size_t n = p * length; n < (p + 1) * length; ++n) {
            // Deviations are taken from the mean of about 122, not from 128, so the constant
            // offset does not count as loudness.
            squares += (Samples()[n] - 122.0) * (Samples()[n] - 122.0);
        }
        rms[p] = sqrt(squares / length);
    }
    const auto [quietest, loudest] = std::minmax_element(rms, rms + parts);
    EXPECT_LT(*loudest / *quietest, 1.05) << "first tenth " << rms[0] << ", last tenth " << rms[parts - 1];
}
