#include "Machine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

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
// the registers, so a file with m_ProgramSize above 3584, m_KeyRegister above
// 15 or m_SP above 16 is refused as a whole. Fields the file does not reach
// keep their previous, valid values.
bool StateInRange(const uint8_t* data, size_t total)
{
    auto arrived = [total](int field) {
        return static_cast<size_t>(StateFieldOffset(field) + STATE_FIELD_SIZES[field]) <= total;
    };
    const uint8_t* programSize = data + StateFieldOffset(FIELD_PROGRAM_SIZE);
    if (arrived(FIELD_PROGRAM_SIZE) && (programSize[0] | programSize[1] << 8) > MAX_PROGRAM_SIZE) {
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
    // A state cut short never replaces the one saved before.
    const bool saved = total == STATE_FILE_SIZE && output.Commit();
    if (!saved) {
        output.Discard();
        ShowWarning("Konnte Datei nicht schreiben! (checksum = %d)", static_cast<int>(total));
    }
}

void CMachine::LoadState()
{
    ReadState();
    Recognize();
}

void CMachine::ReadState()
{
    ClearKeys();
    srand(static_cast<unsigned>(SeedTime()));
    m_ProgramSize = 0;

    FILE* file = fopen(g_StatePath, "rb");
    if (!file) {
        ShowWarning("Konnte Datei nicht \xf6"
                    "ffnen!");
        return;
    }
    char magic[STATE_MAGIC_SIZE];
    if (fread(magic, 1, STATE_MAGIC_SIZE, file) < STATE_MAGIC_SIZE) {
        fclose(file);
        ShowWarning("Konnte nicht aus der Datei lesen!");
        return;
    }
    if (memcmp(magic, STATE_MAGIC, STATE_MAGIC_SIZE) != 0) {
        fclose(file);
        ShowWarning("Unbekannte Datei! Ladevorgang wird abgebrochen.");
        return;
    }
    uint8_t data[STATE_FIELDS_SIZE];
    const size_t total = fread(data, 1, sizeof(data), file);
    fclose(file);
    if (!StateInRange(data, total)) {
        ShowWarning("Ung\xfcltiger Spielstand! Ladevorgang wird abgebrochen.");
        return;
    }

    // The fields hold no XO-CHIP machine's rest: it starts as after a Reset.
    ResetXoChipState();
    memset(m_Memory + MEMORY_SIZE, 0, sizeof(m_Memory) - MEMORY_SIZE);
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
    }
}
