// Known program images: the lookup in a sorted table, and the machine's
// recognition at LoadRom and at the load of a save state under what the user
// set, with tables of the tests' own images in place of the built one. The
// built table is compared with the programs.json files themselves by
// tests/scripts/KnownProgramsTest.py.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KnownPrograms.h"
#include "Machine.h"
#include "MachineHost.h"
#include "MachineTestHost.h"
#include "MachineTestSupport.h"
#include "Settings.h"

namespace {

TEST(FindKnownProgram, FindsEveryEntryOfASortedTableAndNothingBetween)
{
    // Digests that differ in the first byte, in the last, and not at all but
    // for one bit in the middle: the search compares all twenty bytes.
    std::vector<KnownProgram> table(7);
    const uint8_t firsts[] = {0x00, 0x10, 0x10, 0x10, 0x7f, 0x80, 0xff};
    for (size_t index = 0; index < table.size(); ++index) {
        memset(table[index].digest, 0x55, SHA1_SIZE);
        table[index].digest[0] = firsts[index];
        table[index].tickrate = static_cast<uint32_t>(index + 1);
    }
    table[1].digest[SHA1_SIZE - 1] = 0x00;
    table[2].digest[10] = 0x54;
    std::sort(table.begin(), table.end(), [](const KnownProgram& a, const KnownProgram& b) {
        return memcmp(a.digest, b.digest, SHA1_SIZE) < 0;
    });
    const KnownProgramTable known = {table.data(), static_cast<int>(table.size())};
    for (int count = 0; count <= known.count; ++count) {
        // Each first count entries as a table of their own: sizes odd and even.
        const KnownProgramTable part = {table.data(), count};
        for (size_t index = 0; index < table.size(); ++index) {
            const KnownProgram* found = FindKnownProgram(part, table[index].digest);
            EXPECT_EQ(static_cast<int>(index) < count ? &table[index] : nullptr, found)
                << "entry " << index << " of " << count;
        }
    }

    uint8_t absent[SHA1_SIZE];
    memset(absent, 0x55, SHA1_SIZE);
    for (const uint8_t first : {0x00, 0x0f, 0x10, 0x11, 0x80, 0xfe, 0xff}) {
        absent[0] = first;
        absent[SHA1_SIZE - 1] = 0x56;
        EXPECT_EQ(nullptr, FindKnownProgram(known, absent)) << static_cast<int>(first);
    }
}

TEST(FindKnownProgram, TheBuiltTableIsSortedWithoutTwiceTheSameDigest)
{
    ASSERT_GT(KNOWN_PROGRAM_COUNT, 0);
    EXPECT_EQ(KNOWN_PROGRAMS, g_KnownProgramTable.programs);
    EXPECT_EQ(KNOWN_PROGRAM_COUNT, g_KnownProgramTable.count);
    for (int index = 1; index < KNOWN_PROGRAM_COUNT; ++index) {
        EXPECT_LT(memcmp(KNOWN_PROGRAMS[index - 1].digest, KNOWN_PROGRAMS[index].digest, SHA1_SIZE), 0) << index;
    }
    for (int index = 0; index < KNOWN_PROGRAM_COUNT; ++index) {
        EXPECT_EQ(&KNOWN_PROGRAMS[index], FindKnownProgram(g_KnownProgramTable, KNOWN_PROGRAMS[index].digest));
    }
}

class RecognitionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetHost();
        g_Settings.opcodesPerTick = 15;
        snprintf(g_StatePath, STATE_PATH_SIZE, "%s", m_State.Path().c_str());
        m_Known.Write(m_KnownImage);
        m_Slow.Write(m_SlowImage);
        m_Unknown.Write(m_UnknownImage);
    }

    const KnownProgram* Entry(const std::vector<uint8_t>& image) const
    {
        uint8_t digest[SHA1_SIZE];
        Sha1(image.data(), image.size(), digest);
        return FindKnownProgram(g_KnownProgramTable, digest);
    }

    // A machine that has this choice and rules in force from the shell.
    CMachine& Started(const QuirkChoice& choice)
    {
        m_Machine.m_QuirkChoice = choice;
        m_Machine.m_Quirks = ResolveQuirks(choice);
        return m_Machine;
    }

    const std::vector<uint8_t> m_KnownImage = ImageOf({0x6001, 0x7001, 0x1202});
    const std::vector<uint8_t> m_SlowImage = ImageOf({0x6002, 0x1202});
    // The known image with one more byte: recognition takes the whole image.
    const std::vector<uint8_t> m_UnknownImage = ImageOf({0x6001, 0x7001, 0x1202, 0x0000});
    TempFile m_Known{".ch8"};
    TempFile m_Slow{".ch8"};
    TempFile m_Unknown{".ch8"};
    TempFile m_State{".sav"};
    TestProgramTable m_Table{{EntryOf(m_KnownImage, OTHER_QUIRKS, 200), EntryOf(m_SlowImage, MIXED_QUIRKS, 0)}};
    CMachine m_Machine;
};

