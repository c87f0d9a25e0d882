// What the tests of quorix-run share: the tool run as a process, the summary
// it prints, the pictures it writes and reads.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Machine.h"
#include "MachineTestHost.h"
#include "MachineTestSupport.h"
#include "PictureFiles.h"
#include "StateFileLayout.h"

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

inline const std::string DEFAULT_RULES = "rules=default:1101000 speed=15";

std::string Text(const std::vector<uint8_t>& bytes);

// quorix-run with these arguments; its exit code and both outputs.
RunResult RunTool(const std::vector<std::string>& arguments);

// The summary line; rules: its last fields, by default those of a run under
// Quorix's own rules at 15 instructions per tick.
std::string Summary(long ticks, long instructions, int warnings, int beeps, const char* mode, int halted,
                    const uint8_t* display, const std::string& rules = DEFAULT_RULES);

std::vector<std::string> Lines(const std::string& text);

inline const uint8_t BLANK_DISPLAY[DISPLAY_SIZE] = {};

// Draws the small 5 at column 8, row 4, sets V3 = 0x42 and the delay timer,
// then jumps to itself.
inline const std::vector<uint16_t> GLYPH_PROGRAM = {0x00E0, 0x6A08, 0x6B04, 0x6C05, 0xFC29,
                                                    0xDAB5, 0x6342, 0xF315, 0x1210};

class QuorixRunTest : public ::testing::Test {
protected:
    void SetUp() override { ResetHost(); }

    const std::string& Rom(const std::vector<uint16_t>& words)
    {
        m_Rom.Write(ImageOf(words));
        return m_Rom.Path();
    }

    TempFile m_Rom{".ch8"};
    TempFile m_State{".qxs"};
    TempFile m_Keys{".keys"};
};

using PictureFiles::Animation;
using PictureFiles::Picture;
using PictureFiles::ReadGif;
using PictureFiles::ReadPng;
using PictureFiles::Rgb;
using PictureFiles::SetPixel;
using PictureFiles::WritePng;

// The default of a setting of the settings table.
int Setting(const char* keyName);

inline const Rgb DEFAULT_BACKGROUND = {static_cast<uint8_t>(Setting("backColorR")),
                                       static_cast<uint8_t>(Setting("backColorG")),
                                       static_cast<uint8_t>(Setting("backColorB"))};
inline const Rgb DEFAULT_PIXEL = {static_cast<uint8_t>(Setting("pixelColorR")),
                                  static_cast<uint8_t>(Setting("pixelColorG")),
                                  static_cast<uint8_t>(Setting("pixelColorB"))};
