#pragma once

#include <windows.h>
#include <dsound.h>

#include "PatternStream.h"

// XO-CHIP's streaming buffer: a second DirectSound secondary buffer of
// STREAM_SAMPLES samples in the beep's format, silent until the stream writes
// to it.
class CSoundRing : public CSampleRing {
public:
    // Creates the buffer and fills it with silence; every failure is fatal.
    explicit CSoundRing(IDirectSound8* device);
    virtual ~CSoundRing();

    bool Playing() override;
    bool Cursors(size_t& play, size_t& write) override;
    bool Lock(size_t offset, size_t count, RingSpan& span) override;
    void Unlock(const RingSpan& span) override;
    void Start() override;
    void SetLooping(bool looping) override;
    void Stop() override;

    IDirectSoundBuffer* m_Buffer;
};
