// LoadState on any file. The oracle, from the tests' own table of the file
// layout: a file cut anywhere loads every byte up to the cut into its field
// (m_ProgramSize only when both its bytes arrived) and warns with the byte
// count; a short, foreign or out-of-range file only releases the keys and
// stops the machine. SaveState then writes the loaded machine as the table
// lays it out, and the loaded state runs within the machine's limits: as a
// tick, checked against its steps one at a time, under the default rules or
// under those of the first byte past a full file (bit i the rule i of
// QUIRK_RULES), which LoadState ignores.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "FuzzHost.h"
#include "FuzzMachine.h"
#include "Machine.h"
#include "MachineHost.h"
#include "ScrambledMachine.h"
#include "StateFileLayout.h"

namespace {

using StateLayout::FIELDS;

constexpr size_t PROGRAM_SIZE_OFFSET = FIELDS[StateLayout::PROGRAM_SIZE].offset;
constexpr size_t KEY_REGISTER_OFFSET = FIELDS[StateLayout::KEY_REGISTER].offset;
constexpr size_t SP_OFFSET = FIELDS[StateLayout::SP].offset;

void Expect(bool condition, const char* what, size_t size)
{
    if (!condition) {
        FuzzFail("%s (input of %zu bytes)", what, size);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MemoryFile s_StateFile("state");
    // The machine a load starts from: every field different from a zeroed one.
    static const CMachine s_Before = ScrambledMachine(15);
    static CMachine& s_Machine = GuardedMachine();

    ResetFuzzRecord();
    s_Machine = s_Before;
    // Recognition is off in this machine, so the load keeps the rules.
    const Quirks rules =
        size > StateLayout::FILE_SIZE ? QuirksOfBits(data[StateLayout::FILE_SIZE]) : DEFAULT_QUIRKS;
    s_Machine.m_Quirks = rules;
    s_Machine.m_Paused = static_cast<uint8_t>(size & 1);
    CMachine stopped = s_Machine;
    stopped.ClearKeys();
    stopped.m_ProgramSize = 0;

    s_StateFile.Write(data, size);
    snprintf(g_StatePath, sizeof(g_StatePath), "%s", s_StateFile.Path());
    const int descriptors = OpenDescriptors();
    s_Machine.LoadState();
    Expect(OpenDescriptors() == descriptors, "LoadState left a file open", size);

    CMachine expected = stopped;
    std::string warning;
    if (size < StateLayout::MAGIC_SIZE) {
        warning = "Konnte nicht aus der Datei lesen!";
    } else if (memcmp(data, StateLayout::MAGIC, StateLayout::MAGIC_SIZE) != 0) {
        warning = "Unbekannte Datei! Ladevorgang wird abgebrochen.";
    } else {
        const size_t end = size < StateLayout::FILE_SIZE ? size : StateLayout::FILE_SIZE;
        const size_t total = end - StateLayout::MAGIC_SIZE;
        const bool programSizeArrived = end >= PROGRAM_SIZE_OFFSET + 2;
        const bool refused =
            (programSizeArrived &&
             (data[PROGRAM_SIZE_OFFSET] | data[PROGRAM_SIZE_OFFSET + 1] << 8) > MAX_PROGRAM_SIZE) ||
            (end > KEY_REGISTER_OFFSET && data[KEY_REGISTER_OFFSET] > 15) || (end > SP_OFFSET && data[SP_OFFSET] > 16);
        if (refused) {
            warning = "Ung\xfcltiger Spielstand! Ladevorgang wird abgebrochen.";
        } else {
            const size_t from = programSizeArrived ? StateLayout::MAGIC_SIZE : PROGRAM_SIZE_OFFSET + 2;
            StateLayout::StoreFileBytes(expected, data, from, end);
            if (total != StateLayout::FILE_SIZE - StateLayout::MAGIC_SIZE) {
                char text[64];
                snprintf(text, sizeof(text), "Konnte nicht aus der Datei lesen! (checksum = %d)",
                         static_cast<int>(total));
                warning = text;
            }
        }
    }
    Expect(g_Fuzz.warnings == (warning.empty() ? std::vector<std::string>() : std::vector<std::string>{warning}),
           "LoadState warned otherwise", size);
    const std::vector<uint8_t> loaded = StateLayout::FileOf(s_Machine);
    Expect(loaded == StateLayout::FileOf(expected), "LoadState loaded other fields", size);
    Expect(StateImage(s_Machine) == loaded, "SaveState wrote the loaded state otherwise", size);
    Expect(s_Machine.m_Paused == stopped.m_Paused, "LoadState changed the pause flag", size);
    Expect(memcmp(&s_Machine.m_Quirks, &rules, sizeof(Quirks)) == 0, "LoadState changed the rules", size);
    CheckMachineLimits(s_Machine);

    // Whatever was loaded runs within the limits.
    ResetFuzzRecord();
    s_Machine.m_Paused = 0;
    RunTickChecked(s_Machine, 256);
    CheckRunWarnings();
    Expect(OpenDescriptors() == descriptors, "running left a file open", size);
    return 0;
}

#ifdef QUORIX_LIBFUZZER
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

// Values at and beside the limits of the fields.
constexpr uint16_t EDGE_VALUES[] = {0, 1, 15, 16, 17, 0xFF, 3583, 3584, 3585, 0xFFFF};

} // namespace

// Half of the mutations know the layout: a field gets a value at or beside a
// limit, the file is cut at or beside a field boundary, or a short file grows
// to the full size. A byte-wise mutation seldom hits the one offset of the
// file's twelve thousand with the one value that matters.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    std::minstd_rand random(seed);
    if (random() % 2 == 0 || size < StateLayout::MAGIC_SIZE) {
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    const StateLayout::Field& field = FIELDS[random() % StateLayout::FIELD_COUNT];
    const size_t offset = field.offset;
    switch (random() % 3) {
    case 0:
        if (offset + 1 < size) {
            const uint16_t value = EDGE_VALUES[random() % (sizeof(EDGE_VALUES) / sizeof(EDGE_VALUES[0]))];
            data[offset] = static_cast<uint8_t>(value);
            if (field.size == 2) {
                data[offset + 1] = static_cast<uint8_t>(value >> 8);
            }
        }
        return size;
    case 1: {
        const size_t cut = offset + random() % 3 - 1;
        return cut < size ? cut : size;
    }
    default:
        if (size < StateLayout::FILE_SIZE && maxSize >= StateLayout::FILE_SIZE) {
            memset(data + size, 0, StateLayout::FILE_SIZE - size);
            return StateLayout::FILE_SIZE;
        }
        return size;
    }
}
#endif
