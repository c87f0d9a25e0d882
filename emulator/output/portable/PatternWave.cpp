#include "PatternWave.h"

#include <algorithm>
#include <cmath>

namespace {

bool PatternBit(const uint8_t pattern[PATTERN_BYTES], int bit)
{
    return (pattern[bit / 8] >> (7 - bit % 8)) & 1;
}

// As loud as the beep: the square swings as far as the beep's samples do.
uint8_t HighLevel()
{
    const unsigned char* samples = g_BeepWave + BEEP_SAMPLES_OFFSET;
    const auto [lowest, highest] = std::minmax_element(samples, samples + BEEP_SAMPLE_COUNT);
    return static_cast<uint8_t>(std::min(0xFF, PATTERN_LOW + (*highest - *lowest)));
}

} // namespace

double PatternBitRate(uint8_t pitch)
{
    return 4000.0 * std::pow(2.0, (pitch - 64) / 48.0);
}

CPatternWave::CPatternWave() : m_Position(0), m_High(HighLevel())
{
}

// A sample takes the mean level of the bits over its span of time: a bit's
// edge falls between samples where it falls (at 8000 bits a second a bit
// lasts 2.76 samples), and above the sample rate (pitch 183 on) the bits
// blend instead of some being skipped.
void CPatternWave::Fill(const uint8_t pattern[PATTERN_BYTES], uint8_t pitch, uint8_t* samples, size_t count)
{
    const double step = PatternBitRate(pitch) / PATTERN_SAMPLE_RATE;
    for (size_t n = 0; n < count; ++n) {
        const double end = m_Position + step;
        double high = 0;
        for (double at = m_Position; at < end;) {
            const int bit = static_cast<int>(at);
            const double edge = std::min(end, bit + 1.0);
            if (PatternBit(pattern, bit % PATTERN_BITS)) {
                high += edge - at;
            }
            at = edge;
        }
        samples[n] = static_cast<uint8_t>(PATTERN_LOW + std::lround(high / step * (m_High - PATTERN_LOW)));
        m_Position = end < PATTERN_BITS ? end : end - PATTERN_BITS;
    }
}

void CPatternWave::Restart()
{
    m_Position = 0;
}
