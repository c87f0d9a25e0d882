// The reference for the interpreter's speed: the job of quorix-run (ticks of
// K instructions, the timers after each, the same summary line) done by the
// plainest interpreter there is: one loop, one switch, no calls per step.
//   lean_run ROM [--ticks N] [--opcodes-per-tick K]
// It has no keypad (a key wait waits for ever) and answers the restart
// question of 00FD with no, as quorix-run does by default.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "Fonts.h"

namespace {

// The whole state of the machine. The display holds one byte of 0 or 1 per pixel in rows of 128 in
// both modes; the low mode draws only in the top left 64 x 32 of it. The arrays have no
// initializers, so they start as zeros only in an object with static storage.
struct Lean {
    uint8_t memory[4096];
    uint8_t display[128 * 64];
    uint8_t v[16];
    uint8_t flags[16];
    uint16_t stack[16];
    uint16_t pc = 0x200;
    uint16_t i = 0;
    uint8_t sp = 0;
    uint8_t delay = 0;
    uint8_t sound = 0;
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

// The coordinates are read before VF is cleared, as the machine does.
void Draw(Lean& m, unsigned x, unsigned y, int n)
{
    const int x0 = m.v[x];
    const int y0 = m.v[y];
    m.v[15] = 0;
    // In the extended mode a height of 0 means a 16 x 16 sprite with two bytes per row, high byte
    // first.
    if (m.extended && n == 0) {
        for (int r = 0; r < 16; ++r) {
            const int bits = m.memory[(m.i + 2 * r) & 0xFFF] << 8 | m.memory[(m.i + 2 * r + 1) & 0xFFF];
            for (int k = 0; k < 16; ++k) {
                if (bits & (0x8000 >> k)) {
                    uint8_t& cell = m.display[((y0 + r) % 64) * 128 + (x0 + k) % 128];
                    // The cell is read before it is flipped, so VF ends as 1 if at least one lit
                    // pixel was turned off.
                    m.v[15] |= cell;
                    cell ^= 1;
                }
            }
        }
        return;
    }
    // Pixels past an edge come back on the other side of the mode's area: in the low mode, column
    // 62 + 3 = 65 becomes column 1. The row offset still uses 128, the width of the array.
    const int width = m.extended ? 128 : 64;
    const int height = m.extended ? 64 : 32;
    const int rows = n == 0 ? 16 : n;
    for (int r = 0; r < rows; ++r) {
        const int bits = m.memory[(m.i + r) & 0xFFF];
        for (int k = 0; k < 8; ++k) {
            if (bits & (0x80 >> k)) {
                uint8_t& cell = m.display[((y0 + r) % height) * 128 + (x0 + k) % width];
                m.v[15] |= cell;
                cell ^= 1;
            }
        }
    }
}

// Moves each row of the current mode's area by 4 pixels and clears the 4 that are left free. The
// ranges overlap, hence memmove.
void ScrollSideways(Lean& m, bool right)
{
    const int width = m.extended ? 128 : 64;
    const int height = m.extended ? 64 : 32;
    for (int row = 0; row < height; ++row) {
        uint8_t* cells = m.display + row * 128;
        if (right) {
            memmove(cells + 4, cells, static_cast<size_t>(width - 4));
            memset(cells, 0, 4);
        } else {
            memmove(cells, cells + 4, static_cast<size_t>(width - 4));
            memset(cells + width - 4, 0, 4);
        }
    }
}

// Executes up to count instructions; returns how many.
long RunTick(Lean& m, long count)
{
    long done = 0;
    for (; done < count; ++done) {
        // Tested before the fetch, so the instruction that halts or starts the wait is itself
        // counted: with FX0A first and a count of 15, this tick returns 1 and later ticks return
        // 0.
        if (m.halted || m.waiting) {
            break;
        }
        // The PC may lie above 0xFFF after BNNN, so both addresses are masked here; at 0xFFF the
        // second byte comes from 0x000.
        const unsigned op = m.memory[m.pc & 0xFFF] << 8 | m.memory[(m.pc + 1) & 0xFFF];
        // Advanced before the switch: a skip adds 2 more, a jump overwrites it, and a call stores
        // it as the address to return to.
        m.pc = static_cast<uint16_t>(m.pc + 2);
        const unsigned x = (op >> 8) & 0xF;
        const unsigned y = (op >> 4) & 0xF;
        const unsigned nn = op & 0xFF;
        uint8_t* v = m.v;
        switch (op >> 12) {
        case 0x0:
            if ((op & 0xF0) == 0xC0) {
                const int rows = op & 0xF;
                // Scrolls down by 0 to 15 rows over the full array. With 0 rows the move and the
                // clear change nothing.
                memmove(m.display + rows * 128, m.display, static_cast<size_t>((64 - rows) * 128));
                memset(m.display, 0, static_cast<size_t>(rows * 128));
            } else if (op == 0x00E0) {
                memset(m.display, 0, sizeof m.display);
            } else if (op == 0x00EE) {
                if (m.sp == 0) {
                    ++m.warnings;
                } else {
                    m.pc = m.stack[--m.sp];
                }
            } else if (op == 0x00FB || op == 0x00FC) {
                ScrollSideways(m, op == 0x00FB);
            } else if (op == 0x00FD) {
                m.halted = true;
            } else if (op == 0x00FE || op == 0x00FF) {
                m.extended = op == 0x00FF;
            } else {
                ++m.warnings;
            }
            break;
        case 0x1:
            m.pc = op & 0xFFF;
            break;
        case 0x2:
            // sp is the next free entry, so 16 calls can be nested; the 17th ends the process
            // without a summary line.
            if (m.sp >= 16) {
                fputs("lean_run: stack overflow\n", stderr);
                exit(255);
            }
            m.stack[m.sp++] = m.pc;
            m.pc = op & 0xFFF;
            break;
        case 0x3:
            if (v[x] == nn) m.pc = static_cast<uint16_t>(m.pc + 2);
            break;
        case 0x4:
            if (v[x] != nn) m.pc = static_cast<uint16_t>(m.pc + 2);
            break;
        case 0x5:
            if (v[x] == v[y]) m.pc = static_cast<uint16_t>(m.pc + 2);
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
            // VF is 1 when nothing is borrowed: 5 - 7 leaves 0xFE in VX and 0 in VF. Where X is
            // 15, the flag replaces the result.
            case 0x5: { const uint8_t a = v[x], b = v[y]; v[x] = static_cast<uint8_t>(a - b); v[15] = a >= b; break; }
            // Shifts VX in place and ignores VY; VF takes the bit shifted out.
            case 0x6: { const uint8_t a = v[x]; v[x] = static_cast<uint8_t>(a >> 1); v[15] = a & 1; break; }
            case 0x7: { const uint8_t a = v[x], b = v[y]; v[x] = static_cast<uint8_t>(b - a); v[15] = b >= a; break; }
            case 0xE: { const uint8_t a = v[x]; v[x] = static_cast<uint8_t>(a << 1); v[15] = a >> 7; break; }
            default: ++m.warnings; break;
            }
            break;
        case 0x9:
            if (v[x] != v[y]) m.pc = static_cast<uint16_t>(m.pc + 2);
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
            Draw(m, x, y, op & 0xF);
            break;
        case 0xE:
            if (nn == 0x9E) {
                // no key is ever down
            } else if (nn == 0xA1) {
                m.pc = static_cast<uint16_t>(m.pc + 2);
            } else {
                ++m.warnings;
            }
            break;
        default:
            switch (nn) {
            case 0x07: v[x] = m.delay; break;
            case 0x0A: m.waiting = true; break;
            case 0x15: m.delay = v[x]; break;
            // Each FX18 counts as a beep, even one that sets the timer to 0.
            case 0x18: m.sound = v[x]; ++m.beeps; break;
            case 0x1E: m.i = static_cast<uint16_t>(m.i + v[x]); break;
            case 0x29: m.i = static_cast<uint16_t>(v[x] * SMALL_FONT_ROWS + 0x000); break;
            case 0x30: m.i = static_cast<uint16_t>(v[x] * LARGE_FONT_ROWS + 0x050); break;
            case 0x33:
                m.memory[m.i & 0xFFF] = static_cast<uint8_t>(v[x] / 100);
                m.memory[(m.i + 1) & 0xFFF] = static_cast<uint8_t>(v[x] / 10 % 10);
                m.memory[(m.i + 2) & 0xFFF] = static_cast<uint8_t>(v[x] % 10);
                break;
            case 0x55: for (unsigned r = 0; r <= x; ++r) m.memory[(m.i + r) & 0xFFF] = v[r]; break;
            case 0x65: for (unsigned r = 0; r <= x; ++r) v[r] = m.memory[(m.i + r) & 0xFFF]; break;
            case 0x75: memcpy(m.flags, v, x + 1); break;
            case 0x85: memcpy(v, m.flags, x + 1); break;
            default: ++m.warnings; break;
            }
            break;
        }
    }
    return done;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fputs("usage: lean_run ROM [--ticks N] [--opcodes-per-tick K]\n", stderr);
        return 2;
    }
    long ticks = 600;
    long perTick = 15;
    // Options are read in pairs: an unknown one is skipped with its value, and a last one without
    // a value is ignored.
    for (int a = 2; a + 1 < argc; a += 2) {
        if (strcmp(argv[a], "--ticks") == 0) {
            ticks = atol(argv[a + 1]);
        } else if (strcmp(argv[a], "--opcodes-per-tick") == 0) {
            perTick = atol(argv[a + 1]);
        }
    }
    // A count of 0 still runs one instruction per tick; a negative one runs none.
    const long steps = perTick > 0 ? perTick : perTick == 0 ? 1 : 0;

