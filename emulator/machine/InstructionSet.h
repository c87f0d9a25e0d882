#pragma once

#include <cstdint>

// The instructions a machine runs: CHIP-8 with SUPER-CHIP 1.1, or XO-CHIP
// (64 KiB of memory, two display planes, the audio pattern). A named set of
// rules and a known program image each carry one; the machine holds the one
// in force from each load on.
enum class InstructionSet : uint8_t {
    Chip8,
    XoChip,
};
