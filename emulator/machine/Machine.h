#pragma once

#include <cstdint>

#include "Keypad.h"
#include "QuirkChoice.h"
#include "Quirks.h"
#include "StepObserver.h"

struct KnownProgram;

// The memory of the CHIP-8 and SUPER-CHIP 1.1 machine, which the save state
// holds; the machine's MemorySize is what a program sees.
constexpr int MEMORY_SIZE = 4096;
constexpr int PROGRAM_START = 0x200;
constexpr int MAX_PROGRAM_SIZE = MEMORY_SIZE - PROGRAM_START;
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
// N = 0 in the extended mode, otherwise N rows of 8 (16 for N = 0).
struct SpriteShape {
    int rows;
    int bitsPerRow;
};

constexpr SpriteShape SpriteShapeOf(uint8_t extendedMode, int n)
{
    return extendedMode && n == 0 ? SpriteShape{16, 16} : SpriteShape{n == 0 ? 16 : n, 8};
}

// The warning of an opcode the machine does not know.
constexpr char UNKNOWN_OPCODE_FORMAT[] = "Opcode unknown (0x%04x)!";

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
};

// The emulated CHIP-8 / SUPER-CHIP 1.1 machine. All state is public: the
// shell and the debugger read and write it directly; what shows the display
// reads its cells through DisplayCell.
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
    uint8_t m_Memory[MEMORY_SIZE];
    uint8_t m_WaitingForKey;
    uint8_t m_KeyRegister;
    uint8_t m_Keys[KEY_COUNT];
    uint16_t m_PC;
    uint8_t m_SP;
    uint16_t m_Stack[STACK_SIZE];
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
    void ClearKeys();
    void UpdateTimers();

    // The bytes of memory that the program sees, a power of two, and the
    // largest image a load takes: the one place where they are chosen, for
    // the loads, the fetch and every access by I. A constant: read from a
    // member, the size costs each fetch a load (a sixth more host
    // instructions per instruction on a tight loop).
    int MemorySize() const { return MEMORY_SIZE; }
    int MaxProgramSize() const { return MemorySize() - PROGRAM_START; }
    // Every memory access wraps into the memory: I and PC are 16-bit and may
    // point past its end.
    int MemoryAddress(int address) const { return address & (MemorySize() - 1); }

    // The big-endian word at an address: the opcode that a fetch there reads.
    uint16_t WordAt(int address) const
    {
        return static_cast<uint16_t>(m_Memory[MemoryAddress(address)] << 8 | m_Memory[MemoryAddress(address + 1)]);
    }

    // Row i of the sprite of that shape at I; the row's leftmost pixel is the
    // highest of its shape.bitsPerRow bits.
    int SpriteRowBits(SpriteShape shape, int i) const
    {
        return shape.bitsPerRow == 16 ? WordAt(m_I + 2 * i) : m_Memory[MemoryAddress(m_I + i)];
    }

    // A cell of the display buffer (column 0-127, row 0-63; the 64 x 32 mode
    // uses the top left quarter): 0 dark, else lit. What shows the display
    // reads its cells here, where a second plane would add its colour.
    uint8_t DisplayCell(int column, int row) const { return m_Display[row * DISPLAY_WIDTH + column]; }
    // The colour index of a cell: 0 background, 1 plane 1, 2 plane 2, 3 both.
    int CellColour(int column, int row) const { return DisplayCell(column, row) != 0 ? 1 : 0; }

    // The keypad key that ends the FX0A wait at the next Step: the lowest one
    // that is down; -1 while none is.
    int KeyEndingWait() const
    {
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
        return observer ? RunObserved(count, *observer) : RunFast(count);
    }
    void SetRandom(int x, uint8_t mask);
    void SetSoundTimer(int x);
    void StoreBcd(int x);

    void ClearScreen();
    void ScrollDown(int rows);
    void ScrollRight();
    void ScrollLeft();
    void DrawSprite(int x, int y, int n);

    // Both use the path in g_StatePath. A machine other than the default one
    // (rules other than DEFAULT_QUIRKS, or a speed that a program brought)
    // is saved with a block of its own after the state's fields; a state
    // with one resumes on its rules and speed.
    void SaveState();
    StateLoadResult LoadState();

private:
    void ReadRom(const char* path);
    // Fills saved from the state's block where it has one (its name then
    // not nullptr).
    StateLoadResult ReadState(ProgramRules& saved);
    // Looks the loaded program up: a recognised program's rules and speed
    // hold until the next load; an image not recognised after one that was
    // (or after a state that brought its rules) gets the user's rules back,
    // and otherwise the rules stay as they are.
    void Recognize();
    // Puts the rules and speed a program brought in force, under what the
    // user set (m_QuirkChoice).
    void UseProgramRules(const ProgramRules& rules);
    void ForgetProgramRules();
    // Whether an instruction may be fetched: not paused or halted, a program
    // loaded, and no key wait, or one that a key down ends now.
    bool ReadyToFetch();
    int32_t RunFast(int32_t count);
    int32_t RunObserved(int32_t count, CStepObserver& observer);
    // Fetches and executes one instruction. False when it may have changed
    // what ReadyToFetch tests: it halts, resets or waits, or it called out of
    // the machine (a warning box runs a message loop, in which the user may
    // pause or load). The Execute... parts answer the same for their groups.
    // Each part tells the record (StepRecord observed, NoStepRecord on the
    // fast path) the rules it consults and how it meets I.
    template <class Record>
    bool Execute(Record& record);
    template <class Record>
    bool ExecuteSystem(uint16_t opcode, Record& record);
    template <class Record>
    bool ExecuteArithmetic(uint16_t opcode, Record& record);
    template <class Record>
    bool ExecuteKeypad(uint16_t opcode, Record& record);
    template <class Record>
    bool ExecuteMisc(uint16_t opcode, Record& record);
    void SkipIf(bool condition);
    template <class Record>
    bool ExecuteOpenOpcode(uint16_t opcode, Record& record);
    template <class Record>
    uint8_t ShiftOperand(uint8_t vx, uint8_t vy, Record& record) const;
    template <class Record>
    void ApplyLogicRule(Record& record);
    template <class Record>
    void MoveIndexPastRegisters(int x, Record& record);
    bool SpriteCrossesEdge(int x, int y, int n) const;
    void TogglePixel(int column, int row);
    template <int BitsPerRow>
    void DrawSpriteRows(int column, int row, int rows);
    void DrawClippedSpriteRows(SpriteShape shape, int column, int row);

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
