// quorix-run: runs a program image on the machine without a window, tick by
// tick as the emulator does, and prints one line that sums the run up.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "CompatReport.h"
#include "DisplayPicture.h"
#include "GifRecording.h"
#include "Machine.h"
#include "MachineHost.h"
#include "RunHost.h"
#include "Settings.h"
#include "Trace.h"

namespace {

const char USAGE[] = "usage: quorix-run [ROM] [--load STATE.qxs] [--ticks N] [--opcodes-per-tick K]\n"
                     "                  [--keys FILE [--keymap hex|qwerty]] [--poke ADDR=VALUE]... [--restart yes|no]\n"
                     "                  [--seed N] [--state OUT.qxs] [--png OUT.png] [--gif OUT.gif]\n"
                     "                  [--colors RRGGBB,RRGGBB] [--expect-png FILE [--diff-png OUT.png]]\n"
                     "                  [--trace FILE] [--compat]\n"
                     "Give a ROM, a --load state or both (the state is loaded after the ROM).";

const char HELP[] =
    "Runs a program image on the machine without a window, tick by tick as the emulator does (60 ticks a\n"
    "second), and prints one line that sums the run up.\n"
    "\n"
    "  ROM                   the program image, loaded at 0x200\n"
    "  --load STATE.qxs      a save state to start from (of the emulator or --state), loaded after the ROM\n"
    "  --ticks N             the ticks to run, 0 or more (default 600: ten seconds)\n"
    "  --opcodes-per-tick K  instructions per tick (default 15; 0: one, below 0: none)\n"
    "  --keys FILE           a key script: lines TICK:KEY:down or TICK:KEY:up; blank and # lines skipped\n"
    "  --keymap hex|qwerty   KEY: 0-F (hex, the default), or 1234 QWER ASDF ZXCV for 123C 456D 789E A0BF\n"
    "  --poke ADDR=VALUE     a byte below 0x200, set before the ROM is loaded (hexadecimal; repeatable)\n"
    "  --restart yes|no      the answer to the Game Over question of 00FD (default no)\n"
    "  --seed N              the time in seconds that seeds the random numbers (default: the clock)\n"
    "  --state OUT.qxs       writes the final state as a save state\n"
    "  --png OUT.png         writes the final display as the window shows it, 640 x 480 pixels\n"
    "  --gif OUT.gif         the run as a GIF of such pictures: after tick 0 and each tick that changed it\n"
    "  --colors BACK,PIXEL   the colours of --png, --gif and --expect-png, RRGGBB (default: the settings')\n"
    "  --expect-png FILE     compares the final display with a picture of --png: exit 3 if cells differ\n"
    "  --diff-png OUT.png    with --expect-png: the final display; lit only here green, only there red\n"
    "  --trace FILE          writes one line per executed instruction\n"
    "  --compat              after the summary, a line per kind of what other machines do differently\n"
    "  --help, -h            prints this text\n"
    "\n"
    "The summary: ticks=N instructions=N warnings=N beeps=N mode=lo|hi halted=0|1 display=HASH\n"
    "  ticks         the ticks run\n"
    "  instructions  the instructions executed\n"
    "  warnings      the machine's warnings, each also printed to standard error\n"
    "  beeps         the FX18 that the sound setting (on) lets through: the beeps the emulator would play\n"
    "  mode          lo: 64 x 32 cells, hi: 128 x 64\n"
    "  halted        1 when 00FD was answered no\n"
    "  display       64-bit FNV-1a of the 8192 display bytes\n"
    "--compat lines: compat KIND count=N first=0xADDR (what it means), KIND one of sprite-wrap,\n"
    "  fx55-fx65, shift-vy, bnnn-v0, unknown-opcode.\n"
    "\n"
    "Exit codes:\n"
    "  0    done\n"
    "  1    a file that cannot be read or written; a ROM or state that the machine refuses (its warning\n"
    "       is printed, nothing runs); a key script line it cannot use; a picture not of --png in the colours\n"
    "  2    a bad argument\n"
    "  3    --expect-png: the final display differs\n"
    "  255  the machine's fatal error (a 17th nested call)\n";

struct KeyEvent {
    long tick;
    int key;
    uint8_t down;
};

struct Poke {
    int address;
    uint8_t value;
};

enum class Keymap { HEX, QWERTY };

struct Options {
    const char* rom = nullptr;
    long ticks = 600;
    long opcodesPerTick = 15;
    const char* keys = nullptr;
    Keymap keymap = Keymap::HEX;
    bool keymapGiven = false;
    std::vector<Poke> pokes;
    bool restart = false;
    bool seeded = false;
    long long seed = 0;
    const char* load = nullptr;
    const char* state = nullptr;
    const char* png = nullptr;
    const char* gif = nullptr;
    const char* colors = nullptr;
    Rgb background = {};
    Rgb pixel = {};
    const char* expectPng = nullptr;
    const char* diffPng = nullptr;
    const char* trace = nullptr;
    bool compat = false;
};

[[noreturn]] void Usage(const char* problem, const char* detail = "")
{
    fprintf(stderr, "quorix-run: %s%s\n%s\n", problem, detail, USAGE);
    exit(2);
}

// A file that cannot be read or written, or that the machine refused.
[[noreturn]] void FileFailure(const char* format, ...) __attribute__((format(printf, 1, 2)));

void FileFailure(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    fputs("quorix-run: ", stderr);
    vfprintf(stderr, format, arguments);
    fputc('\n', stderr);
    va_end(arguments);
    exit(1);
}

bool ParseNumber(const char* text, int base, long& value)
{
    if (*text == '\0') {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    value = strtol(text, &end, base);
    return errno == 0 && *end == '\0';
}

const char* NextArgument(int argc, char** argv, int& i)
{
    if (i + 1 >= argc) {
        Usage("missing value after ", argv[i]);
    }
    return argv[++i];
}

// The machine's save-state path lives in g_StatePath, terminator included.
const char* StatePathArgument(int argc, char** argv, int& i)
{
    const char* option = argv[i];
    const char* path = NextArgument(argc, argv, i);
    if (strlen(path) >= sizeof(g_StatePath)) {
        char limit[64];
        snprintf(limit, sizeof(limit), " path must be shorter than %zu characters", STATE_PATH_SIZE);
        Usage(option, limit);
    }
    return path;
}

// RRGGBB: exactly six hexadecimal digits.
bool ParseColour(const std::string& text, Rgb& colour)
{
    long value = -1;
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos ||
        !ParseNumber(text.c_str(), 16, value)) {
        return false;
    }
    colour = {static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    return true;
}

Options ParseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (strcmp(argument, "--ticks") == 0) {
            const char* value = NextArgument(argc, argv, i);
            if (!ParseNumber(value, 10, options.ticks) || options.ticks < 0) {
                Usage("--ticks needs a number of 0 or more: ", value);
            }
        } else if (strcmp(argument, "--opcodes-per-tick") == 0) {
            const char* value = NextArgument(argc, argv, i);
            if (!ParseNumber(value, 10, options.opcodesPerTick) || options.opcodesPerTick < INT32_MIN ||
                options.opcodesPerTick > INT32_MAX) {
                Usage("--opcodes-per-tick needs a number: ", value);
            }
        } else if (strcmp(argument, "--keys") == 0) {
            options.keys = NextArgument(argc, argv, i);
        } else if (strcmp(argument, "--keymap") == 0) {
            const char* value = NextArgument(argc, argv, i);
            if (strcmp(value, "hex") != 0 && strcmp(value, "qwerty") != 0) {
                Usage("--keymap needs hex or qwerty: ", value);
            }
            options.keymap = strcmp(value, "qwerty") == 0 ? Keymap::QWERTY : Keymap::HEX;
            options.keymapGiven = true;
        } else if (strcmp(argument, "--poke") == 0) {
            const char* value = NextArgument(argc, argv, i);
            const char* equals = strchr(value, '=');
            long address = -1;
            long byte = -1;
            if (!equals || !ParseNumber(std::string(value, equals).c_str(), 16, address) ||
                !ParseNumber(equals + 1, 16, byte) || address < 0 || byte < 0 || byte > 0xFF) {
                Usage("--poke needs ADDR=VALUE in hexadecimal: ", value);
            }
            // Loading the program clears everything from 0x200 on.
            if (address >= PROGRAM_START) {
                Usage("--poke address must be below 0x200: ", value);
            }
            options.pokes.push_back({static_cast<int>(address), static_cast<uint8_t>(byte)});
        } else if (strcmp(argument, "--restart") == 0) {
            const char* value = NextArgument(argc, argv, i);
            if (strcmp(value, "yes") != 0 && strcmp(value, "no") != 0) {
                Usage("--restart needs yes or no: ", value);
            }
            options.restart = strcmp(value, "yes") == 0;
        } else if (strcmp(argument, "--seed") == 0) {
            const char* value = NextArgument(argc, argv, i);
            char* end = nullptr;
            errno = 0;
            options.seed = strtoll(value, &end, 10);
            if (*value == '\0' || *end != '\0' || errno != 0 || options.seed < 0) {
                Usage("--seed needs a number of seconds, 0 or more: ", value);
            }
            options.seeded = true;
        } else if (strcmp(argument, "--load") == 0) {
            options.load = StatePathArgument(argc, argv, i);
        } else if (strcmp(argument, "--state") == 0) {
            options.state = StatePathArgument(argc, argv, i);
        } else if (strcmp(argument, "--png") == 0) {
            options.png = NextArgument(argc, argv, i);
        } else if (strcmp(argument, "--gif") == 0) {
            options.gif = NextArgument(argc, argv, i);
        } else if (strcmp(argument, "--colors") == 0) {
            options.colors = NextArgument(argc, argv, i);
            const std::string value = options.colors;
            const size_t comma = value.find(',');
            if (comma == std::string::npos || !ParseColour(value.substr(0, comma), options.background) ||
                !ParseColour(value.substr(comma + 1), options.pixel)) {
                Usage("--colors needs BACKGROUND,PIXEL as RRGGBB,RRGGBB in hexadecimal: ", options.colors);
            }
        } else if (strcmp(argument, "--expect-png") == 0) {
            options.expectPng = NextArgument(argc, argv, i);
        } else if (strcmp(argument, "--diff-png") == 0) {
            options.diffPng = NextArgument(argc, argv, i);
        } else if (strcmp(argument, "--trace") == 0) {
            options.trace = NextArgument(argc, argv, i);
        } else if (strcmp(argument, "--compat") == 0) {
            options.compat = true;
        } else if (strcmp(argument, "--help") == 0 || strcmp(argument, "-h") == 0) {
            printf("%s\n\n%s", USAGE, HELP);
            exit(0);
        } else if (argument[0] == '-' && argument[1] != '\0') {
            Usage("unknown option ", argument);
        } else if (options.rom) {
            Usage("more than one ROM: ", argument);
        } else {
            options.rom = argument;
        }
    }
    if (!options.rom && !options.load) {
        Usage("no ROM and no --load state given");
    }
    if (options.colors && !options.png && !options.gif && !options.expectPng) {
        Usage("--colors needs --png, --gif or --expect-png");
    }
    if (options.keymapGiven && !options.keys) {
        Usage("--keymap needs --keys");
    }
    if (options.diffPng && !options.expectPng) {
        Usage("--diff-png needs --expect-png");
    }
    if (options.gif && options.ticks == 0) {
        Usage("--gif needs --ticks of 1 or more: its frames are the displays after ticks");
    }
    return options;
}

