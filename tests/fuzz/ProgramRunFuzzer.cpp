// LoadRom on any image, then a run driven by the rest of the input: ticks of
// instructions, key presses and releases, Reset, pause, and a save and load
// of the state in between; optionally from any machine state within the
// limits. Every access must stay inside the machine, every warning and
// fatal error must be one the machine may give, and every limit holds.
//
// Input: flags, program length (16 bits), the program, then (with
// FLAG_STATE) the state, then one byte per event.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "FuzzHost.h"
#include "FuzzInput.h"
#include "FuzzMachine.h"
#include "Machine.h"
#include "MachineHost.h"
#include "Settings.h"

namespace {

enum Flags : uint8_t {
    FLAG_STATE = 1,   // start from the state in the input
    FLAG_SOUND = 2,   // the sound setting on
    FLAG_RESTART = 4, // answer Yes to "Game Over! Neustart?"
};

// A cap on the instructions of one input, so that each input stays quick.
constexpr int MAX_STEPS = 4000;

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MemoryFile s_Rom("rom");
    static MemoryFile s_State("state");
    static CMachine& s_Machine = GuardedMachine();
    static CMachine s_Loaded;

    ResetFuzzRecord();
    StoreDefaultSettings();
    FuzzInput input(data, size);
    const uint8_t flags = input.Byte();
    g_Settings.sound = (flags & FLAG_SOUND) ? 1 : 0;
    g_Fuzz.restartAnswer = (flags & FLAG_RESTART) != 0;

    // A different machine before every load, so that nothing of the last input survives.
    s_Machine = CMachine();
    s_Machine.m_Memory[0x1FF] = 0x55;
    size_t length = input.Word() % (MAX_PROGRAM_SIZE + 1);
    const uint8_t* program = input.Bytes(length, length);
    s_Rom.Write(program, length);

    const int descriptors = OpenDescriptors();
    s_Machine.LoadRom(s_Rom.Path());
    Expect(OpenDescriptors() == descriptors, "LoadRom left a file open");
    Expect(g_Fuzz.warnings.empty(), "LoadRom of an image that fits warned");
    Expect(s_Machine.m_ProgramSize == length, "LoadRom: wrong program size");
    Expect(length == 0 || memcmp(s_Machine.m_Memory + PROGRAM_START, program, length) == 0,
           "LoadRom: the image is not at 0x200");
    for (int address = PROGRAM_START + static_cast<int>(length); address < MEMORY_SIZE; ++address) {
        Expect(s_Machine.m_Memory[address] == 0, "LoadRom left bytes after the image");
    }
    Expect(s_Machine.m_Memory[0x1FF] == 0x55 && s_Machine.m_PC == PROGRAM_START, "LoadRom: reset wrong");
    CheckMachineLimits(s_Machine);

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
            running = RunChecked(s_Machine, count);
            steps += count;
            s_Machine.UpdateTimers();
            break;
        }
        case 1:
            // The default bindings are sixteen different scan codes.
            s_Machine.SetKey(g_Settings.key[key], 1);
            Expect(s_Machine.m_Keys[key] == 1, "SetKey did not press the bound key");
            break;
        case 2:
            s_Machine.SetKey(g_Settings.key[key], 0);
            break;
        default:
            switch (event & 0x7) {
            case 0:
                s_Machine.ClearKeys();
                break;
            case 1:
                s_Machine.Reset();
                Expect(s_Machine.m_PC == PROGRAM_START && s_Machine.m_SP == 0, "Reset");
                break;
            case 2:
                s_Machine.m_Paused ^= 1;
                break;
            case 3: {
                // A save and a load give the same machine.
                const int warnings = g_Fuzz.warningCount;
                s_Machine.SaveState();
                s_Loaded = CMachine();
                s_Loaded.m_Paused = s_Machine.m_Paused;
                s_Loaded.LoadState();
                Expect(g_Fuzz.warningCount == warnings, "save and load warned");
                Expect(StateImage(s_Loaded) == StateImage(s_Machine), "a loaded state differs from the saved");
                s_Machine = s_Loaded;
                break;
            }
            default:
                // A whole default tick.
                running = RunChecked(s_Machine, StepsPerTick(g_Settings.opcodesPerTick));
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
