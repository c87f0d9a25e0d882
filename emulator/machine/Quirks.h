#pragma once

#include <cstdint>

// The rules on which CHIP-8 machines differ, under the names that the CHIP-8
// community gives them ("quirks"), each 0 or 1. The machine reads them as it
// executes; which rules a program image gets is decided in emulator/rules.
struct Quirks {
    uint8_t shift;                  // 1: 8XY6/8XYE shift VX; 0: VX = VY shifted
    uint8_t memoryLeaveIUnchanged;  // 1: FX55/FX65 leave I; 0: I moves past the registers
    uint8_t memoryIncrementByX;     // where I moves: 1 by X, 0 by X + 1
    uint8_t wrap;                   // 1: sprites wrap around the edges; 0: they are clipped
    uint8_t jump;                   // 0: BNNN jumps to V0 + NNN; 1: BXNN jumps to VX + XNN
    uint8_t logic;                  // 1: 8XY1/8XY2/8XY3 set VF to 0
    uint8_t vblank;                 // 1: a DXYN is the last instruction of its tick
};

constexpr int QUIRK_COUNT = 7;

// Quorix's own rules, the set named "default".
constexpr Quirks DEFAULT_QUIRKS = {1, 1, 0, 1, 0, 0, 0};

// The rules in the order of the record, by their names.
struct QuirkRule {
    const char* name;
    uint8_t Quirks::*field;
};

constexpr QuirkRule QUIRK_RULES[QUIRK_COUNT] = {
    {"shift", &Quirks::shift},
    {"memoryLeaveIUnchanged", &Quirks::memoryLeaveIUnchanged},
    {"memoryIncrementByX", &Quirks::memoryIncrementByX},
    {"wrap", &Quirks::wrap},
    {"jump", &Quirks::jump},
    {"logic", &Quirks::logic},
    {"vblank", &Quirks::vblank},
};

// How far FX55 and FX65 move I past the registers 0..x where they move it
// (memoryLeaveIUnchanged = 0).
constexpr int IndexAdvance(const Quirks& quirks, int x)
{
    return quirks.memoryIncrementByX ? x : x + 1;
}

// The register whose value BNNN adds to NNN: V0, or VX under the jump rule.
constexpr int JumpRegister(const Quirks& quirks, int x)
{
    return quirks.jump ? x : 0;
}

// The rules with one of them set to its other value.
constexpr Quirks WithOtherValue(Quirks quirks, uint8_t Quirks::*rule)
{
    quirks.*rule = quirks.*rule ? 0 : 1;
    return quirks;
}
