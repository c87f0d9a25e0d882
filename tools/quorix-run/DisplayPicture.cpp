#include "DisplayPicture.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Machine.h"
#include "OutputFile.h"

namespace {

bool SameColour(const uint8_t* rgb, const Rgb& colour)
{
    return rgb[0] == colour.red && rgb[1] == colour.green && rgb[2] == colour.blue;
}

} // namespace

// The window draws each cell as two triangles through a projection shifted by
// 0.375; a pixel belongs to the cell that covers its centre. With cells of 10
// or 5 columns that is x / width; rows of 15 are y / 15, rows of 7.5
// alternate 8 and 7 pixels: floor((y + 0.5 - 0.375) / 7.5), which for whole
// y is floor(y / 7.5).
int PictureCellColumn(int x, bool extended)
{
    return extended ? x / 5 : x / 10;
}

int PictureCellRow(int y, bool extended)
{
    return extended ? y * 2 / 15 : y / 15;
}

void DrawDisplay(const CMachine& machine, uint8_t* picture)
{
    const bool extended = machine.m_ExtendedMode != 0;
    for (int y = 0; y < PICTURE_HEIGHT; ++y) {
        const int row = PictureCellRow(y, extended);
        for (int x = 0; x < PICTURE_WIDTH; ++x) {
            *picture++ = machine.DisplayCell(PictureCellColumn(x, extended), row) ? 1 : 0;
        }
    }
}

std::string WritePicturePng(const uint8_t* picture, const Rgb* palette, size_t colours, const char* path)
{
    std::vector<uint8_t> rgb(PICTURE_SIZE * 3);
    uint8_t* out = rgb.data();
    for (size_t i = 0; i < PICTURE_SIZE; ++i) {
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
    if (fflush(file) != 0 || !output.Commit()) {
        const std::string message = strerror(errno);
        output.Discard();
        return message;
    }
    return std::string();
}

std::string WriteDisplayPng(const CMachine& machine, Rgb background, Rgb pixel, const char* path)
{
    std::vector<uint8_t> picture(PICTURE_SIZE);
    DrawDisplay(machine, picture.data());
    const Rgb palette[] = {background, pixel};
    return WritePicturePng(picture.data(), palette, 2, path);
}

std::string ReadDisplayPng(const char* path, Rgb background, Rgb pixel, std::vector<uint8_t>& picture)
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
        const uint8_t* p = &rgb[i * 3];
        if (SameColour(p, pixel)) {
            picture[i] = 1;
        } else if (!SameColour(p, background)) {
            char text[160];
            snprintf(text, sizeof(text),
                     "pixel %d,%d is %02X%02X%02X, not one of the colours %02X%02X%02X,%02X%02X%02X",
                     static_cast<int>(i % PICTURE_WIDTH), static_cast<int>(i / PICTURE_WIDTH), p[0], p[1], p[2],
                     background.red, background.green, background.blue, pixel.red, pixel.green, pixel.blue);
            return text;
        }
    }
    return std::string();
}

Difference CompareDisplay(const CMachine& machine, const std::vector<uint8_t>& actual,
                          const std::vector<uint8_t>& expected)
{
    const bool extended = machine.m_ExtendedMode != 0;
    const int width = DisplayAreaWidth(machine.m_ExtendedMode);
    const int height = DisplayAreaHeight(machine.m_ExtendedMode);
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
        if (differs[cell] && difference.cells++ == 0) {
            difference.column = static_cast<int>(cell % width);
            difference.row = static_cast<int>(cell / width);
        }
    }
    return difference;
}

std::string WriteDifferencePng(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected,
                               Rgb background, Rgb pixel, const char* path)
{
    // The marks, after the two colours of the display.
    const Rgb litHereOnly = {0x00, 0xFF, 0x00};
    const Rgb litExpectedOnly = {0xFF, 0x00, 0x00};
    std::vector<uint8_t> picture(PICTURE_SIZE);
    for (size_t i = 0; i < PICTURE_SIZE; ++i) {
        picture[i] = actual[i] == expected[i] ? actual[i] : actual[i] ? 2 : 3;
    }
    const Rgb palette[] = {background, pixel, litHereOnly, litExpectedOnly};
    return WritePicturePng(picture.data(), palette, 4, path);
}
