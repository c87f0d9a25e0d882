#include "Machine.h"

#include <cstring>
#include <type_traits>

#include "Dwords.h"

namespace {

constexpr InstructionSet CHIP8 = InstructionSet::Chip8;
constexpr InstructionSet XOCHIP = InstructionSet::XoChip;

void ClearPlane(uint8_t* plane)
{
    ZeroDwords(plane, DISPLAY_SIZE / 4);
}

void ScrollPlaneDown(uint8_t* plane, int rows)
{
    memmove(plane + rows * DISPLAY_WIDTH, plane, static_cast<size_t>((DISPLAY_HEIGHT - rows) * DISPLAY_WIDTH));
    memset(plane, 0, static_cast<size_t>(rows * DISPLAY_WIDTH));
}

// Within the mode's rows: in the 64 x 32 mode what 00CN pushed below the
// picture does not come back into it.
void ScrollPlaneUp(uint8_t* plane, int rows, int height)
{
    memmove(plane, plane + rows * DISPLAY_WIDTH, static_cast<size_t>((height - rows) * DISPLAY_WIDTH));
    memset(plane + (height - rows) * DISPLAY_WIDTH, 0, static_cast<size_t>(rows * DISPLAY_WIDTH));
}

template <bool Right>
void ScrollPlaneSideways(uint8_t* plane, int width, int height)
{
    for (int row = 0; row < height; ++row) {
        uint8_t* cells = plane + row * DISPLAY_WIDTH;
        if (Right) {
            memmove(cells + 4, cells, static_cast<size_t>(width - 4));
            memset(cells, 0, 4);
        } else {
            memmove(cells, cells + 4, static_cast<size_t>(width - 4));
            memset(cells + width - 4, 0, 4);
        }
    }
}

} // namespace

// The operation gets each plane as a compile-time index, so that the cells it
// reaches are the member's own, which the compiler knows apart from the
// registers (a write through a plain pointer might be VF).
template <InstructionSet Set, class Operation>
inline void CMachine::ForSelectedPlanes(Operation operation)
{
    if (Set == CHIP8) {
        operation(std::integral_constant<int, 0>());
        return;
    }
    if (m_PlaneMask & 1) {
        operation(std::integral_constant<int, 0>());
    }
    if (m_PlaneMask & 2) {
        operation(std::integral_constant<int, 1>());
    }
}

template <InstructionSet Set>
void CMachine::ClearScreenOf()
{
    ForSelectedPlanes<Set>([this](auto plane) { ClearPlane(this->PlaneCells<plane>()); });
}

template <InstructionSet Set>
void CMachine::ScrollDownOf(int rows)
{
    ForSelectedPlanes<Set>([this, rows](auto plane) { ScrollPlaneDown(this->PlaneCells<plane>(), rows); });
    m_Redraw = 1;
}

// XO-CHIP's 00DN.
void CMachine::ScrollUp(int rows)
{
    const int height = DisplayAreaHeight(m_ExtendedMode);
    ForSelectedPlanes<XOCHIP>(
        [this, rows, height](auto plane) { ScrollPlaneUp(this->PlaneCells<plane>(), rows, height); });
    m_Redraw = 1;
}

template <InstructionSet Set, bool Right>
void CMachine::ScrollSidewaysOf()
{
    const int width = DisplayAreaWidth(m_ExtendedMode);
    const int height = DisplayAreaHeight(m_ExtendedMode);
    ForSelectedPlanes<Set>([this, width, height](auto plane) {
        ScrollPlaneSideways<Right>(this->PlaneCells<plane>(), width, height);
    });
    m_Redraw = 1;
}

// The classic machine keeps the picture across a switch; XO-CHIP clears both
// planes, whatever the mask, also when the mode stays.
template <InstructionSet Set>
void CMachine::SetModeOf(uint8_t extendedMode)
{
    m_ExtendedMode = extendedMode;
    if (Set == XOCHIP) {
        ClearPlane(m_Display);
        ClearPlane(m_Plane2);
    }
}

