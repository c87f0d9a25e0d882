// LoadRom on any image, up to a few bytes more than fit, into a machine as a
// previous run may leave it; then a run driven by the rest of the input:
// ticks of instructions, key presses and releases, Reset, another LoadRom of
// the image, pause, and a save and load of the state in between; optionally
// from any machine state within the limits. Every access must stay inside
// the machine, every warning and fatal error must be one the machine may
// give, and every limit holds. LoadRom and Reset leave exactly the machine
// that the oracles below make of the one before; a save writes the file that
// the tests' own layout table makes of the machine, and loads back into it.
//
// The machine runs under the default rules, or under the rules the input
// chooses, on the classic machine or (FLAG_XOCHIP, as [Platform]
// platform=xochip) on the XO-CHIP one; a tick runs through the machine's own
// Run against the same instructions stepped one at a time, every scroll moves
// the selected planes, and every DXYN draws on them what the wrap rule makes
// of the sprite. The images stay small: the XO-CHIP machine's refusal of one
// over 65024 bytes is left to the machine's tests.
//
// Input: flags, (with FLAG_RULES) one byte of rules, bit i the rule i of
// QUIRK_RULES (Quirks.h), program length (16 bits, modulo MAX_IMAGE_SIZE + 1),
// the program, then (with FLAG_STATE) the state, then one byte per event.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "FuzzHost.h"
#include "FuzzInput.h"
#include "FuzzMachine.h"
#include "Machine.h"
#include "MachineHost.h"
#include "ScrambledMachine.h"
#include "Settings.h"
#include "StateFileLayout.h"

