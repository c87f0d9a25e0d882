#pragma once

#include <cstdint>

#include "InstructionSet.h"
#include "Keypad.h"
#include "QuirkChoice.h"
#include "Quirks.h"
#include "StepObserver.h"

struct KnownProgram;
struct ForeignProgram;

// The memory of the CHIP-8 and SUPER-CHIP 1.1 machine, which the save state
// holds; the machine's MemorySize is what a program sees: XO-CHIP has 64 KiB.
constexpr int MEMORY_SIZE = 4096;
constexpr int XO_MEMORY_SIZE = 65536;
constexpr int PROGRAM_START = 0x200;
constexpr int MAX_PROGRAM_SIZE = MEMORY_SIZE - PROGRAM_START;
constexpr int XO_MAX_PROGRAM_SIZE = XO_MEMORY_SIZE - PROGRAM_START;

// The bytes of memory under an instruction set, a power of two.
template <InstructionSet Set>
constexpr int MemorySizeOf()
{
    return Set == InstructionSet::XoChip ? XO_MEMORY_SIZE : MEMORY_SIZE;
}

// Every memory access wraps into the memory: I and PC are 16-bit and may
// point past its end.
template <InstructionSet Set>
constexpr int MemoryAddressOf(int address)
{
    return address & (MemorySizeOf<Set>() - 1);
}

// XO-CHIP's sound: a pattern of 128 bits played while the sound timer runs,
// at a rate that the pitch sets.
constexpr int AUDIO_PATTERN_SIZE = 16;
constexpr uint8_t START_PITCH = 64;
// The sound position counts 65536ths of a pattern bit, modulo the pattern.
constexpr uint32_t SOUND_POSITION_UNIT = 65536;
constexpr uint32_t SOUND_POSITION_END = AUDIO_PATTERN_SIZE * 8 * SOUND_POSITION_UNIT;
// The plane mask at start: plane 1 alone.
constexpr uint8_t START_PLANE_MASK = 1;
// XO-CHIP's F000 NNNN, the one instruction of four bytes.
constexpr uint16_t LONG_LOAD_OPCODE = 0xF000;
constexpr int SMALL_FONT_ADDRESS = 0x000;
constexpr int LARGE_FONT_ADDRESS = 0x050;
constexpr int DISPLAY_WIDTH = 128;
constexpr int DISPLAY_HEIGHT = 64;
constexpr int DISPLAY_SIZE = DISPLAY_WIDTH * DISPLAY_HEIGHT;
constexpr int REGISTER_COUNT = 16;
constexpr int STACK_SIZE = 16;

// The part of the display buffer that a mode uses: 64 x 32 cells, or all of
// it in the extended mode.
constexpr int DisplayAreaWidth(uint8_t extendedMode)
{
    return extendedMode ? DISPLAY_WIDTH : DISPLAY_WIDTH / 2;
}

constexpr int DisplayAreaHeight(uint8_t extendedMode)
{
    return extendedMode ? DISPLAY_HEIGHT : DISPLAY_HEIGHT / 2;
}

// The rows of the sprite that DXYN draws from I: 16 rows of 16 pixels for
// N = 0 in the extended mode (under XO-CHIP in both modes), otherwise N rows
// of 8 (16 for N = 0).
struct SpriteShape {
    int rows;
    int bitsPerRow;
};

constexpr SpriteShape SpriteShapeOf(uint8_t extendedMode, int n, InstructionSet set)
{
    return (extendedMode || set == InstructionSet::XoChip) && n == 0 ? SpriteShape{16, 16}
                                                                     : SpriteShape{n == 0 ? 16 : n, 8};
}

// The bytes of one plane's part of a sprite in memory.
constexpr int SpriteBytes(SpriteShape shape)
{
    return shape.rows * shape.bitsPerRow / 8;
}

