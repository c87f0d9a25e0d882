#pragma once

#include <cstdint>
#include <string>

class CMachine;

constexpr int PICTURE_WIDTH = 640;
constexpr int PICTURE_HEIGHT = 480;

struct Rgb {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

// Writes the display as the emulator's 640 x 480 client area shows it, lit
// cells in the pixel colour, dark ones in the background colour, as an RGB
// PNG file. Returns an empty text on success, otherwise what went wrong.
std::string WriteDisplayPng(const CMachine& machine, Rgb background, Rgb pixel, const char* path);
