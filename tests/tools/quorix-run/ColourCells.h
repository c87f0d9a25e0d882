// Displays of cells in all four colour indices, for the tests of the
// pictures in this process.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "DisplayPicture.h"
#include "PictureFiles.h"

// Background, plane 1, plane 2, both.
inline const CellPalette PALETTE = {{{0x10, 0x20, 0x30}, {0xFF, 0xCC, 0x00}, {0xFF, 0x66, 0x00}, {0x66, 0x22, 0x00}}};

inline PictureFiles::Rgb Viewed(const Rgb& colour)
{
    return {colour.red, colour.green, colour.blue};
}

struct Cell {
    int column;
    int row;
    uint8_t colour;
};

inline DisplayCells Cells(bool extended, const std::vector<Cell>& lit)
{
    DisplayCells cells;
    cells.extended = extended;
    for (const Cell& cell : lit) {
        cells.colours[cell.row * DISPLAY_WIDTH + cell.column] = cell.colour;
    }
    return cells;
}

// The colour index of the cell that covers a pixel, as the window draws its
// grid: cells of 10 x 15 pixels, or 5 x 7.5 (rows of 8 and 7 by turns).
inline int ColourAt(const DisplayCells& cells, unsigned x, unsigned y)
{
    const unsigned column = cells.extended ? x / 5 : x / 10;
    const unsigned row = cells.extended ? y * 2 / 15 : y / 15;
    return cells.colours[row * DISPLAY_WIDTH + column];
}

// The pixels of the picture that are not in the colour expectedAt(x, y)
// gives, the first few reported.
template <typename ExpectedAt>
int WrongPixels(const PictureFiles::Picture& picture, ExpectedAt expectedAt, const char* what)
{
    int wrong = 0;
    for (unsigned y = 0; y < picture.height; ++y) {
        for (unsigned x = 0; x < picture.width; ++x) {
            const PictureFiles::Rgb colour = expectedAt(x, y);
            if (!(picture.At(x, y) == colour) && ++wrong <= 5) {
                ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << picture.At(x, y) << ", not "
                              << colour;
            }
        }
    }
    return wrong;
}

// The pixels not in the colour of their cell.
inline int WrongPixels(const PictureFiles::Picture& picture, const DisplayCells& cells, const char* what)
{
    return WrongPixels(picture, [&cells](unsigned x, unsigned y) { return Viewed(PALETTE[ColourAt(cells, x, y)]); },
                       what);
}