// The warning of an opcode the machine does not know.
constexpr char UNKNOWN_OPCODE_FORMAT[] = "Opcode unknown (0x%04x)!";
// The warning at the load of an image made for a platform whose instructions
// Quorix does not run: the platform's name and id.
constexpr char FOREIGN_PROGRAM_FORMAT[] =
    "Dieses Programm ist f\xfcr die Plattform %s (%s) geschrieben, deren Befehle Quorix nicht ausf\xfchrt. "
    "Es l\xe4uft trotzdem; unbekannte Opcodes werden nicht gemeldet.";

// Size of a save-state file: the magic and the seventeen fields.
constexpr int STATE_MAGIC_SIZE = 4;
constexpr int STATE_FIELDS_SIZE = 12382;
constexpr int STATE_FILE_SIZE = STATE_MAGIC_SIZE + STATE_FIELDS_SIZE;

// How LoadState ended. A refused file was warned about; one whose fields are
// whole but whose block is damaged is told apart, for the tools to name.
enum class StateLoadResult {
    Loaded,
    Refused,
    DamagedBlock,
};

// The machine that a loaded program brings with it: a known image's entry,
// or the block of a save state.
struct ProgramRules {
    Quirks quirks;
    uint32_t tickrate;  // instructions per tick; 0: none, the settings' speed
    const char* name;   // where the rules came from (CMachine::RulesName)
    uint8_t byHand;     // rules had been set by hand over that
    InstructionSet instructionSet;
};

// The emulated CHIP-8 / SUPER-CHIP 1.1 machine, and the XO-CHIP one where
// m_InstructionSet says so. All state is public: the shell and the debugger
// read and write it directly; what shows the display reads each cell's
// colour through CellColour, and the display's hashes its bytes through
// DisplayCell.
class CMachine {
public:
    uint8_t m_Paused;
    uint8_t m_Halted;
    uint8_t m_ExtendedMode;
    uint8_t m_Redraw;
    uint16_t m_ProgramSize;
    uint8_t m_DelayTimer;
    uint8_t m_SoundTimer;
    uint16_t m_I;
    uint8_t m_V[REGISTER_COUNT];
    uint8_t m_HpFlags[REGISTER_COUNT];
    uint8_t m_Display[DISPLAY_SIZE];
    uint8_t m_Memory[XO_MEMORY_SIZE];
    uint8_t m_WaitingForKey;
    uint8_t m_KeyRegister;
    uint8_t m_Keys[KEY_COUNT];
    uint16_t m_PC;
    uint8_t m_SP;
    uint16_t m_Stack[STACK_SIZE];
    // The instructions the machine runs, resolved at each load like the
    // rules: the user's named set, else a recognised image's, else CHIP-8.
    InstructionSet m_InstructionSet;
    // XO-CHIP's own state; the classic machine leaves it as Reset sets it.
    // m_Display is plane 1.
    uint8_t m_Plane2[DISPLAY_SIZE];
    uint8_t m_PlaneMask;  // bit 0 plane 1, bit 1 plane 2: what draws, clears and scrolls
    uint8_t m_AudioPattern[AUDIO_PATTERN_SIZE];
    uint8_t m_Pitch;
    uint32_t m_SoundPosition;  // in SOUND_POSITION_UNITs, below SOUND_POSITION_END
    // The key released during an XO-CHIP key wait, which ends it; -1 while none is.
    int8_t m_ReleasedKey;
    // The rules the machine executes by; DEFAULT_QUIRKS from the start. Reset,
    // LoadRom and LoadState leave them as they are, but for the rules that a
    // recognised program or a save state brings (m_QuirkChoice).
    Quirks m_Quirks;
    // What the user set in [Platform]: the shell fills it at start. Each load
    // puts a recognised program's rules in force under it (KnownPrograms.h).
    // Until it is filled, recognition is off.
    QuirkChoice m_QuirkChoice;
    // The program recognised at the last load, nullptr while none is (and
    // after a save state that brought its machine with it).
    const KnownProgram* m_KnownProgram;
    // The image loaded last, where the data lists it only for a platform
    // Quorix does not run; nullptr otherwise. Its platform was named at the
    // load, and its unknown opcodes are not warned of, until the next load.
    const ForeignProgram* m_ForeignProgram;
    // The speed in instructions per tick that the loaded program brought (a
    // recognised image's, or a save state's); 0 when it has none, or since
    // the user chose a speed of their own while it runs.
    uint32_t m_KnownTickrate;
    // Where the loaded program's rules came from, while they are in force
    // under m_QuirkChoice: a recognised image's source, or the name a save
    // state gives; nullptr while the user's rules hold. m_ProgramRulesByHand:
    // the state says that rules were set by hand over it when it was saved.
    const char* m_ProgramRulesName;
    uint8_t m_ProgramRulesByHand;

