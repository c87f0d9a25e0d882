#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ClientArea.h"

class CMachine;

// The display as the emulator's client area shows it: one byte per pixel, row
// by row, 1 where a lit cell covers the pixel, 0 elsewhere.
constexpr int PICTURE_WIDTH = CLIENT_WIDTH;
constexpr int PICTURE_HEIGHT = CLIENT_HEIGHT;
constexpr size_t PICTURE_SIZE = static_cast<size_t>(PICTURE_WIDTH) * PICTURE_HEIGHT;

struct Rgb {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

// The cell of the mode's grid (64 x 32, or 128 x 64 in the extended mode)
// that covers the picture's pixel column x or row y.
int PictureCellColumn(int x, bool extended);
int PictureCellRow(int y, bool extended);

// picture: PICTURE_SIZE bytes.
void DrawDisplay(const CMachine& machine, uint8_t* picture);

// Writes a picture of palette indices as an RGB PNG file. Returns an empty
// text on success, otherwise what went wrong.
std::string WritePicturePng(const uint8_t* picture, const Rgb* palette, size_t colours, const char* path);

// The display in the pixel colour (lit cells) and the background colour.
std::string WriteDisplayPng(const CMachine& machine, Rgb background, Rgb pixel, const char* path);

// Reads a picture of WriteDisplayPng in these colours back into indices (0
// background, 1 pixel). Returns an empty text on success, otherwise why the
// file is not such a picture.
std::string ReadDisplayPng(const char* path, Rgb background, Rgb pixel, std::vector<uint8_t>& picture);

// The cells of a display that differ between its picture (actual, of
// DrawDisplay) and an expected one, in the grid of the display's mode; a cell
// differs when one of its pixels does.
struct Difference {
    long cells = 0;
    int column = -1;  // of the first in reading order
    int row = -1;
};

Difference CompareDisplay(const CMachine& machine, const std::vector<uint8_t>& actual,
                          const std::vector<uint8_t>& expected);

// The actual picture in the two colours, with its pixels that are lit only
// in it green and those lit only in the expected one red.
std::string WriteDifferencePng(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected,
                               Rgb background, Rgb pixel, const char* path);
