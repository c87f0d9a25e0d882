#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ClientArea.h"
#include "Machine.h"

// The display as the emulator's client area shows it: one byte per pixel, row
// by row, the colour index of the cell that covers the pixel.
constexpr int PICTURE_WIDTH = CLIENT_WIDTH;
constexpr int PICTURE_HEIGHT = CLIENT_HEIGHT;
constexpr size_t PICTURE_SIZE = static_cast<size_t>(PICTURE_WIDTH) * PICTURE_HEIGHT;

struct Rgb {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

bool SameColour(const Rgb& a, const Rgb& b);

// The colours as RRGGBB (upper-case hexadecimal), separated by separator.
std::string ColourNames(const Rgb* colours, size_t count, const char* separator);

// The colour indices of CMachine::CellColour: 0 background, 1 plane 1 (the
// only one of the classic machine), 2 plane 2, 3 both planes.
constexpr int CELL_COLOURS = 4;
using CellPalette = std::array<Rgb, CELL_COLOURS>;

// What the window shows of a display: the mode and the colour index of each
// cell (the 64 x 32 mode in the top left quarter).
struct DisplayCells {
    bool extended = false;
    uint8_t colours[DISPLAY_SIZE] = {};

    bool operator==(const DisplayCells& other) const;
};

DisplayCells CellsOf(const CMachine& machine);

// The cell of the mode's grid (64 x 32, or 128 x 64 in the extended mode)
// that covers the picture's pixel column x or row y.
int PictureCellColumn(int x, bool extended);
int PictureCellRow(int y, bool extended);

// picture: PICTURE_SIZE bytes.
void DrawDisplay(const DisplayCells& cells, uint8_t* picture);

// Writes a picture of palette indices as an RGB PNG file. Returns an empty
// text on success, otherwise what went wrong.
std::string WritePicturePng(const uint8_t* picture, const Rgb* palette, size_t colours, const char* path);

// The display in the colours of its cells.
std::string WriteDisplayPng(const DisplayCells& cells, const CellPalette& palette, const char* path);

// Reads a picture of WriteDisplayPng in these colours back into colour
// indices. Returns an empty text on success, otherwise why the file is not
// such a picture.
std::string ReadDisplayPng(const char* path, const CellPalette& palette, std::vector<uint8_t>& picture);

// The cells of a display that differ between its picture (actual, of
// DrawDisplay) and an expected one, in the grid of the display's mode; a cell
// differs when the colour index of one of its pixels does.
struct Difference {
    long cells = 0;
    int column = -1;  // of the first in reading order
    int row = -1;
};

Difference CompareDisplay(bool extended, const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected);

// The actual picture in its colours, with the pixels that differ marked: green
// where only it lights them, red where only the expected one does, yellow
// where both do in different colours.
std::string WriteDifferencePng(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected,
                               const CellPalette& palette, const char* path);
