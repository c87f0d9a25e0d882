#pragma once

#include <cstdint>
#include <vector>

// The XO-CHIP image of Quorix's own that emulator/rules/data/quorix/programs.json
// lists (the rules of the platform xochip, 100 instructions a tick): 4032
// bytes, more than the classic machine takes, so that only recognition from
// a plain start loads it. In the 128 x 64 mode it draws a 16 x 16 sprite on
// both planes into the bottom right corner, from memory above 0xFFF that
// only F000 NNNN reaches, and stays:
//   00FF, F000 1180 (I), F301 (both planes), 6070, 6130, D010, 120E.
// Plane 1's rows: 8 of 16 pixels, then 8 empty; plane 2's: the right half of
// each row. So the corner's four quarters show the colours 1, 3 / 0, 2.
constexpr int XO_TEST_SPRITE_ADDRESS = 0x1180;
constexpr int XO_TEST_IMAGE_SIZE = XO_TEST_SPRITE_ADDRESS + 64 - 0x200;

inline std::vector<uint8_t> XoChipTestImage()
{
    const uint16_t words[] = {0x00FF, 0xF000, XO_TEST_SPRITE_ADDRESS, 0xF301, 0x6070, 0x6130, 0xD010, 0x120E};
    std::vector<uint8_t> image(XO_TEST_IMAGE_SIZE, 0);
    size_t at = 0;
    for (uint16_t word : words) {
        image[at++] = static_cast<uint8_t>(word >> 8);
        image[at++] = static_cast<uint8_t>(word);
    }
    uint8_t* sprite = image.data() + (XO_TEST_SPRITE_ADDRESS - 0x200);
    for (int row = 0; row < 16; ++row) {
        sprite[2 * row] = sprite[2 * row + 1] = row < 8 ? 0xFF : 0x00;
        sprite[32 + 2 * row] = 0x00;
        sprite[32 + 2 * row + 1] = 0xFF;
    }
    return image;
}
