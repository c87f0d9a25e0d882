#pragma once

#include <cstddef>

// The built-in beep: a complete RIFF/WAVE image (PCM, 22050 Hz, 8-bit mono,
// 2292 samples, about 0.104 s).
constexpr size_t BEEP_WAVE_SIZE = 2336;

extern const unsigned char g_BeepWave[BEEP_WAVE_SIZE];

// Its samples: where they start in the image, how many, how many a second.
constexpr size_t BEEP_SAMPLES_OFFSET = 44;
constexpr size_t BEEP_SAMPLE_COUNT = 2292;
constexpr unsigned BEEP_SAMPLE_RATE = 22050;
