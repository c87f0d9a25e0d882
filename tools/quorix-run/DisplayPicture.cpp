#include "DisplayPicture.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "Machine.h"

namespace {

// The window draws each cell as two triangles through a projection shifted by
// 0.375; a pixel belongs to the cell that covers its centre. With cells of 10
// or 5 columns that is x / width; rows of 15 are y / 15, rows of 7.5
// alternate 8 and 7 pixels: floor((y + 0.5 - 0.375) / 7.5), which for whole
// y is floor(y / 7.5).
int CellColumn(int x, bool extended)
{
    return extended ? x / 5 : x / 10;
}

int CellRow(int y, bool extended)
{
    return extended ? y * 2 / 15 : y / 15;
}

} // namespace

std::string WriteDisplayPng(const CMachine& machine, Rgb background, Rgb pixel, const char* path)
{
    const bool extended = machine.m_ExtendedMode != 0;
    std::vector<uint8_t> rgb(static_cast<size_t>(PICTURE_WIDTH) * PICTURE_HEIGHT * 3);
    uint8_t* out = rgb.data();
    for (int y = 0; y < PICTURE_HEIGHT; ++y) {
        const uint8_t* row = machine.m_Display + CellRow(y, extended) * DISPLAY_WIDTH;
        for (int x = 0; x < PICTURE_WIDTH; ++x) {
            const Rgb& colour = row[CellColumn(x, extended)] ? pixel : background;
            *out++ = colour.red;
            *out++ = colour.green;
            *out++ = colour.blue;
        }
    }

    png_image image;
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = PICTURE_WIDTH;
    image.height = PICTURE_HEIGHT;
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, path, 0, rgb.data(), 0, nullptr)) {
        const std::string message = image.message;
        png_image_free(&image);
        return message.empty() ? "libpng failed" : message;
    }
    return std::string();
}