// The keypad key of each PC key of the layout that today's games expect, in
// keypad order: 1 2 3 4 / Q W E R / A S D F / Z X C V are the keypad's
// 1 2 3 C / 4 5 6 D / 7 8 9 E / A 0 B F.
const char QWERTY_KEYS[KEY_COUNT + 1] = "x123qweasdzc4rfv";

bool ParseKey(char name, Keymap keymap, long& key)
{
    if (keymap == Keymap::HEX) {
        return ParseNumber(std::string(1, name).c_str(), 16, key);
    }
    const char lower = static_cast<char>(tolower(static_cast<unsigned char>(name)));
    const char* found = lower != '\0' ? strchr(QWERTY_KEYS, lower) : nullptr;
    if (!found) {
        return false;
    }
    key = found - QWERTY_KEYS;
    return true;
}

bool ParseKeyEvent(const std::string& line, Keymap keymap, KeyEvent& event)
{
    const size_t colon = line.find(':');
    if (colon == std::string::npos || colon + 2 >= line.size() || line[colon + 2] != ':') {
        return false;
    }
    long tick = -1;
    long key = -1;
    const std::string state = line.substr(colon + 3);
    if (!ParseNumber(line.substr(0, colon).c_str(), 10, tick) || tick < 0 ||
        !ParseKey(line[colon + 1], keymap, key) || (state != "down" && state != "up")) {
        return false;
    }
    event = {tick, static_cast<int>(key), static_cast<uint8_t>(state == "down")};
    return true;
}

