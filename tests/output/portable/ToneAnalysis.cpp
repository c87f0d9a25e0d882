/*
 * Measures the tone in 8-bit samples by correlating them, with their mean removed, against a
 * cosine and a sine of one frequency. The search for the strongest frequency repeats that whole
 * measurement for each candidate.
 */
#include "ToneAnalysis.h"

#include <cmath>

#include "BeepWave.h"

namespace {

constexpr double PI = 3.14159265358979323846;

} // namespace

// The phase turns by a rotation per sample.
double Amplitude(const uint8_t* samples, size_t count, double frequency)
{
    double mean = 0;
    for (size_t n = 0; n < count; ++n) {
        mean += samples[n];
    }
    mean /= static_cast<double>(count);
    const double turn = 2 * PI * frequency / BEEP_SAMPLE_RATE;
    const double c = cos(turn), s = sin(turn);
    double re = 0, im = 0, pc = 1, ps = 0;
    for (size_t n = 0; n < count; ++n) {
        re += (samples[n] - mean) * pc;
        im += (samples[n] - mean) * ps;
        // Held back in next because the sine below still needs the old cosine.
        const double next = pc * c - ps * s;
        ps = ps * c + pc * s;
        pc = next;
    }
    return 2 * sqrt(re * re + im * im) / static_cast<double>(count);
}

double Fundamental(const uint8_t* samples, size_t count, double low, double high)
{
    // Below zero, so that silence with amplitude 0 still yields low; equal amplitudes keep the
    // lower frequency.
    double best = 0, bestAmplitude = -1;
    for (double f = low; f <= high; f += 1) {
        const double a = Amplitude(samples, count, f);
        if (a > bestAmplitude) {
            bestAmplitude = a;
            best = f;
        }
    }
    return best;
}