    CMachine();
    virtual ~CMachine();

    // Restarts the loaded program; keeps the pause flag, memory below 0x200
    // and the program image.
    void Reset();
    void LoadFonts();
    void LoadRom(const char* path);

    // The instructions per tick in force: the recognised program's speed,
    // else chosen, the user's (the settings' opcodesPerTick).
    int32_t OpcodesPerTick(int32_t chosen) const;
    // The options dialog's OK: a speed other than the one it showed is the
    // user's, and replaces the recognised one until the next load.
    void ChooseOpcodesPerTick(int32_t shown, int32_t chosen);

    // Where the rules in force came from, as quorix-run's summary and a save
    // state name it: the set named by hand, else the loaded program's
    // source, else "default".
    const char* RulesName() const;
    // Whether rules were set by hand over that: by the user now, or, for
    // the rules a save state brought, when it was saved.
    bool RulesByHand() const;

    // pressed: 1 on key-down, 0 on key-up; bindings holds the scan code of
    // each keypad key (the settings' key bindings).
    void SetKey(int scanCode, uint8_t pressed, const int32_t (&bindings)[KEY_COUNT]);
    // A keypad key goes down (1) or up (0): every key event comes here, so
    // that an XO-CHIP key wait sees the release that ends it.
    void SetKeypadKey(int key, uint8_t pressed);
    void ClearKeys();
    void UpdateTimers();

    // The bytes of memory that the program sees, a power of two, and the
    // largest image a load takes, under the instruction set in force: the
    // one place where they are chosen, for the loads, the debugger and the
    // tools. The interpreter takes them as constants of its instruction set
    // (MemorySizeOf): read from a member, the size costs each fetch a load
    // (a sixth more host instructions per instruction on a tight loop).
    int MemorySize() const
    {
        return m_InstructionSet == InstructionSet::XoChip ? MemorySizeOf<InstructionSet::XoChip>()
                                                          : MemorySizeOf<InstructionSet::Chip8>();
    }
    int MaxProgramSize() const { return MemorySize() - PROGRAM_START; }
    int MemoryAddress(int address) const { return address & (MemorySize() - 1); }

    // The big-endian word at an address: the opcode that a fetch there reads.
    uint16_t WordAt(int address) const
    {
        return static_cast<uint16_t>(m_Memory[MemoryAddress(address)] << 8 | m_Memory[MemoryAddress(address + 1)]);
    }
    template <InstructionSet Set>
    uint16_t WordAtOf(int address) const
    {
        return static_cast<uint16_t>(m_Memory[MemoryAddressOf<Set>(address)] << 8 |
                                     m_Memory[MemoryAddressOf<Set>(address + 1)]);
    }

    // The bytes of the instruction at an address: 4 for XO-CHIP's F000 NNNN,
    // else 2. A skip passes over as many.
    int InstructionLength(int address) const
    {
        return m_InstructionSet == InstructionSet::XoChip ? InstructionLengthOf<InstructionSet::XoChip>(address)
                                                          : InstructionLengthOf<InstructionSet::Chip8>(address);
    }
    template <InstructionSet Set>
    int InstructionLengthOf(int address) const
    {
        return Set == InstructionSet::XoChip && WordAtOf<Set>(address) == LONG_LOAD_OPCODE ? 4 : 2;
    }

