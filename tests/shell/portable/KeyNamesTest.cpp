/*
 * Checks the table of German key names, indexed by scan code 0 to 255, and the label that joins a
 * keypad key with the name of its bound scan code. The table tests compare the names, prove that
 * each entry is terminated within its own bytes and tie the longest one to KEY_LABEL_SIZE. The
 * label tests rely on the same names, so changing a name in the table can mean changing expected
 * values in both halves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <ostream>
#include <string>

#include "KeyNames.h"

namespace {

// An empty name stands for a scan code without one. Letters outside ASCII are single bytes written
// as escapes, so the encoding of the source file cannot change them.
struct KeyName {
    int scanCode;
    const char* name;
};

// The whole named part of the table, 0-83, as the German keyboard names it.
const KeyName NAMED_KEYS[] = {
    {0, ""}, {1, "Escape"}, {2, "1"}, {3, "2"}, {4, "3"}, {5, "4"}, {6, "5"}, {7, "6"}, {8, "7"}, {9, "8"},
    {10, "9"}, {11, "0"}, {12, "\xdf"}, {13, "\xb4"}, {14, "Backspace"}, {15, "Tab"}, {16, "q"}, {17, "w"},
    {18, "e"}, {19, "r"}, {20, "t"}, {21, "z"}, {22, "u"}, {23, "i"}, {24, "o"}, {25, "p"}, {26, "\xfc"},
    {27, "+"}, {28, "Enter"}, {29, ""}, {30, "a"}, {31, "s"}, {32, "d"}, {33, "f"}, {34, "g"}, {35, "h"},
    {36, "j"}, {37, "k"}, {38, "l"}, {39, "\xf6"}, {40, "\xe4"}, {41, "^"}, {42, "Umsch. links"}, {43, "#"},
    {44, "y"}, {45, "x"}, {46, "c"}, {47, "v"}, {48, "b"}, {49, "n"}, {50, "m"}, {51, ","}, {52, "."},
    {53, "- / Keypad /"}, {54, "Umsch. rechts"}, {55, "Keypad *"}, {56, "Alt"}, {57, "Leertaste"}, {58, ""},
    {59, "F1"}, {60, "F2"}, {61, "F3"}, {62, "F4"}, {63, "F5"}, {64, "F6"}, {65, "F7"}, {66, "F8"},
    {67, "F9"}, {68, "F10"}, {69, " "}, {70, " "}, {71, "Pos1 / Keypad 7"}, {72, "Hoch / Keypad 8"},
    {73, "Bild hoch / Keypad 9"}, {74, "Keypad -"}, {75, "Links / Keypad 4"}, {76, "Keypad 5"},
    {77, "Rechts / Keypad 6"}, {78, "Keypad +"}, {79, "Ende / Keypad 1"}, {80, "Runter / Keypad 2"},
    {81, "Bild runter / Keypad 3"}, {82, "Einfg. / Keypad 0"}, {83, "Entfernen"},
};

// GoogleTest finds this overload through the namespace of KeyName; without it a failure would show
// the struct as raw bytes.
void PrintTo(const KeyName& key, std::ostream* out)
{
    *out << "scan code " << key.scanCode;
}

class KeyNamesByScanCode : public testing::TestWithParam<KeyName> {};

TEST_P(KeyNamesByScanCode, NameIsTheGermanKeyName)
{
    EXPECT_STREQ(g_KeyNames[GetParam().scanCode], GetParam().name) << "scan code " << GetParam().scanCode;
}

INSTANTIATE_TEST_SUITE_P(NamedScanCodes, KeyNamesByScanCode, testing::ValuesIn(NAMED_KEYS));

TEST(KeyNames, ScanCodesFrom84OnHaveNoName)
{
    for (int scanCode = 84; scanCode < 256; ++scanCode) {
        EXPECT_STREQ(g_KeyNames[scanCode], "") << "scan code " << scanCode;
    }
}

TEST(KeyNames, EveryEntryEndsWithinItsBytesAndTheLongestFillsALabel)
{
    size_t longest = 0;
    for (int scanCode = 0; scanCode < 256; ++scanCode) {
        // The search stops at the size of the entry, so a missing terminator is found without
        // reading into the next entry. The assertion below leaves the test before strlen could run
        // on such an entry.
        const void* end = memchr(g_KeyNames[scanCode], '\0', sizeof g_KeyNames[scanCode]);
        ASSERT_NE(end, nullptr) << "scan code " << scanCode;
        longest = std::max(longest, strlen(g_KeyNames[scanCode]));
    }
    EXPECT_EQ(longest, 22u);
    // 9 characters of prefix, 22 of name and the terminator make 32.
    EXPECT_EQ(strlen("Taste F: ") + longest + 1, KEY_LABEL_SIZE);
}

struct KeyLabel {
    int keypadKey;
    int scanCode;
    const char* label;
};

void PrintTo(const KeyLabel& label, std::ostream* out)
{
    *out << "key " << label.keypadKey << " bound to " << label.scanCode;
}

class KeyLabels : public testing::TestWithParam<KeyLabel> {};

// The label goes into a buffer of exactly KEY_LABEL_SIZE bytes inside a
// larger one, so a write past the end shows in the guard bytes.
TEST_P(KeyLabels, FormatsTheKeyAndTheNameOfItsBinding)
{
    char buffer[KEY_LABEL_SIZE + 16];
    // The fill is not zero, so the terminator of the label has to come from FormatKeyLabel.
    memset(buffer, '@', sizeof buffer);
    FormatKeyLabel(buffer, KEY_LABEL_SIZE, GetParam().keypadKey, GetParam().scanCode);
    EXPECT_STREQ(buffer, GetParam().label);
    EXPECT_EQ(std::string(buffer + KEY_LABEL_SIZE, 16), std::string(16, '@'));
}

// The keypad key appears as one hexadecimal digit, 10 as A and 15 as F. Scan code 69 is named by a
// single blank, so its label ends in two blanks, while a key without a name leaves one.
INSTANTIATE_TEST_SUITE_P(Bindings, KeyLabels, testing::Values(
    KeyLabel{8, 72, "Taste 8: Hoch / Keypad 8"},
    KeyLabel{0, 82, "Taste 0: Einfg. / Keypad 0"},
    KeyLabel{10, 53, "Taste A: - / Keypad /"},
    KeyLabel{3, 39, "Taste 3: \xf6"},
    KeyLabel{1, 1, "Taste 1: Escape"},
    KeyLabel{15, 81, "Taste F: Bild runter / Keypad 3"},   // fills all 32 bytes
    KeyLabel{15, 87, "Taste F: "},                         // F11 has no name
    KeyLabel{12, 29, "Taste C: "},                         // nor has Ctrl
    KeyLabel{5, 69, "Taste 5:  "}));

// Bindings that only a hand-edited settings file can hold.
INSTANTIATE_TEST_SUITE_P(OutOfRange, KeyLabels, testing::Values(
    KeyLabel{2, -1, "Taste 2: "},
    KeyLabel{2, 256, "Taste 2: "},
    KeyLabel{2, 100000, "Taste 2: "},
    KeyLabel{2, INT_MIN, "Taste 2: "},
    KeyLabel{2, INT_MAX, "Taste 2: "}));

} // namespace
