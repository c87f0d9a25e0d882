/*
 * Turns the machine's display into a picture of palette indices, one byte a pixel, and moves such
 * pictures to and from PNG files. Cells are copied out of the machine, spread over the pixels by
 * one pair of coordinate mappings, and coloured only when the file is written. Reading goes the
 * other way, from colours back to indices, so that a stored picture can be compared with a drawn
 * one. The comparison folds pixels back into cells through the same mappings. The functions that
 * write or read a file return an empty string on success and the error's text otherwise.
 */
#include "DisplayPicture.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "OutputFile.h"

bool SameColour(const Rgb& a, const Rgb& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Compares the whole array in both modes, so two lores displays that differ only outside the part
// DrawDisplay reads are still unequal.
bool DisplayCells::operator==(const DisplayCells& other) const
{
    return extended == other.extended && memcmp(colours, other.colours, sizeof(colours)) == 0;
}

std::string ColourNames(const Rgb* colours, size_t count, const char* separator)
{
    std::string names;
    for (size_t i = 0; i < count; ++i) {
        char name[8];
        snprintf(name, sizeof(name), "%02X%02X%02X", colours[i].red, colours[i].green, colours[i].blue);
        names += (i ? separator : "") + std::string(name);
    }
    return names;
}

DisplayCells CellsOf(const CMachine& machine)
{
    DisplayCells cells;
    cells.extended = machine.m_ExtendedMode != 0;
    for (int row = 0; row < DISPLAY_HEIGHT; ++row) {
        for (int column = 0; column < DISPLAY_WIDTH; ++column) {
            cells.colours[row * DISPLAY_WIDTH + column] = static_cast<uint8_t>(machine.CellColour(column, row));
        }
    }
    return cells;
}

// The window draws each cell as two triangles through a projection shifted by
// 0.375; a pixel belongs to the cell that covers its centre. With cells of 10
// or 5 columns that is x / width; rows of 15 are y / 15, rows of 7.5
// alternate 8 and 7 pixels: floor((y + 0.5 - 0.375) / 7.5), which for whole
// y is floor(y / 7.5).
int PictureCellColumn(int x, bool extended)
{
    // Pixel 57 is in column 5 in lores and in column 11 in hires.
    return extended ? x / 5 : x / 10;
}

int PictureCellRow(int y, bool extended)
{
    // Doubling before the division keeps the half pixel in whole numbers: y = 7 gives 14 / 15 = 0,
    // y = 8 gives 16 / 15 = 1 and y = 15 gives 30 / 15 = 2, so row 0 has 8 pixels and row 1 has 7.
    return extended ? y * 2 / 15 : y / 15;
}

// The caller provides PICTURE_SIZE bytes. The step from row to row in the cells is DISPLAY_WIDTH
// in lores too.
void DrawDisplay(const DisplayCells& cells, uint8_t* picture)
{
    for (int y = 0; y < PICTURE_HEIGHT; ++y) {
        const uint8_t* row = cells.colours + PictureCellRow(y, cells.extended) * DISPLAY_WIDTH;
        for (int x = 0; x < PICTURE_WIDTH; ++x) {
            *picture++ = row[PictureCellColumn(x, cells.extended)];
        }
    }
}

std::string WritePicturePng(const uint8_t* picture, const Rgb* palette, size_t colours, const char* path)
{
    std::vector<uint8_t> rgb(PICTURE_SIZE * 3);
    uint8_t* out = rgb.data();
    for (size_t i = 0; i < PICTURE_SIZE; ++i) {
        // An index beyond the palette is painted as colour 0, so the palette needs at least one
        // entry.
        const Rgb& colour = palette[picture[i] < colours ? picture[i] : 0];
        *out++ = colour.red;
        *out++ = colour.green;
        *out++ = colour.blue;
    }

    png_image image;
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = PICTURE_WIDTH;
    image.height = PICTURE_HEIGHT;
    image.format = PNG_FORMAT_RGB;
    // Onto a stream of its own: png_image_write_to_file removes the file it
    // could not finish, whatever the path named.
    COutputFile output;
    FILE* file = output.Open(path);
    if (!file) {
        return strerror(errno);
    }
    if (!png_image_write_to_stdio(&image, file, 0, rgb.data(), 0, nullptr)) {
        const std::string message = image.message;
        png_image_free(&image);
        output.Discard();
        return message.empty() ? "libpng failed" : message;
    }
    // Flushing first brings a failed write to light before the file is committed.
    if (fflush(file) != 0 || !output.Commit()) {
        // Taken before Discard, whose own calls could change errno.
        const std::string message = strerror(errno);
        output.Discard();
        return message;
    }
    return std::string();
}

std::string WriteDisplayPng(const DisplayCells& cells, const CellPalette& palette, const char* path)
{
    std::vector<uint8_t> picture(PICTURE_SIZE);
    DrawDisplay(cells, picture.data());
    return WritePicturePng(picture.data(), palette.data(), palette.size(), path);
}

std::string ReadDisplayPng(const char* path, const CellPalette& palette, std::vector<uint8_t>& picture)
{
    png_image image;
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        return image.message;
    }
    if (image.width != PICTURE_WIDTH || image.height != PICTURE_HEIGHT) {
        char text[128];
        snprintf(text, sizeof(text), "%u x %u pixels, not %d x %d", image.width, image.height, PICTURE_WIDTH,
                 PICTURE_HEIGHT);
        // The read was begun but will not be finished, so libpng's state has to be released here.
        png_image_free(&image);
        return text;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        return image.message;
    }
    picture.assign(PICTURE_SIZE, 0);
    for (size_t i = 0; i < PICTURE_SIZE; ++i) {
        const Rgb colour = {rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]};
        // The first match wins: a colour that the palette holds twice reads back as the lower
        // index.
        size_t index = 0;
        while (index < palette.size() && !SameColour(colour, palette[index])) {
            ++index;
        }
        if (index == palette.size()) {
            char text[160];
            snprintf(text, sizeof(text), "pixel %d,%d is %s, not one of the colours %s",
                     static_cast<int>(i % PICTURE_WIDTH), static_cast<int>(i / PICTURE_WIDTH),
                     ColourNames(&colour, 1, "").c_str(), ColourNames(palette.data(), palette.size(), ",").c_str());
            return text;
        }
        picture[i] = static_cast<uint8_t>(index);
    }
    return std::string();
}