    // Row i of the sprite of that shape at an address (I, or after the first
    // plane's rows); the row's leftmost pixel is the highest of its
    // shape.bitsPerRow bits.
    template <InstructionSet Set>
    int SpriteRowBitsOf(int address, SpriteShape shape, int i) const
    {
        return shape.bitsPerRow == 16 ? WordAtOf<Set>(address + 2 * i) : m_Memory[MemoryAddressOf<Set>(address + i)];
    }
    int SpriteRowBits(int address, SpriteShape shape, int i) const
    {
        return shape.bitsPerRow == 16 ? WordAt(address + 2 * i) : m_Memory[MemoryAddress(address + i)];
    }

    // A cell of the display buffer (column 0-127, row 0-63; the 64 x 32 mode
    // uses the top left quarter): plane 1's byte, 0 dark, else lit, with
    // plane 2's as bit 1. What shows the display reads its cells here.
    uint8_t DisplayCell(int column, int row) const
    {
        const int cell = row * DISPLAY_WIDTH + column;
        return static_cast<uint8_t>(m_Display[cell] | m_Plane2[cell] << 1);
    }
    // The colour index of a cell: 0 background, 1 plane 1, 2 plane 2, 3 both.
    // A nonzero byte of a plane is lit.
    int CellColour(int column, int row) const
    {
        const int cell = row * DISPLAY_WIDTH + column;
        return (m_Display[cell] != 0 ? 1 : 0) | (m_Plane2[cell] != 0 ? 2 : 0);
    }

    // The keypad key that ends the FX0A wait at the next Step: the lowest one
    // that is down, under XO-CHIP the one released during the wait; -1 while
    // none is.
    int KeyEndingWait() const
    {
        if (m_InstructionSet == InstructionSet::XoChip) {
            return m_ReleasedKey;
        }
        for (int k = 0; k < KEY_COUNT; ++k) {
            if (m_Keys[k]) {
                return k;
            }
        }
        return -1;
    }

    // Executes at most one instruction; true when it fetched one. A call that
    // fetches nothing changes nothing, so the calls after it in the same tick
    // would not either.
    bool Step();
    // Calls Step up to count times, stopping at the first call that fetches
    // nothing, and under the vblank rule right after a DXYN; returns the
    // number of instructions executed. An observer sees each call; without one
    // Run takes its fast path.
    int32_t Run(int32_t count, CStepObserver* observer = nullptr)
    {
        if (m_InstructionSet == InstructionSet::XoChip) {
            return observer ? RunObserved<InstructionSet::XoChip>(count, *observer)
                            : RunFast<InstructionSet::XoChip>(count);
        }
        return observer ? RunObserved<InstructionSet::Chip8>(count, *observer) : RunFast<InstructionSet::Chip8>(count);
    }
    void SetRandom(int x, uint8_t mask);
    void SetSoundTimer(int x);
    void StoreBcd(int x);

    // The display instructions under the instruction set in force: on plane
    // 1, or under XO-CHIP on the planes of the mask.
    void ClearScreen();
    void ScrollDown(int rows);
    void ScrollRight();
    void ScrollLeft();
    void DrawSprite(int x, int y, int n);