TEST_F(RecognitionTest, LoadRomOfAKnownImagePutsItsRulesAndSpeedInForce)
{
    CMachine& machine = Started(NO_QUIRK_CHOICE);
    machine.LoadRom(m_Known.Path().c_str());
    ASSERT_TRUE(g_Host.warnings.empty());
    EXPECT_EQ(Entry(m_KnownImage), machine.m_KnownProgram);
    EXPECT_QUIRKS(OTHER_QUIRKS, machine.m_Quirks);
    EXPECT_EQ(200, machine.OpcodesPerTick(g_Settings.opcodesPerTick));

    // Without a speed of its own it runs at the settings' speed, under its rules.
    machine.LoadRom(m_Slow.Path().c_str());
    EXPECT_EQ(Entry(m_SlowImage), machine.m_KnownProgram);
    EXPECT_QUIRKS(MIXED_QUIRKS, machine.m_Quirks);
    EXPECT_EQ(15, machine.OpcodesPerTick(g_Settings.opcodesPerTick));
    g_Settings.opcodesPerTick = 0;
    EXPECT_EQ(0, machine.OpcodesPerTick(g_Settings.opcodesPerTick));
}

TEST_F(RecognitionTest, RulesAndSpeedHoldThroughResetAndRunningUntilTheNextLoad)
{
    CMachine& machine = Started(NO_QUIRK_CHOICE);
    machine.LoadRom(m_Known.Path().c_str());
    machine.Run(10);
    machine.Reset();
    EXPECT_EQ(Entry(m_KnownImage), machine.m_KnownProgram);
    EXPECT_QUIRKS(OTHER_QUIRKS, machine.m_Quirks);
    EXPECT_EQ(200, machine.OpcodesPerTick(g_Settings.opcodesPerTick));
}

TEST_F(RecognitionTest, ALoadThatIsNotRecognisedAfterOneThatWasGivesTheUserRulesBack)
{
    const QuirkChoice choice = ChoiceOf({"wrap=0", "vblank=1"});
    Quirks user = DEFAULT_QUIRKS;
    user.wrap = 0;
    user.vblank = 1;
    struct Case {
        const char* name;
        std::string path;
    };
    const Case cases[] = {
        {"an unknown image", m_Unknown.Path()},
        {"a missing file", m_Unknown.Path() + ".missing"},
    };
    for (const Case& c : cases) {
        CMachine& machine = Started(choice);
        machine.LoadRom(m_Known.Path().c_str());
        ASSERT_NE(nullptr, machine.m_KnownProgram);
        machine.LoadRom(c.path.c_str());
        EXPECT_EQ(nullptr, machine.m_KnownProgram) << c.name;
        EXPECT_QUIRKS(user, machine.m_Quirks) << c.name;
        EXPECT_EQ(15, machine.OpcodesPerTick(g_Settings.opcodesPerTick)) << c.name;
    }
}

