// The lines of [Platform] that the profile functions pass over: each case a
// file's bytes and the first fault in them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PlatformSection.h"

namespace {

// Takes the length from the string and not from a terminator, so the text of a case may hold a NUL
// byte.
std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The text as UTF-16 of either byte order, with the byte order mark or
// without; each byte of the text one character, but "\x01\x01", which is U+0101.
std::vector<uint8_t> Utf16(const std::string& text, bool littleEndian, bool mark)
{
    std::vector<uint16_t> units;
    if (mark) {
        // The mark passes through the same byte order step as the text, so it comes out as FF FE
        // in little endian and FE FF in big endian.
        units.push_back(0xFEFF);
    }
    for (size_t i = 0; i < text.size(); ++i) {
        // At the last character compare sees a single byte and finds no pair, so the text may end
        // anywhere. For example, "k\x01\x01y" becomes the three units 006B 0101 0079.
        if (text.compare(i, 2, "\x01\x01") == 0) {
            units.push_back(0x0101);
            ++i;
        } else {
            // By way of uint8_t, so that the byte E9 becomes 00E9. A signed char would be widened
            // to FFE9.
            units.push_back(static_cast<uint8_t>(text[i]));
        }
    }
    std::vector<uint8_t> bytes;
    for (uint16_t unit : units) {
        const uint8_t low = static_cast<uint8_t>(unit);
        const uint8_t high = static_cast<uint8_t>(unit >> 8);
        // The letter k, unit 006B, is written as 6B 00 in little endian and as 00 6B in big
        // endian.
        bytes.insert(bytes.end(), littleEndian ? std::initializer_list<uint8_t>{low, high}
                                               : std::initializer_list<uint8_t>{high, low});
    }
    return bytes;
}

struct SectionCase {
    const char* name;
    std::vector<uint8_t> bytes;
    PlatformSectionFault fault;
    // The faulty line without the blanks around it; empty for None and for NotText, which name no
    // line.
    std::string line;
};

// googletest finds this overload by the argument's type and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const SectionCase& c, std::ostream* out)
{
    *out << c.name;
}

class PlatformSectionLines : public ::testing::TestWithParam<SectionCase> {};

TEST_P(PlatformSectionLines, FindTheFirstFault)
{
    const SectionCase& c = GetParam();
    // The size goes along with the pointer, so the bytes need no terminator. For the empty file
    // the size is 0 and the pointer may be null.
    const PlatformSectionCheck check = CheckPlatformSection(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(static_cast<int>(c.fault), static_cast<int>(check.fault));
    EXPECT_EQ(c.line, check.line);
}

// Collects what has to pass: a section before and after, a comment, an empty line, a line of
// blanks, blanks around the equals sign and a key in capitals. The UTF-16 case uses the same text,
// so both encodings must give the same answer.
const std::string GOOD = "[Config]\r\nsound=0\r\n[Platform]\r\n; for the old games\r\n\r\n  \t\r\n"
                         "platform = originalChip8\r\nWRAP=1\r\n[Input]\r\nkey0=30\r\n";
// Serves two opposite cases. Followed by "=1" it is a good line, so the equals sign must be found
// even past the part of the line that is kept; alone it is a bad line, reported by its first
// PLATFORM_LINE_SIZE - 1 characters.
const std::string LONG_KEY(300, 'k');

// The function at the end turns each case's name into part of the test's name, so names must be
// unique and free of blanks and punctuation. The case with the NUL byte passes its length, 18,
// because the literal would otherwise end at the NUL: 16 characters stand before it, and the line
// feed after it is the 18th.
INSTANTIATE_TEST_SUITE_P(Cases, PlatformSectionLines,
    ::testing::Values(
        SectionCase{"EmptyFile", {}, PlatformSectionFault::None, ""},
        SectionCase{"EverythingTheProfileFunctionsRead", Bytes(GOOD), PlatformSectionFault::None, ""},
        SectionCase{"LinesOfOtherSectionsAreNotLookedAt",
                    Bytes("no section\n[Config]\nsound\n[Platform]\nwrap=1\n[platforms]\nwrap 1\n"),
                    PlatformSectionFault::None, ""},
        // " Platform " is another section for the profile functions.
        SectionCase{"BlanksInsideTheBracketsNameAnotherSection", Bytes("[ Platform ]\nwrap 1\n"),
                    PlatformSectionFault::None, ""},
        SectionCase{"AKeyLongerThanTheLineKept", Bytes("[Platform]\n" + LONG_KEY + "=1\n"),
                    PlatformSectionFault::None, ""},
        SectionCase{"LineWithoutEquals", Bytes("[Platform]\r\nplatform originalChip8\r\nwrap=1\r\n"),
                    PlatformSectionFault::BadLine, "platform originalChip8"},
        SectionCase{"WithoutTheBlanksAroundIt", Bytes("[platform]\n \t wrap  \t\r\n"), PlatformSectionFault::BadLine,
                    "wrap"},
        SectionCase{"LastLineWithoutLineEnd", Bytes("[Platform]\nwrap=1\nlogic"), PlatformSectionFault::BadLine,
                    "logic"},
        SectionCase{"NothingBeforeTheEquals", Bytes("[Platform]\n  =1\n"), PlatformSectionFault::BadLine, "=1"},
        SectionCase{"AHeaderWithoutItsBracket", Bytes("[Platform]\n[Config\n"), PlatformSectionFault::BadLine,
                    "[Config"},
        SectionCase{"ALongLineCutToFit", Bytes("[Platform]\n" + LONG_KEY + "\n"), PlatformSectionFault::BadLine,
                    LONG_KEY.substr(0, PLATFORM_LINE_SIZE - 1)},
        SectionCase{"SecondSection", Bytes("[Platform]\nwrap=1\n[Config]\nsound=1\n  [PLATFORM] ; again\nlogic=1\n"),
                    PlatformSectionFault::SecondSection, "[PLATFORM] ; again"},
        SectionCase{"SecondSectionRightAfterTheFirst", Bytes("[Platform]\n[Platform]\n"),
                    PlatformSectionFault::SecondSection, "[Platform]"},
        SectionCase{"TheFirstFaultWins", Bytes("[Platform]\nwrap\n[Platform]\n"), PlatformSectionFault::BadLine,
                    "wrap"},
        SectionCase{"Utf8ByteOrderMark", Bytes("\xEF\xBB\xBF[Platform]\nwrap\n"), PlatformSectionFault::BadLine,
                    "wrap"},
        SectionCase{"Utf16WithoutByteOrderMarkIsNoText", Utf16("[Platform]\r\nwrap=1\r\n", true, false),
                    PlatformSectionFault::NotText, ""},
        SectionCase{"ANulByteIsNoText", Bytes(std::string("[Config]\nsound=1\0\n", 18)), PlatformSectionFault::NotText,
                    ""},
        SectionCase{"Utf16LittleEndian", Utf16(GOOD, true, true), PlatformSectionFault::None, ""},
        SectionCase{"Utf16LittleEndianLineWithoutEquals", Utf16("[Platform]\r\nplatform chip48\r\n", true, true),
                    PlatformSectionFault::BadLine, "platform chip48"},
        SectionCase{"Utf16BigEndianBeyondLatin1", Utf16("[Platform]\nk\x01\x01y\xe9\n", false, true),
                    PlatformSectionFault::BadLine, "k?y\xe9"}),
    [](const ::testing::TestParamInfo<SectionCase>& info) { return std::string(info.param.name); });

} // namespace
