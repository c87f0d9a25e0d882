// CSound::LoadWave on damaged copies of the built-in image: each check gives
// its own fatal text, and the image itself passes every check. The sound
// device is the test runner's own (cmake/wine-display.sh).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "BeepWave.h"
#include "Sound.h"
#include "MachineTestHost.h"

namespace {

constexpr size_t SAMPLES_OFFSET = 44;
constexpr size_t SAMPLE_COUNT = 2292;

struct DamageCase {
    const char* name;
    size_t offset;
    std::vector<uint8_t> bytes;
    const char* text;
};

void PrintTo(const DamageCase& c, std::ostream* out)
{
    *out << c.name;
}

class LoadWaveTest : public testing::Test {
protected:
    void SetUp() override { ResetHost(); }

    // The text of the fatal error that LoadWave ends with, or "" when it returns.
    std::string LoadWaveFatalText(const std::vector<uint8_t>& image)
    {
        try {
            m_Sound.LoadWave(image.data());
        } catch (const FatalErrorThrown& error) {
            return error.what();
        }
        return "";
    }

    static std::vector<uint8_t> BeepImage() { return std::vector<uint8_t>(g_BeepWave, g_BeepWave + BEEP_WAVE_SIZE); }

    // A fresh buffer comes from LoadWave: the one the constructor made is released first.
    void ReleaseBuffer()
    {
        if (m_Sound.m_Buffer != nullptr) {
            m_Sound.m_Buffer->Release();
            m_Sound.m_Buffer = nullptr;
        }
    }

    CSound m_Sound{GetDesktopWindow()};
};

class DamagedWave : public LoadWaveTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedWave, EndsWithItsText)
{
    std::vector<uint8_t> image = BeepImage();
    memcpy(image.data() + GetParam().offset, GetParam().bytes.data(), GetParam().bytes.size());
    ReleaseBuffer();
    EXPECT_EQ(LoadWaveFatalText(image), GetParam().text);
    EXPECT_TRUE(g_Host.warnings.empty());
}

// The identifiers print as little-endian numbers: the fourth character first.
INSTANTIATE_TEST_SUITE_P(
    LoadWave, DamagedWave,
    testing::Values(
        DamageCase{"RiffId", 0, {'R', 'I', 'F', 'X'}, "RIFF-ID not found in wave-file! (id = 0x58464952)"},
        DamageCase{"WaveId", 8, {'A', 'V', 'I', ' '}, "WAVE-ID not found in wave-file! (id = 0x20495641)"},
        DamageCase{"FmtId", 12, {'f', 'm', 't', '_'}, "fmt -ID not found in wave-file! (id = 0x5f746d66)"},
        DamageCase{"FormatTag2", 20, {2, 0}, "Only WAVE_FORMAT_PCM is supported!"},
        DamageCase{"FormatTagExtensible", 20, {0xFE, 0xFF}, "Only WAVE_FORMAT_PCM is supported!"},
        DamageCase{"DataId", 36, {'L', 'I', 'S', 'T'}, "data-ID not found in wave-file! (id = 0x5453494c)"},
        // An 18-byte fmt chunk puts the data identifier 2 bytes later, inside
        // "data" and its size: "ta" and the size's low bytes F4 08.
        DamageCase{"FmtSize18", 16, {18, 0, 0, 0}, "data-ID not found in wave-file! (id = 0x08f46174)"},
        DamageCase{"DataSizeZero", 40, {0, 0, 0, 0}, "Konnte Sound-Buffer nicht erzeugen!"}),
    [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// The built-in image passes every check and fills the buffer with its samples.
TEST_F(LoadWaveTest, BuiltInImageFillsTheBufferWithItsSamples)
{
    ReleaseBuffer();
    ASSERT_EQ(LoadWaveFatalText(BeepImage()), "");
    ASSERT_NE(m_Sound.m_Buffer, nullptr);
    void* first = nullptr;
    DWORD firstSize = 0;
    void* second = nullptr;
    DWORD secondSize = 0;
    ASSERT_EQ(m_Sound.m_Buffer->Lock(0, SAMPLE_COUNT, &first, &firstSize, &second, &secondSize, 0), DS_OK);
    ASSERT_EQ(firstSize + secondSize, SAMPLE_COUNT);
    std::vector<uint8_t> samples(static_cast<uint8_t*>(first), static_cast<uint8_t*>(first) + firstSize);
    if (second != nullptr) {
        samples.insert(samples.end(), static_cast<uint8_t*>(second), static_cast<uint8_t*>(second) + secondSize);
    }
    m_Sound.m_Buffer->Unlock(first, firstSize, second, secondSize);
    EXPECT_TRUE(samples == std::vector<uint8_t>(g_BeepWave + SAMPLES_OFFSET, g_BeepWave + BEEP_WAVE_SIZE));
}

} // namespace