// The machine keeps the rules it has for an image it does not know: those
// the shell put in force, or a test's own.
TEST_F(RecognitionTest, AnUnknownImageKeepsTheRulesInForce)
{
    CMachine& machine = Started(NO_QUIRK_CHOICE);
    machine.m_Quirks = MIXED_QUIRKS;
    machine.LoadRom(m_Unknown.Path().c_str());
    EXPECT_EQ(nullptr, machine.m_KnownProgram);
    EXPECT_QUIRKS(MIXED_QUIRKS, machine.m_Quirks);
    EXPECT_EQ(15, machine.OpcodesPerTick(g_Settings.opcodesPerTick));
}

TEST_F(RecognitionTest, HandSetKeysWinOverTheTableRuleByRule)
{
    struct Case {
        QuirkChoice choice;
        Quirks expected;
    };
    Quirks logicOff = OTHER_QUIRKS;
    logicOff.logic = 0;
    Quirks chip48 = FindQuirkPlatform("chip48")->quirks;
    Quirks chip48Vblank = chip48;
    chip48Vblank.vblank = 1;
    const Case cases[] = {
        {ChoiceOf({"logic=0"}), logicOff},
        {ChoiceOf({"logic=1"}), OTHER_QUIRKS},
        {ChoiceOf({"platform=chip48"}), chip48},
        {ChoiceOf({"platform=chip48", "vblank=1"}), chip48Vblank},
        {ChoiceOf({"platform=default"}), DEFAULT_QUIRKS},
    };
    for (const Case& c : cases) {
        CMachine& machine = Started(c.choice);
        machine.LoadRom(m_Known.Path().c_str());
        EXPECT_QUIRKS(c.expected, machine.m_Quirks);
        // A set named by hand chooses the rules, not the speed.
        EXPECT_EQ(200, machine.OpcodesPerTick(g_Settings.opcodesPerTick));
    }
}

// A program that runs the machine without filling m_QuirkChoice (quorix-run,
// the benchmarks) loads images as without the table.
TEST_F(RecognitionTest, ANewMachineRecognisesNothing)
{
    CMachine machine;
    EXPECT_EQ(0, machine.m_QuirkChoice.recognize);
    machine.LoadRom(m_Known.Path().c_str());
    EXPECT_EQ(nullptr, machine.m_KnownProgram);
    EXPECT_QUIRKS(DEFAULT_QUIRKS, machine.m_Quirks);
    EXPECT_EQ(15, machine.OpcodesPerTick(g_Settings.opcodesPerTick));
}

TEST_F(RecognitionTest, RecognizeZeroLeavesEverythingAsWithoutTheTable)
{
    CMachine& machine = Started(ChoiceOf({"recognize=0", "shift=0"}));
    const Quirks before = machine.m_Quirks;
    machine.LoadRom(m_Known.Path().c_str());
    EXPECT_EQ(nullptr, machine.m_KnownProgram);
    EXPECT_QUIRKS(before, machine.m_Quirks);
    EXPECT_EQ(15, machine.OpcodesPerTick(g_Settings.opcodesPerTick));

    LoadWords(machine, {0x6001, 0x7001, 0x1202});
    machine.m_ProgramSize = static_cast<uint16_t>(m_KnownImage.size());
    machine.SaveState();
    machine.LoadState();
    EXPECT_EQ(nullptr, machine.m_KnownProgram);
    EXPECT_QUIRKS(before, machine.m_Quirks);
}