// Lines TICK:KEY:down or TICK:KEY:up (decimal tick from 0, one key of the
// keymap); blank lines and lines starting with # are skipped.
std::vector<KeyEvent> ReadKeyEvents(const char* path, Keymap keymap)
{
    std::ifstream file(path);
    if (!file) {
        FileFailure("cannot read the key file %s: %s", path, strerror(errno));
    }
    std::vector<KeyEvent> events;
    std::string line;
    int number = 0;
    while (std::getline(file, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        KeyEvent event;
        if (!ParseKeyEvent(line, keymap, event)) {
            FileFailure("%s:%d: expected TICK:KEY:down or TICK:KEY:up, KEY %s: %s", path, number,
                        keymap == Keymap::HEX ? "a keypad digit 0-F" : "one of 1234 QWER ASDF ZXCV", line.c_str());
        }
        events.push_back(event);
    }
    if (file.bad()) {
        FileFailure("cannot read the key file %s", path);
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const KeyEvent& a, const KeyEvent& b) { return a.tick < b.tick; });
    return events;
}

// The tool's own look first, for a message with the reason.
void CheckReadable(const char* what, const char* path)
{
    FILE* file = fopen(path, "rb");
    if (!file) {
        FileFailure("cannot read %s %s: %s", what, path, strerror(errno));
    }
    fclose(file);
}

