// --gif in the four colours of a cell, recorded in this process from cells of
// every colour index (the classic machine lights only plane 1).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ColourCells.h"
#include "GifRecording.h"
#include "PictureFiles.h"
#include "TempFolder.h"

namespace {

// The file's colour table holds the background and plane 1 only; a frame that
// shows plane 2 or both brings all four, one that does not shows in the
// file's two. A cell that turns from one lit colour into another makes a
// frame of its own.
TEST(GifRecordingColours, FramesThatShowPlane2BringTheFourColours)
{
    // Tick by tick: plane 1 with a cell of plane 2 that the 64 x 32 mode
    // hides; the same; a cell of plane 1 turned plane 2; that cell both; all
    // plane 1 again in the 128 x 64 mode.
    const std::vector<DisplayCells> ticks = {
        Cells(false, {{1, 1, 1}, {2, 1, 1}, {100, 40, 2}}), Cells(false, {{1, 1, 1}, {2, 1, 1}, {100, 40, 2}}),
        Cells(false, {{1, 1, 1}, {2, 1, 2}, {100, 40, 2}}), Cells(false, {{1, 1, 1}, {2, 1, 3}, {100, 40, 2}}),
        Cells(true, {{1, 1, 1}, {2, 1, 1}})};
    TempFolder folder("quorix_colours");
    const std::string path = folder.Path("run.gif");
    CGifRecording recording;
    ASSERT_EQ(recording.Open(path.c_str(), PALETTE), "");
    for (size_t tick = 0; tick < ticks.size(); ++tick) {
        recording.AddTick(ticks[tick], static_cast<long>(tick));
    }
    ASSERT_EQ(recording.Finish(), "");

    const PictureFiles::Animation animation = PictureFiles::ReadGif(path);
    EXPECT_EQ(animation.fileColours, 2);
    EXPECT_EQ(animation.frameColours, (std::vector<int>{0, 4, 4, 0}));
    EXPECT_EQ(animation.delays, (std::vector<int>{4, 1, 2, 2}));
    ASSERT_EQ(animation.frames.size(), 4u);
    const size_t frameTicks[] = {0, 2, 3, 4};
    for (size_t k = 0; k < animation.frames.size(); ++k) {
        const std::string what = "frame " + std::to_string(k);
        EXPECT_EQ(WrongPixels(animation.frames[k], ticks[frameTicks[k]], what.c_str()), 0);
    }
}

} // namespace
