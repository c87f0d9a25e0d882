// The pictures that quorix-run writes and reads, as a viewer sees them:
// PNG files as RGB pixels, GIF files as the frames they show.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// Apart from the tool's own picture types, which the tests of its parts see
// beside these.
namespace PictureFiles {

struct Rgb {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

bool operator==(const Rgb& a, const Rgb& b);
std::ostream& operator<<(std::ostream& out, const Rgb& c);

struct Picture {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<uint8_t> rgb;

    Rgb At(unsigned x, unsigned y) const
    {
        const uint8_t* p = &rgb[(y * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

Picture ReadPng(const std::string& path);
void WritePng(const std::string& path, const Picture& picture);
void SetPixel(Picture& picture, unsigned x, unsigned y, const Rgb& colour);

// The frames as a viewer shows them, each drawn over the one before, and
// their delays in hundredths of a second; the colours of the file's colour
// table and of each frame's own (0 where it has none).
struct Animation {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<int> delays;
    std::vector<Picture> frames;
    int fileColours = 0;
    std::vector<int> frameColours;
};

Animation ReadGif(const std::string& path);

} // namespace PictureFiles