TEST_F(RecognitionTest, AStateRunsUnderTheRulesAndSpeedOfTheProgramItHolds)
{
    CMachine saver;
    saver.LoadRom(m_Known.Path().c_str());
    saver.Run(2);
    // Bytes past the program are no part of the image that is looked up.
    saver.m_Memory[PROGRAM_START + saver.m_ProgramSize + 1] = 0xAB;
    saver.SaveState();

    CMachine& machine = Started(ChoiceOf({"jump=0"}));
    machine.LoadRom(m_Unknown.Path().c_str());
    ASSERT_EQ(nullptr, machine.m_KnownProgram);
    machine.LoadState();
    ASSERT_TRUE(g_Host.warnings.empty());
    EXPECT_EQ(Entry(m_KnownImage), machine.m_KnownProgram);
    Quirks expected = OTHER_QUIRKS;
    expected.jump = 0;
    EXPECT_QUIRKS(expected, machine.m_Quirks);
    EXPECT_EQ(200, machine.OpcodesPerTick(g_Settings.opcodesPerTick));

    // The state of a program the table does not know gives the user's rules back.
    CMachine other;
    other.LoadRom(m_Unknown.Path().c_str());
    other.SaveState();
    machine.LoadState();
    EXPECT_EQ(nullptr, machine.m_KnownProgram);
    EXPECT_QUIRKS(ResolveQuirks(machine.m_QuirkChoice), machine.m_Quirks);
    EXPECT_EQ(15, machine.OpcodesPerTick(g_Settings.opcodesPerTick));
}

TEST_F(RecognitionTest, AStateThatFailsToLoadRecognisesNothing)
{
    CMachine saver;
    saver.LoadRom(m_Known.Path().c_str());
    saver.SaveState();
    CMachine& machine = Started(NO_QUIRK_CHOICE);
    machine.LoadState();
    ASSERT_NE(nullptr, machine.m_KnownProgram);

    // A file cut inside the program size loads no program.
    std::vector<uint8_t> cut = m_State.Read();
    cut.resize(STATE_MAGIC_SIZE + 1);
    m_State.Write(cut);
    machine.LoadState();
    EXPECT_EQ(0, machine.m_ProgramSize);
    EXPECT_EQ(nullptr, machine.m_KnownProgram);
    EXPECT_QUIRKS(DEFAULT_QUIRKS, machine.m_Quirks);

    machine.LoadRom(m_Known.Path().c_str());
    ASSERT_NE(nullptr, machine.m_KnownProgram);
    remove(m_State.Path().c_str());
    const size_t warnings = g_Host.warnings.size();
    machine.LoadState();
    EXPECT_EQ(warnings + 1, g_Host.warnings.size());
    EXPECT_EQ(nullptr, machine.m_KnownProgram);
    EXPECT_EQ(15, machine.OpcodesPerTick(g_Settings.opcodesPerTick));
}

TEST_F(RecognitionTest, ASpeedChosenInTheOptionsReplacesTheTablesUntilTheNextLoad)
{
    CMachine& machine = Started(NO_QUIRK_CHOICE);
    machine.LoadRom(m_Known.Path().c_str());

    // OK with the speed the dialog showed: the table's stays.
    machine.ChooseOpcodesPerTick(15, 15);
    EXPECT_EQ(200, machine.OpcodesPerTick(g_Settings.opcodesPerTick));

    g_Settings.opcodesPerTick = 40;
    machine.ChooseOpcodesPerTick(15, 40);
    EXPECT_EQ(40, machine.OpcodesPerTick(g_Settings.opcodesPerTick));
    EXPECT_QUIRKS(OTHER_QUIRKS, machine.m_Quirks);
    machine.Reset();
    EXPECT_EQ(40, machine.OpcodesPerTick(g_Settings.opcodesPerTick));

    machine.LoadRom(m_Known.Path().c_str());
    EXPECT_EQ(200, machine.OpcodesPerTick(g_Settings.opcodesPerTick));
    // Chosen as fast as the computer can, too.
    g_Settings.opcodesPerTick = 0;
    machine.ChooseOpcodesPerTick(40, 0);
    EXPECT_EQ(0, machine.OpcodesPerTick(g_Settings.opcodesPerTick));
}

} // namespace
