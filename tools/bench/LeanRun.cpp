// The reference for the interpreter's speed: the job of quorix-run (ticks of
// K instructions, the timers after each, the same summary line) done by the
// plainest interpreter there is: one loop, one switch, no calls per step.
//   lean_run ROM [--ticks N] [--opcodes-per-tick K] [--platform default|xochip]
// It runs by Quorix's own rules, or as the XO-CHIP machine with the rules of
// the platform xochip. It has no keypad (a key wait waits for ever) and
// answers the restart question of 00FD with no, as quorix-run does by default.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "Fonts.h"

namespace {

struct Lean {
    uint8_t memory[0x10000];
    uint8_t planes[2][128 * 64]; // the classic machine draws on the first alone
    uint8_t v[16];
    uint8_t flags[16];
    uint16_t stack[16];
    uint16_t pc = 0x200;
    uint16_t i = 0;
    uint8_t sp = 0;
    uint8_t delay = 0;
    uint8_t sound = 0;
    uint8_t planeMask = 1; // bit 0 plane 1, bit 1 plane 2
    uint8_t pattern[16]; // the sound of XO-CHIP, which the summary does not show
    uint8_t pitch = 64;
    // True in the 128 x 64 mode, false in the 64 x 32 mode.
    bool extended = false;
    bool halted = false;
    // Set by FX0A and not cleared again, so from then on RunTick executes nothing while the timers
    // still count down.
    bool waiting = false;
    int warnings = 0;
    int beeps = 0;
};

Lean s_M;

// XO says which machine runs: the XO-CHIP one or the classic one. Every
// address is taken modulo the memory it has.
template <bool XO>
constexpr unsigned ADDRESS_MASK = XO ? 0xFFFF : 0xFFF;

// The planes that drawing, clearing and scrolling act on.
template <bool XO>
unsigned SelectedPlanes(const Lean& m)
{
    return XO ? m.planeMask : 1;
}

// Packs a font of one byte per pixel into one byte per row, with the leftmost pixel in the highest
// bit: the pixels 1, 0, 0, 1 at width 4 become 0x90. The width may be at most 8, and the rows of
// all glyphs follow each other without gaps.
void LoadFont(uint8_t* memory, const uint8_t* pixels, int rows, int width)
{
    for (int row = 0; row < rows; ++row) {
        uint8_t bits = 0;
        for (int k = 0; k < width; ++k) {
            if (pixels[row * width + k]) {
                bits |= 0x80 >> k;
            }
        }
        memory[row] = bits;
    }
}

// One plane's part of a sprite: rows of one byte, or of two for 16 columns.
template <int COLUMNS>
void DrawRows(Lean& m, int plane, unsigned address, unsigned mask, int x0, int y0, int rows, int width,
              int height)
{
    for (int r = 0; r < rows; ++r) {
        const int bits = COLUMNS == 16 ? m.memory[(address + 2 * r) & mask] << 8 | m.memory[(address + 2 * r + 1) & mask]
                                       : m.memory[(address + r) & mask];
        for (int k = 0; k < COLUMNS; ++k) {
            if (bits & ((COLUMNS == 16 ? 0x8000 : 0x80) >> k)) {
                uint8_t& cell = m.planes[plane][((y0 + r) % height) * 128 + (x0 + k) % width];
                m.v[15] |= cell;
                cell ^= 1;
            }
        }
    }
}

// The coordinates are read before VF is cleared, as the machine does. Under
// XO-CHIP, DXY0 is 16 x 16 in both modes and each selected plane takes its
// rows from memory right after the previous plane's.
template <bool XO>
void Draw(Lean& m, unsigned x, unsigned y, int n)
{
    const int x0 = m.v[x];
    const int y0 = m.v[y];
    m.v[15] = 0;
    const int width = m.extended ? 128 : 64;
    const int height = m.extended ? 64 : 32;
    if (!XO) {
        // Hires alone has 16 x 16 sprites here; its size as constants makes the wrap a mask.
        if (m.extended && n == 0) {
            DrawRows<16>(m, 0, m.i, ADDRESS_MASK<XO>, x0, y0, 16, 128, 64);
        } else {
            DrawRows<8>(m, 0, m.i, ADDRESS_MASK<XO>, x0, y0, n == 0 ? 16 : n, width, height);
        }
        return;
    }
    unsigned address = m.i;
    for (int p = 0; p < 2; ++p) {
        if (!(m.planeMask & (1 << p))) {
            continue;
        }
        if (n == 0) {
            DrawRows<16>(m, p, address, ADDRESS_MASK<XO>, x0, y0, 16, width, height);
            address += 32;
        } else {
            DrawRows<8>(m, p, address, ADDRESS_MASK<XO>, x0, y0, n, width, height);
            address += static_cast<unsigned>(n);
        }
    }
}

void ScrollDown(uint8_t* plane, int rows)
{
    memmove(plane + rows * 128, plane, static_cast<size_t>((64 - rows) * 128));
    memset(plane, 0, static_cast<size_t>(rows * 128));
}

// Within the mode's rows: in lores, what 00CN pushed below the picture does
// not come back into it.
void ScrollUp(const Lean& m, uint8_t* plane, int rows)
{
    const int height = m.extended ? 64 : 32;
    memmove(plane, plane + rows * 128, static_cast<size_t>((height - rows) * 128));
    memset(plane + (height - rows) * 128, 0, static_cast<size_t>(rows * 128));
}

void ScrollSideways(const Lean& m, uint8_t* plane, bool right)
{
    const int width = m.extended ? 128 : 64;
    const int height = m.extended ? 64 : 32;
    for (int row = 0; row < height; ++row) {
        uint8_t* cells = plane + row * 128;
        if (right) {
            memmove(cells + 4, cells, static_cast<size_t>(width - 4));
            memset(cells, 0, 4);
        } else {
            memmove(cells, cells + 4, static_cast<size_t>(width - 4));
            memset(cells + width - 4, 0, 4);
        }
    }
}

// A skip that is taken; under XO-CHIP it skips F000 NNNN whole.
template <bool XO>
void Skip(Lean& m)
{
    const bool overF000 = XO && m.memory[m.pc] == 0xF0 && m.memory[(m.pc + 1) & ADDRESS_MASK<XO>] == 0x00;
    m.pc = static_cast<uint16_t>(m.pc + (overF000 ? 4 : 2));
}

// The register that 5XY2 and 5XY3 store at or load from I + k: VX first,
// counting towards VY.
unsigned RangeRegister(unsigned x, unsigned y, unsigned k)
{
    return x > y ? x - k : x + k;
}

// Executes up to count instructions; returns how many. The XO-CHIP machine
// follows the rules of the platform xochip: shift 0, memoryLeaveIUnchanged 0,
// memoryIncrementByX 0, wrap 1, jump 0, logic 0, vblank 0.
template <bool XO>
long RunTick(Lean& m, long count)
{
    constexpr unsigned mask = ADDRESS_MASK<XO>;
    long done = 0;
    for (; done < count; ++done) {
        if (m.halted || m.waiting) {
            break;
        }
        const unsigned op = m.memory[m.pc & mask] << 8 | m.memory[(m.pc + 1) & mask];
        m.pc = static_cast<uint16_t>(m.pc + 2);
        const unsigned x = (op >> 8) & 0xF;
        const unsigned y = (op >> 4) & 0xF;
        const unsigned nn = op & 0xFF;
        const unsigned selected = SelectedPlanes<XO>(m);
        uint8_t* v = m.v;
        switch (op >> 12) {
        case 0x0:
            if ((op & 0xF0) == 0xC0) {
                for (int p = 0; p < 2; ++p) {
                    if (selected & (1u << p)) ScrollDown(m.planes[p], op & 0xF);
                }
            } else if (XO && (op & 0xFFF0) == 0x00D0) {
                for (int p = 0; p < 2; ++p) {
                    if (selected & (1u << p)) ScrollUp(m, m.planes[p], op & 0xF);
                }
            } else if (op == 0x00E0) {
                for (int p = 0; p < 2; ++p) {
                    if (selected & (1u << p)) memset(m.planes[p], 0, sizeof m.planes[p]);
                }
            } else if (op == 0x00EE) {
                if (m.sp == 0) {
                    ++m.warnings;
                } else {
                    m.pc = m.stack[--m.sp];
                }
            } else if (op == 0x00FB || op == 0x00FC) {
                for (int p = 0; p < 2; ++p) {
                    if (selected & (1u << p)) ScrollSideways(m, m.planes[p], op == 0x00FB);
                }
            } else if (op == 0x00FD) {
                m.halted = true;
            } else if (op == 0x00FE || op == 0x00FF) {
                m.extended = op == 0x00FF;
                // Both planes, whatever the mask, also when the mode stays.
                if (XO) memset(m.planes, 0, sizeof m.planes);
            } else {
                ++m.warnings;
            }
            break;
        case 0x1:
            m.pc = op & 0xFFF;
            break;
        case 0x2:
            if (m.sp >= 16) {
                fputs("lean_run: stack overflow\n", stderr);
                exit(255);
            }
            m.stack[m.sp++] = m.pc;
            m.pc = op & 0xFFF;
            break;
        case 0x3:
            if (v[x] == nn) Skip<XO>(m);
            break;
        case 0x4:
            if (v[x] != nn) Skip<XO>(m);
            break;
        case 0x5:
            if (XO && (op & 0xF) == 2) {
                for (unsigned k = 0; k <= (x > y ? x - y : y - x); ++k) m.memory[(m.i + k) & mask] = v[RangeRegister(x, y, k)];
            } else if (XO && (op & 0xF) == 3) {
                for (unsigned k = 0; k <= (x > y ? x - y : y - x); ++k) v[RangeRegister(x, y, k)] = m.memory[(m.i + k) & mask];
            } else if (v[x] == v[y]) {
                Skip<XO>(m);
            }
            break;
        case 0x6:
            v[x] = static_cast<uint8_t>(nn);
            break;
        case 0x7:
            v[x] = static_cast<uint8_t>(v[x] + nn);
            break;
        case 0x8:
            switch (op & 0xF) {
            case 0x0: v[x] = v[y]; break;
            case 0x1: v[x] |= v[y]; break;
            case 0x2: v[x] &= v[y]; break;
            case 0x3: v[x] ^= v[y]; break;
            // The flag is written after VX, from the values before the instruction.
            case 0x4: { const uint8_t a = v[x], b = v[y]; v[x] = static_cast<uint8_t>(a + b); v[15] = a + b > 0xFF; break; }
            case 0x5: { const uint8_t a = v[x], b = v[y]; v[x] = static_cast<uint8_t>(a - b); v[15] = a >= b; break; }
            case 0x6: { const uint8_t a = XO ? v[y] : v[x]; v[x] = static_cast<uint8_t>(a >> 1); v[15] = a & 1; break; }
            case 0x7: { const uint8_t a = v[x], b = v[y]; v[x] = static_cast<uint8_t>(b - a); v[15] = b >= a; break; }
            case 0xE: { const uint8_t a = XO ? v[y] : v[x]; v[x] = static_cast<uint8_t>(a << 1); v[15] = a >> 7; break; }
            default: ++m.warnings; break;
            }
            break;
        case 0x9:
            if (v[x] != v[y]) Skip<XO>(m);
            break;
        case 0xA:
            m.i = op & 0xFFF;
            break;
        case 0xB:
            m.pc = static_cast<uint16_t>(v[0] + (op & 0xFFF));
            break;
        case 0xC:
            v[x] = static_cast<uint8_t>(rand() & nn);
            break;
        case 0xD:
            Draw<XO>(m, x, y, op & 0xF);
            break;
        case 0xE:
            if (nn == 0x9E) {
                // no key is ever down
            } else if (nn == 0xA1) {
                Skip<XO>(m);
            } else {
                ++m.warnings;
            }
            break;
        default:
            switch (nn) {
            case 0x00:
                if (XO && x == 0) {
                    m.i = static_cast<uint16_t>(m.memory[m.pc & mask] << 8 | m.memory[(m.pc + 1) & mask]);
                    m.pc = static_cast<uint16_t>(m.pc + 2);
                } else {
                    ++m.warnings;
                }
                break;
            case 0x01:
                if (XO) m.planeMask = static_cast<uint8_t>(x & 3); else ++m.warnings;
                break;
            case 0x02:
                if (XO) for (unsigned k = 0; k < 16; ++k) m.pattern[k] = m.memory[(m.i + k) & mask]; else ++m.warnings;
                break;
            case 0x3A:
                if (XO) m.pitch = v[x]; else ++m.warnings;
                break;
            case 0x07: v[x] = m.delay; break;
            case 0x0A: m.waiting = true; break;
            case 0x15: m.delay = v[x]; break;
            case 0x18: m.sound = v[x]; ++m.beeps; break;
            case 0x1E: m.i = static_cast<uint16_t>(m.i + v[x]); break;
            case 0x29: m.i = static_cast<uint16_t>((XO ? v[x] & 0xF : v[x]) * SMALL_FONT_ROWS + 0x000); break;
            case 0x30: m.i = static_cast<uint16_t>((XO ? v[x] & 0xF : v[x]) * LARGE_FONT_ROWS + 0x050); break;
            case 0x33:
                m.memory[m.i & mask] = static_cast<uint8_t>(v[x] / 100);
                m.memory[(m.i + 1) & mask] = static_cast<uint8_t>(v[x] / 10 % 10);
                m.memory[(m.i + 2) & mask] = static_cast<uint8_t>(v[x] % 10);
                break;
            case 0x55:
                for (unsigned r = 0; r <= x; ++r) m.memory[(m.i + r) & mask] = v[r];
                if (XO) m.i = static_cast<uint16_t>(m.i + x + 1);
                break;
            case 0x65:
                for (unsigned r = 0; r <= x; ++r) v[r] = m.memory[(m.i + r) & mask];
                if (XO) m.i = static_cast<uint16_t>(m.i + x + 1);
                break;
            case 0x75: memcpy(m.flags, v, x + 1); break;
            case 0x85: memcpy(v, m.flags, x + 1); break;
            default: ++m.warnings; break;
            }
            break;
        }
    }
    return done;
}

// Runs the ticks, the timers after each; returns the instructions executed.
template <bool XO>
uint64_t Run(Lean& m, long ticks, long steps)
{
    uint64_t instructions = 0;
    for (long tick = 0; tick < ticks; ++tick) {
        instructions += static_cast<uint64_t>(RunTick<XO>(m, steps));
        if (m.delay) --m.delay;
        if (m.sound) --m.sound;
    }
    return instructions;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fputs("usage: lean_run ROM [--ticks N] [--opcodes-per-tick K] [--platform default|xochip]\n", stderr);
        return 2;
    }
    long ticks = 600;
    long perTick = 15;
    bool xochip = false;
    for (int a = 2; a + 1 < argc; a += 2) {
        if (strcmp(argv[a], "--ticks") == 0) {
            ticks = atol(argv[a + 1]);
        } else if (strcmp(argv[a], "--opcodes-per-tick") == 0) {
            perTick = atol(argv[a + 1]);
        } else if (strcmp(argv[a], "--platform") == 0) {
            xochip = strcmp(argv[a + 1], "xochip") == 0;
            if (!xochip && strcmp(argv[a + 1], "default") != 0) {
                fputs("lean_run: the platform is default or xochip\n", stderr);
                return 2;
            }
        }
    }
    const long steps = perTick > 0 ? perTick : perTick == 0 ? 1 : 0;

