/*
 * Turns the command line into an Options value and prints the usage and the help. One table,
 * OPTIONS, drives all of it: ParseOptions looks each argument up there and calls the entry's apply
 * function, while PrintUsage and PrintHelp walk the same entries. An apply function that cannot
 * use its value calls Usage, which exits with code 2, so returning means that the value was taken.
 * What options need of each other is checked after the last argument, because they may come in any
 * order. The palette functions at the end also serve --colors and the help text.
 */
#include "Options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Machine.h"
#include "MachineHost.h"
#include "QuirkChoice.h"
#include "Settings.h"

namespace {

// Decides how PrintUsage shows an entry. FindOption looks at ARGUMENT alone, to leave that entry
// out of the search by name, so that a file called ROM is still taken as the program image.
enum class Kind {
    ARGUMENT,     // the one argument without a name
    OPTION,
    INNER,        // in the usage inside the brackets of the option before it
    REPEATED,     // may be given more than once
    INFORMATION,  // prints something instead of running; not in the usage
};

// One entry of OPTIONS. The value placeholder is more than text: where it is not nullptr,
// ParseOptions takes the next argument as the option's value, so an entry whose apply function
// reads its value must have one.
struct OptionSpec {
    const char* name;
    const char* alias;  // a second name, or nullptr
    const char* value;  // the placeholder of its value, nullptr for none
    Kind kind;
    const char* help;
    // Stores the value (nullptr for an option without one); a value it cannot
    // use ends the tool through Usage.
    void (*apply)(const char* value, Options& options);
};

// Declared ahead because the apply functions call it, while its own body needs the OPTIONS table
// that names them. The detail is printed straight after the problem, so the problem brings its own
// colon and blank.
[[noreturn]] void Usage(const char* problem, const char* detail = "");

// The machine's save-state path lives in g_StatePath, terminator included.
constexpr size_t LONGEST_STATE_PATH = sizeof(g_StatePath) - 1;

// Checks the length while the arguments are read, so that a path too long for g_StatePath is
// reported before anything runs. The option's name comes first in the message, which is why the
// limit text starts with a blank.
const char* StatePath(const char* option, const char* path)
{
    if (strlen(path) > LONGEST_STATE_PATH) {
        char limit[64];
        snprintf(limit, sizeof(limit), " path must be at most %zu characters long", LONGEST_STATE_PATH);
        Usage(option, limit);
    }
    return path;
}

// RRGGBB: exactly six hexadecimal digits.
bool ParseColour(const std::string& text, Rgb& colour)
{
    long value = -1;
    // The length and the digits are checked before the conversion, since strtol alone would also
    // take a sign, leading blanks or a prefix: 0x12AB has six characters too.
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos ||
        !ParseNumber(text.c_str(), 16, value)) {
        return false;
    }
    // The casts keep the low 8 bits. FF8000 shifted by 16 gives FF, shifted by 8 gives FF80 and so
    // 80, and unshifted gives 00.
    colour = {static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    return true;
}

void ApplyTicks(const char* value, Options& options)
{
    // ParseNumber writes into the options even when the value is then refused; that has no effect,
    // as Usage does not return.
    if (!ParseNumber(value, 10, options.ticks) || options.ticks < 0) {
        Usage("--ticks needs a number of 0 or more: ", value);
    }
}

void ApplyOpcodesPerTick(const char* value, Options& options)
{
    // long can be wider than 32 bits, so the range of a 32-bit integer is checked explicitly.
    // Negative numbers are allowed: the help gives them the meaning of no instructions at all.
    if (!ParseNumber(value, 10, options.opcodesPerTick) || options.opcodesPerTick < INT32_MIN ||
        options.opcodesPerTick > INT32_MAX) {
        Usage("--opcodes-per-tick needs a number: ", value);
    }
    // Any number in the range is a valid choice, so only a flag of its own can tell a given value
    // from the default.
    options.opcodesPerTickGiven = true;
}

const char AUTO_PLATFORM[] = "auto";

// The names of one of the machine's tables, separated by blanks.
template <typename NameAt>
std::string Names(int count, NameAt nameAt)
{
    // The blank goes before each name but the first, so the text has none at its ends and is empty
    // for a count of 0.
    std::string names;
    for (int index = 0; index < count; ++index) {
        names += (index ? " " : "") + std::string(nameAt(index));
    }
    return names;
}

std::string PlatformNames()
{
    return Names(QUIRK_PLATFORM_COUNT, [](int index) { return QUIRK_PLATFORMS[index].name; });
}

std::string ForeignPlatformNames()
{
    return Names(FOREIGN_PLATFORM_COUNT, [](int index) { return FOREIGN_PLATFORMS[index]; });
}

std::string RuleNames()
{
    return Names(QUIRK_COUNT, [](int index) { return QUIRK_RULES[index].name; });
}

void ApplyPlatform(const char* value, Options& options)
{
    // A null platform stands for auto. Storing it, rather than just returning, lets a later
    // --platform auto undo an earlier named set.
    if (strcmp(value, AUTO_PLATFORM) == 0) {
        options.quirks.platform = nullptr;
        return;
    }
    // Usage does not return, so the cases that call it cannot fall through into the next one. A
    // foreign platform gets its own message, because its name is known and only its instructions
    // are not run.
    switch (SetQuirkSetting(PLATFORM_KEY, value, options.quirks)) {
    case QuirkSettingResult::Ok:
        return;
    case QuirkSettingResult::ForeignPlatform:
        Usage("--platform: Quorix does not run the instructions of this platform: ", value);
    default:
        Usage(("--platform needs auto or one of the sets " + PlatformNames() + ": ").c_str(), value);
    }
}

// A rule's name, not the set's key: --platform names the set.
void ApplyQuirk(const char* value, Options& options)
{
    // The text before the equals sign must be a rule's name before the whole is parsed. A refusal
    // by ParseQuirkSetting further down can therefore be reported as a wrong value instead of a
    // wrong name.
    const char* equals = strchr(value, '=');
    if (!equals || FindQuirkRule(std::string(value, equals).c_str()) < 0) {
        Usage(("--quirk needs RULE=0|1, RULE one of " + RuleNames() + ": ").c_str(), value);
    }
    if (ParseQuirkSetting(value, options.quirks) != QuirkSettingResult::Ok) {
        Usage("--quirk takes 0 or 1 for a rule: ", value);
    }
}

void ApplyKeymap(const char* value, Options& options)
{
    if (strcmp(value, "hex") != 0 && strcmp(value, "qwerty") != 0) {
        Usage("--keymap needs hex or qwerty: ", value);
    }
    options.keymap = strcmp(value, "qwerty") == 0 ? Keymap::QWERTY : Keymap::HEX;
    // Set for hex as well, though that is the default, so that CheckCombination can refuse a
    // --keymap without --keys whichever name was given.
    options.keymapGiven = true;
}

// Takes, for example, 1F0=A5 as address 0x1F0 and byte 0xA5. Both numbers start at -1 and are
// checked for a sign, since ParseNumber lets one through. An address that is too high is reported
// apart from a malformed value, so that the message can name the limit. Repeated pokes are kept in
// the order given.
void ApplyPoke(const char* value, Options& options)
{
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
}

void ApplyRestart(const char* value, Options& options)
{
    if (strcmp(value, "yes") != 0 && strcmp(value, "no") != 0) {
        Usage("--restart needs yes or no: ", value);
    }
    options.restart = strcmp(value, "yes") == 0;
}

void ApplySeed(const char* value, Options& options)
{
    // strtoll reads at least 64 bits, where the long of ParseNumber has only 32 on some platforms.
    // The checks are the same: an empty text would otherwise pass as 0, and errno is cleared first
    // because it shows an overflow.
    char* end = nullptr;
    errno = 0;
    options.seed = strtoll(value, &end, 10);
    if (*value == '\0' || *end != '\0' || errno != 0 || options.seed < 0) {
        Usage("--seed needs a number of seconds, 0 or more: ", value);
    }
    // 0 is a valid seed, so the number itself cannot show whether one was given.
    options.seeded = true;
}

// After the settings' defaults of planes 2 and both, the colours that they
// take where the two given are those.
const Rgb SPARE_PLANE_COLOURS[] = {{0xFF, 0x80, 0x00}, {0x00, 0x80, 0xFF}};
// Two defaults and two spares make four. As long as these differ from one another, the background
// and plane 1 can rule out at most two of them, which leaves the two that CompletePalette needs.
constexpr size_t PLANE_COLOUR_COUNT = 2 + sizeof(SPARE_PLANE_COLOURS) / sizeof(SPARE_PLANE_COLOURS[0]);

// Planes 2 and both take the first two of these that the background and
// plane 1 are not.
std::array<Rgb, PLANE_COLOUR_COUNT> PlaneColourChoices()
{
    // The order matters: CompletePalette takes the first that fit, so the settings' own colours go
    // before the spare ones.
    const CellPalette defaults = DefaultPalette();
    return {defaults[2], defaults[3], SPARE_PLANE_COLOURS[0], SPARE_PLANE_COLOURS[1]};
}

// Splits the value at its commas and fills the palette from the front. Two colours leave planes 2
// and both to CompletePalette; four set everything; other counts are refused. The text itself is
// stored as well, and CheckCombination takes it as the sign that --colors was given.
void ApplyColors(const char* value, Options& options)
{
    options.colors = value;
    const std::string text = value;
    std::vector<std::string> colours;
    size_t start = 0;
    for (size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', start)) {
        colours.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    // The rest after the last comma, or the whole text when it has none. After a trailing comma
    // this is an empty part, which ParseColour refuses.
    colours.push_back(text.substr(start));
    const size_t count = colours.size();
    // Testing the count first also keeps the loop inside the palette, as i then stays below its
    // size.
    bool valid = count == 2 || count == options.palette.size();
    for (size_t i = 0; valid && i < count; ++i) {
        valid = ParseColour(colours[i], options.palette[i]);
    }
    if (!valid) {
        Usage("--colors needs BACKGROUND,PIXEL or BACKGROUND,PIXEL,PLANE2,BOTH, each RRGGBB in hexadecimal: ", value);
    }
    if (count == 2) {
        CompletePalette(options.palette);
    }
    // A picture could not show which cells are lit, nor --expect-png tell
    // them apart, where two colours are one.
    for (size_t i = 0; i < count; ++i) {
        // Each pair is compared once: two colours make one pair, four make six. Only given colours
        // need this, since CompletePalette already leaves out candidates equal to the first two.
        for (size_t k = i + 1; k < count; ++k) {
            if (SameColour(options.palette[i], options.palette[k])) {
                Usage("--colors needs colours that all differ: ", value);
            }
        }
    }
}

// As --colors takes them, in lower case.
std::string LowerCaseColourNames(const Rgb* colours, size_t count, const char* separator)
{
    std::string names = ColourNames(colours, count, separator);
    std::transform(names.begin(), names.end(), names.begin(), [](char c) { return static_cast<char>(tolower(c)); });
    return names;
}

// Declared ahead for the --help entry, which calls it from inside the table that it prints.
void PrintHelp();

// In the order of the usage and the help; the ROM first, where ParseOptions
// looks for the argument without a name.
const OptionSpec OPTIONS[] = {
    {"ROM", nullptr, nullptr, Kind::ARGUMENT, "the program image, loaded at 0x200",
     [](const char* value, Options& options) {
         // A second ROM is an error, whereas a repeated --png or --trace replaces the earlier
         // path.
         if (options.rom) {
             Usage("more than one ROM: ", value);
         }
         options.rom = value;
     }},
    {"--load", nullptr, "STATE.qxs", Kind::OPTION,
     "a save state to start from (of the emulator or --state), loaded after the ROM",
     [](const char* value, Options& options) { options.load = StatePath("--load", value); }},
    {"--ticks", nullptr, "N", Kind::OPTION, "the ticks to run, 0 or more (default 600: ten seconds)", ApplyTicks},
    {"--opcodes-per-tick", nullptr, "K", Kind::OPTION, "instructions per tick (default: a recognised image's or state's, else 15; 0: one, below 0: none)",
     ApplyOpcodesPerTick},
    {"--platform", nullptr, "NAME|auto", Kind::OPTION,
     "the rules to run by: auto (the default) or a named set (below)", ApplyPlatform},
    {"--quirk", nullptr, "RULE=0|1", Kind::REPEATED,
     "sets one rule (below) over those of --platform; repeatable, the last of a rule wins", ApplyQuirk},
    {"--keys", nullptr, "FILE", Kind::OPTION,
     "a key script: lines TICK:KEY:down or TICK:KEY:up in any order; blank and # lines skipped",
     [](const char* value, Options& options) { options.keys = value; }},
    {"--keymap", nullptr, "hex|qwerty", Kind::INNER,
     "KEY: 0-F (hex, the default), or 1234 QWER ASDF ZXCV for 123C 456D 789E A0BF", ApplyKeymap},
    {"--poke", nullptr, "ADDR=VALUE", Kind::REPEATED,
     "a byte below 0x200, set before the ROM is loaded (hexadecimal; repeatable)", ApplyPoke},
    {"--restart", nullptr, "yes|no", Kind::OPTION, "the answer to the Game Over question of 00FD (default no)",
     ApplyRestart},
    {"--seed", nullptr, "N", Kind::OPTION, "the time in seconds that seeds the random numbers (default: the clock)",
     ApplySeed},
    {"--state", nullptr, "OUT.qxs", Kind::OPTION, "writes the final state as a save state",
     [](const char* value, Options& options) { options.state = StatePath("--state", value); }},
    {"--png", nullptr, "OUT.png", Kind::OPTION, "writes the final display as the window shows it, 640 x 480 pixels",
     [](const char* value, Options& options) { options.png = value; }},
    {"--gif", nullptr, "OUT.gif", Kind::OPTION,
     "the run as a GIF of such pictures: after tick 0 and each tick that changed it",
     [](const char* value, Options& options) { options.gif = value; }},
    {"--colors", nullptr, "BACKGROUND,PIXEL[,PLANE2,BOTH]", Kind::OPTION,
     "the colours of --png, --gif and --expect-png, each RRGGBB, all different (defaults below)", ApplyColors},
    {"--expect-png", nullptr, "FILE", Kind::OPTION,
     "compares the final display with a picture of --png: exit 3 if cells differ",
     [](const char* value, Options& options) { options.expectPng = value; }},
    {"--diff-png", nullptr, "OUT.png", Kind::INNER,
     "with --expect-png: the final display; lit only here green, only there red, in another colour yellow",
     [](const char* value, Options& options) { options.diffPng = value; }},
    {"--trace", nullptr, "FILE", Kind::OPTION, "writes one line per executed instruction",
     [](const char* value, Options& options) { options.trace = value; }},
    {"--compat", nullptr, nullptr, Kind::OPTION,
     "after the summary, a line per rule that could change the run, and when it changes the picture",
     [](const char*, Options& options) { options.compat = true; }},
    {"--help", "-h", nullptr, Kind::INFORMATION, "prints this text", [](const char*, Options&) {
         // The tool exits as soon as the option is met, so arguments after --help are not looked
         // at, while a bad one before it still ends with code 2.
         PrintHelp();
         exit(0);
     }},
};

const char INTRODUCTION[] =
    "Runs a program image on the machine without a window, tick by tick as the emulator does (60 ticks a\n"
    "second), and prints one line that sums the run up.\n";

// Describes what ReadKeyEvents does with order, blank lines and comments, so the two must change
// together.
const char AFTER_OPTIONS_KEYS[] =
    "The key script may list its events in any order: each acts at the start of its tick (tick 0: the\n"
    "first), those of one tick in the file's order. Lines of only spaces and tabs, and lines whose first\n"
    "other character is #, are skipped.\n";

// Written by hand, unlike the lists of names that PrintHelp takes from the tables. A change to the
// summary, the --compat lines or an exit code has to be made here too.
const char AFTER_OPTIONS[] =
    "The summary: ticks=N instructions=N warnings=N beeps=N mode=lo|hi halted=0|1 display=HASH\n"
    "             rules=NAME:DIGITS speed=K\n"
    "  ticks         the ticks run\n"
    "  instructions  the instructions executed\n"
    "  warnings      the machine's warnings, each also printed to standard error\n"
    "  beeps         the FX18 that the sound setting (on) lets through: the beeps the emulator would play\n"
    "  mode          lo: 64 x 32 cells, hi: 128 x 64\n"
    "  halted        1 when 00FD was answered no\n"
    "  display       64-bit FNV-1a of the 8192 display bytes\n"
    "  rules         the rules run by: NAME the set of --platform; under auto the source of a recognised\n"
    "                image's entry (archive, database or quorix), or the name a --load state holds, else\n"
    "                default; a + after it when --quirk set rules by hand (or did when the state was\n"
    "                saved); DIGITS 0 or 1 for each rule in the order of --quirk's list\n"
    "  speed         the instructions per tick run by: --opcodes-per-tick, else a recognised image's or\n"
    "                the one a --load state holds, else 15\n"
    "--compat lines: for a recognised image the rules its entry gives, then the rules in the order\n"
    "  of --quirk's list, then unknown opcodes:\n"
    "  compat known-image source=SOURCE rules=DIGITS (the rules its entry gives)\n"
    "  compat RULE count=N first=0xADDR differs-at-tick=T with [Platform] RULE=V\n"
    "  compat RULE count=N first=0xADDR differs-at-tick=never\n"
    "  compat unknown-opcode count=N first=0xADDR (what it means)\n"
    "  N instructions (the first at ADDR) whose outcome the rule's other value V could have changed; the\n"
    "  run again with RULE=V, all else kept, first shows another picture (the mode's cells and the mode)\n"
    "  after tick T, or never: what was measured, which is not always the author's rule. \"(fatal error\n"
    "  in this run)\" or \"(fatal error with RULE=V)\" after T: the machine's fatal error ended only that\n"
    "  run, in tick T.\n"
    "\n"
    "Exit codes:\n"
    "  0    done\n"
    "  1    a file that cannot be read or written; a ROM or state that the machine refuses (its warning\n"
    "       is printed, nothing runs; a state's damaged machine block is named); a key script line it\n"
    "       cannot use; a picture not of --png in the colours\n"
    "  2    a bad argument\n"
    "  3    --expect-png: the final display differs\n"
    "  255  the machine's fatal error (a 17th nested call)\n";

// The usage lines end before this column where they can.
constexpr size_t USAGE_WIDTH = 96;
// Its length is also the indent of the lines that follow, which lines the items up.
const char USAGE_START[] = "usage: quorix-run ";

std::string NameAndValue(const OptionSpec& option)
{
    return option.value ? std::string(option.name) + " " + option.value : std::string(option.name);
}

// The bracketed item of the usage of the option at index, with the INNER
// ones after it; index moves past them.
std::string UsageItem(size_t& index)
{
    // For --keys this gives [--keys FILE [--keymap hex|qwerty]], and for --poke [--poke
    // ADDR=VALUE]... with the dots outside the bracket. The index stops at the last entry used, so
    // the caller's own increment moves on to the next.
    std::string item = "[" + NameAndValue(OPTIONS[index]);
    // Read before the loop, which moves index away from the option that the item is for.
    const bool repeated = OPTIONS[index].kind == Kind::REPEATED;
    while (index + 1 < sizeof(OPTIONS) / sizeof(OPTIONS[0]) && OPTIONS[index + 1].kind == Kind::INNER) {
        item += " [" + NameAndValue(OPTIONS[++index]) + "]";
    }
    return item + (repeated ? "]..." : "]");
}

void PrintUsage(FILE* out)
{
    const std::string indent(strlen(USAGE_START), ' ');
    std::string line = USAGE_START;
    // A flag is needed because a new line already holds the indent, so its length cannot show
    // whether an item stands on it.
    bool lineEmpty = true;
    for (size_t i = 0; i < sizeof(OPTIONS) / sizeof(OPTIONS[0]); ++i) {
        if (OPTIONS[i].kind == Kind::INFORMATION) {
            continue;
        }
        // UsageItem takes i by reference and moves it past the INNER entries, which would
        // otherwise appear a second time as items of their own.
        const std::string item = OPTIONS[i].kind == Kind::ARGUMENT ? "[" + NameAndValue(OPTIONS[i]) + "]" : UsageItem(i);
        // The added 1 is the blank between two items. An item too long for any line still gets
        // printed, on a line of its own.
        if (!lineEmpty && line.size() + 1 + item.size() > USAGE_WIDTH) {
            fprintf(out, "%s\n", line.c_str());
            line = indent;
            lineEmpty = true;
        }
        line += (lineEmpty ? "" : " ") + item;
        lineEmpty = false;
    }
    // The loop prints a line only when the next item does not fit, so the last one is still
    // waiting here.
    fprintf(out, "%s\nGive a ROM, a --load state or both (the state is loaded after the ROM).\n", line.c_str());
}

std::string HelpNames(const OptionSpec& option)
{
    return option.alias ? std::string(option.name) + ", " + option.alias : NameAndValue(option);
}

// Longer names and values stand on a line of their own, their text below.
constexpr size_t HELP_NAMES_WIDTH = 24;

// Goes through the table twice, first to find the width of the column of names and then to print.
// With the present entries the width is 20, from --opcodes-per-tick K and --platform NAME|auto;
// --colors with its placeholder has 39 characters, over the limit of 24, and so does not widen the
// column.
void PrintHelp()
{
    PrintUsage(stdout);
    printf("\n%s\n", INTRODUCTION);
    size_t width = 0;
    for (const OptionSpec& option : OPTIONS) {
        const size_t length = HelpNames(option).size();
        width = length <= HELP_NAMES_WIDTH ? std::max(width, length) : width;
    }
    for (const OptionSpec& option : OPTIONS) {
        const std::string names = HelpNames(option);
        // The width is the longest length within the limit, so names longer than it are exactly
        // those over the limit. The empty string padded to the width puts their help text in the
        // same column as the others.
        if (names.size() > width) {
            printf("  %s\n  %-*s  %s\n", names.c_str(), static_cast<int>(width), "", option.help);
        } else {
            printf("  %-*s  %s\n", static_cast<int>(width), names.c_str(), option.help);
        }
    }
    printf("\n%s", AFTER_OPTIONS_KEYS);
    printf("The paths of --load and --state have at most %zu characters.\n", LONGEST_STATE_PATH);
    printf("\n--platform: auto (the default) runs a recognised image by its own rules, a --load state that\n"
           "  holds rules by those, another by those of default; a named set replaces them. The named sets:\n"
           "  %s\n",
           PlatformNames().c_str());
    printf("  xochip runs the XO-CHIP machine (64 KiB of memory, two planes, its instructions), the others the\n"
           "  CHIP-8 and SUPER-CHIP one; under auto a known XO-CHIP image runs on it by itself.\n");
    printf("  refused, as Quorix does not run their instructions: %s\n", ForeignPlatformNames().c_str());
    printf("--quirk RULE, in the order of the digits of rules= (in any case):\n  %s\n", RuleNames().c_str());
    const CellPalette palette = DefaultPalette();
    // The strings and the array behind these pointers are temporaries that last until the end of
    // the whole printf statement, so the calls must stay inside it.
    printf("--colors: by default %s: the settings table's default colours (quorix-run reads\n"
           "  no quorix.ini), then PLANE2 and BOTH, those of the cells lit in plane 2 only and in both planes\n"
           "  (XO-CHIP). Given two colours, PLANE2 and BOTH are the first two of %s\n"
           "  that differ from them.\n",
           LowerCaseColourNames(palette.data(), palette.size(), ",").c_str(),
           LowerCaseColourNames(PlaneColourChoices().data(), PLANE_COLOUR_COUNT, " ").c_str());
    printf("\n%s", AFTER_OPTIONS);
}

// Prints to stderr, which keeps a failed call's text out of the standard output where --help
// writes. Callers rely on it not returning and have no code for going on after it.
void Usage(const char* problem, const char* detail)
{
    fprintf(stderr, "quorix-run: %s%s\n", problem, detail);
    PrintUsage(stderr);
    exit(2);
}

// Matches whole names only, so --ticks=5 is not found and ParseOptions reports it as unknown; the
// value has to be the next argument.
const OptionSpec* FindOption(const char* argument)
{
    for (const OptionSpec& option : OPTIONS) {
        if (option.kind != Kind::ARGUMENT &&
            (strcmp(argument, option.name) == 0 || (option.alias && strcmp(argument, option.alias) == 0))) {
            return &option;
        }
    }
    return nullptr;
}

// What one option needs of the others.
void CheckCombination(const Options& options)
{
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
    // With 0 ticks no display follows a tick, so the recording would have no frame.
    if (options.gif && options.ticks == 0) {
        Usage("--gif needs --ticks of 1 or more: its frames are the displays after ticks");
    }
}

} // namespace

// The two Store calls must come before the colours are read, so that CellColourSetting answers
// with the defaults. They act on settings outside this function, so each call has that effect too,
// also when it comes by way of PlaneColourChoices.
CellPalette DefaultPalette()
{
    StoreDefaultSettings();
    StoreDefaultPlaneColours();
    // By their low 8 bits, as the window uses them.
    CellPalette palette = {};
    for (size_t index = 0; index < palette.size(); ++index) {
        const CellRgb colour = CellColourSetting(static_cast<int>(index));
        palette[index] = {colour.red, colour.green, colour.blue};
    }
    return palette;
}

// Needs entries 0 and 1 to be set and fills 2 and 3. If plane 1 has the default colour of plane 2,
// for instance, that candidate is passed over, entry 2 takes the default of both planes and entry
// 3 the first spare, FF8000, provided the background is neither of these.
void CompletePalette(CellPalette& palette)
{
    size_t next = 2;
    for (const Rgb& colour : PlaneColourChoices()) {
        if (next < palette.size() && !SameColour(colour, palette[0]) && !SameColour(colour, palette[1])) {
            palette[next++] = colour;
        }
    }
}

Options ParseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        const OptionSpec* option = FindOption(argument);
        if (option && option->value) {
            if (i + 1 >= argc) {
                Usage("missing value after ", argument);
            }
            // The next argument is taken whatever it looks like, so --opcodes-per-tick -1 works
            // although the value starts with a dash.
            option->apply(argv[++i], options);
        } else if (option) {
            option->apply(nullptr, options);
        } else if (argument[0] == '-' && argument[1] != '\0') {
            // A single dash does not come here: it has no second character and is taken as the
            // name of a ROM.
            Usage("unknown option ", argument);
        } else {
            OPTIONS[0].apply(argument, options);
        }
    }
    CheckCombination(options);
    return options;
}
