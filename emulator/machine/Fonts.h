#pragma once

#include <cstdint>

constexpr int FONT_GLYPHS = 16;
constexpr int SMALL_FONT_ROWS = 5;
constexpr int SMALL_FONT_WIDTH = 4;
constexpr int LARGE_FONT_ROWS = 10;
constexpr int LARGE_FONT_WIDTH = 8;

// The built-in fonts as pixel tables (0 or 1 per pixel); CMachine::LoadFonts
// packs them into memory.
extern const uint8_t g_SmallFontPixels[FONT_GLYPHS * SMALL_FONT_ROWS * SMALL_FONT_WIDTH];
extern const uint8_t g_LargeFontPixels[FONT_GLYPHS * LARGE_FONT_ROWS * LARGE_FONT_WIDTH];
