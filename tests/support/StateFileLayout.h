#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Machine.h"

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

} // namespace StateLayout