    Lean& m = s_M;
    // The fonts must lie at 0x000 and 0x050, the bases FX29 and FX30 compute glyph addresses from.
    LoadFont(m.memory + 0x000, g_SmallFontPixels, FONT_GLYPHS * SMALL_FONT_ROWS, SMALL_FONT_WIDTH);
    LoadFont(m.memory + 0x050, g_LargeFontPixels, FONT_GLYPHS * LARGE_FONT_ROWS, LARGE_FONT_WIDTH);
    FILE* file = fopen(argv[1], "rb");
    const size_t size = file ? fread(m.memory + 0x200, 1, 4096 - 0x200, file) : 0;
    if (file) {
        fclose(file);
    }
    // With a file that can't be opened or is empty, the run still goes through its ticks and
    // reports 0 instructions and halted=1.
    if (size == 0) {
        m.halted = true;
    }
    // CXNN draws from this sequence, so the picture of a program that uses it can differ between
    // runs.
    srand(static_cast<unsigned>(time(nullptr)));

    uint64_t instructions = 0;
    for (long tick = 0; tick < ticks; ++tick) {
        instructions += static_cast<uint64_t>(RunTick(m, steps));
        // The timers stop at 0 and count down once per tick, however many instructions the tick
        // executed.
        if (m.delay) --m.delay;
        if (m.sound) --m.sound;
    }

    // FNV-1a over all 8192 cells, whatever the mode, so cells outside the low mode's area count
    // too.
    uint64_t hash = 0xcbf29ce484222325ull;
    for (uint8_t cell : m.display) {
        hash ^= cell;
        hash *= 0x100000001b3ull;
    }
    printf("ticks=%ld instructions=%" PRIu64 " warnings=%d beeps=%d mode=%s halted=%d display=%016" PRIx64 "\n", ticks,
           instructions, m.warnings, m.beeps, m.extended ? "hi" : "lo", m.halted ? 1 : 0, hash);
    return 0;
}
