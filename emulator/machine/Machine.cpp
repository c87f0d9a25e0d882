#include "Machine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Dwords.h"
#include "FileSize.h"
#include "Fonts.h"
#include "KnownPrograms.h"
#include "MachineHost.h"
#include "OutputFile.h"
#include "Settings.h"

CMachine g_Machine;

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

// The machine's bytes for each field, in file order.
void ListStateFields(CMachine& machine, uint8_t* (&fields)[FIELD_COUNT])
{
    static_assert(sizeof(machine.m_V) == REGISTER_COUNT && sizeof(machine.m_Stack) == 2 * STACK_SIZE &&
                      sizeof(machine.m_Display) == DISPLAY_SIZE && sizeof(machine.m_Memory) == MEMORY_SIZE,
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

CMachine::CMachine()
{
    m_Paused = 0;
    m_ProgramSize = 0;
    m_Quirks = DEFAULT_QUIRKS;
    // Recognition only where the program that runs the machine asks for it:
    // Quorix from its settings, not the tools that load images on their own.
    m_QuirkChoice = NO_QUIRK_CHOICE;
    m_QuirkChoice.recognize = 0;
    m_KnownProgram = nullptr;
    m_KnownTickrate = 0;
    m_SpriteEndsRun = 0;
    memset(m_Memory, 0, sizeof(m_Memory));
    Reset();
    LoadFonts();
}

CMachine::~CMachine()
{
}

void CMachine::Reset()
{
    m_Redraw = 0;
    m_ExtendedMode = 0;
    m_Halted = 0;
    m_SoundTimer = 0;
    m_DelayTimer = 0;
    m_I = 0;
    memset(m_V, 0, sizeof(m_V));
    memset(m_HpFlags, 0, sizeof(m_HpFlags));
    ZeroDwords(m_Display, DISPLAY_SIZE / 4);
    memset(m_Memory + PROGRAM_START + m_ProgramSize, 0, MAX_PROGRAM_SIZE - m_ProgramSize);
    m_WaitingForKey = 0;
    m_KeyRegister = 0;
    memset(m_Keys, 0, sizeof(m_Keys));
    m_PC = PROGRAM_START;
    m_SP = 0;
    memset(m_Stack, 0, sizeof(m_Stack));
    srand(static_cast<unsigned>(SeedTime()));
}

void CMachine::LoadFonts()
{
    for (int row = 0; row < FONT_GLYPHS * SMALL_FONT_ROWS; ++row) {
        uint8_t bits = 0;
        for (int k = 0; k < SMALL_FONT_WIDTH; ++k) {
            if (g_SmallFontPixels[row * SMALL_FONT_WIDTH + k]) {
                bits |= 0x80 >> k;
            }
        }
        m_Memory[SMALL_FONT_ADDRESS + row] = bits;
    }
    for (int row = 0; row < FONT_GLYPHS * LARGE_FONT_ROWS; ++row) {
        uint8_t bits = 0;
        for (int k = 0; k < LARGE_FONT_WIDTH; ++k) {
            if (g_LargeFontPixels[row * LARGE_FONT_WIDTH + k]) {
                bits |= 0x80 >> k;
            }
        }
        m_Memory[LARGE_FONT_ADDRESS + row] = bits;
    }
}

void CMachine::LoadRom(const char* path)
{
    ReadRom(path);
    Recognize();
}

int32_t CMachine::OpcodesPerTick() const
{
    return m_KnownTickrate > 0 ? static_cast<int32_t>(m_KnownTickrate) : g_Settings.opcodesPerTick;
}

void CMachine::ChooseOpcodesPerTick(int32_t shown, int32_t chosen)
{
    if (chosen != shown) {
        m_KnownTickrate = 0;
    }
}

void CMachine::Recognize()
{
    const KnownProgram* previous = m_KnownProgram;
    // m_ProgramSize is at most MAX_PROGRAM_SIZE here: LoadRom and the state's
    // range check see to it.
    m_KnownProgram = m_QuirkChoice.recognize && m_ProgramSize > 0
                         ? RecognizeProgram(m_Memory + PROGRAM_START, m_ProgramSize)
                         : nullptr;
    m_KnownTickrate = m_KnownProgram != nullptr ? m_KnownProgram->tickrate : 0;
    if (m_KnownProgram != nullptr) {
        m_Quirks = ResolveQuirks(m_QuirkChoice, m_KnownProgram->quirks);
    } else if (previous != nullptr) {
        m_Quirks = ResolveQuirks(m_QuirkChoice);
    }
}

void CMachine::ReadRom(const char* path)
{
    FILE* file = fopen(path, "rb");
    m_ProgramSize = 0;
    Reset();
    if (!file) {
        ShowWarning("could not open file!");
        return;
    }

    const int64_t size = FileSize(file);
    if (size > MAX_PROGRAM_SIZE) {
        fclose(file);
        ShowWarning("program too large to fit into memory!");
        return;
    }
    // A size that cannot be determined counts as an unreadable file.
    if (size < 0 || fread(m_Memory + m_PC, 1, static_cast<size_t>(size), file) < static_cast<size_t>(size)) {
        fclose(file);
        ShowWarning("could not read program into memory!");
        return;
    }
    fclose(file);
    m_ProgramSize = static_cast<uint16_t>(size);
}

void CMachine::SetKey(int scanCode, uint8_t pressed)
{
    for (int k = 0; k < KEY_COUNT; ++k) {
        if (g_Settings.key[k] == scanCode) {
            m_Keys[k] = pressed;
            return;
        }
    }
}

void CMachine::ClearKeys()
{
    memset(m_Keys, 0, sizeof(m_Keys));
}

void CMachine::UpdateTimers()
{
    if (m_DelayTimer) {
        --m_DelayTimer;
    }
    if (m_SoundTimer) {
        --m_SoundTimer;
    }
}

bool CMachine::Step()
{
    return Run(1) == 1;
}

int32_t CMachine::RunFast(int32_t count)
{
    int32_t executed = 0;
    while (executed < count && ReadyToFetch()) {
        // Most instructions cannot change what ReadyToFetch tests: the next
        // one follows them without the tests.
        bool ready;
        do {
            ready = Execute();
            ++executed;
        } while (ready && executed < count);
        if (!ready && m_SpriteEndsRun) {
            m_SpriteEndsRun = 0;
            break;
        }
    }
    return executed;
}

int32_t CMachine::RunObserved(int32_t count, CStepObserver& observer)
{
    int32_t executed = 0;
    while (executed < count) {
        observer.BeforeStep(*this);
        const bool fetched = ReadyToFetch();
        if (fetched) {
            Execute();
            ++executed;
        }
        observer.AfterStep(*this, fetched);
        if (!fetched) {
            break;
        }
        if (m_SpriteEndsRun) {
            m_SpriteEndsRun = 0;
            break;
        }
    }
    return executed;
}

inline bool CMachine::ReadyToFetch()
{
    if (m_Paused || m_Halted || m_ProgramSize == 0) {
        return false;
    }
    if (m_WaitingForKey) {
        const int key = KeyEndingWait();
        if (key < 0) {
            return false;
        }
        m_WaitingForKey = 0;
        m_V[m_KeyRegister] = static_cast<uint8_t>(key);
    }
    return true;
}

inline bool CMachine::Execute()
{
    const uint16_t opcode = WordAt(m_PC);
    m_PC = static_cast<uint16_t>(m_PC + 2);

    const int x = (opcode >> 8) & 0xF;
    const int y = (opcode >> 4) & 0xF;
    const uint8_t nn = opcode & 0xFF;
    const uint16_t nnn = opcode & 0xFFF;
    switch (opcode >> 12) {
    case 0x0:
        return ExecuteSystem(opcode);
    case 0x1:
        m_PC = nnn;
        break;
    case 0x2:
        if (m_SP >= STACK_SIZE) {
            FatalError("stack overflow!");
        }
        m_Stack[m_SP] = m_PC;
        ++m_SP;
        m_PC = nnn;
        break;
    case 0x3:
        if (m_V[x] == nn) {
            m_PC = static_cast<uint16_t>(m_PC + 2);
        }
        break;
    case 0x4:
        if (m_V[x] != nn) {
            m_PC = static_cast<uint16_t>(m_PC + 2);
        }
        break;
    case 0x5:
        if (m_V[x] == m_V[y]) {
            m_PC = static_cast<uint16_t>(m_PC + 2);
        }
        break;
    case 0x6:
        m_V[x] = nn;
        break;
    case 0x7:
        m_V[x] = static_cast<uint8_t>(m_V[x] + nn);
        break;
    case 0x8:
        return ExecuteArithmetic(opcode);
    case 0x9:
        if (m_V[x] != m_V[y]) {
            m_PC = static_cast<uint16_t>(m_PC + 2);
        }
        break;
    case 0xA:
        m_I = nnn;
        break;
    case 0xB:
        // 16-bit sum, not reduced to 12 bits; the fetch wraps it.
        m_PC = static_cast<uint16_t>(m_V[JumpRegister(m_Quirks, x)] + nnn);
        break;
    case 0xC:
        SetRandom(x, nn);
        break;
    case 0xD:
        DrawSprite(x, y, opcode & 0xF);
        if (m_Quirks.vblank) {
            m_SpriteEndsRun = 1;
            return false;
        }
        break;
    case 0xE:
        return ExecuteKeypad(opcode);
    default:
        return ExecuteMisc(opcode);
    }
    return true;
}

inline bool CMachine::ExecuteSystem(uint16_t opcode)
{
    if ((opcode & 0xF0) == 0xC0) {
        ScrollDown(opcode & 0xF);
        return true;
    }
    switch (opcode) {
    case 0x00E0:
        ClearScreen();
        return true;
    case 0x00EE:
        // Nothing to return to: report it and go on with the next instruction.
        if (m_SP == 0) {
            ShowWarning("stack underflow!");
            return false;
        }
        --m_SP;
        m_PC = m_Stack[m_SP];
        return true;
    case 0x00FB:
        ScrollRight();
        return true;
    case 0x00FC:
        ScrollLeft();
        return true;
    case 0x00FD:
        if (AskRestart()) {
            Reset();
        } else {
            m_Halted = 1;
        }
        return false;
    case 0x00FE:
        m_ExtendedMode = 0;
        return true;
    case 0x00FF:
        m_ExtendedMode = 1;
        return true;
    default:
        UnknownOpcode(opcode);
        return false;
    }
}

// VX and VY are read once, before anything is written; VF gets the flag after
// VX, so with X = 15 VF ends as the flag, and with Y = 15 the operand is VF as
// it was. Programs compare numbers this way: 8F40 8F35 branches on the borrow.
// The logic rule's VF = 0 comes after VX as well.
inline bool CMachine::ExecuteArithmetic(uint16_t opcode)
{
    const int x = (opcode >> 8) & 0xF;
    const int y = (opcode >> 4) & 0xF;
    const uint8_t vx = m_V[x];
    const uint8_t vy = m_V[y];
    switch (opcode & 0xF) {
    case 0x0:
        m_V[x] = vy;
        break;
    case 0x1:
        m_V[x] = static_cast<uint8_t>(vx | vy);
        if (m_Quirks.logic) {
            m_V[15] = 0;
        }
        break;
    case 0x2:
        m_V[x] = static_cast<uint8_t>(vx & vy);
        if (m_Quirks.logic) {
            m_V[15] = 0;
        }
        break;
    case 0x3:
        m_V[x] = static_cast<uint8_t>(vx ^ vy);
        if (m_Quirks.logic) {
            m_V[15] = 0;
        }
        break;
    case 0x4:
        m_V[x] = static_cast<uint8_t>(vx + vy);
        m_V[15] = vx + vy > 0xFF ? 1 : 0;
        break;
    case 0x5:
        m_V[x] = static_cast<uint8_t>(vx - vy);
        m_V[15] = vx >= vy ? 1 : 0;
        break;
    case 0x6: {
        const uint8_t shifted = m_Quirks.shift ? vx : vy;
        m_V[x] = static_cast<uint8_t>(shifted >> 1);
        m_V[15] = shifted & 1;
        break;
    }
    case 0x7:
        m_V[x] = static_cast<uint8_t>(vy - vx);
        m_V[15] = vy >= vx ? 1 : 0;
        break;
    case 0xE: {
        const uint8_t shifted = m_Quirks.shift ? vx : vy;
        m_V[x] = static_cast<uint8_t>(shifted << 1);
        m_V[15] = shifted >> 7;
        break;
    }
    default:
        UnknownOpcode(opcode);
        return false;
    }
    return true;
}

// There are only keys 0-F: a VX above 15 names a key that is never down.
inline bool CMachine::ExecuteKeypad(uint16_t opcode)
{
    const uint8_t key = m_V[(opcode >> 8) & 0xF];
    const bool down = key < KEY_COUNT && m_Keys[key] != 0;
    switch (opcode & 0xFF) {
    case 0x9E:
        if (down) {
            m_PC = static_cast<uint16_t>(m_PC + 2);
        }
        break;
    case 0xA1:
        if (!down) {
            m_PC = static_cast<uint16_t>(m_PC + 2);
        }
        break;
    default:
        UnknownOpcode(opcode);
        return false;
    }
    return true;
}

inline bool CMachine::ExecuteMisc(uint16_t opcode)
{
    const int x = (opcode >> 8) & 0xF;
    switch (opcode & 0xFF) {
    case 0x07:
        m_V[x] = m_DelayTimer;
        break;
    case 0x0A:
        m_KeyRegister = static_cast<uint8_t>(x);
        m_WaitingForKey = 1;
        return false;
    case 0x15:
        m_DelayTimer = m_V[x];
        break;
    case 0x18:
        SetSoundTimer(x);
        return false;
    case 0x1E:
        m_I = static_cast<uint16_t>(m_I + m_V[x]);
        break;
    case 0x29:
        m_I = static_cast<uint16_t>(m_V[x] * SMALL_FONT_ROWS + SMALL_FONT_ADDRESS);
        break;
    case 0x30:
        m_I = static_cast<uint16_t>(m_V[x] * LARGE_FONT_ROWS + LARGE_FONT_ADDRESS);
        break;
    case 0x33:
        StoreBcd(x);
        break;
    case 0x55:
        for (int i = 0; i <= x; ++i) {
            m_Memory[MemoryAddress(m_I + i)] = m_V[i];
        }
        if (!m_Quirks.memoryLeaveIUnchanged) {
            m_I = static_cast<uint16_t>(m_I + IndexAdvance(m_Quirks, x));
        }
        break;
    case 0x65:
        for (int i = 0; i <= x; ++i) {
            m_V[i] = m_Memory[MemoryAddress(m_I + i)];
        }
        if (!m_Quirks.memoryLeaveIUnchanged) {
            m_I = static_cast<uint16_t>(m_I + IndexAdvance(m_Quirks, x));
        }
        break;
    case 0x75:
        memcpy(m_HpFlags, m_V, static_cast<size_t>(x + 1));
        break;
    case 0x85:
        memcpy(m_V, m_HpFlags, static_cast<size_t>(x + 1));
        break;
    default:
        UnknownOpcode(opcode);
        return false;
    }
    return true;
}

void CMachine::UnknownOpcode(uint16_t opcode)
{
    ShowWarning(UNKNOWN_OPCODE_FORMAT, opcode);
}

void CMachine::SetRandom(int x, uint8_t mask)
{
    m_V[x] = static_cast<uint8_t>(rand() & mask);
}

// The beep always plays its full length, whatever VX holds.
void CMachine::SetSoundTimer(int x)
{
    m_SoundTimer = m_V[x];
    if (g_Settings.sound) {
        PlayBeep();
    }
}

void CMachine::StoreBcd(int x)
{
    const int value = m_V[x];
    m_Memory[MemoryAddress(m_I)] = static_cast<uint8_t>(value / 100);
    m_Memory[MemoryAddress(m_I + 1)] = static_cast<uint8_t>(value / 10 % 10);
    m_Memory[MemoryAddress(m_I + 2)] = static_cast<uint8_t>(value % 10);
}

void CMachine::ClearScreen()
{
    ZeroDwords(m_Display, DISPLAY_SIZE / 4);
}

void CMachine::ScrollDown(int rows)
{
    memmove(m_Display + rows * DISPLAY_WIDTH, m_Display, static_cast<size_t>((DISPLAY_HEIGHT - rows) * DISPLAY_WIDTH));
    memset(m_Display, 0, static_cast<size_t>(rows * DISPLAY_WIDTH));
    m_Redraw = 1;
}

void CMachine::ScrollRight()
{
    const int width = DisplayAreaWidth(m_ExtendedMode);
    const int height = DisplayAreaHeight(m_ExtendedMode);
    for (int row = 0; row < height; ++row) {
        uint8_t* cells = m_Display + row * DISPLAY_WIDTH;
        memmove(cells + 4, cells, static_cast<size_t>(width - 4));
        memset(cells, 0, 4);
    }
    m_Redraw = 1;
}

void CMachine::ScrollLeft()
{
    const int width = DisplayAreaWidth(m_ExtendedMode);
    const int height = DisplayAreaHeight(m_ExtendedMode);
    for (int row = 0; row < height; ++row) {
        uint8_t* cells = m_Display + row * DISPLAY_WIDTH;
        memmove(cells, cells + 4, static_cast<size_t>(width - 4));
        memset(cells + width - 4, 0, 4);
    }
    m_Redraw = 1;
}

void CMachine::TogglePixel(int column, int row)
{
    uint8_t& cell = m_Display[row * DISPLAY_WIDTH + column];
    if (cell) {
        m_V[15] = 1;
    }
    cell ^= 1;
}

// The sprite wraps around both edges; the coordinates are already inside
// the mode's area, whose sides are powers of two.
template <int BitsPerRow>
void CMachine::DrawSpriteRows(int column, int row, int rows)
{
    const int width = DisplayAreaWidth(m_ExtendedMode);
    const int height = DisplayAreaHeight(m_ExtendedMode);
    const SpriteShape shape = {rows, BitsPerRow};
    for (int i = 0; i < rows; ++i) {
        const int bits = SpriteRowBits(shape, i);
        for (int k = 0; k < BitsPerRow; ++k) {
            if (bits & ((1 << (BitsPerRow - 1)) >> k)) {
                TogglePixel((column + k) & (width - 1), (row + i) & (height - 1));
            }
        }
    }
}

// Only the rows and columns inside the mode's area are drawn.
void CMachine::DrawClippedSpriteRows(SpriteShape shape, int column, int row)
{
    const int width = DisplayAreaWidth(m_ExtendedMode);
    const int height = DisplayAreaHeight(m_ExtendedMode);
    const int columns = column + shape.bitsPerRow > width ? width - column : shape.bitsPerRow;
    const int rows = row + shape.rows > height ? height - row : shape.rows;
    for (int i = 0; i < rows; ++i) {
        const int bits = SpriteRowBits(shape, i);
        for (int k = 0; k < columns; ++k) {
            if (bits & ((1 << (shape.bitsPerRow - 1)) >> k)) {
                TogglePixel(column + k, row + i);
            }
        }
    }
}

// The position is read before VF is cleared, so VF may hold a coordinate, and
// taken modulo the mode's area. The sprite wraps around both edges; under
// wrap = 0 its parts past the right and bottom edge are left out instead, and
// they collide with nothing. A sprite that crosses no edge is drawn the same
// under both rules, so only one that does takes the clipping loop.
void CMachine::DrawSprite(int x, int y, int n)
{
    // Both modes' areas are powers of two (the 64 x 32 one half of the buffer):
    // a mask takes the coordinates modulo them.
    static_assert((DISPLAY_WIDTH & (DISPLAY_WIDTH - 1)) == 0 && (DISPLAY_HEIGHT & (DISPLAY_HEIGHT - 1)) == 0,
                  "the display's sides are powers of two");
    const int width = DisplayAreaWidth(m_ExtendedMode);
    const int height = DisplayAreaHeight(m_ExtendedMode);
    const int column = m_V[x] & (width - 1);
    const int row = m_V[y] & (height - 1);
    m_V[15] = 0;
    const SpriteShape shape = SpriteShapeOf(m_ExtendedMode, n);
    if (!m_Quirks.wrap && (column + shape.bitsPerRow > width || row + shape.rows > height)) {
        DrawClippedSpriteRows(shape, column, row);
    } else if (shape.bitsPerRow == 16) {
        // Each width drawn by a loop of its own, whose row width the compiler knows.
        DrawSpriteRows<16>(column, row, shape.rows);
    } else {
        DrawSpriteRows<8>(column, row, shape.rows);
    }
    m_Redraw = 1;
}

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