namespace {

enum Flags : uint8_t {
    FLAG_STATE = 1,   // start from the state in the input
    FLAG_SOUND = 2,   // the sound setting on
    FLAG_RESTART = 4, // answer Yes to "Game Over! Neustart?"
    FLAG_RULES = 8,   // the rules byte follows
    FLAG_XOCHIP = 16, // the user's set is xochip: the XO-CHIP machine
};

// A cap on the instructions of one input, so that each input stays quick.
constexpr int MAX_STEPS = 4000;

// The images fed go a few bytes past what fits after 0x200, which LoadRom
// refuses.
constexpr int MAX_IMAGE_SIZE = MAX_PROGRAM_SIZE + 4;

// Reset of the machine before: the program starts again, everything of the
// run is cleared, memory below the end of the image is kept, and memory after
// it is zero.
CMachine ExpectedReset(const CMachine& before)
{
    CMachine expected = before;
    expected.m_Redraw = 0;
    expected.m_ExtendedMode = 0;
    expected.m_Halted = 0;
    expected.m_SoundTimer = 0;
    expected.m_DelayTimer = 0;
    expected.m_I = 0;
    memset(expected.m_V, 0, sizeof(expected.m_V));
    memset(expected.m_HpFlags, 0, sizeof(expected.m_HpFlags));
    memset(expected.m_Display, 0, sizeof(expected.m_Display));
    memset(expected.m_Memory + PROGRAM_START + before.m_ProgramSize, 0,
           static_cast<size_t>(before.MaxProgramSize() - before.m_ProgramSize));
    memset(expected.m_Plane2, 0, sizeof(expected.m_Plane2));
    expected.m_PlaneMask = 1;
    memset(expected.m_AudioPattern, 0, sizeof(expected.m_AudioPattern));
    expected.m_Pitch = 64;
    expected.m_SoundPosition = 0;
    expected.m_ReleasedKey = -1;
    expected.m_WaitingForKey = 0;
    expected.m_KeyRegister = 0;
    memset(expected.m_Keys, 0, sizeof(expected.m_Keys));
    expected.m_PC = PROGRAM_START;
    expected.m_SP = 0;
    memset(expected.m_Stack, 0, sizeof(expected.m_Stack));
    return expected;
}

// The largest image of the machine that the user's set runs.
size_t LargestImage(const CMachine& machine)
{
    return machine.m_QuirkChoice.platform != nullptr &&
                   machine.m_QuirkChoice.platform->instructionSet == InstructionSet::XoChip
               ? XO_MAX_PROGRAM_SIZE
               : MAX_PROGRAM_SIZE;
}

// LoadRom of an image of length bytes into the machine before: a reset with
// no program and all memory after 0x200 clear, on the machine of the user's
// set, then the image at 0x200, or a warning and no program when it does not
// fit.
CMachine ExpectedLoad(const CMachine& before, const uint8_t* image, size_t length)
{
    CMachine withoutProgram = before;
    withoutProgram.m_ProgramSize = 0;
    CMachine expected = ExpectedReset(withoutProgram);
    memset(expected.m_Memory + PROGRAM_START, 0, sizeof(expected.m_Memory) - PROGRAM_START);
    expected.m_InstructionSet =
        LargestImage(before) == XO_MAX_PROGRAM_SIZE ? InstructionSet::XoChip : InstructionSet::Chip8;
    if (length <= LargestImage(before)) {
        if (length > 0) {
            memcpy(expected.m_Memory + PROGRAM_START, image, length);
        }
        expected.m_ProgramSize = static_cast<uint16_t>(length);
    }
    return expected;
}

void SetState(CMachine& machine, FuzzInput& input)
{
    for (uint8_t& v : machine.m_V) {
        v = input.Byte();
    }
    for (uint8_t& flag : machine.m_HpFlags) {
        flag = input.Byte();
    }
    machine.m_I = input.Word();
    machine.m_PC = input.Word();
    machine.m_SP = static_cast<uint8_t>(input.Byte() % (STACK_SIZE + 1));
    for (uint16_t& entry : machine.m_Stack) {
        entry = input.Word();
    }
    machine.m_DelayTimer = input.Byte();
    machine.m_SoundTimer = input.Byte();
    const uint8_t modes = input.Byte();
    machine.m_ExtendedMode = modes & 1;
    machine.m_WaitingForKey = (modes >> 1) & 1;
    machine.m_KeyRegister = static_cast<uint8_t>(modes >> 4);
    if (machine.m_InstructionSet == InstructionSet::XoChip) {
        machine.m_PlaneMask = static_cast<uint8_t>((modes >> 2) & 3);
    }
    // Lit cells: a count, then one 16-bit buffer index each.
    const int cells = input.Byte();
    for (int i = 0; i < cells; ++i) {
        machine.m_Display[input.Word() % DISPLAY_SIZE] = 1;
    }
    // Bytes below the program (fonts included), which a program may change.
    const int bytes = input.Byte();
    for (int i = 0; i < bytes; ++i) {
        const uint16_t address = input.Word();
        machine.m_Memory[address % PROGRAM_START] = input.Byte();
    }
}

void Expect(bool condition, const char* what)
{
    if (!condition) {
        FuzzFail("%s", what);
    }
}

// The machine equals the expected one field by field, the pause flag and the
// XO-CHIP state included (releasedKey: the key released in a wait too).
void ExpectMachine(const CMachine& machine, const CMachine& expected, const char* what, bool releasedKey = true)
{
    const std::vector<uint8_t> actual = StateLayout::FileOf(machine);
    const std::vector<uint8_t> wanted = StateLayout::FileOf(expected);
    for (const StateLayout::Field& field : StateLayout::FIELDS) {
        if (memcmp(actual.data() + field.offset, wanted.data() + field.offset, field.size) != 0) {
            FuzzFail("%s: %s differs", what, field.name);
        }
    }
    Expect(machine.m_Paused == expected.m_Paused, what);
    if (memcmp(&machine.m_Quirks, &expected.m_Quirks, sizeof(Quirks)) != 0) {
        FuzzFail("%s: the rules differ", what);
    }
    CheckXoChipState(machine, expected, what, releasedKey);
}

// A run of an XO-CHIP program leaves all of its state away from a reset's.
void ScrambleXoChipState(CMachine& machine)
{
    for (int address = MEMORY_SIZE; address < XO_MEMORY_SIZE; ++address) {
        machine.m_Memory[address] = static_cast<uint8_t>(address * 7 + 3);
    }
    for (int cell = 0; cell < DISPLAY_SIZE; cell += 3) {
        machine.m_Plane2[cell] = 1;
    }
    machine.m_PlaneMask = 2;
    memset(machine.m_AudioPattern, 0xA5, sizeof(machine.m_AudioPattern));
    machine.m_Pitch = 200;
    machine.m_SoundPosition = 12345;
}

// The rules set by hand, every one.
QuirkChoice ChoiceOf(const Quirks& rules)
{
    QuirkChoice choice = NO_QUIRK_CHOICE;
    choice.recognize = 0;
    for (uint8_t& given : choice.given) {
        given = 1;
    }
    choice.values = rules;
    return choice;
}

// LoadRom of the image file, checked against the oracle; one warning when
// the image does not fit, none otherwise.
void CheckedLoadRom(CMachine& machine, const char* path, const uint8_t* image, size_t length)
{
    static CMachine s_Before;
    s_Before = machine;
    const int warnings = g_Fuzz.warningCount;
    const size_t recorded = g_Fuzz.warnings.size();
    const int seedReads = g_Fuzz.seedReads;
    const int descriptors = OpenDescriptors();
    machine.LoadRom(path);
    Expect(OpenDescriptors() == descriptors, "LoadRom left a file open");
    const bool refused = length > LargestImage(machine);
    Expect(g_Fuzz.warningCount == warnings + (refused ? 1 : 0), "LoadRom warned otherwise");
    // The refusal is checked here and taken out of the record, which holds
    // the warnings of the run.
    if (refused) {
        --g_Fuzz.warningCount;
        if (g_Fuzz.warnings.size() > recorded) {
            Expect(g_Fuzz.warnings.back() == "program too large to fit into memory!", "LoadRom refused otherwise");
            g_Fuzz.warnings.pop_back();
        }
    }
    Expect(g_Fuzz.seedReads == seedReads + 1, "LoadRom seeded the generator otherwise");
    ExpectMachine(machine, ExpectedLoad(s_Before, image, length), "LoadRom");
    CheckMachineLimits(machine);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MemoryFile s_Rom("rom");
    static FolderFile s_State("state.qxs");
    static CMachine& s_Machine = GuardedMachine();
    static CMachine s_Loaded;

    ResetFuzzRecord();
    StoreDefaultSettings();
    FuzzInput input(data, size);
    const uint8_t flags = input.Byte();
    g_Fuzz.soundSetting = (flags & FLAG_SOUND) ? 1 : 0;
    g_Fuzz.restartAnswer = (flags & FLAG_RESTART) != 0;
    const Quirks rules = (flags & FLAG_RULES) ? QuirksOfBits(input.Byte()) : DEFAULT_QUIRKS;

    // A machine as a run of some earlier program may leave it: every field
    // away from its reset value, every byte of memory written, the fonts too.
    static const CMachine s_PreviousRun = [] {
        CMachine machine = ScrambledMachine(15);
        ScrambleXoChipState(machine);
        return machine;
    }();
    s_Machine = s_PreviousRun;
    // The rules as the user's, each set by hand: recognition is off in this
    // machine, so no load changes them.
    s_Machine.m_Quirks = rules;
    s_Machine.m_QuirkChoice = ChoiceOf(rules);
    if (flags & FLAG_XOCHIP) {
        s_Machine.m_QuirkChoice.platform = FindQuirkPlatform("xochip");
    }
    size_t length = input.Word() % (MAX_IMAGE_SIZE + 1);
    const uint8_t* program = input.Bytes(length, length);
    s_Rom.Write(program, length);

    const int descriptors = OpenDescriptors();
    CheckedLoadRom(s_Machine, s_Rom.Path(), program, length);

    if (flags & FLAG_STATE) {
        SetState(s_Machine, input);
    }

    snprintf(g_StatePath, sizeof(g_StatePath), "%s", s_State.Path());
    int steps = 0;
    bool running = true;
    while (running && !input.Empty() && steps < MAX_STEPS) {
        const uint8_t event = input.Byte();
        const int key = event & 0xF;
        switch (event >> 6) {
        case 0: {
            // A tick: its instructions, then the timers.
            const int count = (event & 0x3F) + 1;
            running = RunTickChecked(s_Machine, count);
            steps += count;
            s_Machine.UpdateTimers();
            break;
        }
        case 1:
            // The default bindings are sixteen different scan codes.
            s_Machine.SetKey(g_Settings.key[key], 1, g_Settings.key);
            Expect(s_Machine.m_Keys[key] == 1, "SetKey did not press the bound key");
            break;
        case 2:
            s_Machine.SetKey(g_Settings.key[key], 0, g_Settings.key);
            break;
        default:
            switch (event & 0x7) {
            case 0:
                s_Machine.ClearKeys();
                break;
            case 1: {
                static CMachine s_Before;
                s_Before = s_Machine;
                const int seedReads = g_Fuzz.seedReads;
                s_Machine.Reset();
                ExpectMachine(s_Machine, ExpectedReset(s_Before), "Reset");
                Expect(g_Fuzz.seedReads == seedReads + 1, "Reset seeded the generator otherwise");
                break;
            }
            case 2:
                s_Machine.m_Paused ^= 1;
                break;
            case 3: {
                // A save and a load give the same machine.
                const int warnings = g_Fuzz.warningCount;
                s_Machine.SaveState();
                const std::vector<uint8_t> saved = s_State.Read();
                Expect(saved == StateLayout::SavedFileOf(s_Machine), "SaveState wrote another file");
                // The rules travel in the state's block, where they are not
                // the default ones: a machine that sets none takes them.
                s_Loaded = CMachine();
                s_Loaded.m_Paused = s_Machine.m_Paused;
                s_Loaded.LoadState();
                Expect(g_Fuzz.warningCount == warnings, "save and load warned");
                // A key released in a wait that the save falls into is not
                // saved: the wait goes on until the next release.
                ExpectMachine(s_Loaded, s_Machine, "a loaded state differs from the saved", false);
                s_Loaded.m_QuirkChoice = s_Machine.m_QuirkChoice;
                s_Machine = s_Loaded;
                break;
            }
            case 4:
                // Another program start, over the memory this run has written.
                CheckedLoadRom(s_Machine, s_Rom.Path(), program, length);
                break;
            default:
                // A whole default tick.
                running = RunTickChecked(s_Machine, StepsPerTick(g_Settings.opcodesPerTick));
                steps += StepsPerTick(g_Settings.opcodesPerTick);
                s_Machine.UpdateTimers();
                break;
            }
            break;
        }
    }
    CheckRunWarnings();
    CheckDisplayCells(s_Machine);
    Expect(OpenDescriptors() == descriptors, "the run left a file open");
    return 0;
}
