// An image that the data lists only for a platform whose instructions Quorix
// does not run: its load names that platform in one warning, and its unknown
// opcodes are not warned of until the next load.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "KnownPrograms.h"
#include "Machine.h"
#include "MachineHost.h"
#include "MachineTestHost.h"
#include "MachineTestSupport.h"

namespace {

// A row of cells, then an unknown opcode (CHIP-8X's output) in a loop.
const std::vector<uint8_t> FOREIGN_IMAGE = ImageOf({0xA20A, 0xD011, 0xF0F8, 0x1204, 0x0000, 0xFF00});
// An image of no table with an unknown opcode in a loop.
const std::vector<uint8_t> PLAIN_IMAGE = ImageOf({0x8AB8, 0x1200});

std::string ForeignWarning()
{
    char text[256];
    snprintf(text, sizeof text, FOREIGN_PROGRAM_FORMAT, "CHIP-8X", "chip8x");
    return text;
}

class ForeignProgramTest : public testing::Test {
protected:
    void SetUp() override
    {
        ResetHost();
        m_Saved = g_ForeignProgramTable;
        m_Entry = ForeignProgram{};
        Sha1(FOREIGN_IMAGE.data(), FOREIGN_IMAGE.size(), m_Entry.digest);
        m_Entry.platform = "chip8x";
        m_Entry.name = "CHIP-8X";
        g_ForeignProgramTable = {&m_Entry, 1};
        m_Machine.m_QuirkChoice = NO_QUIRK_CHOICE;
    }
    void TearDown() override { g_ForeignProgramTable = m_Saved; }

    void Load(const std::vector<uint8_t>& image)
    {
        TempFile file(".ch8");
        file.Write(image);
        m_Machine.LoadRom(file.Path().c_str());
    }

    CMachine m_Machine;
    ForeignProgram m_Entry;
    ForeignProgramTable m_Saved;
};

TEST_F(ForeignProgramTest, TheLoadNamesThePlatformOnceAndTheProgramRunsWithoutFurtherWarnings)
{
    Load(FOREIGN_IMAGE);
    EXPECT_EQ(g_Host.warnings, std::vector<std::string>{ForeignWarning()});
    EXPECT_EQ(&m_Entry, m_Machine.m_ForeignProgram);
    EXPECT_EQ(nullptr, m_Machine.m_KnownProgram);
    EXPECT_EQ(100, m_Machine.Run(100));
    EXPECT_EQ(1, g_Host.warningCount);
    EXPECT_EQ(8, LitCells(m_Machine));

    // Reset keeps the program, and its silence.
    m_Machine.Reset();
    m_Machine.Run(10);
    EXPECT_EQ(1, g_Host.warningCount);

    // The next image is warned of as ever.
    Load(PLAIN_IMAGE);
    EXPECT_EQ(nullptr, m_Machine.m_ForeignProgram);
    m_Machine.Run(4);
    EXPECT_EQ(3, g_Host.warningCount);
    EXPECT_EQ("Opcode unknown (0x8ab8)!", g_Host.warnings.back());
}

// A save state of the program is a load of it too.
TEST_F(ForeignProgramTest, AStateOfTheProgramNamesThePlatformAtItsLoad)
{
    Load(FOREIGN_IMAGE);
    m_Machine.Run(10);
    TempFile state(".qxs");
    snprintf(g_StatePath, sizeof g_StatePath, "%s", state.Path().c_str());
    m_Machine.SaveState();
    Load(PLAIN_IMAGE);
    ResetHost();
    snprintf(g_StatePath, sizeof g_StatePath, "%s", state.Path().c_str());
    m_Machine.LoadState();
    EXPECT_EQ(g_Host.warnings, std::vector<std::string>{ForeignWarning()});
    m_Machine.Run(10);
    EXPECT_EQ(1, g_Host.warningCount);
}

// Without recognition the image is one like any other.
TEST_F(ForeignProgramTest, RecognitionOffWarnsOfEachUnknownOpcode)
{
    m_Machine.m_QuirkChoice.recognize = 0;
    Load(FOREIGN_IMAGE);
    EXPECT_TRUE(g_Host.warnings.empty());
    EXPECT_EQ(nullptr, m_Machine.m_ForeignProgram);
    m_Machine.Run(6);
    EXPECT_EQ(2, g_Host.warningCount);
    EXPECT_EQ("Opcode unknown (0xf0f8)!", g_Host.warnings.back());
}

} // namespace
