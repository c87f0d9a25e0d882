#pragma once

#include <windows.h>
#include <dsound.h>

#include <cstddef>
#include <cstdint>

#include "PatternStream.h"

class CSoundRing;

// Writes count bytes into a part of a locked buffer, the bytes from offset on.
using BufferFill = void (*)(uint8_t* part, size_t offset, size_t count, const void* source);

// Creates buffer for the description and fills all of it through Lock and
// Unlock; every failure is fatal, with the beep's texts.
void CreateFilledBuffer(IDirectSound8* device, const DSBUFFERDESC& description, IDirectSoundBuffer*& buffer,
                        BufferFill fill, const void* source);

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
