// quorix-run: runs a program image on the machine without a window, tick by
// tick as the emulator does, and prints one line that sums the run up.
#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "DisplayPicture.h"
#include "Machine.h"
#include "MachineHost.h"
#include "RunHost.h"
#include "Settings.h"
#include "Trace.h"

namespace {

const char USAGE[] = "usage: quorix-run [ROM] [--load STATE.qxs] [--ticks N] [--opcodes-per-tick K] [--keys FILE]\n"
                     "                  [--poke ADDR=VALUE]... [--restart yes|no] [--seed N] [--state OUT.qxs]\n"
                     "                  [--png OUT.png [--colors RRGGBB,RRGGBB]] [--trace FILE]\n"
                     "Give a ROM, a --load state or both (the state is loaded after the ROM).";

struct KeyEvent {
    long tick;
    int key;
    uint8_t down;
};

struct Poke {
    int address;
    uint8_t value;
};

struct Options {
    const char* rom = nullptr;
    long ticks = 600;
    long opcodesPerTick = 15;
    const char* keys = nullptr;
    std::vector<Poke> pokes;
    bool restart = false;
    bool seeded = false;
    long long seed = 0;
    const char* load = nullptr;
    const char* state = nullptr;
    const char* png = nullptr;
    const char* colors = nullptr;
    Rgb background = {};
    Rgb pixel = {};
    const char* trace = nullptr;
};

[[noreturn]] void Usage(const char* problem, const char* detail = "")
{
    fprintf(stderr, "quorix-run: %s%s\n%s\n", problem, detail, USAGE);
    exit(2);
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

// The machine's save-state path lives in g_StatePath (1024 characters with
// the terminator).
const char* StatePathArgument(int argc, char** argv, int& i)
{
    const char* option = argv[i];
    const char* path = NextArgument(argc, argv, i);
    if (strlen(path) >= sizeof(g_StatePath)) {
        Usage(option, " path must be shorter than 1024 characters");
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
        } else if (strcmp(argument, "--colors") == 0) {
            options.colors = NextArgument(argc, argv, i);
            const std::string value = options.colors;
            const size_t comma = value.find(',');
            if (comma == std::string::npos || !ParseColour(value.substr(0, comma), options.background) ||
                !ParseColour(value.substr(comma + 1), options.pixel)) {
                Usage("--colors needs BACKGROUND,PIXEL as RRGGBB,RRGGBB in hexadecimal: ", options.colors);
            }
        } else if (strcmp(argument, "--trace") == 0) {
            options.trace = NextArgument(argc, argv, i);
        } else if (strcmp(argument, "--help") == 0 || strcmp(argument, "-h") == 0) {
            printf("%s\n", USAGE);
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
    if (options.colors && !options.png) {
        Usage("--colors needs --png");
    }
    return options;
}

bool ParseKeyEvent(const std::string& line, KeyEvent& event)
{
    const size_t colon = line.find(':');
    if (colon == std::string::npos || colon + 2 >= line.size() || line[colon + 2] != ':') {
        return false;
    }
    long tick = -1;
    long key = -1;
    const std::string state = line.substr(colon + 3);
    if (!ParseNumber(line.substr(0, colon).c_str(), 10, tick) || tick < 0 ||
        !ParseNumber(line.substr(colon + 1, 1).c_str(), 16, key) || (state != "down" && state != "up")) {
        return false;
    }
    event = {tick, static_cast<int>(key), static_cast<uint8_t>(state == "down")};
    return true;
}

// Lines TICK:KEY:down or TICK:KEY:up (decimal tick from 0, one hex digit);
// blank lines and lines starting with # are skipped.
std::vector<KeyEvent> ReadKeyEvents(const char* path)
{
    std::ifstream file(path);
    if (!file) {
        Usage("cannot read key file ", path);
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
        if (!ParseKeyEvent(line, event)) {
            const std::string where = std::string(path) + ":" + std::to_string(number) + ": " + line;
            Usage("expected TICK:KEY:down or TICK:KEY:up in ", where.c_str());
        }
        events.push_back(event);
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const KeyEvent& a, const KeyEvent& b) { return a.tick < b.tick; });
    return events;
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

} // namespace

int main(int argc, char** argv)
{
    const Options options = ParseOptions(argc, argv);
    const std::vector<KeyEvent> events = options.keys ? ReadKeyEvents(options.keys) : std::vector<KeyEvent>();
    FILE* trace = nullptr;
    if (options.trace) {
        trace = fopen(options.trace, "w");
        if (!trace) {
            Usage("cannot write trace file ", options.trace);
        }
        g_Run.trace = trace;
    }

    // The emulator's defaults, as without a settings file.
    StoreDefaultSettings();
    g_Settings.opcodesPerTick = static_cast<int32_t>(options.opcodesPerTick);
    g_Run.restartAnswer = options.restart;
    g_Run.seeded = options.seeded;
    g_Run.seed = static_cast<std::time_t>(options.seed);

    CMachine& machine = g_Machine;
    for (const Poke& poke : options.pokes) {
        machine.m_Memory[poke.address] = poke.value;
    }
    if (options.rom) {
        machine.LoadRom(options.rom);
    }
    if (options.load) {
        snprintf(g_StatePath, sizeof(g_StatePath), "%s", options.load);
        machine.LoadState();
    }

    const int32_t steps = StepsPerTick(g_Settings.opcodesPerTick);
    uint64_t instructions = 0;
    size_t next = 0;
    for (long tick = 0; tick < options.ticks; ++tick) {
        for (; next < events.size() && events[next].tick == tick; ++next) {
            machine.m_Keys[events[next].key] = events[next].down;
        }
        if (trace) {
            // As Run, one Step at a time, each line written once its Step
            // fetched (or by FatalError, when the instruction ends the run).
            char line[TRACE_LINE_SIZE];
            for (int32_t step = 0; step < steps; ++step) {
                FormatTraceLine(machine, line);
                g_Run.pendingTraceLine = line;
                const bool fetched = machine.Step();
                g_Run.pendingTraceLine = nullptr;
                if (!fetched) {
                    break;
                }
                fputs(line, trace);
                ++instructions;
            }
        } else {
            instructions += static_cast<uint64_t>(machine.Run(steps));
        }
        machine.UpdateTimers();
        machine.m_Redraw = 0;
    }

    if (trace && (ferror(trace) || fclose(trace) != 0)) {
        fprintf(stderr, "quorix-run: could not write the trace file %s\n", options.trace);
        return 1;
    }
    if (options.state) {
        snprintf(g_StatePath, sizeof(g_StatePath), "%s", options.state);
        machine.SaveState();
    }
    if (options.png) {
        const Rgb background = options.colors ? options.background
                                              : SettingColour(g_Settings.backColorR, g_Settings.backColorG,
                                                              g_Settings.backColorB);
        const Rgb pixel = options.colors ? options.pixel
                                         : SettingColour(g_Settings.pixelColorR, g_Settings.pixelColorG,
                                                         g_Settings.pixelColorB);
        const std::string failure = WriteDisplayPng(machine, background, pixel, options.png);
        if (!failure.empty()) {
            fprintf(stderr, "quorix-run: could not write %s: %s\n", options.png, failure.c_str());
            return 1;
        }
    }

    printf("ticks=%ld instructions=%" PRIu64 " warnings=%d beeps=%d mode=%s halted=%d display=%016" PRIx64 "\n",
           options.ticks, instructions, g_Run.warnings, g_Run.beeps, machine.m_ExtendedMode ? "hi" : "lo",
           machine.m_Halted ? 1 : 0, DisplayHash(machine));
    return 0;
}
