// XO-CHIP's streaming buffer: each failure of its set-up ends the program with
// the beep's texts (a device that fails where asked to), and over the test
// runner's device (cmake/wine-display.sh) it is silent at first and plays,
// loops and stops as the stream asks.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "MachineTestHost.h"
#include "Sound.h"
#include "SoundRing.h"

namespace {

enum class Failing { NOTHING, CREATE, LOCK, UNLOCK };

// The buffer of the failing device: its samples in memory, Lock and Unlock
// as the device is told; the other calls are not the set-up's.
class CFailingBuffer : public IDirectSoundBuffer {
public:
    explicit CFailingBuffer(Failing failing) : m_Failing(failing), m_Samples(STREAM_SAMPLES, 0x3C) {}
    virtual ~CFailingBuffer() = default;

    STDMETHOD(QueryInterface)(REFIID, void**) override { return E_NOINTERFACE; }
    STDMETHOD_(ULONG, AddRef)() override { return ++m_References; }
    STDMETHOD_(ULONG, Release)() override { return --m_References; }
    STDMETHOD(GetCaps)(LPDSBCAPS) override { return E_NOTIMPL; }
    STDMETHOD(GetCurrentPosition)(LPDWORD, LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetFormat)(LPWAVEFORMATEX, DWORD, LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetVolume)(LPLONG) override { return E_NOTIMPL; }
    STDMETHOD(GetPan)(LPLONG) override { return E_NOTIMPL; }
    STDMETHOD(GetFrequency)(LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetStatus)(LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(Initialize)(LPDIRECTSOUND, LPCDSBUFFERDESC) override { return E_NOTIMPL; }
    STDMETHOD(Lock)(DWORD offset, DWORD bytes, LPVOID* first, LPDWORD firstSize, LPVOID* second, LPDWORD secondSize,
                    DWORD) override
    {
        if (m_Failing == Failing::LOCK || offset != 0 || bytes != m_Samples.size()) {
            return DSERR_INVALIDPARAM;
        }
        *first = m_Samples.data();
        *firstSize = bytes;
        *second = nullptr;
        *secondSize = 0;
        return DS_OK;
    }
    STDMETHOD(Play)(DWORD, DWORD, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(SetCurrentPosition)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(SetFormat)(LPCWAVEFORMATEX) override { return E_NOTIMPL; }
    STDMETHOD(SetVolume)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(SetPan)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(SetFrequency)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(Stop)() override { return E_NOTIMPL; }
    STDMETHOD(Unlock)(LPVOID, DWORD, LPVOID, DWORD) override
    {
        return m_Failing == Failing::UNLOCK ? DSERR_INVALIDPARAM : DS_OK;
    }
    STDMETHOD(Restore)() override { return E_NOTIMPL; }

    Failing m_Failing;
    std::vector<uint8_t> m_Samples;
    ULONG m_References = 1;
};

class CFailingDevice : public IDirectSound8 {
public:
    explicit CFailingDevice(Failing failing) : m_Buffer(failing) {}
    virtual ~CFailingDevice() = default;

    STDMETHOD(QueryInterface)(REFIID, void**) override { return E_NOINTERFACE; }
    STDMETHOD_(ULONG, AddRef)() override { return 1; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(CreateSoundBuffer)(LPCDSBUFFERDESC description, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN) override
    {
        m_Description = *description;
        m_Format = *description->lpwfxFormat;
        if (m_Buffer.m_Failing == Failing::CREATE) {
            return DSERR_INVALIDPARAM;
        }
        *buffer = &m_Buffer;
        return DS_OK;
    }
    STDMETHOD(GetCaps)(LPDSCAPS) override { return E_NOTIMPL; }
    STDMETHOD(DuplicateSoundBuffer)(LPDIRECTSOUNDBUFFER, LPDIRECTSOUNDBUFFER*) override { return E_NOTIMPL; }
    STDMETHOD(SetCooperativeLevel)(HWND, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(Compact)() override { return E_NOTIMPL; }
    STDMETHOD(GetSpeakerConfig)(LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(SetSpeakerConfig)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(Initialize)(LPCGUID) override { return E_NOTIMPL; }
    STDMETHOD(VerifyCertification)(LPDWORD) override { return E_NOTIMPL; }

    CFailingBuffer m_Buffer;
    DSBUFFERDESC m_Description = {};
    WAVEFORMATEX m_Format = {};
};

// The text of the fatal error that the set-up ends with, or "" when it returns.
std::string SetUpFatalText(CFailingDevice& device)
{
    ResetHost();
    try {
        CSoundRing ring(&device);
    } catch (const FatalErrorThrown& error) {
        return error.what();
    }
    return "";
}

TEST(SoundRing, EachFailureOfTheSetUpEndsWithTheBeepsText)
{
    struct {
        Failing failing;
        const char* text;
    } const cases[] = {{Failing::CREATE, "Konnte Sound-Buffer nicht erzeugen!"},
                       {Failing::LOCK, "Konnte Sound-Buffer nicht sperren!"},
                       {Failing::UNLOCK, "Konnte Sound-Buffer nicht entsperren!"},
                       {Failing::NOTHING, ""}};
    for (const auto& c : cases) {
        CFailingDevice device(c.failing);
        EXPECT_EQ(c.text, SetUpFatalText(device));
        EXPECT_TRUE(g_Host.warnings.empty());
    }
}

// The beep's format, a ring the stream's size, the play cursor where the
// device plays, and silence in all of it.
TEST(SoundRing, IsTheStreamsSizeInTheBeepsFormatAndSilent)
{
    CFailingDevice device(Failing::NOTHING);
    ASSERT_EQ("", SetUpFatalText(device));
    EXPECT_EQ(STREAM_SAMPLES, device.m_Description.dwBufferBytes);
    EXPECT_EQ(static_cast<DWORD>(DSBCAPS_GETCURRENTPOSITION2), device.m_Description.dwFlags);
    EXPECT_EQ(WAVE_FORMAT_PCM, device.m_Format.wFormatTag);
    EXPECT_EQ(1, device.m_Format.nChannels);
    EXPECT_EQ(PATTERN_SAMPLE_RATE, device.m_Format.nSamplesPerSec);
    EXPECT_EQ(PATTERN_SAMPLE_RATE, device.m_Format.nAvgBytesPerSec);
    EXPECT_EQ(1, device.m_Format.nBlockAlign);
    EXPECT_EQ(8, device.m_Format.wBitsPerSample);
    EXPECT_EQ(std::vector<uint8_t>(STREAM_SAMPLES, PATTERN_LOW), device.m_Buffer.m_Samples);
}

// Over the real device: the sound object's ring plays once through from its
// start, loops or stops at its end as it is told while it plays, and stops.
TEST(SoundRing, PlaysLoopsAndStopsOverTheDevice)
{
    ResetHost();
    CSound sound(GetDesktopWindow());
    CSoundRing& ring = *sound.m_Ring;
    EXPECT_FALSE(ring.Playing());
    ring.Start();
    EXPECT_TRUE(ring.Playing());
    DWORD status = 0;
    ASSERT_EQ(DS_OK, ring.m_Buffer->GetStatus(&status));
    EXPECT_EQ(0u, status & DSBSTATUS_LOOPING);
    ring.SetLooping(true);
    ASSERT_EQ(DS_OK, ring.m_Buffer->GetStatus(&status));
    EXPECT_EQ(static_cast<DWORD>(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING), status);
    ring.SetLooping(false);
    ASSERT_EQ(DS_OK, ring.m_Buffer->GetStatus(&status));
    EXPECT_EQ(static_cast<DWORD>(DSBSTATUS_PLAYING), status);
    size_t play = STREAM_SAMPLES;
    size_t write = STREAM_SAMPLES;
    EXPECT_TRUE(ring.Cursors(play, write));
    EXPECT_LT(play, STREAM_SAMPLES);
    EXPECT_LT(write, STREAM_SAMPLES);
    ring.Stop();
    EXPECT_FALSE(ring.Playing());

    RingSpan span = {};
    ASSERT_TRUE(ring.Lock(0, STREAM_SAMPLES, span));
    EXPECT_EQ(STREAM_SAMPLES, span.firstCount + span.secondCount);
    EXPECT_EQ(std::vector<uint8_t>(STREAM_SAMPLES, PATTERN_LOW),
              std::vector<uint8_t>(span.first, span.first + span.firstCount));
    ring.Unlock(span);
    EXPECT_TRUE(g_Host.warnings.empty());
}

} // namespace
