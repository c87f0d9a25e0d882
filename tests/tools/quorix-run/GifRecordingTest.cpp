// --gif: the run as an animated picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuorixRunSupport.h"

namespace {

// 60 ticks a second in hundredths: 2, 2, 1 for ticks 0, 1, 2, and so on.
int TickDelay(long tick)
{
    return tick % 3 == 2 ? 1 : 2;
}

// Draws the glyph 0 at (0, 0), then five times waits three ticks and scrolls
// right by 4 and down by 2, waits two ticks and switches to the 128 x 64 mode
// (which changes the picture without changing a cell).
const std::vector<uint16_t> SCROLL_PROGRAM = {0x00E0, 0x6000, 0x6100, 0x6205, 0xF029, 0xD015, 0x6303, 0xF315,
                                              0xF307, 0x3300, 0x1210, 0x00FB, 0x00C2, 0x72FF, 0x3200, 0x120C,
                                              0x6302, 0xF315, 0xF307, 0x3300, 0x1224, 0x00FF, 0x122C};

// The ticks after which the picture differs from the one before, and the first
// tick, from a run of the machine in this process (the program lights no
// hidden cell, so the cells and the mode tell).
std::vector<long> ChangedTicks(const std::string& rom, long ticks)
{
    CMachine machine;
    machine.LoadRom(rom.c_str());
    std::vector<long> changed;
    uint8_t display[DISPLAY_SIZE];
    uint8_t mode = 0;
    for (long tick = 0; tick < ticks; ++tick) {
        machine.Run(15);
        if (tick == 0 || machine.m_ExtendedMode != mode || memcmp(display, machine.m_Display, DISPLAY_SIZE) != 0) {
            changed.push_back(tick);
        }
        memcpy(display, machine.m_Display, DISPLAY_SIZE);
        mode = machine.m_ExtendedMode;
        machine.UpdateTimers();
        machine.m_Redraw = 0;
    }
    return changed;
}

// Each frame is the picture of --png after its tick, shown until the next
// frame's tick, the last until the end of the run.
TEST_F(QuorixRunTest, GifHasAFrameForEachTickThatChangedThePicture)
{
    const std::string rom = Rom(SCROLL_PROGRAM);
    const long ticks = 30;
    const std::vector<long> changed = ChangedTicks(rom, ticks);
    ASSERT_EQ(changed.size(), 7u) << "the first tick, five scrolls and the mode";
    ASSERT_EQ(changed[1], 3) << "the first scroll, when the delay timer has counted 3 down";

    TempFile gif(".gif");
    const RunResult result =
        RunTool({rom, "--ticks", std::to_string(ticks), "--gif", gif.Path(), "--colors", "102030,ffcc00"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, RunTool({rom, "--ticks", std::to_string(ticks)}).out);
    const Animation animation = ReadGif(gif.Path());
    EXPECT_EQ(animation.width, 640u);
    EXPECT_EQ(animation.height, 480u);
    ASSERT_EQ(animation.frames.size(), changed.size());
    ASSERT_EQ(animation.delays.size(), changed.size());
    int total = 0;
    for (size_t k = 0; k < changed.size(); ++k) {
        const long end = k + 1 < changed.size() ? changed[k + 1] : ticks;
        int delay = 0;
        for (long tick = changed[k]; tick < end; ++tick) {
            delay += TickDelay(tick);
        }
        EXPECT_EQ(animation.delays[k], delay) << "frame " << k;
        total += animation.delays[k];

        TempFile png(".png");
        ASSERT_EQ(RunTool({rom, "--ticks", std::to_string(changed[k] + 1), "--png", png.Path(), "--colors",
                           "102030,ffcc00"})
                      .status,
                  0);
        const Picture expected = ReadPng(png.Path());
        EXPECT_TRUE(animation.frames[k].rgb == expected.rgb) << "frame " << k << " after tick " << changed[k];
    }
    EXPECT_EQ(total, 50) << "30 ticks are half a second";
}

// A run of one plane records in the file's table of two colours, frames
// without tables of their own, whatever colours planes 2 and both take: the
// GIF of a classic program is what it always was.
TEST_F(QuorixRunTest, GifOfOnePlaneHasTheTwoColoursOnly)
{
    const std::string rom = Rom(SCROLL_PROGRAM);
    TempFile two(".gif");
    TempFile four(".gif");
    ASSERT_EQ(RunTool({rom, "--ticks", "30", "--gif", two.Path(), "--colors", "102030,ffcc00"}).status, 0);
    ASSERT_EQ(RunTool({rom, "--ticks", "30", "--gif", four.Path(), "--colors", "102030,ffcc00,ff6600,662200"}).status,
              0);
    EXPECT_TRUE(two.Read() == four.Read());
    const Animation animation = ReadGif(four.Path());
    EXPECT_EQ(animation.fileColours, 2);
    EXPECT_EQ(animation.frameColours, std::vector<int>(7, 0));
}

struct DelayCase {
    const char* name;
    std::vector<uint16_t> program;
    const char* opcodesPerTick;
    const char* ticks;
    std::vector<int> delays;
};

void PrintTo(const DelayCase& c, std::ostream* out)
{
    *out << c.name;
}

class QuorixRunGifDelayTest : public QuorixRunTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(QuorixRunGifDelayTest, FramesLastTheirTicks)
{
    const DelayCase& c = GetParam();
    TempFile gif(".gif");
    const RunResult result =
        RunTool({Rom(c.program), "--ticks", c.ticks, "--opcodes-per-tick", c.opcodesPerTick, "--gif", gif.Path()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadGif(gif.Path()).delays, c.delays);
}

// A glyph drawn again each tick toggles the picture every tick. Cells that
// the 64 x 32 mode hides (drawn in the 128 x 64 mode, then scrolled down each
// tick) change no picture. A delay holds at most 65535 hundredths: a picture
// that stays longer is repeated (39321 ticks are 65535).
INSTANTIATE_TEST_SUITE_P(
    Frames, QuorixRunGifDelayTest,
    ::testing::Values(DelayCase{"EveryTick", {0xD015, 0x1200}, "2", "7", {2, 2, 1, 2, 2, 1, 2}},
                      DelayCase{"HiddenCells", {0x00FF, 0x6064, 0xD011, 0x00FE, 0x00C1, 0x1208}, "6", "6", {10}},
                      DelayCase{"LongerThanOneDelay", {0x1200}, "1", "40000", {65535, 1132}}),
    [](const ::testing::TestParamInfo<DelayCase>& info) { return std::string(info.param.name); });

} // namespace
