// quorix-run: runs a program image on the machine without a window, tick by
// tick as the emulator does, and prints one line that sums the run up.
#include <cinttypes>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "DisplayPicture.h"
#include "Failure.h"
#include "KeyScript.h"
#include "Machine.h"
#include "MachineHost.h"
#include "Options.h"
#include "Run.h"
#include "RunHost.h"
#include "RunOutputs.h"
#include "RunRules.h"
#include "Settings.h"

namespace {

// The colours of the pictures, and the picture --expect-png compares with.
struct Look {
    CellPalette palette;
    std::vector<uint8_t> expected;
};

Look ReadLook(const Options& options)
{
    // The emulator's defaults, as without a settings file.
    StoreDefaultSettings();
    Look look;
    look.palette = options.colors ? options.palette : DefaultPalette();
    if (options.expectPng) {
        const std::string failure = ReadDisplayPng(options.expectPng, look.palette, look.expected);
        if (!failure.empty()) {
            FileFailure("%s is not a picture of --png: %s", options.expectPng, failure.c_str());
        }
    }
    return look;
}

// A file the machine refuses (it warns while loading) leaves it without the
// program, or with part of a state: nothing runs.
void CheckLoaded(int warningsBefore, const char* what, const char* path)
{
    if (g_Run.warnings != warningsBefore) {
        FileFailure("the machine did not load %s %s (its warning above)", what, path);
    }
}

// Pokes, ROM and state, into g_Machine as the machine's loads expect.
RunStart LoadStart(const Options& options, std::vector<KeyEvent> keys)
{
    RunStart start;
    start.keys = std::move(keys);
    start.seeded = options.seeded;
    start.seed = static_cast<std::time_t>(options.seed);
    start.restartAnswer = options.restart;
    g_Run.seeded = start.seeded;
    g_Run.seed = start.seed;
    CMachine& machine = g_Machine;
    ChooseRules(options, machine);
    for (const Poke& poke : options.pokes) {
        machine.m_Memory[poke.address] = poke.value;
    }
    if (options.rom) {
        CheckInputFile("the ROM", options.rom);
        const int warnings = g_Run.warnings;
        machine.LoadRom(options.rom);
        CheckLoaded(warnings, "the ROM", options.rom);
    }
    if (options.load) {
        CheckInputFile("the state", options.load);
        snprintf(g_StatePath, sizeof(g_StatePath), "%s", options.load);
        const int warnings = g_Run.warnings;
        if (machine.LoadState() == StateLoadResult::DamagedBlock) {
            FileFailure("the machine did not load the state %s: its machine block (the rules and the speed after "
                        "the first %d bytes) is damaged (its warning above)",
                        options.load, STATE_FILE_SIZE);
        }
        CheckLoaded(warnings, "the state", options.load);
    }
    ChooseSpeed(options, machine);
    start.machine = machine;
    return start;
}

void WriteState(CMachine& machine, const char* path)
{
    snprintf(g_StatePath, sizeof(g_StatePath), "%s", path);
    const int warnings = g_Run.warnings;
    machine.SaveState();
    if (g_Run.warnings != warnings) {
        FileFailure("could not write the state %s (the machine's warning above)", path);
    }
}

// Exit code 3 when the final display differs from the expected picture.
int CompareWithExpected(const Options& options, const Look& look, const CMachine& machine)
{
    const DisplayCells display = CellsOf(machine);
    std::vector<uint8_t> actual(PICTURE_SIZE);
    DrawDisplay(display, actual.data());
    const Difference difference = CompareDisplay(display.extended, actual, look.expected);
    if (options.diffPng) {
        const std::string failure = WriteDifferencePng(actual, look.expected, look.palette, options.diffPng);
        if (!failure.empty()) {
            FileFailure("could not write %s: %s", options.diffPng, failure.c_str());
        }
    }
    if (!difference.cells) {
        return 0;
    }
    const int cells = DisplayAreaWidth(machine.m_ExtendedMode) * DisplayAreaHeight(machine.m_ExtendedMode);
    fprintf(stderr, "quorix-run: %ld of %d cells differ from %s; the first at column %d, row %d\n", difference.cells,
            cells, options.expectPng, difference.column, difference.row);
    return 3;
}

uint64_t DisplayHash(const CMachine& machine)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (int row = 0; row < DISPLAY_HEIGHT; ++row) {
        for (int column = 0; column < DISPLAY_WIDTH; ++column) {
            hash ^= machine.DisplayCell(column, row);
            hash *= 0x100000001b3ull;
        }
    }
    return hash;
}

// The outputs of a run that ended, the summary last but the report; the
// exit code.
int WriteResults(const Options& options, const std::string& rules, const Look& look, const RunEnd& end,
                 CRunOutputs& outputs)
{
    const CMachine& machine = g_Machine;
    if (end.fatal) {
        outputs.FinishAfterFatalError(machine, end.ticks);
        // The emulator ends with -1, which the shell sees as 255.
        return 255;
    }
    outputs.Finish();
    if (options.state) {
        WriteState(g_Machine, options.state);
    }
    if (options.png) {
        const std::string failure = WriteDisplayPng(CellsOf(machine), look.palette, options.png);
        if (!failure.empty()) {
            FileFailure("could not write %s: %s", options.png, failure.c_str());
        }
    }
    const int status = options.expectPng ? CompareWithExpected(options, look, machine) : 0;
    printf("ticks=%ld instructions=%" PRIu64 " warnings=%d beeps=%d mode=%s halted=%d display=%016" PRIx64 " %s\n",
           end.ticks, end.instructions, g_Run.warnings, g_Run.beeps, machine.m_ExtendedMode ? "hi" : "lo",
           machine.m_Halted ? 1 : 0, DisplayHash(machine), rules.c_str());
    outputs.PrintCompat();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = ParseOptions(argc, argv);
    std::vector<KeyEvent> keys = options.keys ? ReadKeyEvents(options.keys, options.keymap) : std::vector<KeyEvent>();
    const Look look = ReadLook(options);
    const RunStart start = LoadStart(options, std::move(keys));

    CRunOutputs outputs;
    outputs.Open(options, look.palette);
    const RunSettings settings = SettingsOf(options, start.machine);
    outputs.SetRun(start, settings, options.ticks);
    const RunEnd end = RunTicks(start, settings, options.ticks, outputs.StepObserver(), outputs.TickObserver());
    return WriteResults(options, RulesField(start.machine, settings), look, end, outputs);
}
