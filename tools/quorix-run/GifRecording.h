#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DisplayPicture.h"
#include "Machine.h"
#include "OutputFile.h"

struct GifFileType;

// An animated GIF of a run, frame by frame as the window would show it: the
// display after each tick whose picture differs from the one before, the
// first tick always, each frame as long as the ticks it stands for at 60
// ticks a second. The file's colour table holds the background and plane 1;
// a frame that shows plane 2 brings a table of all four colours with it, so
// that the recording of a machine of one plane stays as it always was.
class CGifRecording {
public:
    CGifRecording() = default;
    ~CGifRecording();
    CGifRecording(const CGifRecording&) = delete;
    CGifRecording& operator=(const CGifRecording&) = delete;

    // Both return an empty text on success, otherwise what went wrong.
    std::string Open(const char* path, const CellPalette& palette);
    std::string Finish();

    // The display at the end of tick number tick (0, 1, 2... in order).
    void AddTick(const CMachine& machine, long tick);
    void AddTick(const DisplayCells& cells, long tick);

private:
    void WritePending();

    COutputFile m_Output;
    GifFileType* m_File = nullptr;
    int m_Error = 0;  // giflib's first error code, 0 while none
    bool m_Pending = false;
    int m_PendingDelay = 0;  // hundredths of a second
    CellPalette m_Palette = {};
    DisplayCells m_LastCells;
    std::vector<uint8_t> m_LastPicture = std::vector<uint8_t>(PICTURE_SIZE);
    std::vector<uint8_t> m_Picture = std::vector<uint8_t>(PICTURE_SIZE);
};