template <int Plane>
inline void CMachine::TogglePixel(int column, int row)
{
    // The member's own cell, not one through a pointer (see ForSelectedPlanes).
    const int index = row * DISPLAY_WIDTH + column;
    uint8_t& cell = Plane == 0 ? m_Display[index] : m_Plane2[index];
    if (cell) {
        m_V[15] = 1;
    }
    cell ^= 1;
}

// The sprite wraps around both edges; the coordinates are already inside
// the mode's area, whose sides are powers of two.
template <InstructionSet Set, int Plane, int BitsPerRow>
void CMachine::DrawSpriteRows(int address, int column, int row, int rows)
{
    const int width = DisplayAreaWidth(m_ExtendedMode);
    const int height = DisplayAreaHeight(m_ExtendedMode);
    const SpriteShape shape = {rows, BitsPerRow};
    for (int i = 0; i < rows; ++i) {
        const int bits = SpriteRowBitsOf<Set>(address, shape, i);
        for (int k = 0; k < BitsPerRow; ++k) {
            if (bits & ((1 << (BitsPerRow - 1)) >> k)) {
                TogglePixel<Plane>((column + k) & (width - 1), (row + i) & (height - 1));
            }
        }
    }
}

// Only the rows and columns inside the mode's area are drawn.
template <InstructionSet Set, int Plane>
void CMachine::DrawClippedSpriteRows(int address, SpriteShape shape, int column, int row)
{
    const int width = DisplayAreaWidth(m_ExtendedMode);
    const int height = DisplayAreaHeight(m_ExtendedMode);
    const int columns = column + shape.bitsPerRow > width ? width - column : shape.bitsPerRow;
    const int rows = row + shape.rows > height ? height - row : shape.rows;
    for (int i = 0; i < rows; ++i) {
        const int bits = SpriteRowBitsOf<Set>(address, shape, i);
        for (int k = 0; k < columns; ++k) {
            if (bits & ((1 << (shape.bitsPerRow - 1)) >> k)) {
                TogglePixel<Plane>(column + k, row + i);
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

template <InstructionSet Set>
SpritePlace PlaceOfSprite(const CMachine& machine, int x, int y, int n)
{
    // Both modes' areas are powers of two (the 64 x 32 one half of the buffer):
    // a mask takes the coordinates modulo them.
    static_assert((DISPLAY_WIDTH & (DISPLAY_WIDTH - 1)) == 0 && (DISPLAY_HEIGHT & (DISPLAY_HEIGHT - 1)) == 0,
                  "the display's sides are powers of two");
    return {machine.m_V[x] & (DisplayAreaWidth(machine.m_ExtendedMode) - 1),
            machine.m_V[y] & (DisplayAreaHeight(machine.m_ExtendedMode) - 1),
            SpriteShapeOf(machine.m_ExtendedMode, n, Set)};
}

} // namespace

// The position is read before VF is cleared, so VF may hold a coordinate, and
// taken modulo the mode's area. The sprite wraps around both edges; under
// wrap = 0 its parts past the right and bottom edge are left out instead, and
// they collide with nothing. A sprite that crosses no edge is drawn the same
// under both rules, so only one that does takes the clipping loop. Under
// XO-CHIP each selected plane takes its rows from memory after the previous
// plane's, and VF tells a collision on any of them.
template <InstructionSet Set>
void CMachine::DrawSpriteOf(int x, int y, int n)
{
    const int width = DisplayAreaWidth(m_ExtendedMode);
    const int height = DisplayAreaHeight(m_ExtendedMode);
    const SpritePlace place = PlaceOfSprite<Set>(*this, x, y, n);
    m_V[15] = 0;
    const SpriteShape shape = place.shape;
    const bool clipped =
        !m_Quirks.wrap && (place.column + shape.bitsPerRow > width || place.row + shape.rows > height);
    int address = m_I;
    ForSelectedPlanes<Set>([&](auto plane) {
        if (clipped) {
            DrawClippedSpriteRows<Set, plane>(address, shape, place.column, place.row);
        } else if (shape.bitsPerRow == 16) {
            // Each width drawn by a loop of its own, whose row width the compiler knows.
            DrawSpriteRows<Set, plane, 16>(address, place.column, place.row, shape.rows);
        } else {
            DrawSpriteRows<Set, plane, 8>(address, place.column, place.row, shape.rows);
        }
        address += SpriteBytes(shape);
    });
    m_Redraw = 1;
}

// Whether a set pixel of the sprite that DXYN would draw lies past the right
// or the bottom edge of the mode's area: there the wrap rule's two values
// differ, one wrapping the pixel to the other side, the other leaving it out.
// A position beyond the area alone (V0 = 70 in the 64 x 32 mode) is taken
// into it by both.
template <InstructionSet Set>
bool CMachine::SpriteCrossesEdge(int x, int y, int n) const
{
    const int width = DisplayAreaWidth(m_ExtendedMode);
    const int height = DisplayAreaHeight(m_ExtendedMode);
    const SpritePlace place = PlaceOfSprite<Set>(*this, x, y, n);
    const SpriteShape shape = place.shape;
    const int planes = Set == XOCHIP ? (m_PlaneMask & 1) + (m_PlaneMask >> 1 & 1) : 1;
    for (int i = 0; i < shape.rows * planes; ++i) {
        // The selected planes' rows lie one after the other from I.
        const int bits = SpriteRowBitsOf<Set>(m_I, shape, i);
        if (bits == 0) {
            continue;
        }
        int last = shape.bitsPerRow - 1;  // the rightmost set pixel of the row
        while (!(bits & (1 << (shape.bitsPerRow - 1 - last)))) {
            --last;
        }
        if (place.row + i % shape.rows >= height || place.column + last >= width) {
            return true;
        }
    }
    return false;
}

template bool CMachine::SpriteCrossesEdge<CHIP8>(int, int, int) const;
template bool CMachine::SpriteCrossesEdge<XOCHIP>(int, int, int) const;

#define QUORIX_DISPLAY_INSTANCES(SET)                      \
    template void CMachine::ClearScreenOf<SET>();          \
    template void CMachine::ScrollDownOf<SET>(int);        \
    template void CMachine::ScrollSidewaysOf<SET, true>(); \
    template void CMachine::ScrollSidewaysOf<SET, false>(); \
    template void CMachine::SetModeOf<SET>(uint8_t);       \
    template void CMachine::DrawSpriteOf<SET>(int, int, int);
QUORIX_DISPLAY_INSTANCES(CHIP8)
QUORIX_DISPLAY_INSTANCES(XOCHIP)
#undef QUORIX_DISPLAY_INSTANCES

// The display instructions for callers outside the interpreter, under the
// instruction set in force.
void CMachine::ClearScreen()
{
    m_InstructionSet == XOCHIP ? ClearScreenOf<XOCHIP>() : ClearScreenOf<CHIP8>();
}

void CMachine::ScrollDown(int rows)
{
    m_InstructionSet == XOCHIP ? ScrollDownOf<XOCHIP>(rows) : ScrollDownOf<CHIP8>(rows);
}

void CMachine::ScrollRight()
{
    m_InstructionSet == XOCHIP ? ScrollSidewaysOf<XOCHIP, true>() : ScrollSidewaysOf<CHIP8, true>();
}

void CMachine::ScrollLeft()
{
    m_InstructionSet == XOCHIP ? ScrollSidewaysOf<XOCHIP, false>() : ScrollSidewaysOf<CHIP8, false>();
}

void CMachine::DrawSprite(int x, int y, int n)
{
    m_InstructionSet == XOCHIP ? DrawSpriteOf<XOCHIP>(x, y, n) : DrawSpriteOf<CHIP8>(x, y, n);
}
