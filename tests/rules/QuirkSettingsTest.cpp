// The rule table, the named sets' lookup, the settings' parser and the
// resolver. The sets' values are compared with the CHIP-8 database itself by
// tests/scripts/PlatformsTest.py.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Machine.h"
#include "MachineTestSupport.h"
#include "QuirkChoice.h"

namespace {

// Two choices are the same if they name the same set, have the same rules given by hand with the
// same described values, and agree on recognize. Sets are compared by address, which is enough
// because the lookup returns entries of QUIRK_PLATFORMS and no copies.
bool SameChoice(const QuirkChoice& a, const QuirkChoice& b)
{
    return a.platform == b.platform && memcmp(a.given, b.given, sizeof(a.given)) == 0 &&
           DescribeQuirks(a.values) == DescribeQuirks(b.values) && a.recognize == b.recognize;
}

TEST(QuirkRules, EachNameReachesItsOwnFieldInRecordOrder)
{
    // The copy into bytes below depends on this: with one byte per rule there is no room for
    // padding, so byte n can be read as rule n.
    static_assert(sizeof(Quirks) == QUIRK_COUNT, "one byte per rule");
    for (int index = 0; index < QUIRK_COUNT; ++index) {
        Quirks quirks = {};
        // Sets one field of a zeroed record through the table's pointer to member. For index 3 the
        // bytes must then read 0 0 0 1 0 0 0; two entries that share a field, or two that are
        // swapped, show up as a wrong byte.
        quirks.*QUIRK_RULES[index].field = 1;
        unsigned char bytes[QUIRK_COUNT];
        memcpy(bytes, &quirks, sizeof(bytes));
        for (int other = 0; other < QUIRK_COUNT; ++other) {
            EXPECT_EQ(other == index ? 1 : 0, bytes[other]) << QUIRK_RULES[index].name << " byte " << other;
        }
        EXPECT_EQ(index, FindQuirkRule(QUIRK_RULES[index].name));
    }
    // The order is written out a second time because positions matter elsewhere, as in given[3]
    // for wrap. A name too many does not compile, and a name too few leaves a null pointer, which
    // EXPECT_STREQ reports as different from the rule's name.
    const char* names[QUIRK_COUNT] = {"shift", "memoryLeaveIUnchanged", "memoryIncrementByX", "wrap",
                                      "jump", "logic", "vblank"};
    for (int index = 0; index < QUIRK_COUNT; ++index) {
        EXPECT_STREQ(names[index], QUIRK_RULES[index].name);
    }
}

TEST(QuirkRules, NamesAreFoundIgnoringCaseAndOnlyWhole)
{
    EXPECT_EQ(0, FindQuirkRule("SHIFT"));
    EXPECT_EQ(6, FindQuirkRule("vBlank"));
    EXPECT_EQ(1, FindQuirkRule("memoryleaveiunchanged"));
    // Names cut short, names with a character too many and names with a blank at either end.
    // "memory" begins two of the rules and must find neither, and "platform" is a key of the
    // settings but no rule.
    for (const char* name : {"", "shif", "shiftx", "shift ", " wrap", "memory", "platform", "quirk"}) {
        EXPECT_EQ(-1, FindQuirkRule(name)) << '"' << name << '"';
    }
}

TEST(QuirkPlatforms, DefaultIsQuorixOwnSetAndEveryNameFindsItsEntry)
{
    const QuirkPlatform* standard = FindQuirkPlatform("default");
    ASSERT_NE(nullptr, standard);
    EXPECT_QUIRKS(DEFAULT_QUIRKS, standard->quirks);
    std::vector<std::string> names;
    for (int index = 0; index < QUIRK_PLATFORM_COUNT; ++index) {
        // Compared by address, so this also rules out a name that occurs twice: the lookup can
        // return only one of the two entries, and the other would fail.
        EXPECT_EQ(&QUIRK_PLATFORMS[index], FindQuirkPlatform(QUIRK_PLATFORMS[index].name));
        EXPECT_FALSE(IsForeignPlatform(QUIRK_PLATFORMS[index].name));
        names.push_back(QUIRK_PLATFORMS[index].name);
    }
    // The order of the table counts here, unlike that of the foreign names, which are sorted
    // before they are compared.
    const std::vector<std::string> expected = {"default", "originalChip8", "hybridVIP", "modernChip8",
                                               "chip48", "superchip1", "superchip", "xochip"};
    EXPECT_EQ(expected, names);
}

TEST(QuirkPlatforms, XoChipAloneRunsTheXoChipInstructions)
{
    for (int index = 0; index < QUIRK_PLATFORM_COUNT; ++index) {
        const bool xochip = strcmp(QUIRK_PLATFORMS[index].name, "xochip") == 0;
        EXPECT_EQ(xochip ? InstructionSet::XoChip : InstructionSet::Chip8, QUIRK_PLATFORMS[index].instructionSet)
            << QUIRK_PLATFORMS[index].name;
    }
    // With no set named, the second argument decides. Both values are tried, so that a fixed
    // answer cannot pass.
    QuirkChoice choice = NO_QUIRK_CHOICE;
    EXPECT_EQ(InstructionSet::XoChip, ResolveInstructionSet(choice, InstructionSet::XoChip));
    EXPECT_EQ(InstructionSet::Chip8, ResolveInstructionSet(choice, InstructionSet::Chip8));
    // A set named by the user wins over a recognised image's, both ways.
    choice.platform = FindQuirkPlatform("xochip");
    EXPECT_EQ(InstructionSet::XoChip, ResolveInstructionSet(choice, InstructionSet::Chip8));
    choice.platform = FindQuirkPlatform("superchip");
    EXPECT_EQ(InstructionSet::Chip8, ResolveInstructionSet(choice, InstructionSet::XoChip));
}

TEST(QuirkPlatforms, OtherInstructionSetsAreForeignAndHaveNoSet)
{
    std::vector<std::string> names;
    for (int index = 0; index < FOREIGN_PLATFORM_COUNT; ++index) {
        // A foreign name is recognised but has no rules to run under. The two lookups have to
        // disagree on it, so that a setting can be answered with ForeignPlatform instead of
        // UnknownPlatform.
        EXPECT_EQ(nullptr, FindQuirkPlatform(FOREIGN_PLATFORMS[index]));
        EXPECT_TRUE(IsForeignPlatform(FOREIGN_PLATFORMS[index]));
        names.push_back(FOREIGN_PLATFORMS[index]);
    }
    // Sorted so that the test fixes which names are foreign but not their order in the table.
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected = {"chip8x", "megachip8"};
    EXPECT_EQ(expected, names);
}

TEST(QuirkPlatforms, NamesAreExact)
{
    // Unlike the rules' names, these are compared with their case: "SHIFT" finds a rule, but
    // "DEFAULT" finds no set. A name that is merely unknown must not count as foreign either.
    for (const char* name : {"", "Default", "DEFAULT", "originalchip8", "superchip ", " chip48", "superchip11",
                             "chip8", "XOCHIP", "schip"}) {
        EXPECT_EQ(nullptr, FindQuirkPlatform(name)) << '"' << name << '"';
        EXPECT_FALSE(IsForeignPlatform(name)) << '"' << name << '"';
    }
}

// A key and a value that are refused, and the reason that has to be given.
struct SettingCase {
    const char* key;
    const char* value;
    QuirkSettingResult result;
};

TEST(QuirkSetting, RefusedKeysAndValuesLeaveTheChoiceAsItWas)
{
    // The key is judged before the value, and its case is ignored, so "Platform" gets as far as
    // the foreign name. The value of a rule is exactly one character, 0 or 1: "01" and "+1" are
    // refused although they would read as the number 1.
    const SettingCase cases[] = {
        {"platforms", "default", QuirkSettingResult::UnknownKey},
        {"", "1", QuirkSettingResult::UnknownKey},
        {"shift ", "1", QuirkSettingResult::UnknownKey},
        {"vf", "1", QuirkSettingResult::UnknownKey},
        {"opcodesPerTick", "1", QuirkSettingResult::UnknownKey},
        {"wrap", "", QuirkSettingResult::BadValue},
        {"wrap", "2", QuirkSettingResult::BadValue},
        {"wrap", "01", QuirkSettingResult::BadValue},
        {"wrap", "10", QuirkSettingResult::BadValue},
        {"wrap", " 1", QuirkSettingResult::BadValue},
        {"wrap", "1 ", QuirkSettingResult::BadValue},
        {"logic", "-1", QuirkSettingResult::BadValue},
        {"logic", "true", QuirkSettingResult::BadValue},
        {"vblank", "false", QuirkSettingResult::BadValue},
        {"jump", "+1", QuirkSettingResult::BadValue},
        {"platform", "", QuirkSettingResult::UnknownPlatform},
        {"platform", "Default", QuirkSettingResult::UnknownPlatform},
        {"platform", "chip8", QuirkSettingResult::UnknownPlatform},
        {"platform", "superchip11", QuirkSettingResult::UnknownPlatform},
        {"platform", "modernChip8 ", QuirkSettingResult::UnknownPlatform},
        {"platform", "chip8x", QuirkSettingResult::ForeignPlatform},
        {"platform", "megachip8", QuirkSettingResult::ForeignPlatform},
        {"Platform", "megachip8", QuirkSettingResult::ForeignPlatform},
        {"recognize", "", QuirkSettingResult::BadValue},
        {"recognize", "2", QuirkSettingResult::BadValue},
        {"recognize", "00", QuirkSettingResult::BadValue},
        {"recognize", "no", QuirkSettingResult::BadValue},
        {"recognize", " 0", QuirkSettingResult::BadValue},
        {"recognise", "0", QuirkSettingResult::UnknownKey},
        {"recognize ", "0", QuirkSettingResult::UnknownKey},
        {"recognized", "0", QuirkSettingResult::UnknownKey},
    };
    for (const SettingCase& c : cases) {
        QuirkChoice choice = NO_QUIRK_CHOICE;
        // The choice already holds a set and a rule, so a refused setting that cleared or replaced
        // either of them is noticed. With an empty choice, a reset would look like no change.
        ASSERT_EQ(QuirkSettingResult::Ok, SetQuirkSetting("platform", "chip48", choice));
        ASSERT_EQ(QuirkSettingResult::Ok, SetQuirkSetting("shift", "0", choice));
        const QuirkChoice before = choice;
        EXPECT_EQ(c.result, SetQuirkSetting(c.key, c.value, choice)) << c.key << "=" << c.value;
        EXPECT_TRUE(SameChoice(before, choice)) << c.key << "=" << c.value;
    }
}

TEST(QuirkSetting, RulesTakeZeroAndOneAndRecordThatTheyWereGiven)
{
    for (int rule = 0; rule < QUIRK_COUNT; ++rule) {
        // A 0 has to be recorded as given just like a 1. Without that mark, a rule switched off by
        // hand could not be told from one that was never mentioned, and the set's value would win.
        for (const char* value : {"0", "1"}) {
            QuirkChoice choice = NO_QUIRK_CHOICE;
            ASSERT_EQ(QuirkSettingResult::Ok, SetQuirkSetting(QUIRK_RULES[rule].name, value, choice));
            for (int other = 0; other < QUIRK_COUNT; ++other) {
                EXPECT_EQ(other == rule ? 1 : 0, choice.given[other]) << QUIRK_RULES[rule].name;
            }
            EXPECT_EQ(value[0] - '0', choice.values.*QUIRK_RULES[rule].field);
            // A rule given by hand names no set, so the resolver still starts from the rules for
            // the unnamed case.
            EXPECT_EQ(nullptr, choice.platform);
        }
    }
}

// recognize is no rule: it switches the recognition and leaves the rules alone.
TEST(QuirkSetting, RecognizeTakesZeroAndOneAndIsOnWithoutIt)
{
    EXPECT_EQ(1, NO_QUIRK_CHOICE.recognize);
    const struct {
        const char* key;
        const char* value;
        uint8_t recognize;
    } cases[] = {
        {"recognize", "0", 0},
        {"recognize", "1", 1},
        {"Recognize", "0", 0},
        {"RECOGNIZE", "1", 1},
    };
    for (const auto& c : cases) {
        // Starts from both states, because "recognize=1" on a choice that already has 1 would pass
        // even if the setting did nothing. The wrap=0 given beforehand has to survive as well.
        for (uint8_t before : {0, 1}) {
            QuirkChoice choice = NO_QUIRK_CHOICE;
            ASSERT_EQ(QuirkSettingResult::Ok, SetQuirkSetting("wrap", "0", choice));
            choice.recognize = before;
            QuirkChoice expected = choice;
            // The expected choice is a copy that differs in this field alone, so a change to the
            // set or to a rule makes the comparison fail.
            expected.recognize = c.recognize;
            EXPECT_EQ(QuirkSettingResult::Ok, SetQuirkSetting(c.key, c.value, choice)) << c.key << "=" << c.value;
            EXPECT_TRUE(SameChoice(expected, choice)) << c.key << "=" << c.value;
        }
    }
    QuirkChoice parsed = NO_QUIRK_CHOICE;
    EXPECT_EQ(QuirkSettingResult::Ok, ParseQuirkSetting("recognize=0", parsed));
    EXPECT_EQ(0, parsed.recognize);
    // The refused value must leave the 0 of the previous setting in place; falling back to the
    // default would give 1.
    EXPECT_EQ(QuirkSettingResult::BadValue, ParseQuirkSetting("recognize=", parsed));
    EXPECT_EQ(0, parsed.recognize);
}

TEST(QuirkSetting, ParsesKeyEqualsValue)
{
    QuirkChoice choice = NO_QUIRK_CHOICE;
    EXPECT_EQ(QuirkSettingResult::Ok, ParseQuirkSetting("platform=originalChip8", choice));
    EXPECT_EQ(FindQuirkPlatform("originalChip8"), choice.platform);
    EXPECT_EQ(QuirkSettingResult::Ok, ParseQuirkSetting("WRAP=1", choice));
    // The position of wrap in QUIRK_RULES; memoryLeaveIUnchanged is at position 1. The key was
    // written in capitals and still reaches its rule.
    EXPECT_EQ(1, choice.given[3]);
    EXPECT_EQ(1, choice.values.wrap);
    EXPECT_EQ(QuirkSettingResult::Ok, ParseQuirkSetting("memoryLeaveIUnchanged=0", choice));
    // Marked as given although the value is 0.
    EXPECT_EQ(1, choice.given[1]);

    // Holds a set and two rules by now. The refused settings below all work on this one choice,
    // which is possible because none of them may change it.
    const QuirkChoice before = choice;
    // Longer than every rule's name; the longest, memoryLeaveIUnchanged, has 21 characters.
    const std::string longKey(40, 'w');
    // Without an equals sign even a rule's name is an unknown key. The first equals sign separates
    // key and value: "wrap=1=1" is the key wrap with the bad value "1=1", whereas a split at the
    // last one would give the unknown key "wrap=1".
    const struct {
        std::string setting;
        QuirkSettingResult result;
    } refused[] = {
        {"wrap", QuirkSettingResult::UnknownKey},
        {"", QuirkSettingResult::UnknownKey},
        {"=1", QuirkSettingResult::UnknownKey},
        {"wrap =1", QuirkSettingResult::UnknownKey},
        {longKey + "=1", QuirkSettingResult::UnknownKey},
        // The key is cut nowhere: a known rule's name after a long prefix is no rule.
        {std::string(31, 'x') + "wrap=1", QuirkSettingResult::UnknownKey},
        {"wrap=", QuirkSettingResult::BadValue},
        {"wrap= 1", QuirkSettingResult::BadValue},
        {"wrap=1=1", QuirkSettingResult::BadValue},
        {"platform=", QuirkSettingResult::UnknownPlatform},
        {"platform=chip8x", QuirkSettingResult::ForeignPlatform},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(c.result, ParseQuirkSetting(c.setting.c_str(), choice)) << c.setting;
        EXPECT_TRUE(SameChoice(before, choice)) << c.setting;
    }
}

TEST(ResolveQuirks, NothingChosenIsTheDefaultSet)
{
    EXPECT_QUIRKS(DEFAULT_QUIRKS, ResolveQuirks(NO_QUIRK_CHOICE));
    // Here a named default set and no set give the same rules. They differ once other rules stand
    // in for the unnamed case, which is tested further down.
    QuirkChoice named = NO_QUIRK_CHOICE;
    ASSERT_EQ(QuirkSettingResult::Ok, SetQuirkSetting("platform", "default", named));
    EXPECT_QUIRKS(DEFAULT_QUIRKS, ResolveQuirks(named));
}

TEST(ResolveQuirks, AHandSetRuleReplacesOnlyItsOwnRuleOfEverySet)
{
    for (int index = 0; index < QUIRK_PLATFORM_COUNT; ++index) {
        const QuirkPlatform& platform = QUIRK_PLATFORMS[index];
        QuirkChoice choice = NO_QUIRK_CHOICE;
        ASSERT_EQ(QuirkSettingResult::Ok, SetQuirkSetting(PLATFORM_KEY, platform.name, choice));
        // Checks the set by itself first, so that a failure in the loop below points to the rule
        // given by hand.
        EXPECT_QUIRKS(platform.quirks, ResolveQuirks(choice)) << platform.name;
        for (int rule = 0; rule < QUIRK_COUNT; ++rule) {
            for (const char* value : {"0", "1"}) {
                // A fresh copy for each value, since a rule stays given once it is set. With a
                // shared choice, the rules of earlier rounds would still be in force when a later
                // one is checked.
                QuirkChoice overridden = choice;
                ASSERT_EQ(QuirkSettingResult::Ok, SetQuirkSetting(QUIRK_RULES[rule].name, value, overridden));
                Quirks expected = platform.quirks;
                // One of the two values is the set's own and changes nothing, the other is its
                // opposite. Trying both makes sure that each rule of each set is really replaced
                // once, whatever the set holds.
                expected.*QUIRK_RULES[rule].field = static_cast<uint8_t>(value[0] - '0');
                EXPECT_QUIRKS(expected, ResolveQuirks(overridden)) << platform.name << " " << QUIRK_RULES[rule].name;
            }
        }
    }
}

TEST(ResolveQuirks, HandSetRulesWinWhateverTheOrderAndTheLastSetWins)
{
    // wrap is given before either set and shift between the two, so naming a set must not clear
    // rules given earlier. shift is given twice and its last value, 0, holds; the same goes for
    // the sets, where superchip replaces modernChip8. The outcome is superchip with wrap 1 and
    // shift 0.
    QuirkChoice choice = NO_QUIRK_CHOICE;
    ASSERT_EQ(QuirkSettingResult::Ok, ParseQuirkSetting("wrap=1", choice));
    ASSERT_EQ(QuirkSettingResult::Ok, ParseQuirkSetting("platform=modernChip8", choice));
    ASSERT_EQ(QuirkSettingResult::Ok, ParseQuirkSetting("shift=1", choice));
    ASSERT_EQ(QuirkSettingResult::Ok, ParseQuirkSetting("shift=0", choice));
    ASSERT_EQ(QuirkSettingResult::Ok, ParseQuirkSetting("platform=superchip", choice));

    Quirks expected = FindQuirkPlatform("superchip")->quirks;
    expected.wrap = 1;
    expected.shift = 0;
    EXPECT_QUIRKS(expected, ResolveQuirks(choice));
    // Without a set, the hand-set rules go onto the default one.
    choice.platform = nullptr;
    // The marks for wrap and shift are kept apart from the set, so they still apply after it is
    // taken away.
    expected = DEFAULT_QUIRKS;
    expected.wrap = 1;
    expected.shift = 0;
    EXPECT_QUIRKS(expected, ResolveQuirks(choice));
}

// A recognised image's rules stand where the default set would: a set named
// by hand replaces them, and rules by hand go on top of either.
TEST(ResolveQuirks, TheUnnamedRulesStandInForTheDefaultSet)
{
    // In record order, so memoryIncrementByX, jump, logic and vblank are on. logic has to be on
    // here for the logic=0 below to make a difference.
    const Quirks image = {0, 0, 1, 0, 1, 1, 1};
    EXPECT_QUIRKS(image, ResolveQuirks(NO_QUIRK_CHOICE, image));

    QuirkChoice choice = NO_QUIRK_CHOICE;
    ASSERT_EQ(QuirkSettingResult::Ok, ParseQuirkSetting("logic=0", choice));
    Quirks expected = image;
    expected.logic = 0;
    EXPECT_QUIRKS(expected, ResolveQuirks(choice, image));

    // The choice keeps its logic=0, so chip48 replaces all of the image's rules and the hand-set
    // rule then goes on top.
    ASSERT_EQ(QuirkSettingResult::Ok, ParseQuirkSetting("platform=chip48", choice));
    expected = FindQuirkPlatform("chip48")->quirks;
    expected.logic = 0;
    EXPECT_QUIRKS(expected, ResolveQuirks(choice, image));
    // Naming the default set by hand is naming a set too.
    ASSERT_EQ(QuirkSettingResult::Ok, ParseQuirkSetting("platform=default", choice));
    // If "default" were stored as no set at all, the image's rules would come back at this point.
    expected = DEFAULT_QUIRKS;
    expected.logic = 0;
    EXPECT_QUIRKS(expected, ResolveQuirks(choice, image));
}

TEST(ResolveQuirks, AMachineStartsUnderTheDefaultSet)
{
    CMachine machine;
    EXPECT_QUIRKS(DEFAULT_QUIRKS, machine.m_Quirks);
    // The rules have to outlast a reset, so they are checked on both sides of it.
    machine.Reset();
    EXPECT_QUIRKS(DEFAULT_QUIRKS, machine.m_Quirks);
}

} // namespace
