#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "KnownPrograms.h"
#include "Machine.h"
#include "Quirks.h"

// The save-state file as it is documented, written down apart from the
// machine's own code: the tests and the fuzz targets build and read files
// with it, so that a field in the wrong place shows even where saving and
// loading agree with each other.
namespace StateLayout {

constexpr size_t FILE_SIZE = 12386;
constexpr size_t MAGIC_SIZE = 4;
constexpr char MAGIC[] = "!SXQ";

// 16-bit values lie in the file low byte first, whatever the host's order.
struct Field {
    const char* name;
    size_t offset;
    size_t size;
    size_t elementSize; // 1, or 2 for 16-bit values
};

inline constexpr Field FIELDS[] = {
    {"m_ProgramSize", 4, 2, 2},
    {"m_Halted", 6, 1, 1},
    {"m_ExtendedMode", 7, 1, 1},
    {"m_Redraw", 8, 1, 1},
    {"m_DelayTimer", 9, 1, 1},
    {"m_SoundTimer", 10, 1, 1},
    {"m_I", 11, 2, 2},
    {"m_V", 13, 16, 1},
    {"m_HpFlags", 29, 16, 1},
    {"m_Display", 45, 8192, 1},
    {"m_Memory", 8237, 4096, 1},
    {"m_WaitingForKey", 12333, 1, 1},
    {"m_KeyRegister", 12334, 1, 1},
    {"m_Keys", 12335, 16, 1},
    {"m_PC", 12351, 2, 2},
    {"m_SP", 12353, 1, 1},
    {"m_Stack", 12354, 32, 2},
};
inline constexpr size_t FIELD_COUNT = sizeof FIELDS / sizeof FIELDS[0];
static_assert(FIELD_COUNT == 17, "seventeen fields after the magic");

constexpr bool FieldsFollowEachOther()
{
    size_t offset = MAGIC_SIZE;
    for (const Field& field : FIELDS) {
        if (field.offset != offset) {
            return false;
        }
        offset += field.size;
    }
    return offset == FILE_SIZE;
}
static_assert(FieldsFollowEachOther(), "the fields fill the file without gaps");

enum FieldIndex : size_t {
    PROGRAM_SIZE,
    HALTED,
    EXTENDED_MODE,
    REDRAW,
    DELAY_TIMER,
    SOUND_TIMER,
    INDEX,
    V,
    HP_FLAGS,
    DISPLAY,
    MEMORY,
    WAITING_FOR_KEY,
    KEY_REGISTER,
    KEYS,
    PC,
    SP,
    STACK,
};

// The offset in the file of a byte of the field.
constexpr size_t At(FieldIndex field, size_t byte = 0)
{
    return FIELDS[field].offset + byte;
}

// The machine's field of the table entry, found by name, not by the file order.
inline void* MachineField(CMachine& machine, size_t field)
{
    void* const fields[FIELD_COUNT] = {
        &machine.m_ProgramSize, &machine.m_Halted,      &machine.m_ExtendedMode, &machine.m_Redraw,
        &machine.m_DelayTimer,  &machine.m_SoundTimer,  &machine.m_I,            machine.m_V,
        machine.m_HpFlags,      machine.m_Display,      machine.m_Memory,        &machine.m_WaitingForKey,
        &machine.m_KeyRegister, machine.m_Keys,         &machine.m_PC,           &machine.m_SP,
        machine.m_Stack,
    };
    return fields[field];
}

// The file of a machine. Fields are copied whole, as the fuzz targets call
// this for every input.
inline std::vector<uint8_t> FileOf(const CMachine& machine)
{
    CMachine& fields = const_cast<CMachine&>(machine); // only read
    std::vector<uint8_t> file(FILE_SIZE);
    memcpy(file.data(), MAGIC, MAGIC_SIZE);
    for (size_t field = 0; field < FIELD_COUNT; ++field) {
        const Field& f = FIELDS[field];
        const uint8_t* bytes = static_cast<const uint8_t*>(MachineField(fields, field));
        if (f.elementSize == 1) {
            memcpy(file.data() + f.offset, bytes, f.size);
            continue;
        }
        for (size_t i = 0; i < f.size; i += 2) {
            uint16_t value;
            memcpy(&value, bytes + i, 2);
            file[f.offset + i] = static_cast<uint8_t>(value);
            file[f.offset + i + 1] = static_cast<uint8_t>(value >> 8);
        }
    }
    return file;
}

// Stores the bytes of the file from offset `from` up to `end` (both within the
// fields) into the machine's fields; a 16-bit value takes only the bytes that
// lie in the range, its other byte keeps its value.
inline void StoreFileBytes(CMachine& machine, const uint8_t* file, size_t from, size_t end)
{
    for (size_t field = 0; field < FIELD_COUNT; ++field) {
        const Field& f = FIELDS[field];
        const size_t first = from > f.offset ? from - f.offset : 0;
        const size_t last = end < f.offset + f.size ? (end > f.offset ? end - f.offset : 0) : f.size;
        uint8_t* bytes = static_cast<uint8_t*>(MachineField(machine, field));
        if (f.elementSize == 1) {
            if (first < last) {
                memcpy(bytes + first, file + f.offset + first, last - first);
            }
            continue;
        }
        for (size_t i = first; i < last; ++i) {
            uint16_t value;
            memcpy(&value, bytes + (i & ~size_t{1}), 2);
            value = (i & 1) ? static_cast<uint16_t>((value & 0x00FF) | file[f.offset + i] << 8)
                            : static_cast<uint16_t>((value & 0xFF00) | file[f.offset + i]);
            memcpy(bytes + (i & ~size_t{1}), &value, 2);
        }
    }
}

// The machine block, Quorix's own, after the 12386 bytes where the machine
// is not the default one. Offsets from the block's start; numbers
// little-endian.
constexpr char BLOCK_MAGIC[] = "!BXQ";
constexpr size_t BLOCK_LENGTH_AT = 4;   // uint32: the bytes after this field
constexpr size_t BLOCK_VERSION_AT = 8;  // uint16: 1
constexpr uint16_t BLOCK_VERSION = 1;
// Parts from offset 10: each a 4-byte tag, a uint32 length n and n bytes.
// Version 1 has "RULE" and, for an XO-CHIP machine after it, "XOCH".
constexpr size_t RULE_TAG_AT = 10;
constexpr size_t RULE_LENGTH_AT = 14;
constexpr size_t RULE_RULES_AT = 18;      // 7 bytes, each 0 or 1
constexpr size_t RULE_FLAGS_AT = 25;      // bit 0: set by hand over the source
constexpr size_t RULE_SPEED_AT = 26;      // uint32: a program's speed, 0 none
constexpr size_t RULE_NAME_SIZE_AT = 30;  // k, 1..31
constexpr size_t RULE_NAME_AT = 31;       // k bytes
constexpr size_t RULE_NAME_MAX = 31;
// XOCH, from its part's first byte: memory 0x1000-0xFFFF, plane 2 (8192 cells,
// each 0 or 1), the plane mask (0..3), the audio pattern (16 bytes), the pitch,
// the sound position (uint32, below 128 * 65536).
constexpr size_t XOCH_MEMORY_AT = 0;
constexpr size_t XOCH_PLANE_AT = 61440;
constexpr size_t XOCH_MASK_AT = XOCH_PLANE_AT + 8192;
constexpr size_t XOCH_PATTERN_AT = XOCH_MASK_AT + 1;
constexpr size_t XOCH_PITCH_AT = XOCH_PATTERN_AT + 16;
constexpr size_t XOCH_POSITION_AT = XOCH_PITCH_AT + 1;
constexpr size_t XOCH_SIZE = XOCH_POSITION_AT + 4;
constexpr uint32_t XOCH_POSITION_END = 128 * 65536;
// The longest block of version 1; the load reads one byte more to see a
// block that goes on past its length.
constexpr size_t BLOCK_MAX_SIZE = RULE_NAME_AT + RULE_NAME_MAX + 8 + XOCH_SIZE;

// The rules' bytes, in the order of the rule table of the README.
inline constexpr uint8_t Quirks::*BLOCK_RULES[] = {
    &Quirks::shift, &Quirks::memoryLeaveIUnchanged, &Quirks::memoryIncrementByX, &Quirks::wrap,
    &Quirks::jump,  &Quirks::logic,                 &Quirks::vblank,
};

struct MachineBlock {
    Quirks rules;
    uint8_t flags;
    uint32_t speed;
    std::string name;
    std::vector<uint8_t> xoChip = {};  // the XOCH part's bytes; empty: none
};

// The XOCH part of an XO-CHIP machine.
inline std::vector<uint8_t> XoChipPartOf(const CMachine& machine)
{
    std::vector<uint8_t> part(XOCH_SIZE);
    memcpy(part.data() + XOCH_MEMORY_AT, machine.m_Memory + 0x1000, XOCH_PLANE_AT);
    memcpy(part.data() + XOCH_PLANE_AT, machine.m_Plane2, 8192);
    part[XOCH_MASK_AT] = machine.m_PlaneMask;
    memcpy(part.data() + XOCH_PATTERN_AT, machine.m_AudioPattern, 16);
    part[XOCH_PITCH_AT] = machine.m_Pitch;
    for (size_t i = 0; i < 4; ++i) {
        part[XOCH_POSITION_AT + i] = static_cast<uint8_t>(machine.m_SoundPosition >> (8 * i));
    }
    return part;
}

inline void PutLittleEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

inline uint32_t LittleEndianAt(const uint8_t* bytes, size_t size)
{
    uint32_t value = 0;
    for (size_t i = 0; i < size; ++i) {
        value |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    }
    return value;
}

inline std::vector<uint8_t> BlockBytes(const MachineBlock& block)
{
    std::vector<uint8_t> bytes(RULE_NAME_AT + block.name.size());
    memcpy(bytes.data(), BLOCK_MAGIC, 4);
    PutLittleEndian(bytes, BLOCK_LENGTH_AT, static_cast<uint32_t>(bytes.size() - BLOCK_VERSION_AT), 4);
    PutLittleEndian(bytes, BLOCK_VERSION_AT, BLOCK_VERSION, 2);
    memcpy(bytes.data() + RULE_TAG_AT, "RULE", 4);
    PutLittleEndian(bytes, RULE_LENGTH_AT, static_cast<uint32_t>(bytes.size() - RULE_RULES_AT), 4);
    for (size_t rule = 0; rule < 7; ++rule) {
        bytes[RULE_RULES_AT + rule] = block.rules.*BLOCK_RULES[rule];
    }
    bytes[RULE_FLAGS_AT] = block.flags;
    PutLittleEndian(bytes, RULE_SPEED_AT, block.speed, 4);
    bytes[RULE_NAME_SIZE_AT] = static_cast<uint8_t>(block.name.size());
    memcpy(bytes.data() + RULE_NAME_AT, block.name.data(), block.name.size());
    if (!block.xoChip.empty()) {
        const size_t at = bytes.size();
        bytes.resize(at + 8 + block.xoChip.size());
        memcpy(bytes.data() + at, "XOCH", 4);
        PutLittleEndian(bytes, at + 4, static_cast<uint32_t>(block.xoChip.size()), 4);
        memcpy(bytes.data() + at + 8, block.xoChip.data(), block.xoChip.size());
        PutLittleEndian(bytes, BLOCK_LENGTH_AT, static_cast<uint32_t>(bytes.size() - BLOCK_VERSION_AT), 4);
    }
    return bytes;
}

// The names a block may give: the named sets and the known programs' sources,
// the machine's own lists.
inline bool IsRulesName(const std::string& name)
{
    KnownSource source;
    return name.find('\0') == std::string::npos &&
           (FindQuirkPlatform(name.c_str()) != nullptr || FindKnownSource(name.c_str(), source));
}

enum class BlockKind {
    None,  // nothing after the 12386 bytes, or bytes that are no block
    Valid,
    Damaged,
};

// What follows the 12386 bytes, as the layout has it.
inline BlockKind ReadBlockBytes(const uint8_t* bytes, size_t size, MachineBlock& block)
{
    if (size < 4 || memcmp(bytes, BLOCK_MAGIC, 4) != 0) {
        return BlockKind::None;
    }
    // Exactly one RULE part, then one XOCH part or nothing.
    if (size <= RULE_NAME_SIZE_AT || LittleEndianAt(bytes + BLOCK_LENGTH_AT, 4) != size - BLOCK_VERSION_AT ||
        LittleEndianAt(bytes + BLOCK_VERSION_AT, 2) != BLOCK_VERSION || memcmp(bytes + RULE_TAG_AT, "RULE", 4) != 0) {
        return BlockKind::Damaged;
    }
    const size_t nameSize = bytes[RULE_NAME_SIZE_AT];
    const size_t rulesEnd = RULE_NAME_AT + nameSize;
    if (nameSize == 0 || nameSize > RULE_NAME_MAX || rulesEnd > size ||
        LittleEndianAt(bytes + RULE_LENGTH_AT, 4) != rulesEnd - RULE_RULES_AT) {
        return BlockKind::Damaged;
    }
    block.xoChip.clear();
    if (rulesEnd < size) {
        const uint8_t* part = bytes + rulesEnd + 8;
        if (size != rulesEnd + 8 + XOCH_SIZE || memcmp(bytes + rulesEnd, "XOCH", 4) != 0 ||
            LittleEndianAt(bytes + rulesEnd + 4, 4) != XOCH_SIZE || part[XOCH_MASK_AT] > 3 ||
            LittleEndianAt(part + XOCH_POSITION_AT, 4) >= XOCH_POSITION_END) {
            return BlockKind::Damaged;
        }
        for (size_t cell = 0; cell < 8192; ++cell) {
            if (part[XOCH_PLANE_AT + cell] > 1) {
                return BlockKind::Damaged;
            }
        }
        block.xoChip.assign(part, part + XOCH_SIZE);
    }
    for (size_t rule = 0; rule < 7; ++rule) {
        if (bytes[RULE_RULES_AT + rule] > 1) {
            return BlockKind::Damaged;
        }
        block.rules.*BLOCK_RULES[rule] = bytes[RULE_RULES_AT + rule];
    }
    block.flags = bytes[RULE_FLAGS_AT];
    block.speed = LittleEndianAt(bytes + RULE_SPEED_AT, 4);
    block.name.assign(reinterpret_cast<const char*>(bytes + RULE_NAME_AT), nameSize);
    if (block.flags > 1 || block.speed > 0x7FFFFFFF || !IsRulesName(block.name)) {
        return BlockKind::Damaged;
    }
    return BlockKind::Valid;
}

// The block that a machine's state carries: none for the default machine,
// the classic one with Quorix's own rules and no speed that a program brought.
inline std::vector<uint8_t> BlockOf(const CMachine& machine)
{
    bool defaultRules = true;
    for (uint8_t Quirks::*rule : BLOCK_RULES) {
        defaultRules = defaultRules && machine.m_Quirks.*rule == DEFAULT_QUIRKS.*rule;
    }
    const bool xoChip = machine.m_InstructionSet == InstructionSet::XoChip;
    if (defaultRules && machine.m_KnownTickrate == 0 && !xoChip) {
        return {};
    }
    return BlockBytes({machine.m_Quirks, static_cast<uint8_t>(machine.RulesByHand() ? 1 : 0),
                       machine.m_KnownTickrate, machine.RulesName(),
                       xoChip ? XoChipPartOf(machine) : std::vector<uint8_t>()});
}

// The whole file that SaveState writes for a machine.
inline std::vector<uint8_t> SavedFileOf(const CMachine& machine)
{
    std::vector<uint8_t> file = FileOf(machine);
    const std::vector<uint8_t> block = BlockOf(machine);
    file.insert(file.end(), block.begin(), block.end());
    return file;
}

} // namespace StateLayout