// Both pictures must hold PICTURE_SIZE pixels and are divided into cells by the one mode given. A
// cell counts once, however many of its pixels differ.
Difference CompareDisplay(bool extended, const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected)
{
    const int width = DisplayAreaWidth(extended);
    const int height = DisplayAreaHeight(extended);
    std::vector<uint8_t> differs(static_cast<size_t>(width) * height);
    for (int y = 0; y < PICTURE_HEIGHT; ++y) {
        for (int x = 0; x < PICTURE_WIDTH; ++x) {
            const size_t i = static_cast<size_t>(y) * PICTURE_WIDTH + x;
            if (actual[i] != expected[i]) {
                differs[static_cast<size_t>(PictureCellRow(y, extended)) * width + PictureCellColumn(x, extended)] = 1;
            }
        }
    }
    Difference difference;
    for (size_t cell = 0; cell < differs.size(); ++cell) {
        // The old count is 0 only at the first differing cell in row order, which gives the
        // position: at a width of 64, cell 130 is column 2, row 2.
        if (differs[cell] && difference.cells++ == 0) {
            difference.column = static_cast<int>(cell % width);
            difference.row = static_cast<int>(cell / width);
        }
    }
    return difference;
}

std::string WriteDifferencePng(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected,
                               const CellPalette& palette, const char* path)
{
    // The marks, after the colours of the display.
    constexpr uint8_t LIT_HERE_ONLY = CELL_COLOURS;
    constexpr uint8_t LIT_EXPECTED_ONLY = CELL_COLOURS + 1;
    constexpr uint8_t LIT_IN_ANOTHER_COLOUR = CELL_COLOURS + 2;
    Rgb colours[CELL_COLOURS + 3];
    std::copy(palette.begin(), palette.end(), colours);
    colours[LIT_HERE_ONLY] = {0x00, 0xFF, 0x00};
    colours[LIT_EXPECTED_ONLY] = {0xFF, 0x00, 0x00};
    colours[LIT_IN_ANOTHER_COLOUR] = {0xFF, 0xFF, 0x00};
    std::vector<uint8_t> picture(PICTURE_SIZE);
    for (size_t i = 0; i < PICTURE_SIZE; ++i) {
        // Index 0 counts as unlit. Equal pixels are settled first, so an expected 0 here means a
        // lit actual pixel: 1 against 0 is green, 0 against 1 red, 1 against 2 yellow.
        picture[i] = actual[i] == expected[i] ? actual[i]
                     : !expected[i]           ? LIT_HERE_ONLY
                     : !actual[i]             ? LIT_EXPECTED_ONLY
                                              : LIT_IN_ANOTHER_COLOUR;
    }
    // The count takes in the three marks; with the display's colours alone they would be painted
    // as colour 0.
    return WritePicturePng(picture.data(), colours, sizeof(colours) / sizeof(colours[0]), path);
}
