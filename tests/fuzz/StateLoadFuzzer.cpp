// LoadState on any file. The oracle, from the tests' own table of the file
// layout: a file cut anywhere loads every byte up to the cut into its field
// (m_ProgramSize only when both its bytes arrived) and warns with the byte
// count; a short, foreign or out-of-range file, or a whole one whose machine
// block is damaged, only releases the keys and stops the machine. A valid
// block puts its rules and speed in force. SaveState then writes the loaded
// machine as the table lays it out, and the loaded state runs within the
// machine's limits: as a tick, checked against its steps one at a time,
// under the rules the state brought, else under those the machine had: the
// default ones, or those of the first byte past a full file that starts no
// block (bit i the rule i of QUIRK_RULES), which LoadState ignores; its bit 7
// runs the tick on the XO-CHIP machine, as a state loaded under [Platform]
// platform=xochip would. A state with a block's XO-CHIP part runs there by
// itself; its part is checked against the layout table like the fields.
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

bool IsDefault(const Quirks& rules)
{
    return memcmp(&rules, &DEFAULT_QUIRKS, sizeof(Quirks)) == 0;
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
    // Recognition is off in this machine: a load without a block keeps the rules.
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
    // The rules, speed and name in force after the load, and the block that
    // a save of the loaded machine then writes.
    StateLayout::MachineBlock inForce = {rules, 0, 0, "default", {}};
    std::string warning;
    if (size < StateLayout::MAGIC_SIZE) {
        warning = "Konnte nicht aus der Datei lesen!";
    } else if (memcmp(data, StateLayout::MAGIC, StateLayout::MAGIC_SIZE) != 0) {
        warning = "Unbekannte Datei! Ladevorgang wird abgebrochen.";
    } else {
        const size_t end = size < StateLayout::FILE_SIZE ? size : StateLayout::FILE_SIZE;
        const size_t total = end - StateLayout::MAGIC_SIZE;
        const bool programSizeArrived = end >= PROGRAM_SIZE_OFFSET + 2;
        const size_t after = size - end;
        StateLayout::MachineBlock block;
        const StateLayout::BlockKind kind = StateLayout::ReadBlockBytes(data + end, after, block);
        // A valid XO-CHIP part lets the image be as large as that machine takes.
        const int largest =
            kind == StateLayout::BlockKind::Valid && !block.xoChip.empty() ? XO_MAX_PROGRAM_SIZE : MAX_PROGRAM_SIZE;
        const bool refused =
            (programSizeArrived && (data[PROGRAM_SIZE_OFFSET] | data[PROGRAM_SIZE_OFFSET + 1] << 8) > largest) ||
            (end > KEY_REGISTER_OFFSET && data[KEY_REGISTER_OFFSET] > 15) || (end > SP_OFFSET && data[SP_OFFSET] > 16);
        if (refused) {
            warning = "Ung\xfcltiger Spielstand! Ladevorgang wird abgebrochen.";
        } else {
            // The load reads a byte past the longest block, no more.
            const size_t read = after < StateLayout::BLOCK_MAX_SIZE + 1 ? after : StateLayout::BLOCK_MAX_SIZE + 1;
            char text[64];
            if (kind == StateLayout::BlockKind::Damaged) {
                snprintf(text, sizeof(text), "Konnte nicht aus der Datei lesen! (checksum = %d)",
                         static_cast<int>(total + read));
                warning = text;
            } else {
                const size_t from = programSizeArrived ? StateLayout::MAGIC_SIZE : PROGRAM_SIZE_OFFSET + 2;
                StateLayout::StoreFileBytes(expected, data, from, end);
                if (total != StateLayout::FILE_SIZE - StateLayout::MAGIC_SIZE) {
                    snprintf(text, sizeof(text), "Konnte nicht aus der Datei lesen! (checksum = %d)",
                             static_cast<int>(total));
                    warning = text;
                }
                if (kind == StateLayout::BlockKind::Valid) {
                    inForce = block;
                }
            }
        }
    }
    Expect(g_Fuzz.warnings == (warning.empty() ? std::vector<std::string>() : std::vector<std::string>{warning}),
           "LoadState warned otherwise", size);
    std::vector<uint8_t> loaded = StateLayout::FileOf(s_Machine);
    Expect(loaded == StateLayout::FileOf(expected), "LoadState loaded other fields", size);
    Expect(s_Machine.m_Paused == stopped.m_Paused, "LoadState changed the pause flag", size);
    Expect(memcmp(&s_Machine.m_Quirks, &inForce.rules, sizeof(Quirks)) == 0, "LoadState put other rules in force",
           size);
    Expect(s_Machine.m_KnownTickrate == inForce.speed, "LoadState put another speed in force", size);
    Expect(s_Machine.RulesName() == inForce.name && s_Machine.RulesByHand() == (inForce.flags != 0),
           "LoadState named the rules otherwise", size);
    Expect((s_Machine.m_InstructionSet == InstructionSet::XoChip) == !inForce.xoChip.empty(),
           "LoadState put another machine in force", size);
    Expect(inForce.xoChip.empty() || StateLayout::XoChipPartOf(s_Machine) == inForce.xoChip,
           "LoadState loaded another XO-CHIP part", size);
    if (!IsDefault(inForce.rules) || inForce.speed > 0 || !inForce.xoChip.empty()) {
        const std::vector<uint8_t> block = StateLayout::BlockBytes(inForce);
        loaded.insert(loaded.end(), block.begin(), block.end());
    }
    Expect(StateImage(s_Machine) == loaded, "SaveState wrote the loaded state otherwise", size);
    CheckMachineLimits(s_Machine);

    // Whatever was loaded runs within the limits.
    ResetFuzzRecord();
    s_Machine.m_Paused = 0;
    if (size > StateLayout::FILE_SIZE && (data[StateLayout::FILE_SIZE] & 0x80) != 0) {
        s_Machine.m_InstructionSet = InstructionSet::XoChip;
    }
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

// The names a block may give, and one it may not.
const char* const BLOCK_NAMES[] = {"default", "superchip", "archive", "quorix", "chip8x"};
constexpr uint32_t BLOCK_SPEEDS[] = {0, 1, 15, 200, 0x7FFFFFFF, 0x80000000};

// Half of the mutations know the layout: a field gets a value at or beside a
// limit, the file is cut at or beside a field boundary, a short file grows
// to the full size, or a full one gets a machine block, valid but for its
// name now and then, which the byte-wise mutations then damage. A byte-wise
// mutation seldom hits one of 12386 offsets with the one value that matters.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    std::minstd_rand random(seed);
    if (random() % 2 == 0 || size < StateLayout::MAGIC_SIZE) {
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    const StateLayout::Field& field = FIELDS[random() % StateLayout::FIELD_COUNT];
    const size_t offset = field.offset;
    switch (random() % 4) {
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
    case 2:
        if (size < StateLayout::FILE_SIZE && maxSize >= StateLayout::FILE_SIZE) {
            memset(data + size, 0, StateLayout::FILE_SIZE - size);
            return StateLayout::FILE_SIZE;
        }
        return size;
    default: {
        StateLayout::MachineBlock block = {QuirksOfBits(static_cast<uint8_t>(random())),
                                           static_cast<uint8_t>(random() % 2),
                                           BLOCK_SPEEDS[random() % (sizeof(BLOCK_SPEEDS) / sizeof(BLOCK_SPEEDS[0]))],
                                           BLOCK_NAMES[random() % (sizeof(BLOCK_NAMES) / sizeof(BLOCK_NAMES[0]))],
                                           {}};
        const std::vector<uint8_t> bytes = StateLayout::BlockBytes(block);
        if (size < StateLayout::FILE_SIZE || maxSize < StateLayout::FILE_SIZE + bytes.size()) {
            return size;
        }
        memcpy(data + StateLayout::FILE_SIZE, bytes.data(), bytes.size());
        return StateLayout::FILE_SIZE + bytes.size();
    }
    }
}
#endif