    // Both use the path in g_StatePath. A machine other than the default one
    // (rules other than DEFAULT_QUIRKS, a speed that a program brought, or
    // the XO-CHIP machine) is saved with a block of its own after the state's
    // fields; a state with one resumes on its rules and speed, and one with
    // the XO-CHIP part on the XO-CHIP machine.
    void SaveState();
    StateLoadResult LoadState();

private:
    void ReadRom(const char* path);
    // Back to XO-CHIP's start: plane 2 clear, plane 1 selected, the silent
    // pattern at pitch 64.
    void ResetXoChipState();
    // Fills saved from the state's block where it has one (its name then
    // not nullptr).
    StateLoadResult ReadState(ProgramRules& saved);
    // Looks the loaded program up: a recognised program's rules and speed
    // hold until the next load; an image not recognised after one that was
    // (or after a state that brought its rules) gets the user's rules back,
    // and otherwise the rules stay as they are.
    void Recognize();
    // Looks the loaded program up among the foreign ones, under recognition,
    // where it is no known one, and names the platform of one it finds.
    void RecognizeForeign();
    // Puts the rules and speed a program brought in force, under what the
    // user set (m_QuirkChoice).
    void UseProgramRules(const ProgramRules& rules);
    void ForgetProgramRules();
    // Whether an instruction may be fetched: not paused or halted, a program
    // loaded, and no key wait, or one that a key down ends now.
    bool ReadyToFetch();
    // The interpreter, once for each instruction set: its memory's size a
    // constant in each.
    template <InstructionSet Set>
    int32_t RunFast(int32_t count);
    template <InstructionSet Set>
    int32_t RunObserved(int32_t count, CStepObserver& observer);
    // Fetches and executes one instruction. False when it may have changed
    // what ReadyToFetch tests: it halts, resets or waits, or it called out of
    // the machine (a warning box runs a message loop, in which the user may
    // pause or load). The Execute... parts answer the same for their groups.
    // Each part tells the record (StepRecord observed, NoStepRecord on the
    // fast path) the rules it consults and how it meets I.
    template <InstructionSet Set, class Record>
    bool Execute(Record& record);
    template <InstructionSet Set, class Record>
    bool ExecuteSystem(uint16_t opcode, Record& record);
    template <class Record>
    bool ExecuteArithmetic(uint16_t opcode, Record& record);
    template <InstructionSet Set, class Record>
    bool ExecuteKeypad(uint16_t opcode, Record& record);
    template <InstructionSet Set, class Record>
    bool ExecuteMisc(uint16_t opcode, Record& record);
    template <InstructionSet Set>
    void SkipIf(bool condition);
    template <InstructionSet Set, class Record>
    bool ExecuteOpenOpcode(uint16_t opcode, Record& record);
    template <class Record>
    bool ExecuteXoChipOpcode(uint16_t opcode, Record& record);
    template <class Record>
    uint8_t ShiftOperand(uint8_t vx, uint8_t vy, Record& record) const;
    template <class Record>
    void ApplyLogicRule(Record& record);
    template <class Record>
    void MoveIndexPastRegisters(int x, Record& record);
    template <InstructionSet Set>
    void SetSoundTimerOf(int x);
    template <InstructionSet Set>
    void StoreBcdOf(int x);

    // Calls operation with each plane that the display instructions act on:
    // plane 1, or under XO-CHIP the planes of the mask, 1 before 2.
    template <InstructionSet Set, class Operation>
    void ForSelectedPlanes(Operation operation);
    template <InstructionSet Set>
    void ClearScreenOf();
    template <InstructionSet Set>
    void ScrollDownOf(int rows);
    template <InstructionSet Set, bool Right>
    void ScrollSidewaysOf();
    void ScrollUp(int rows);
    // 00FE and 00FF: the mode, under XO-CHIP with both planes cleared.
    template <InstructionSet Set>
    void SetModeOf(uint8_t extendedMode);
    template <InstructionSet Set>
    void DrawSpriteOf(int x, int y, int n);
    template <InstructionSet Set>
    bool SpriteCrossesEdge(int x, int y, int n) const;
    // Plane 0 is m_Display, 1 m_Plane2.
    template <int Plane>
    uint8_t* PlaneCells()
    {
        return Plane == 0 ? m_Display : m_Plane2;
    }
    template <int Plane>
    void TogglePixel(int column, int row);
    template <InstructionSet Set, int Plane, int BitsPerRow>
    void DrawSpriteRows(int address, int column, int row, int rows);
    template <InstructionSet Set, int Plane>
    void DrawClippedSpriteRows(int address, SpriteShape shape, int column, int row);

    // Set by a DXYN under the vblank rule, and cleared by Run as it stops.
    uint8_t m_SpriteEndsRun;
};

// The number of Step calls in a normal tick: opcodesPerTick, one when it is 0,
// none when it is negative.
constexpr int32_t StepsPerTick(int32_t opcodesPerTick)
{
    return opcodesPerTick > 0 ? opcodesPerTick : opcodesPerTick == 0 ? 1 : 0;
}

extern CMachine g_Machine;
