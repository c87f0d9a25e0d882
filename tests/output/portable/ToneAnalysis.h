#pragma once

#include <cstddef>
#include <cstdint>

// The tone of unsigned 8-bit samples at the beep's rate, BEEP_SAMPLE_RATE.

// The amplitude of the component at the frequency: one DFT term, the mean
// taken off.
double Amplitude(const uint8_t* samples, size_t count, double frequency);

// The frequency with the strongest component from low to high, in 1 Hz steps.
double Fundamental(const uint8_t* samples, size_t count, double low, double high);
