#include "SoundRing.h"

#include <cstring>

#include "Sound.h"

CSoundRing::CSoundRing(IDirectSound8* device) : m_Buffer(nullptr)
{
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = PATTERN_SAMPLE_RATE;
    format.nAvgBytesPerSec = PATTERN_SAMPLE_RATE;
    format.nBlockAlign = 1;
    format.wBitsPerSample = 8;

    // The play cursor as the device plays, not as far as it has mixed ahead.
    DSBUFFERDESC description = {};
    description.dwSize = sizeof(description);
    description.dwFlags = DSBCAPS_GETCURRENTPOSITION2;
    description.dwBufferBytes = STREAM_SAMPLES;
    description.lpwfxFormat = &format;
    CreateFilledBuffer(
        device, description, m_Buffer,
        [](uint8_t* part, size_t, size_t count, const void*) { memset(part, PATTERN_LOW, count); }, nullptr);
}

CSoundRing::~CSoundRing()
{
    if (m_Buffer != nullptr) {
        m_Buffer->Release();
    }
}

// While the machine runs, a call that fails loses the sound of a tick, as a
// beep that cannot play is lost: nothing is reported.
bool CSoundRing::Playing()
{
    DWORD status = 0;
    return SUCCEEDED(m_Buffer->GetStatus(&status)) && (status & DSBSTATUS_PLAYING) != 0;
}

bool CSoundRing::Cursors(size_t& play, size_t& write)
{
    DWORD playCursor = 0;
    DWORD writeCursor = 0;
    if (FAILED(m_Buffer->GetCurrentPosition(&playCursor, &writeCursor))) {
        return false;
    }
    play = playCursor;
    write = writeCursor;
    return true;
}

bool CSoundRing::Lock(size_t offset, size_t count, RingSpan& span)
{
    void* first = nullptr;
    DWORD firstSize = 0;
    void* second = nullptr;
    DWORD secondSize = 0;
    if (FAILED(m_Buffer->Lock(static_cast<DWORD>(offset), static_cast<DWORD>(count), &first, &firstSize, &second,
                              &secondSize, 0))) {
        return false;
    }
    span = {static_cast<uint8_t*>(first), firstSize, static_cast<uint8_t*>(second), secondSize};
    return true;
}

void CSoundRing::Unlock(const RingSpan& span)
{
    m_Buffer->Unlock(span.first, static_cast<DWORD>(span.firstCount), span.second, static_cast<DWORD>(span.secondCount));
}

void CSoundRing::Start()
{
    m_Buffer->SetCurrentPosition(0);
    m_Buffer->Play(0, 0, 0);
}

// A buffer that plays takes the flags of the latest Play.
void CSoundRing::SetLooping(bool looping)
{
    m_Buffer->Play(0, 0, looping ? DSBPLAY_LOOPING : 0);
}

void CSoundRing::Stop()
{
    m_Buffer->Stop();
}
