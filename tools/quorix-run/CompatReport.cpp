#include "CompatReport.h"

#include <cstring>

#include "Machine.h"

namespace {

struct KindText {
    const char* name;
    const char* meaning;
};

const KindText KIND_TEXTS[CCompatReport::KIND_COUNT] = {
    {"sprite-wrap", "a sprite ran past the right or bottom edge and wrapped around; some machines clip it"},
    {"fx55-fx65", "I stays; the original machine moved I past the last register"},
    {"shift-vy", "8XY6/8XYE with X != Y shift VX; the original machine shifted VY into VX"},
    {"bnnn-v0", "BNNN with V0 != 0 jumps to NNN + V0; some machines add VX, X the first digit of NNN"},
    {"unknown-opcode", "opcodes this machine does not know; each was a warning"},
};

// Whether a set pixel of the sprite of DXYN lies past the right or the bottom
// edge of the mode's area once the start position is taken modulo the area:
// there the machine wraps it to the other side. A start position beyond the
// area alone (V0 = 70 in the 64 x 32 mode) is not counted.
bool SpriteWraps(const CMachine& machine, const uint8_t (&v)[REGISTER_COUNT], uint16_t opcode)
{
    const int width = DisplayAreaWidth(machine.m_ExtendedMode);
    const int height = DisplayAreaHeight(machine.m_ExtendedMode);
    const int column = v[(opcode >> 8) & 0xF] % width;
    const int row = v[(opcode >> 4) & 0xF] % height;
    // As the machine draws.
    const SpriteShape shape = SpriteShapeOf(machine.m_ExtendedMode, opcode & 0xF);
    const int bitsPerRow = shape.bitsPerRow;
    for (int i = 0; i < shape.rows; ++i) {
        const int bits = machine.SpriteRowBits(shape, i);
        if (bits == 0) {
            continue;
        }
        int last = bitsPerRow - 1;  // the rightmost set pixel of the row
        while (!(bits & (1 << (bitsPerRow - 1 - last)))) {
            --last;
        }
        if (row + i >= height || column + last >= width) {
            return true;
        }
    }
    return false;
}

} // namespace

bool IsUnknownOpcodeWarning(const char* format)
{
    return format && strcmp(format, UNKNOWN_OPCODE_FORMAT) == 0;
}

void CCompatReport::BeforeStep(const CMachine& machine)
{
    m_Seen = KIND_COUNT;
    m_Address = machine.m_PC;
    const uint16_t opcode = machine.WordAt(machine.m_PC);
    // A Step that ends a key wait stores the key in VX before it fetches, and
    // the instruction sees it.
    uint8_t v[REGISTER_COUNT];
    memcpy(v, machine.m_V, sizeof(v));
    if (machine.m_WaitingForKey && machine.KeyEndingWait() >= 0) {
        v[machine.m_KeyRegister] = static_cast<uint8_t>(machine.KeyEndingWait());
    }
    const int x = (opcode >> 8) & 0xF;
    const int y = (opcode >> 4) & 0xF;
    switch (opcode >> 12) {
    case 0x8:
        if (((opcode & 0xF) == 0x6 || (opcode & 0xF) == 0xE) && x != y) {
            m_Seen = SHIFT;
        }
        break;
    case 0xB:
        if (v[0] != 0) {
            m_Seen = JUMP_V0;
        }
        break;
    case 0xD:
        if (SpriteWraps(machine, v, opcode)) {
            m_Seen = SPRITE_WRAP;
        }
        break;
    case 0xF:
        if ((opcode & 0xFF) == 0x55 || (opcode & 0xFF) == 0x65) {
            m_Seen = LOAD_STORE;
        }
        break;
    default:
        break;
    }
}

void CCompatReport::AfterStep(bool fetched, bool unknownOpcode)
{
    if (!fetched) {
        return;
    }
    if (unknownOpcode) {
        Add(UNKNOWN_OPCODE);
    } else if (m_Seen != KIND_COUNT) {
        Add(m_Seen);
    }
}

void CCompatReport::Add(int kind)
{
    Count& count = m_Counts[kind];
    if (count.count == 0) {
        count.first = m_Address;
    }
    ++count.count;
}

void CCompatReport::Print(FILE* out) const
{
    for (int kind = 0; kind < KIND_COUNT; ++kind) {
        const Count& count = m_Counts[kind];
        if (count.count == 0) {
            continue;
        }
        fprintf(out, "compat %s count=%ld first=0x%04X (%s)\n", KIND_TEXTS[kind].name, count.count, count.first,
                KIND_TEXTS[kind].meaning);
    }
}
