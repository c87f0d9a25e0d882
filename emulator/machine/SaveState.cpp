#include "Machine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KnownPrograms.h"
#include "MachineHost.h"
#include "OutputFile.h"

namespace {

// The save-state fields in file order, which is not the declaration order.
enum StateField {
    FIELD_PROGRAM_SIZE,
    FIELD_HALTED,
    FIELD_EXTENDED_MODE,
    FIELD_REDRAW,
    FIELD_DELAY_TIMER,
    FIELD_SOUND_TIMER,
    FIELD_I,
    FIELD_V,
    FIELD_HP_FLAGS,
    FIELD_DISPLAY,
    FIELD_MEMORY,
    FIELD_WAITING_FOR_KEY,
    FIELD_KEY_REGISTER,
    FIELD_KEYS,
    FIELD_PC,
    FIELD_SP,
    FIELD_STACK,
    FIELD_COUNT
};

constexpr int STATE_FIELD_SIZES[FIELD_COUNT] = {
    2, 1, 1, 1, 1, 1, 2, REGISTER_COUNT, REGISTER_COUNT, DISPLAY_SIZE, MEMORY_SIZE, 1, 1, KEY_COUNT, 2, 1,
    2 * STACK_SIZE,
};

// Offset of a field in the file after the magic.
constexpr int StateFieldOffset(int field)
{
    int offset = 0;
    for (int i = 0; i < field; ++i) {
        offset += STATE_FIELD_SIZES[i];
    }
    return offset;
}

static_assert(StateFieldOffset(FIELD_COUNT) == STATE_FIELDS_SIZE, "save-state fields add up to the file size");

// The 16-bit fields are written as they lie in memory.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "save states are little-endian");

// The machine's bytes for each field, in file order; the memory's field holds
// the classic machine's 4096 bytes.
void ListStateFields(CMachine& machine, uint8_t* (&fields)[FIELD_COUNT])
{
    static_assert(sizeof(machine.m_V) == REGISTER_COUNT && sizeof(machine.m_Stack) == 2 * STACK_SIZE &&
                      sizeof(machine.m_Display) == DISPLAY_SIZE && sizeof(machine.m_Memory) >= MEMORY_SIZE,
                  "field sizes match the file");
    fields[FIELD_PROGRAM_SIZE] = reinterpret_cast<uint8_t*>(&machine.m_ProgramSize);
    fields[FIELD_HALTED] = &machine.m_Halted;
    fields[FIELD_EXTENDED_MODE] = &machine.m_ExtendedMode;
    fields[FIELD_REDRAW] = &machine.m_Redraw;
    fields[FIELD_DELAY_TIMER] = &machine.m_DelayTimer;
    fields[FIELD_SOUND_TIMER] = &machine.m_SoundTimer;
    fields[FIELD_I] = reinterpret_cast<uint8_t*>(&machine.m_I);
    fields[FIELD_V] = machine.m_V;
    fields[FIELD_HP_FLAGS] = machine.m_HpFlags;
    fields[FIELD_DISPLAY] = machine.m_Display;
    fields[FIELD_MEMORY] = machine.m_Memory;
    fields[FIELD_WAITING_FOR_KEY] = &machine.m_WaitingForKey;
    fields[FIELD_KEY_REGISTER] = &machine.m_KeyRegister;
    fields[FIELD_KEYS] = machine.m_Keys;
    fields[FIELD_PC] = reinterpret_cast<uint8_t*>(&machine.m_PC);
    fields[FIELD_SP] = &machine.m_SP;
    fields[FIELD_STACK] = reinterpret_cast<uint8_t*>(machine.m_Stack);
}

// A loaded state must keep every later access inside memory, the stack and
// the registers, so a file with m_ProgramSize above the largest image (3584,
// an XO-CHIP machine's 65024), m_KeyRegister above 15 or m_SP above 16 is
// refused as a whole. Fields the file does not reach keep their previous,
// valid values.
bool StateInRange(const uint8_t* data, size_t total, int maxProgramSize)
{
    auto arrived = [total](int field) {
        return static_cast<size_t>(StateFieldOffset(field) + STATE_FIELD_SIZES[field]) <= total;
    };
    const uint8_t* programSize = data + StateFieldOffset(FIELD_PROGRAM_SIZE);
    if (arrived(FIELD_PROGRAM_SIZE) && (programSize[0] | programSize[1] << 8) > maxProgramSize) {
        return false;
    }
    if (arrived(FIELD_KEY_REGISTER) && data[StateFieldOffset(FIELD_KEY_REGISTER)] >= REGISTER_COUNT) {
        return false;
    }
    if (arrived(FIELD_SP) && data[StateFieldOffset(FIELD_SP)] > STACK_SIZE) {
        return false;
    }
    return true;
}

const char STATE_MAGIC[STATE_MAGIC_SIZE + 1] = "!SXQ";

// The block after the fields, where the machine is not the default one: its
// magic, the length of the rest (uint32), the version (uint16), then parts,
// each a 4-byte tag, its length n (uint32) and n bytes. All little-endian.
// Version 1 has two parts, RULE and, for an XO-CHIP machine after it, XOCH.
// Anything but exactly this is a damaged block.
constexpr int BLOCK_MAGIC_SIZE = 4;
const char BLOCK_MAGIC[BLOCK_MAGIC_SIZE + 1] = "!BXQ";
constexpr int BLOCK_LENGTH_SIZE = 4;
constexpr int BLOCK_VERSION_SIZE = 2;
constexpr int BLOCK_HEADER_SIZE = BLOCK_MAGIC_SIZE + BLOCK_LENGTH_SIZE + BLOCK_VERSION_SIZE;
constexpr uint16_t BLOCK_VERSION = 1;
constexpr int PART_TAG_SIZE = 4;
constexpr int PART_HEADER_SIZE = PART_TAG_SIZE + 4;

// RULE: the seven rules in the order of QUIRK_RULES (0 or 1), a flags byte
// (bit 0: rules were set by hand over the source), the speed a program
// brought (uint32, 0: none), the length k of the name of where the rules
// came from (1..31) and its k bytes: a named set or a known program's source.
const char RULES_TAG[PART_TAG_SIZE + 1] = "RULE";
constexpr int RULES_FLAGS_AT = QUIRK_COUNT;
constexpr int RULES_SPEED_AT = RULES_FLAGS_AT + 1;
constexpr int RULES_NAME_LENGTH_AT = RULES_SPEED_AT + 4;
constexpr int RULES_NAME_AT = RULES_NAME_LENGTH_AT + 1;
constexpr int RULES_NAME_MAX = 31;
constexpr uint8_t FLAG_BY_HAND = 1;
// The speed is an int32_t everywhere else (OpcodesPerTick).
constexpr uint32_t RULES_SPEED_MAX = 0x7FFFFFFF;

// XOCH: the XO-CHIP machine's rest, which the fields do not hold: memory
// 0x1000-0xFFFF, plane 2 (each cell 0 or 1), the plane mask (0..3), the audio
// pattern, the pitch and the sound position (uint32, below
// SOUND_POSITION_END). Its presence says the machine is XO-CHIP.
const char XO_CHIP_TAG[PART_TAG_SIZE + 1] = "XOCH";
constexpr int XO_MEMORY_BYTES = XO_MEMORY_SIZE - MEMORY_SIZE;
constexpr int XO_PLANE_AT = XO_MEMORY_BYTES;
constexpr int XO_MASK_AT = XO_PLANE_AT + DISPLAY_SIZE;
constexpr int XO_PATTERN_AT = XO_MASK_AT + 1;
constexpr int XO_PITCH_AT = XO_PATTERN_AT + AUDIO_PATTERN_SIZE;
constexpr int XO_POSITION_AT = XO_PITCH_AT + 1;
constexpr int XO_PART_SIZE = XO_POSITION_AT + 4;

constexpr int MAX_RULES_BLOCK_SIZE = BLOCK_HEADER_SIZE + PART_HEADER_SIZE + RULES_NAME_AT + RULES_NAME_MAX;
constexpr int MAX_BLOCK_SIZE = MAX_RULES_BLOCK_SIZE + PART_HEADER_SIZE + XO_PART_SIZE;

void PutUint16(uint8_t* at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void PutUint32(uint8_t* at, uint32_t value)
{
    PutUint16(at, static_cast<uint16_t>(value));
    PutUint16(at + 2, static_cast<uint16_t>(value >> 16));
}

uint16_t Uint16At(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

uint32_t Uint32At(const uint8_t* at)
{
    return Uint16At(at) | static_cast<uint32_t>(Uint16At(at + 2)) << 16;
}

// Whether the machine is saved with a block: the default machine's state is
// the classic file, byte for byte.
bool NeedsBlock(const CMachine& machine)
{
    return memcmp(&machine.m_Quirks, &DEFAULT_QUIRKS, sizeof(Quirks)) != 0 || machine.m_KnownTickrate > 0 ||
           machine.m_InstructionSet == InstructionSet::XoChip;
}

void WriteXoChipPart(const CMachine& machine, uint8_t* part)
{
    memcpy(part, machine.m_Memory + MEMORY_SIZE, XO_MEMORY_BYTES);
    memcpy(part + XO_PLANE_AT, machine.m_Plane2, DISPLAY_SIZE);
    part[XO_MASK_AT] = machine.m_PlaneMask;
    memcpy(part + XO_PATTERN_AT, machine.m_AudioPattern, AUDIO_PATTERN_SIZE);
    part[XO_PITCH_AT] = machine.m_Pitch;
    PutUint32(part + XO_POSITION_AT, machine.m_SoundPosition);
}

// The part as a machine may hold it; a cell of plane 2 is 0 or 1 as a
// machine draws it.
bool XoChipPartInRange(const uint8_t* part, size_t size)
{
    if (size != XO_PART_SIZE || part[XO_MASK_AT] > 3 || Uint32At(part + XO_POSITION_AT) >= SOUND_POSITION_END) {
        return false;
    }
    for (int cell = 0; cell < DISPLAY_SIZE; ++cell) {
        if (part[XO_PLANE_AT + cell] > 1) {
            return false;
        }
    }
    return true;
}

void ReadXoChipPart(CMachine& machine, const uint8_t* part)
{
    memcpy(machine.m_Memory + MEMORY_SIZE, part, XO_MEMORY_BYTES);
    memcpy(machine.m_Plane2, part + XO_PLANE_AT, DISPLAY_SIZE);
    machine.m_PlaneMask = part[XO_MASK_AT];
    memcpy(machine.m_AudioPattern, part + XO_PATTERN_AT, AUDIO_PATTERN_SIZE);
    machine.m_Pitch = part[XO_PITCH_AT];
    machine.m_SoundPosition = Uint32At(part + XO_POSITION_AT);
}

// The block of the machine into block; its size.
size_t WriteBlock(const CMachine& machine, uint8_t (&block)[MAX_BLOCK_SIZE])
{
    // The names are those of the sets and the sources, far shorter than the
    // limit: a test saves each of them.
    const char* name = machine.RulesName();
    const size_t nameLength = strnlen(name, RULES_NAME_MAX);
    const size_t partSize = RULES_NAME_AT + nameLength;
    const bool xoChip = machine.m_InstructionSet == InstructionSet::XoChip;
    const size_t rulesEnd = BLOCK_HEADER_SIZE + PART_HEADER_SIZE + partSize;
    const size_t size = rulesEnd + (xoChip ? PART_HEADER_SIZE + XO_PART_SIZE : 0);
    memcpy(block, BLOCK_MAGIC, BLOCK_MAGIC_SIZE);
    PutUint32(block + BLOCK_MAGIC_SIZE, static_cast<uint32_t>(size - BLOCK_MAGIC_SIZE - BLOCK_LENGTH_SIZE));
    PutUint16(block + BLOCK_MAGIC_SIZE + BLOCK_LENGTH_SIZE, BLOCK_VERSION);
    uint8_t* part = block + BLOCK_HEADER_SIZE;
    memcpy(part, RULES_TAG, PART_TAG_SIZE);
    PutUint32(part + PART_TAG_SIZE, static_cast<uint32_t>(partSize));
    uint8_t* rules = part + PART_HEADER_SIZE;
    for (int rule = 0; rule < QUIRK_COUNT; ++rule) {
        rules[rule] = machine.m_Quirks.*QUIRK_RULES[rule].field;
    }
    rules[RULES_FLAGS_AT] = machine.RulesByHand() ? FLAG_BY_HAND : 0;
    PutUint32(rules + RULES_SPEED_AT, machine.m_KnownTickrate);
    rules[RULES_NAME_LENGTH_AT] = static_cast<uint8_t>(nameLength);
    memcpy(rules + RULES_NAME_AT, name, nameLength);
    if (xoChip) {
        memcpy(block + rulesEnd, XO_CHIP_TAG, PART_TAG_SIZE);
        PutUint32(block + rulesEnd + PART_TAG_SIZE, XO_PART_SIZE);
        WriteXoChipPart(machine, block + rulesEnd + PART_HEADER_SIZE);
    }
    return size;
}

// The name where rules may come from, as the machine keeps it: a named set
// or a known program's source; nullptr for any other.
const char* RulesNameOf(const char* name)
{
    const QuirkPlatform* platform = FindQuirkPlatform(name);
    if (platform != nullptr) {
        return platform->name;
    }
    KnownSource source;
    return FindKnownSource(name, source) ? KnownSourceName(source) : nullptr;
}

bool ReadRulesPart(const uint8_t* part, size_t size, ProgramRules& saved)
{
    if (size <= RULES_NAME_LENGTH_AT) {
        return false;
    }
    const size_t nameLength = part[RULES_NAME_LENGTH_AT];
    if (nameLength < 1 || nameLength > RULES_NAME_MAX || size != RULES_NAME_AT + nameLength) {
        return false;
    }
    for (int rule = 0; rule < QUIRK_COUNT; ++rule) {
        if (part[rule] > 1) {
            return false;
        }
        saved.quirks.*QUIRK_RULES[rule].field = part[rule];
    }
    if ((part[RULES_FLAGS_AT] & ~FLAG_BY_HAND) != 0) {
        return false;
    }
    saved.byHand = part[RULES_FLAGS_AT] & FLAG_BY_HAND;
    saved.tickrate = Uint32At(part + RULES_SPEED_AT);
    if (saved.tickrate > RULES_SPEED_MAX) {
        return false;
    }
    // Exactly k bytes of a name: one that ends before them is another one.
    if (memchr(part + RULES_NAME_AT, '\0', nameLength) != nullptr) {
        return false;
    }
    char name[RULES_NAME_MAX + 1];
    memcpy(name, part + RULES_NAME_AT, nameLength);
    name[nameLength] = '\0';
    saved.name = RulesNameOf(name);
    return saved.name != nullptr;
}

enum class BlockRead {
    None,     // no block: nothing after the fields, or bytes of another kind
    Valid,
    Damaged,
};

// The bytes after the fields, as many as arrived of MAX_BLOCK_SIZE + 1. An
// XO-CHIP machine's part is left where it is, in xoChipPart.
BlockRead ReadBlock(const uint8_t* block, size_t size, ProgramRules& saved, const uint8_t*& xoChipPart)
{
    xoChipPart = nullptr;
    saved.instructionSet = InstructionSet::Chip8;
    if (size < BLOCK_MAGIC_SIZE || memcmp(block, BLOCK_MAGIC, BLOCK_MAGIC_SIZE) != 0) {
        return BlockRead::None;
    }
    // Cut short, or with bytes after its length.
    if (size < BLOCK_HEADER_SIZE ||
        Uint32At(block + BLOCK_MAGIC_SIZE) != size - BLOCK_MAGIC_SIZE - BLOCK_LENGTH_SIZE ||
        Uint16At(block + BLOCK_MAGIC_SIZE + BLOCK_LENGTH_SIZE) != BLOCK_VERSION) {
        return BlockRead::Damaged;
    }
    bool rules = false;
    for (size_t at = BLOCK_HEADER_SIZE; at < size;) {
        if (size - at < PART_HEADER_SIZE) {
            return BlockRead::Damaged;
        }
        const uint8_t* tag = block + at;
        const uint32_t partSize = Uint32At(block + at + PART_TAG_SIZE);
        at += PART_HEADER_SIZE;
        if (partSize > size - at) {
            return BlockRead::Damaged;
        }
        // RULE once, and XOCH once after it; version 1 knows no other part.
        if (rules && xoChipPart == nullptr && memcmp(tag, XO_CHIP_TAG, PART_TAG_SIZE) == 0) {
            if (!XoChipPartInRange(block + at, partSize)) {
                return BlockRead::Damaged;
            }
            xoChipPart = block + at;
            saved.instructionSet = InstructionSet::XoChip;
        } else if (rules || memcmp(tag, RULES_TAG, PART_TAG_SIZE) != 0 ||
                   !ReadRulesPart(block + at, partSize, saved)) {
            return BlockRead::Damaged;
        } else {
            rules = true;
        }
        at += partSize;
    }
    return rules ? BlockRead::Valid : BlockRead::Damaged;
}

} // namespace

void CMachine::SaveState()
{
    COutputFile output;
    FILE* file = output.Open(g_StatePath);
    if (!file) {
        ShowWarning("Konnte Datei nicht erzeugen!");
        return;
    }
    // Unbuffered, each write goes straight to the file: the counts the writes
    // report are the bytes that reached it, and no buffered rest is left for
    // the close to lose on a full disk.
    setvbuf(file, nullptr, _IONBF, 0);
    uint8_t* fields[FIELD_COUNT];
    ListStateFields(*this, fields);
    size_t total = fwrite(STATE_MAGIC, 1, STATE_MAGIC_SIZE, file);
    for (int field = 0; field < FIELD_COUNT; ++field) {
        total += fwrite(fields[field], 1, static_cast<size_t>(STATE_FIELD_SIZES[field]), file);
    }
    uint8_t block[MAX_BLOCK_SIZE];
    const size_t blockSize = NeedsBlock(*this) ? WriteBlock(*this, block) : 0;
    if (blockSize > 0) {
        total += fwrite(block, 1, blockSize, file);
    }
    // A state cut short never replaces the one saved before.
    const bool saved = total == STATE_FILE_SIZE + blockSize && output.Commit();
    if (!saved) {
        output.Discard();
        ShowWarning("Konnte Datei nicht schreiben! (checksum = %d)", static_cast<int>(total));
    }
}

StateLoadResult CMachine::LoadState()
{
    ProgramRules saved = {};
    const StateLoadResult result = ReadState(saved);
    // A state's block is the machine it was saved on, whatever its memory
    // holds now: a program that writes into its own image is no longer the
    // image that recognition knows.
    if (saved.name != nullptr) {
        m_KnownProgram = nullptr;
        UseProgramRules(saved);
        // An XO-CHIP state needs its machine, whatever set is named now: its
        // memory and image may lie past the classic machine's.
        if (saved.instructionSet == InstructionSet::XoChip) {
            m_InstructionSet = InstructionSet::XoChip;
        }
    } else {
        Recognize();
    }
    return result;
}

StateLoadResult CMachine::ReadState(ProgramRules& saved)
{
    ClearKeys();
    srand(static_cast<unsigned>(SeedTime()));
    m_ProgramSize = 0;

    FILE* file = fopen(g_StatePath, "rb");
    if (!file) {
        ShowWarning("Konnte Datei nicht \xf6"
                    "ffnen!");
        return StateLoadResult::Refused;
    }
    char magic[STATE_MAGIC_SIZE];
    if (fread(magic, 1, STATE_MAGIC_SIZE, file) < STATE_MAGIC_SIZE) {
        fclose(file);
        ShowWarning("Konnte nicht aus der Datei lesen!");
        return StateLoadResult::Refused;
    }
    if (memcmp(magic, STATE_MAGIC, STATE_MAGIC_SIZE) != 0) {
        fclose(file);
        ShowWarning("Unbekannte Datei! Ladevorgang wird abgebrochen.");
        return StateLoadResult::Refused;
    }
    uint8_t data[STATE_FIELDS_SIZE];
    const size_t total = fread(data, 1, sizeof(data), file);
    // One byte past the longest block tells a block with bytes after it.
    uint8_t block[MAX_BLOCK_SIZE + 1];
    const size_t blockSize = total == STATE_FIELDS_SIZE ? fread(block, 1, sizeof(block), file) : 0;
    fclose(file);
    // The whole file is checked before any field is taken from it. An
    // XO-CHIP machine's part lets the image be as large as its memory takes.
    const uint8_t* xoChipPart = nullptr;
    const BlockRead blockRead = ReadBlock(block, blockSize, saved, xoChipPart);
    const bool xoChip = blockRead == BlockRead::Valid && xoChipPart != nullptr;
    if (!StateInRange(data, total, xoChip ? XO_MAX_PROGRAM_SIZE : MAX_PROGRAM_SIZE)) {
        saved.name = nullptr;
        ShowWarning("Ung\xfcltiger Spielstand! Ladevorgang wird abgebrochen.");
        return StateLoadResult::Refused;
    }
    if (blockRead == BlockRead::Damaged) {
        saved.name = nullptr;
        ShowWarning("Konnte nicht aus der Datei lesen! (checksum = %d)", static_cast<int>(total + blockSize));
        return StateLoadResult::DamagedBlock;
    }

    // The fields hold no XO-CHIP machine's rest: it comes from its part, or
    // starts as after a Reset.
    ResetXoChipState();
    if (xoChip) {
        ReadXoChipPart(*this, xoChipPart);
    } else {
        memset(m_Memory + MEMORY_SIZE, 0, sizeof(m_Memory) - MEMORY_SIZE);
    }
    // A short file loads as far as it goes, the field at the cut partly; but
    // one byte of m_ProgramSize is no program size, so it stays 0.
    uint8_t* fields[FIELD_COUNT];
    ListStateFields(*this, fields);
    for (int field = 0; field < FIELD_COUNT; ++field) {
        const size_t offset = static_cast<size_t>(StateFieldOffset(field));
        const size_t size = static_cast<size_t>(STATE_FIELD_SIZES[field]);
        if (offset >= total || (field == FIELD_PROGRAM_SIZE && total < size)) {
            break;
        }
        memcpy(fields[field], data + offset, total - offset < size ? total - offset : size);
    }
    if (total != STATE_FIELDS_SIZE) {
        ShowWarning("Konnte nicht aus der Datei lesen! (checksum = %d)", static_cast<int>(total));
        return StateLoadResult::Refused;
    }
    return StateLoadResult::Loaded;
}
