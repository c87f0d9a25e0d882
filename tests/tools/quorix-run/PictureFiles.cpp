/*
 * Reads and writes image files through libpng and giflib and turns both formats into the same
 * tightly packed RGB buffer, three bytes per pixel, row by row from the top. Failures are reported
 * to GoogleTest instead of thrown, so a reader still returns a value, empty or partly filled, and
 * the calling test goes on. The GIF reader composes its frames on one canvas through the same
 * pixel setter that tests can use.
 */
#include "PictureFiles.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

namespace PictureFiles {

bool operator==(const Rgb& a, const Rgb& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    // A uint8_t would be streamed as a character, so each channel is widened to print as a number
    // such as 255,0,16.
    return out << static_cast<int>(c.red) << "," << static_cast<int>(c.green) << "," << static_cast<int>(c.blue);
}

Picture ReadPng(const std::string& path)
{
    png_image image;
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    Picture picture;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << path << ": " << image.message;
        return picture;
    }
    // The format is set before PNG_IMAGE_SIZE, which derives the buffer size from it: 3 bytes per
    // pixel here. The row stride of 0 below means rows without padding, which the indexing in At
    // and SetPixel relies on.
    image.format = PNG_FORMAT_RGB;
    picture.width = image.width;
    picture.height = image.height;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
        ADD_FAILURE() << path << ": " << image.message;
    }
    return picture;
}

void WritePng(const std::string& path, const Picture& picture)
{
    png_image image;
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = picture.width;
    image.height = picture.height;
    image.format = PNG_FORMAT_RGB;
    // ASSERT_TRUE returns from the function on failure, which only compiles because this one
    // returns void.
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, picture.rgb.data(), 0, nullptr)) << image.message;
}

void SetPixel(Picture& picture, unsigned x, unsigned y, const Rgb& colour)
{
    // With a width of 64, pixel (5, 2) starts at byte (2 * 64 + 5) * 3 = 399. Nothing is checked
    // here: x and y must lie inside the picture and rgb must already have its full size.
    uint8_t* p = &picture.rgb[(y * picture.width + x) * 3];
    p[0] = colour.red;
    p[1] = colour.green;
    p[2] = colour.blue;
}

Animation ReadGif(const std::string& path)
{
    Animation animation;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) {
        ADD_FAILURE() << path << ": " << GifErrorString(error);
        return animation;
    }
    if (DGifSlurp(gif) != GIF_OK) {
        // The error is read from gif before DGifCloseFile frees it.
        ADD_FAILURE() << path << ": " << GifErrorString(gif->Error);
        DGifCloseFile(gif, &error);
        return animation;
    }
    animation.width = static_cast<unsigned>(gif->SWidth);
    animation.height = static_cast<unsigned>(gif->SHeight);
    animation.fileColours = gif->SColorMap ? gif->SColorMap->ColorCount : 0;
    Picture canvas;
    canvas.width = animation.width;
    canvas.height = animation.height;
    // The canvas starts black and is kept across frames, so pixels that a smaller frame does not
    // cover keep their earlier colour.
    canvas.rgb.assign(static_cast<size_t>(canvas.width) * canvas.height * 3, 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        const GifImageDesc& place = image.ImageDesc;
        GraphicsControlBlock control = {};
        EXPECT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK) << "frame " << i << " has no delay";
        // Delay and colour count are stored before the pixels are checked, so after a bad pixel
        // delays is one longer than frames.
        animation.delays.push_back(control.DelayTime);
        animation.frameColours.push_back(place.ColorMap ? place.ColorMap->ColorCount : 0);
        // A frame's own colour table takes precedence over the file's.
        const ColorMapObject* palette = place.ColorMap ? place.ColorMap : gif->SColorMap;
        EXPECT_FALSE(place.Interlace);
        for (int y = 0; y < place.Height; ++y) {
            for (int x = 0; x < place.Width; ++x) {
                const int index = image.RasterBits[y * place.Width + x];
                const unsigned cx = static_cast<unsigned>(place.Left + x);
                const unsigned cy = static_cast<unsigned>(place.Top + y);
                // This check must come before the palette lookup and SetPixel, which index without
                // checking.
                if (!palette || index >= palette->ColorCount || cx >= canvas.width || cy >= canvas.height) {
                    ADD_FAILURE() << "frame " << i << ": pixel " << x << "," << y << " out of the picture or palette";
                    DGifCloseFile(gif, &error);
                    return animation;
                }
                const GifColorType& c = palette->Colors[index];
                SetPixel(canvas, cx, cy, {c.Red, c.Green, c.Blue});
            }
        }
        animation.frames.push_back(canvas);
    }
    DGifCloseFile(gif, &error);
    return animation;
}

} // namespace PictureFiles
