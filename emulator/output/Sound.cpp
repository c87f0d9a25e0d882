/*
 * Plays a built-in wave through DirectSound and passes pattern sounds on to a stream. The
 * constructor opens the device, turns the wave image in memory into a sound buffer and then
 * creates the ring on the same device. A failed DirectSound call or an unexpected wave header on
 * that way goes to FatalError, which does not return, so Play and PlayPattern use the buffer and
 * the ring without a check.
 */
#include "Sound.h"

#include <cstdint>
#include <cstring>

#include "BeepWave.h"
#include "MachineHost.h"
#include "SoundRing.h"

namespace {

// Put together from single little-endian bytes, so the position in the image needs no alignment.
uint32_t ReadDword(const unsigned char* at)
{
    // The casts come before the shifts: a top byte of 0x80 or more, shifted by 24 as an int, would
    // not fit its positive range.
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

uint16_t ReadWord(const unsigned char* at)
{
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

// The array of 5 takes exactly four characters and their terminator. The first character lands in
// the lowest byte, as ReadDword reads it: "RIFF" gives 0x46464952.
constexpr uint32_t FourCC(const char (&id)[5])
{
    return static_cast<uint32_t>(static_cast<unsigned char>(id[0])) |
           static_cast<uint32_t>(static_cast<unsigned char>(id[1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(id[2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(id[3])) << 24;
}

} // namespace

void CreateFilledBuffer(IDirectSound8* device, const DSBUFFERDESC& description, IDirectSoundBuffer*& buffer,
                        BufferFill fill, const void* source)
{
    if (FAILED(device->CreateSoundBuffer(&description, &buffer, nullptr))) {
        FatalError("Konnte Sound-Buffer nicht erzeugen!");
    }
    void* first = nullptr;
    DWORD firstSize = 0;
    void* second = nullptr;
    DWORD secondSize = 0;
    // Lock may hand out the range in two pieces; second stays null when one piece covers it all.
    if (FAILED(buffer->Lock(0, description.dwBufferBytes, &first, &firstSize, &second, &secondSize, 0))) {
        FatalError("Konnte Sound-Buffer nicht sperren!");
    }
    // fill is told where its piece starts in the whole sound: of 1000 bytes locked as 600 and 400,
    // the second call gets offset 600.
    size_t offset = 0;
    if (first != nullptr) {
        fill(static_cast<uint8_t*>(first), 0, firstSize, source);
        offset = firstSize;
    }
    if (second != nullptr) {
        fill(static_cast<uint8_t*>(second), offset, secondSize, source);
    }
    if (FAILED(buffer->Unlock(first, firstSize, second, secondSize))) {
        FatalError("Konnte Sound-Buffer nicht entsperren!");
    }
}

CSound::CSound(HWND window) : m_Device(nullptr), m_Buffer(nullptr), m_Ring(nullptr)
{
    if (FAILED(DirectSoundCreate8(nullptr, &m_Device, nullptr))) {
        FatalError("Konnte DirectSound nicht initialisieren!");
    }
    if (FAILED(m_Device->SetCooperativeLevel(window, DSSCL_NORMAL))) {
        FatalError("Konnte DirectSound nicht initialisieren!");
    }
    LoadWave(g_BeepWave);
    m_Ring = new CSoundRing(m_Device);
}

CSound::~CSound()
{
    // The buffer and the ring were made with the device, so they go before it is released.
    if (m_Device != nullptr) {
        if (m_Buffer != nullptr) {
            m_Buffer->Release();
        }
        delete m_Ring;
        m_Device->Release();
    }
}

void CSound::LoadWave(const unsigned char* image)
{
    // The chunks are expected at fixed places, not searched for: fmt at offset 12 and data right
    // behind it. Another chunk between them ends in FatalError.
    uint32_t id = ReadDword(image);
    if (id != FourCC("RIFF")) {
        FatalError("RIFF-ID not found in wave-file! (id = 0x%08x)", static_cast<unsigned>(id));
    }
    id = ReadDword(image + 8);
    if (id != FourCC("WAVE")) {
        FatalError("WAVE-ID not found in wave-file! (id = 0x%08x)", static_cast<unsigned>(id));
    }
    id = ReadDword(image + 12);
    if (id != FourCC("fmt ")) {
        FatalError("fmt -ID not found in wave-file! (id = 0x%08x)", static_cast<unsigned>(id));
    }
    const uint32_t fmtSize = ReadDword(image + 16);

    // A 16-byte fmt chunk has no cbSize: the two bytes after it belong to the next chunk.
    WAVEFORMATEX format = {};
    format.wFormatTag = ReadWord(image + 20);
    format.nChannels = ReadWord(image + 22);
    format.nSamplesPerSec = ReadDword(image + 24);
    format.nAvgBytesPerSec = ReadDword(image + 28);
    format.nBlockAlign = ReadWord(image + 32);
    format.wBitsPerSample = ReadWord(image + 34);
    format.cbSize = fmtSize == 16 ? 0 : ReadWord(image + 36);
    if (format.wFormatTag != WAVE_FORMAT_PCM) {
        FatalError("Only WAVE_FORMAT_PCM is supported!");
    }
    // The body of fmt starts at 20, so the next chunk follows at 20 + fmtSize. With a size of 16,
    // the data id is at 36, its length at 40 and the samples at 44.
    id = ReadDword(image + 20 + fmtSize);
    if (id != FourCC("data")) {
        FatalError("data-ID not found in wave-file! (id = 0x%08x)", static_cast<unsigned>(id));
    }
    const uint32_t dataSize = ReadDword(image + 24 + fmtSize);
    const unsigned char* samples = image + 28 + fmtSize;

    static_assert(sizeof(DSBUFFERDESC) == 36, "DirectSound 7 buffer description");
    DSBUFFERDESC description = {};
    description.dwSize = sizeof(description);
    description.dwFlags = 0;
    description.dwBufferBytes = dataSize;
    description.lpwfxFormat = &format;
    CreateFilledBuffer(
        m_Device, description, m_Buffer,
        [](uint8_t* part, size_t offset, size_t count, const void* source) {
            memcpy(part, static_cast<const unsigned char*>(source) + offset, count);
        },
        samples);
}

void CSound::Play(bool looping)
{
    // Calling Play on a buffer that is still playing lets it run on, so the position is set back
    // first to make each beep start at its first sample.
    m_Buffer->SetCurrentPosition(0);
    m_Buffer->Play(0, 0, looping ? DSBPLAY_LOOPING : 0);
}

void CSound::SetPatternTimer(bool fromFirstBit)
{
    m_Stream.TimerSet(fromFirstBit);
}

void CSound::PlayPattern(const PatternSound& sound)
{
    m_Stream.Update(sound, *m_Ring);
}