// A file the machine refuses (it warns while loading) leaves it without the
// program, or with part of a state: nothing runs.
void CheckLoaded(int warningsBefore, const char* what, const char* path)
{
    if (g_Run.warnings != warningsBefore) {
        FileFailure("the machine did not load %s %s (its warning above)", what, path);
    }
}

uint64_t DisplayHash(const CMachine& machine)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (uint8_t cell : machine.m_Display) {
        hash ^= cell;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// The colour settings by their low 8 bits, as the window uses them.
Rgb SettingColour(int32_t red, int32_t green, int32_t blue)
{
    return {static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue)};
}

// The cells of the final display that differ from the expected picture, in
// the grid of the display's mode; a cell differs when one of its pixels does.
struct Difference {
    long cells = 0;
    int column = -1;  // of the first in reading order
    int row = -1;
};

Difference CompareDisplay(const CMachine& machine, const std::vector<uint8_t>& actual,
                          const std::vector<uint8_t>& expected)
{
    const bool extended = machine.m_ExtendedMode != 0;
    const int width = DisplayAreaWidth(machine.m_ExtendedMode);
    const int height = DisplayAreaHeight(machine.m_ExtendedMode);
    std::vector<uint8_t> differs(static_cast<size_t>(width) * height);
    for (int y = 0; y < PICTURE_HEIGHT; ++y) {
        for (int x = 0; x < PICTURE_WIDTH; ++x) {
            const size_t i = static_cast<size_t>(y) * PICTURE_WIDTH + x;
            if (actual[i] != expected[i]) {
                differs[static_cast<size_t>(PictureCellRow(y, extended)) * width + PictureCellColumn(x, extended)] = 1;
            }
        }
    }
    Difference difference;
    for (size_t cell = 0; cell < differs.size(); ++cell) {
        if (differs[cell] && difference.cells++ == 0) {
            difference.column = static_cast<int>(cell % width);
            difference.row = static_cast<int>(cell / width);
        }
    }
    return difference;
}

