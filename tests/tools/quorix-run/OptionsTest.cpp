// The command line of quorix-run: the help and the usage on bad arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "MachineHost.h"
#include "QuorixRunSupport.h"

namespace {

// Every option of the synopsis has its line, as do the summary's fields and
// the exit codes.
TEST_F(QuorixRunTest, HelpExplainsEveryOptionTheSummaryAndTheExitCodes)
{
    const RunResult result = RunTool({"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    // rfind with position 0 can match at the very start and nowhere else, so this checks that the
    // help begins with the usage.
    ASSERT_EQ(result.out.rfind("usage: quorix-run ", 0), 0u) << result.out;
    // The synopsis is the text up to the first blank line; without one, find gives npos and substr
    // takes the whole help.
    const std::string synopsis = result.out.substr(0, result.out.find("\n\n"));
    std::vector<std::string> options;
    for (size_t at = synopsis.find("[--"); at != std::string::npos; at = synopsis.find("[--", at + 1)) {
        // The name runs from after the bracket to the first space or closing bracket: "[--ticks
        // N]" gives "--ticks", and an option without a value ends at "]".
        options.push_back(synopsis.substr(at + 1, synopsis.find_first_of(" ]", at) - at - 1));
    }
    // An option added to or removed from the synopsis needs this count changed. It also keeps the
    // loop below from passing on an empty list.
    EXPECT_EQ(options.size(), 18u) << synopsis;
    for (const std::string& option : options) {
        // The newline and two spaces demand a line that starts with the option, and the space
        // after it keeps "--key" from being satisfied by "--keymap".
        EXPECT_NE(result.out.find("\n  " + option + " "), std::string::npos) << option;
    }
    EXPECT_NE(result.out.find("\n  --help, -h "), std::string::npos);
    for (const char* field :
         {"ticks", "instructions", "warnings", "beeps", "mode", "halted", "display", "rules", "speed"}) {
        EXPECT_NE(result.out.find("\n  " + std::string(field)), std::string::npos) << field;
    }
    EXPECT_NE(result.out.find("FX18"), std::string::npos);
    // Each code is padded to five characters, "0" with four spaces and "255" with two, so the
    // explanations must start in one column.
    for (const char* code : {"\n  0    ", "\n  1    ", "\n  2    ", "\n  3    ", "\n  255  "}) {
        EXPECT_NE(result.out.find(code), std::string::npos) << code;
    }
}

// What --platform takes and refuses, --quirk's rules in the order of the
// summary's digits, and the colours the pictures have without --colors.
TEST_F(QuorixRunTest, HelpNamesTheSetsTheRulesAndTheDefaultColours)
{
    const RunResult result = RunTool({"--help"});
    ASSERT_EQ(result.status, 0);
    // With the line's indent and both newlines in the search, a platform added, dropped or moved
    // makes this fail. The search for the refused platforms below fixes the end of its line but
    // not the start.
    EXPECT_NE(result.out.find("\n  default originalChip8 hybridVIP modernChip8 chip48 superchip1 superchip xochip\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("does not run their instructions: chip8x megachip8\n"), std::string::npos);
    EXPECT_NE(result.out.find("\n  shift memoryLeaveIUnchanged memoryIncrementByX wrap jump logic vblank\n"),
              std::string::npos);
    // With two digits for each component the text has 39 characters, 40 with the terminator, so it
    // fits. Longer wording in the format must stay within the 48, or snprintf cuts it and the
    // search looks for a shortened text.
    char colours[48];
    // The first two colours follow the constants, so the help has to change with them; the other
    // two are fixed text here.
    snprintf(colours, sizeof(colours), "by default %02x%02x%02x,%02x%02x%02x,aaaaaa,555555:", DEFAULT_BACKGROUND.red,
             DEFAULT_BACKGROUND.green, DEFAULT_BACKGROUND.blue, DEFAULT_PIXEL.red, DEFAULT_PIXEL.green,
             DEFAULT_PIXEL.blue);
    EXPECT_NE(result.out.find(colours), std::string::npos) << colours;
    EXPECT_NE(result.out.find("the first two of aaaaaa 555555 ff8000 0080ff\n"), std::string::npos);
}

// One command line that must be refused. The name becomes part of the test's name, so GoogleTest
// needs it unique and made of letters, digits and underscores. The argument "ROM" stands for the
// path of a real ROM file.
struct BadArguments {
    const char* name;
    std::vector<std::string> arguments;
};

// GoogleTest finds this by the type's namespace and prints the name in its messages instead of the
// bytes of the struct.
void PrintTo(const BadArguments& c, std::ostream* out)
{
    *out << c.name;
}

class QuorixRunUsageTest : public QuorixRunTest, public ::testing::WithParamInterface<BadArguments> {};

TEST_P(QuorixRunUsageTest, PrintsUsageAndExits2)
{
    // The table is built before a fixture exists, so the ROM's path can be filled in no earlier
    // than here. The ROM is a jump to itself, a valid program, which leaves the arguments as the
    // reason for the exit code.
    std::vector<std::string> arguments;
    for (const std::string& argument : GetParam().arguments) {
        arguments.push_back(argument == "ROM" ? Rom({0x1200}) : argument);
    }
    const RunResult result = RunTool(arguments);
    EXPECT_EQ(result.status, 2);
    // The newline before "usage" means that at least one line, the place for the error message,
    // precedes it.
    EXPECT_NE(result.err.find("\nusage: quorix-run "), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
}

// Each row pins one rule. 0x100 does not fit the byte that --poke writes, and the twenty nines
// exceed 64 bits. Colours are compared by value, so 33ff66 equals 33FF66; two or four are taken,
// but not one, three or five, and of four no two may be equal. Rows that name files such as "k" or
// "x.png" expect 2, not the 1 of an unreadable file, so the arguments must be judged before those
// files are opened.
INSTANTIATE_TEST_SUITE_P(
    Arguments, QuorixRunUsageTest,
    ::testing::Values(BadArguments{"NoRom", {}}, BadArguments{"TwoRoms", {"ROM", "ROM"}},
                      BadArguments{"UnknownOption", {"ROM", "--fast"}},
                      BadArguments{"MissingValue", {"ROM", "--ticks"}},
                      BadArguments{"TicksNotANumber", {"ROM", "--ticks", "12x"}},
                      BadArguments{"NegativeTicks", {"ROM", "--ticks", "-1"}},
                      BadArguments{"SpeedNotANumber", {"ROM", "--opcodes-per-tick", "fast"}},
                      BadArguments{"RestartMaybe", {"ROM", "--restart", "maybe"}},
                      BadArguments{"PokeWithoutValue", {"ROM", "--poke", "0x100"}},
                      BadArguments{"PokeValueTooLarge", {"ROM", "--poke", "0x100=0x100"}},
                      BadArguments{"PokeIntoTheProgramArea", {"ROM", "--poke", "0x200=1"}},
                      BadArguments{"KeymapUnknown", {"ROM", "--keys", "k", "--keymap", "azerty"}},
                      BadArguments{"KeymapWithoutKeys", {"ROM", "--keymap", "qwerty"}},
                      BadArguments{"StatePathTooLong", {"ROM", "--state", std::string(1024, 'x')}},
                      BadArguments{"LoadPathTooLong", {"--load", std::string(1024, 'x')}},
                      BadArguments{"LoadWithoutPath", {"ROM", "--load"}},
                      BadArguments{"SeedNotANumber", {"ROM", "--seed", "now"}},
                      BadArguments{"NegativeSeed", {"ROM", "--seed", "-1"}},
                      BadArguments{"SeedTooLarge", {"ROM", "--seed", "99999999999999999999"}},
                      BadArguments{"ColorsWithoutAPicture", {"ROM", "--colors", "000000,ffffff"}},
                      BadArguments{"DiffWithoutExpect", {"ROM", "--png", "x.png", "--diff-png", "d.png"}},
                      BadArguments{"GifOfNoTicks", {"ROM", "--gif", "x.gif", "--ticks", "0"}},
                      BadArguments{"ColorsOne", {"ROM", "--png", "x.png", "--colors", "000000"}},
                      BadArguments{"ColorsShort", {"ROM", "--png", "x.png", "--colors", "00000,ffffff"}},
                      BadArguments{"ColorsLong", {"ROM", "--png", "x.png", "--colors", "000000,fffffff"}},
                      BadArguments{"ColorsNotHex", {"ROM", "--png", "x.png", "--colors", "00000g,ffffff"}},
                      BadArguments{"ColorsSigned", {"ROM", "--png", "x.png", "--colors", "-00000,ffffff"}},
                      // A picture in one colour shows no lit cell: --expect-png could never match it.
                      BadArguments{"ColorsEqual", {"ROM", "--expect-png", "x.png", "--colors", "33ff66,33FF66"}},
                      BadArguments{"ColorsEqualBlack", {"ROM", "--gif", "x.gif", "--colors", "000000,000000"}},
                      BadArguments{"ColorsThree", {"ROM", "--png", "x.png", "--colors", "000000,ffffff,aaaaaa"}},
                      BadArguments{"ColorsFive",
                                   {"ROM", "--png", "x.png", "--colors", "000000,ffffff,aaaaaa,555555,123456"}},
                      BadArguments{"ColorsFourthEmpty", {"ROM", "--png", "x.png", "--colors", "000000,ffffff,aaaaaa,"}},
                      BadArguments{"ColorsFourthNotHex",
                                   {"ROM", "--png", "x.png", "--colors", "000000,ffffff,aaaaaa,55555x"}},
                      BadArguments{"ColorsPlane2IsTheBackground",
                                   {"ROM", "--png", "x.png", "--colors", "000000,ffffff,000000,555555"}},
                      BadArguments{"ColorsBothIsPlane2",
                                   {"ROM", "--gif", "x.gif", "--colors", "000000,ffffff,AAAAAA,aaaaaa"}},
                      BadArguments{"ColorsBothIsPlane1",
                                   {"ROM", "--expect-png", "x.png", "--colors", "000000,ffffff,aaaaaa,ffffff"}}),
    [](const ::testing::TestParamInfo<BadArguments>& info) { return std::string(info.param.name); });

// --help gives the longest path of --load and --state: the machine's state
// path less its terminator. A path of that length is taken (the run then
// fails on the file, exit 1), one character more is a bad argument.
TEST_F(QuorixRunTest, HelpGivesTheLongestStatePath)
{
    const size_t longest = STATE_PATH_SIZE - 1;
    const RunResult help = RunTool({"--help"});
    ASSERT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--load and --state have at most " + std::to_string(longest) + " characters"),
              std::string::npos)
        << help.out;
    const std::string rom = Rom({0x1200});
    for (const char* option : {"--load", "--state"}) {
        // The path is a single file name of that many characters. The exit code 1 relies on it
        // being longer than the file system allows for a name, commonly 255 bytes; with a much
        // smaller STATE_PATH_SIZE, --state could create the file and succeed.
        const RunResult taken = RunTool({rom, "--ticks", "1", option, std::string(longest, 'x')});
        EXPECT_EQ(taken.status, 1) << option << ": " << taken.err;
        const RunResult refused = RunTool({rom, "--ticks", "1", option, std::string(longest + 1, 'x')});
        EXPECT_EQ(refused.status, 2) << option;
        // The message must be the first line of standard error, ahead of the usage.
        EXPECT_EQ(refused.err.rfind(std::string("quorix-run: ") + option + " path must be at most " +
                                        std::to_string(longest) + " characters long\n",
                                    0),
                  0u)
            << refused.err;
    }
}

// The README's section of the tool, up to the next section.
std::string ReadmeSection()
{
    std::ifstream file(QUORIX_README);
    std::stringstream text;
    // If the file cannot be opened, nothing is inserted, the text stays empty and the missing
    // section is reported below.
    text << file.rdbuf();
    const std::string readme = text.str();
    const size_t start = readme.find("\n## quorix-run\n");
    if (start == std::string::npos) {
        // The ASSERT macros return without a value and so cannot be used in a function that
        // returns a string; this records the failure and lets the caller go on with an empty
        // section.
        ADD_FAILURE() << "no section quorix-run in " << QUORIX_README;
        return "";
    }
    // Searching from start + 1 steps past this section's own heading. Headings of a deeper level,
    // "###", do not match and stay in the section.
    const size_t end = readme.find("\n## ", start + 1);
    return readme.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string WithoutLeadingSpaces(const std::string& line)
{
    // Only spaces are removed, not tabs; a line of nothing but spaces becomes empty.
    const size_t first = line.find_first_not_of(' ');
    return first == std::string::npos ? "" : line.substr(first);
}

// The options of --help: the words after two spaces that start with "--".
std::set<std::string> HelpOptions(const std::string& help)
{
    std::set<std::string> options;
    for (const std::string& line : Lines(help)) {
        // Exactly two spaces must precede the dashes, so an option mentioned in a deeper indented
        // line is not taken for an entry.
        if (line.rfind("  --", 0) == 0) {
            // The search starts after the indent: in "  --help, -h" the comma at 8 ends the name,
            // which gives the 6 characters "--help". If the name ends the line, the count is huge
            // and substr stops at the end.
            options.insert(line.substr(2, line.find_first_of(" ,", 2) - 2));
        }
    }
    return options;
}

// The options the README names as `--name`, with or without a value.
std::set<std::string> ReadmeOptions(const std::string& section)
{
    std::set<std::string> options;
    for (size_t at = section.find("`--"); at != std::string::npos; at = section.find("`--", at + 1)) {
        // The search for the end starts after the opening backtick, which would otherwise end the
        // name at once. Both `--state` and `--state FILE` give "--state", and the set keeps it
        // once.
        options.insert(section.substr(at + 1, section.find_first_of(" `=", at + 1) - at - 1));
    }
    return options;
}

// The README shows the usage of --help line for line, and names every option
// that --help lists and no other.
TEST_F(QuorixRunTest, ReadmeAgreesWithTheHelp)
{
    const RunResult help = RunTool({"--help"});
    ASSERT_EQ(help.status, 0);
    const std::string section = ReadmeSection();
    std::vector<std::string> usage;
    for (const std::string& line : Lines(help.out)) {
        if (line.rfind("Give a ROM", 0) == 0) {
            break;
        }
        // The first line loses "usage: " and the others their indent, because the README indents
        // its block differently.
        usage.push_back(WithoutLeadingSpaces(line.rfind("usage: ", 0) == 0 ? line.substr(7) : line));
    }
    // At least two lines are needed to show that the usage was really read; usage[0] is used
    // below.
    ASSERT_GT(usage.size(), 1u) << help.out;
    const std::vector<std::string> lines = Lines(section);
    // The first line must have an indent of exactly four spaces, a Markdown code block, so a
    // mention of the command in the prose is not taken for the usage.
    auto at = std::find(lines.begin(), lines.end(), "    " + usage[0]);
    ASSERT_NE(at, lines.end()) << "the README's usage starts: " << usage[0];
    for (size_t i = 1; i < usage.size(); ++i) {
        ++at;
        // The README may end before the usage does; this stops the test before the end iterator is
        // read.
        ASSERT_NE(at, lines.end());
        EXPECT_EQ(WithoutLeadingSpaces(*at), usage[i]);
    }
    ++at;
    // A blank line or the end of the section must follow, so extra usage lines in the README fail.
    // The message reads *at only on failure, when there is such a line.
    EXPECT_TRUE(at == lines.end() || WithoutLeadingSpaces(*at).empty()) << "the README's usage goes on: " << *at;

    const std::set<std::string> helpOptions = HelpOptions(help.out);
    // Two empty sets would be equal, so one known option proves that the help was parsed.
    EXPECT_TRUE(helpOptions.count("--ticks")) << "the reading of the help";
    EXPECT_EQ(ReadmeOptions(section), helpOptions);
}

} // namespace
