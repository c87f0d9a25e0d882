#include "Machine.h"

#include <cstring>

#include "Dwords.h"

void CMachine::ClearScreen()
{
    ZeroDwords(m_Display, DISPLAY_SIZE / 4);
}

void CMachine::ScrollDown(int rows)
{
    memmove(m_Display + rows * DISPLAY_WIDTH, m_Display, static_cast<size_t>((DISPLAY_HEIGHT - rows) * DISPLAY_WIDTH));
    memset(m_Display, 0, static_cast<size_t>(rows * DISPLAY_WIDTH));
    m_Redraw = 1;
}

void CMachine::ScrollRight()
{
    const int width = DisplayAreaWidth(m_ExtendedMode);
    const int height = DisplayAreaHeight(m_ExtendedMode);
    for (int row = 0; row < height; ++row) {
        uint8_t* cells = m_Display + row * DISPLAY_WIDTH;
        memmove(cells + 4, cells, static_cast<size_t>(width - 4));
        memset(cells, 0, 4);
    }
    m_Redraw = 1;
}

void CMachine::ScrollLeft()
{
    const int width = DisplayAreaWidth(m_ExtendedMode);
    const int height = DisplayAreaHeight(m_ExtendedMode);
    for (int row = 0; row < height; ++row) {
        uint8_t* cells = m_Display + row * DISPLAY_WIDTH;
        memmove(cells, cells + 4, static_cast<size_t>(width - 4));
        memset(cells + width - 4, 0, 4);
    }
    m_Redraw = 1;
}

void CMachine::TogglePixel(int column, int row)
{
    uint8_t& cell = m_Display[row * DISPLAY_WIDTH + column];
    if (cell) {
        m_V[15] = 1;
    }
    cell ^= 1;
}

// The sprite wraps around both edges; the coordinates are already inside
// the mode's area, whose sides are powers of two.
template <int BitsPerRow>
void CMachine::DrawSpriteRows(int column, int row, int rows)
{
    const int width = DisplayAreaWidth(m_ExtendedMode);
    const int height = DisplayAreaHeight(m_ExtendedMode);
    const SpriteShape shape = {rows, BitsPerRow};
    for (int i = 0; i < rows; ++i) {
        const int bits = SpriteRowBits(shape, i);
        for (int k = 0; k < BitsPerRow; ++k) {
            if (bits & ((1 << (BitsPerRow - 1)) >> k)) {
                TogglePixel((column + k) & (width - 1), (row + i) & (height - 1));
            }
        }
    }
}

// Only the rows and columns inside the mode's area are drawn.
void CMachine::DrawClippedSpriteRows(SpriteShape shape, int column, int row)
{
    const int width = DisplayAreaWidth(m_ExtendedMode);
    const int height = DisplayAreaHeight(m_ExtendedMode);
    const int columns = column + shape.bitsPerRow > width ? width - column : shape.bitsPerRow;
    const int rows = row + shape.rows > height ? height - row : shape.rows;
    for (int i = 0; i < rows; ++i) {
        const int bits = SpriteRowBits(shape, i);
        for (int k = 0; k < columns; ++k) {
            if (bits & ((1 << (shape.bitsPerRow - 1)) >> k)) {
                TogglePixel(column + k, row + i);
            }
        }
    }
}

namespace {

// Where DXYN draws: VX and VY taken modulo the mode's area, and the shape.
struct SpritePlace {
    int column;
    int row;
    SpriteShape shape;
};

SpritePlace PlaceOfSprite(const CMachine& machine, int x, int y, int n)
{
    // Both modes' areas are powers of two (the 64 x 32 one half of the buffer):
    // a mask takes the coordinates modulo them.
    static_assert((DISPLAY_WIDTH & (DISPLAY_WIDTH - 1)) == 0 && (DISPLAY_HEIGHT & (DISPLAY_HEIGHT - 1)) == 0,
                  "the display's sides are powers of two");
    return {machine.m_V[x] & (DisplayAreaWidth(machine.m_ExtendedMode) - 1),
            machine.m_V[y] & (DisplayAreaHeight(machine.m_ExtendedMode) - 1),
            SpriteShapeOf(machine.m_ExtendedMode, n)};
}

} // namespace

// The position is read before VF is cleared, so VF may hold a coordinate, and
// taken modulo the mode's area. The sprite wraps around both edges; under
// wrap = 0 its parts past the right and bottom edge are left out instead, and
// they collide with nothing. A sprite that crosses no edge is drawn the same
// under both rules, so only one that does takes the clipping loop.
void CMachine::DrawSprite(int x, int y, int n)
{
    const int width = DisplayAreaWidth(m_ExtendedMode);
    const int height = DisplayAreaHeight(m_ExtendedMode);
    const SpritePlace place = PlaceOfSprite(*this, x, y, n);
    m_V[15] = 0;
    const SpriteShape shape = place.shape;
    if (!m_Quirks.wrap && (place.column + shape.bitsPerRow > width || place.row + shape.rows > height)) {
        DrawClippedSpriteRows(shape, place.column, place.row);
    } else if (shape.bitsPerRow == 16) {
        // Each width drawn by a loop of its own, whose row width the compiler knows.
        DrawSpriteRows<16>(place.column, place.row, shape.rows);
    } else {
        DrawSpriteRows<8>(place.column, place.row, shape.rows);
    }
    m_Redraw = 1;
}

// Whether a set pixel of the sprite that DXYN would draw lies past the right
// or the bottom edge of the mode's area: there the wrap rule's two values
// differ, one wrapping the pixel to the other side, the other leaving it out.
// A position beyond the area alone (V0 = 70 in the 64 x 32 mode) is taken
// into it by both.
bool CMachine::SpriteCrossesEdge(int x, int y, int n) const
{
    const int width = DisplayAreaWidth(m_ExtendedMode);
    const int height = DisplayAreaHeight(m_ExtendedMode);
    const SpritePlace place = PlaceOfSprite(*this, x, y, n);
    const SpriteShape shape = place.shape;
    for (int i = 0; i < shape.rows; ++i) {
        const int bits = SpriteRowBits(shape, i);
        if (bits == 0) {
            continue;
        }
        int last = shape.bitsPerRow - 1;  // the rightmost set pixel of the row
        while (!(bits & (1 << (shape.bitsPerRow - 1 - last)))) {
            --last;
        }
        if (place.row + i >= height || place.column + last >= width) {
            return true;
        }
    }
    return false;
}
