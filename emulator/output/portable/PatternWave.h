#pragma once

#include <cstddef>
#include <cstdint>

#include "BeepWave.h"

// The sound of an XO-CHIP program: its audio pattern of 128 bits (the first
// byte's bit 7 first) played in a loop, a 1 bit high and a 0 bit low, as
// unsigned 8-bit mono samples in the beep's format, so that both sounds go
// through the same kind of DirectSound buffer with no conversion.

constexpr size_t PATTERN_BYTES = 16;
constexpr int PATTERN_BITS = 128;
constexpr unsigned PATTERN_SAMPLE_RATE = BEEP_SAMPLE_RATE;
// A 0 bit is the silence level: the pattern of zeros is silent, and a burst
// starts and ends without a step.
constexpr uint8_t PATTERN_LOW = 0x80;

// Bits a second at the pitch: 4000 × 2^((pitch − 64) / 48).
double PatternBitRate(uint8_t pitch);

class CPatternWave {
public:
    CPatternWave();

    // Writes count samples of the pattern at the pitch from the position on
    // and moves the position past them, so that the next call goes on where
    // this one ended.
    void Fill(const uint8_t pattern[PATTERN_BYTES], uint8_t pitch, uint8_t* samples, size_t count);

    // Back to the first bit: when the sound timer reaches 0 or is set to 0.
    void Restart();

    double m_Position; // in bits from the first: 0 <= m_Position < PATTERN_BITS
    uint8_t m_High;    // the level of a 1 bit
};
