#pragma once

#include <windows.h>
#include <dsound.h>

// The beep: one DirectSound secondary buffer filled from a RIFF/WAVE image.
class CSound {
public:
    explicit CSound(HWND window);
    virtual ~CSound();

    // Parses the image and fills m_Buffer with its samples; every failure is fatal.
    void LoadWave(const unsigned char* image);

    // Restarts the buffer from its first sample.
    void Play(bool looping);

    IDirectSound8* m_Device;
    IDirectSoundBuffer* m_Buffer;
};