    Lean& m = s_M;
    LoadFont(m.memory + 0x000, g_SmallFontPixels, FONT_GLYPHS * SMALL_FONT_ROWS, SMALL_FONT_WIDTH);
    LoadFont(m.memory + 0x050, g_LargeFontPixels, FONT_GLYPHS * LARGE_FONT_ROWS, LARGE_FONT_WIDTH);
    FILE* file = fopen(argv[1], "rb");
    const size_t size = file ? fread(m.memory + 0x200, 1, (xochip ? 0x10000 : 0x1000) - 0x200, file) : 0;
    if (file) {
        fclose(file);
    }
    if (size == 0) {
        m.halted = true;
    }
    srand(static_cast<unsigned>(time(nullptr)));

    const uint64_t instructions = xochip ? Run<true>(m, ticks, steps) : Run<false>(m, ticks, steps);

    // The display's hash, as quorix-run prints it: FNV-1a over the 128 x 64
    // cells row by row, each cell's byte plane 1 | plane 2 << 1. A classic
    // picture has plane 1 alone and hashes as its cells of 0 and 1 do.
    uint64_t hash = 0xcbf29ce484222325ull;
    for (size_t c = 0; c < sizeof m.planes[0]; ++c) {
        hash ^= static_cast<uint8_t>(m.planes[0][c] | m.planes[1][c] << 1);
        hash *= 0x100000001b3ull;
    }
    printf("ticks=%ld instructions=%" PRIu64 " warnings=%d beeps=%d mode=%s halted=%d display=%016" PRIx64 "\n", ticks,
           instructions, m.warnings, m.beeps, m.extended ? "hi" : "lo", m.halted ? 1 : 0, hash);
    return 0;
}
