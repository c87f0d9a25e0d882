// Integer settings read from their text: every value of the 32-bit range as
// atoi reads it, a value past the range as the nearest limit.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Settings.h"

namespace {

struct IntegerCase {
    const char* name;
    std::string text;
    int32_t expected;
};

class IntegerSettingTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerSettingTest, StoresTheValue)
{
    const IntegerCase& c = GetParam();
    // opcodesPerTick, through the table as the settings file is read.
    const SettingEntry& entry = g_SettingsTable[1];
    g_Settings.opcodesPerTick = 12345;
    ASSERT_TRUE(StoreSettingText(entry, c.text.c_str()));
    EXPECT_EQ(g_Settings.opcodesPerTick, c.expected) << '"' << c.text << '"';
}

const std::string LONG_DIGITS(200, '9');

INSTANTIATE_TEST_SUITE_P(Texts, IntegerSettingTest,
    ::testing::Values(
        IntegerCase{"Plain", "15", 15},
        IntegerCase{"Zero", "0", 0},
        IntegerCase{"Empty", "", 0},
        IntegerCase{"TextIsZero", "abc", 0},
        IntegerCase{"LeadingDigitsAreTheNumber", "12abc", 12},
        IntegerCase{"LeadingWhiteSpace", " \t\n\v\f\r-42", -42},
        IntegerCase{"Plus", "+7", 7},
        IntegerCase{"BlankAfterTheSignIsNoNumber", "- 5", 0},
        IntegerCase{"SignAloneIsZero", "-", 0},
        IntegerCase{"ManyLeadingZeros", "+" + std::string(100, '0') + "42", 42},
        IntegerCase{"LargestInteger", "2147483647", INT32_MAX},
        IntegerCase{"SmallestInteger", "-2147483648", INT32_MIN},
        IntegerCase{"OneInsideTheTop", "2147483646", 2147483646},
        IntegerCase{"OneInsideTheBottom", "-2147483647", -2147483647},
        IntegerCase{"OnePastTheTop", "2147483648", INT32_MAX},
        IntegerCase{"OnePastTheBottom", "-2147483649", INT32_MIN},
        // Wrapped to 32 bits these would read as -1 and 0.
        IntegerCase{"AllBitsOfAWord", "4294967295", INT32_MAX},
        IntegerCase{"OneWordAndZero", "4294967296", INT32_MAX},
        IntegerCase{"ElevenDigits", "99999999999", INT32_MAX},
        IntegerCase{"PastSixtyFourBits", "-99999999999999999999", INT32_MIN},
        IntegerCase{"TwoHundredDigits", LONG_DIGITS, INT32_MAX},
        IntegerCase{"TwoHundredDigitsNegative", "-" + LONG_DIGITS, INT32_MIN},
        IntegerCase{"OverflowFollowedByText", "99999999999xyz", INT32_MAX}),
    [](const ::testing::TestParamInfo<IntegerCase>& info) { return std::string(info.param.name); });

// Every integer entry of the table reads the same way.
TEST(IntegerSettingTest, EveryIntegerEntrySaturates)
{
    for (const SettingEntry& entry : g_SettingsTable) {
        ASSERT_EQ(entry.type, SETTING_INTEGER) << entry.keyName;
        ASSERT_TRUE(StoreSettingText(entry, "-99999999999"));
        EXPECT_EQ(*static_cast<const int32_t*>(entry.variable), INT32_MIN) << entry.keyName;
        ASSERT_TRUE(StoreSettingText(entry, "99999999999"));
        EXPECT_EQ(*static_cast<const int32_t*>(entry.variable), INT32_MAX) << entry.keyName;
    }
}

// The colour of each colour index comes from its own three settings, by their
// low 8 bits; an index outside 1-3 is the background.
TEST(CellColourSettingTest, EachIndexHasItsSettings)
{
    g_Settings.backColorR = 1;
    g_Settings.backColorG = 2;
    g_Settings.backColorB = 0x103;
    g_Settings.pixelColorR = 4;
    g_Settings.pixelColorG = -1;
    g_Settings.pixelColorB = 6;
    g_PlaneColours = {7, 8, 9, 10, 11, 0x1FF};
    const int expected[][4] = {{0, 1, 2, 3}, {1, 4, 255, 6}, {2, 7, 8, 9}, {3, 10, 11, 255}, {4, 1, 2, 3}};
    for (const auto& row : expected) {
        const CellRgb rgb = CellColourSetting(row[0]);
        EXPECT_EQ(row[1], rgb.red) << row[0];
        EXPECT_EQ(row[2], rgb.green) << row[0];
        EXPECT_EQ(row[3], rgb.blue) << row[0];
    }
}

} // namespace