// The marks of --diff-png, after the two colours of the display.
const Rgb LIT_HERE_ONLY = {0x00, 0xFF, 0x00};
const Rgb LIT_EXPECTED_ONLY = {0xFF, 0x00, 0x00};

std::string WriteDifferencePng(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected,
                               Rgb background, Rgb pixel, const char* path)
{
    std::vector<uint8_t> picture(PICTURE_SIZE);
    for (size_t i = 0; i < PICTURE_SIZE; ++i) {
        picture[i] = actual[i] == expected[i] ? actual[i] : actual[i] ? 2 : 3;
    }
    const Rgb palette[] = {background, pixel, LIT_HERE_ONLY, LIT_EXPECTED_ONLY};
    return WritePicturePng(picture.data(), palette, 4, path);
}

// What a fatal error finishes before the process ends: the recording, with
// the display of the tick it cut short, and the report.
struct FatalOutputs {
    CGifRecording* gif = nullptr;
    CCompatReport* compat = nullptr;
    long tick = 0;
};

FatalOutputs g_FatalOutputs;

void FinishAfterFatalError()
{
    if (g_FatalOutputs.gif) {
        g_FatalOutputs.gif->AddTick(g_Machine, g_FatalOutputs.tick);
        g_FatalOutputs.gif->Finish();
    }
    if (g_FatalOutputs.compat) {
        g_FatalOutputs.compat->Print(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = ParseOptions(argc, argv);
    const std::vector<KeyEvent> events =
        options.keys ? ReadKeyEvents(options.keys, options.keymap) : std::vector<KeyEvent>();

    // The emulator's defaults, as without a settings file.
    StoreDefaultSettings();
    const Rgb background = options.colors ? options.background
                                          : SettingColour(g_Settings.backColorR, g_Settings.backColorG,
                                                          g_Settings.backColorB);
    const Rgb pixel = options.colors ? options.pixel
                                     : SettingColour(g_Settings.pixelColorR, g_Settings.pixelColorG,
                                                     g_Settings.pixelColorB);
    std::vector<uint8_t> expected;
    if (options.expectPng) {
        const std::string failure = ReadDisplayPng(options.expectPng, background, pixel, expected);
        if (!failure.empty()) {
            FileFailure("%s is not a picture of --png: %s", options.expectPng, failure.c_str());
        }
    }
    g_Settings.opcodesPerTick = static_cast<int32_t>(options.opcodesPerTick);
    g_Run.restartAnswer = options.restart;
    g_Run.seeded = options.seeded;
    g_Run.seed = static_cast<std::time_t>(options.seed);

    CMachine& machine = g_Machine;
    for (const Poke& poke : options.pokes) {
        machine.m_Memory[poke.address] = poke.value;
    }
    if (options.rom) {
        CheckReadable("the ROM", options.rom);
        const int warnings = g_Run.warnings;
        machine.LoadRom(options.rom);
        CheckLoaded(warnings, "the ROM", options.rom);
    }
    if (options.load) {
        CheckReadable("the state", options.load);
        snprintf(g_StatePath, sizeof(g_StatePath), "%s", options.load);
        const int warnings = g_Run.warnings;
        machine.LoadState();
        CheckLoaded(warnings, "the state", options.load);
    }

    FILE* trace = nullptr;
    if (options.trace) {
        trace = fopen(options.trace, "w");
        if (!trace) {
            FileFailure("cannot write the trace file %s: %s", options.trace, strerror(errno));
        }
        g_Run.trace = trace;
    }
    CGifRecording gif;
    if (options.gif) {
        const std::string failure = gif.Open(options.gif, background, pixel);
        if (!failure.empty()) {
            FileFailure("cannot write %s: %s", options.gif, failure.c_str());
        }
        g_FatalOutputs.gif = &gif;
    }
    CCompatReport compat;
    if (options.compat) {
        g_FatalOutputs.compat = &compat;
    }
    g_Run.beforeFatalExit = FinishAfterFatalError;

    // One Step at a time only where a Step must be looked at; otherwise Run.
    const bool stepping = trace || options.compat;
    const int32_t steps = StepsPerTick(g_Settings.opcodesPerTick);
    uint64_t instructions = 0;
    size_t next = 0;
    for (long tick = 0; tick < options.ticks; ++tick) {
        g_FatalOutputs.tick = tick;
        for (; next < events.size() && events[next].tick == tick; ++next) {
            machine.m_Keys[events[next].key] = events[next].down;
        }
        if (stepping) {
            // As Run, one Step at a time, each trace line written once its
            // Step fetched (or by FatalError, when the instruction ends the run).
            char line[TRACE_LINE_SIZE];
            for (int32_t step = 0; step < steps; ++step) {
                if (trace) {
                    FormatTraceLine(machine, line);
                    g_Run.pendingTraceLine = line;
                }
                if (options.compat) {
                    compat.BeforeStep(machine);
                }
                const int warnings = g_Run.warnings;
                const bool fetched = machine.Step();
                g_Run.pendingTraceLine = nullptr;
                if (options.compat) {
                    compat.AfterStep(fetched, g_Run.warnings != warnings &&
                                                  IsUnknownOpcodeWarning(g_Run.lastWarningFormat));
                }
                if (!fetched) {
                    break;
                }
                if (trace) {
                    fputs(line, trace);
                }
                ++instructions;
            }
        } else {
            instructions += static_cast<uint64_t>(machine.Run(steps));
        }
        if (options.gif) {
            gif.AddTick(machine, tick);
        }
        machine.UpdateTimers();
        machine.m_Redraw = 0;
    }
    g_Run.beforeFatalExit = nullptr;

    if (trace && (ferror(trace) || fclose(trace) != 0)) {
        FileFailure("could not write the trace file %s", options.trace);
    }
    if (options.gif) {
        const std::string failure = gif.Finish();
        if (!failure.empty()) {
            FileFailure("could not write %s: %s", options.gif, failure.c_str());
        }
    }
    if (options.state) {
        snprintf(g_StatePath, sizeof(g_StatePath), "%s", options.state);
        const int warnings = g_Run.warnings;
        machine.SaveState();
        if (g_Run.warnings != warnings) {
            FileFailure("could not write the state %s (the machine's warning above)", options.state);
        }
    }
    if (options.png) {
        const std::string failure = WriteDisplayPng(machine, background, pixel, options.png);
        if (!failure.empty()) {
            FileFailure("could not write %s: %s", options.png, failure.c_str());
        }
    }
    Difference difference;
    if (options.expectPng) {
        std::vector<uint8_t> actual(PICTURE_SIZE);
        DrawDisplay(machine, actual.data());
        difference = CompareDisplay(machine, actual, expected);
        if (options.diffPng) {
            const std::string failure = WriteDifferencePng(actual, expected, background, pixel, options.diffPng);
            if (!failure.empty()) {
                FileFailure("could not write %s: %s", options.diffPng, failure.c_str());
            }
        }
        if (difference.cells) {
            const int cells = DisplayAreaWidth(machine.m_ExtendedMode) * DisplayAreaHeight(machine.m_ExtendedMode);
            fprintf(stderr, "quorix-run: %ld of %d cells differ from %s; the first at column %d, row %d\n",
                    difference.cells, cells, options.expectPng, difference.column, difference.row);
        }
    }

    printf("ticks=%ld instructions=%" PRIu64 " warnings=%d beeps=%d mode=%s halted=%d display=%016" PRIx64 "\n",
           options.ticks, instructions, g_Run.warnings, g_Run.beeps, machine.m_ExtendedMode ? "hi" : "lo",
           machine.m_Halted ? 1 : 0, DisplayHash(machine));
    if (options.compat) {
        compat.Print(stdout);
    }
    return difference.cells ? 3 : 0;
}
