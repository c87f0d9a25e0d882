#pragma once

#include <windows.h>
#include <dsound.h>

#include "PatternStream.h"

class CSoundRing;

// The beep: one DirectSound secondary buffer filled from a RIFF/WAVE image.
// XO-CHIP's audio pattern: a second one that the stream writes a tick ahead.
class CSound {
public:
    explicit CSound(HWND window);
    virtual ~CSound();

    // Parses the image and fills m_Buffer with its samples; every failure is fatal.
    void LoadWave(const unsigned char* image);

    // Restarts the buffer from its first sample.
    void Play(bool looping);

    // XO-CHIP's FX18 (CPatternStream::TimerSet), and what the machine sounds
    // after each tick.
    void SetPatternTimer(bool fromFirstBit);
    void PlayPattern(const PatternSound& sound);

    IDirectSound8* m_Device;
    IDirectSoundBuffer* m_Buffer;
    CSoundRing* m_Ring;
    CPatternStream m_Stream;
};
