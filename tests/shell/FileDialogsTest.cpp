// The shared file-dialog record and the save-state proposal.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "FileDialogs.h"
#include "MachineHost.h"

namespace {

class FileDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        memset(g_RomPath, 0, sizeof(g_RomPath));
        memset(g_StatePath, 0, sizeof(g_StatePath));
    }
};

TEST_F(FileDialogs, RecordIsTheVersion4RecordWithCreatePromptAndQxsExtension)
{
    HWND owner = reinterpret_cast<HWND>(0x1234);
    InitFileDialogs(owner);
    EXPECT_EQ(76u, g_OpenFileName.lStructSize);
    EXPECT_EQ(owner, g_OpenFileName.hwndOwner);
    EXPECT_EQ(GetModuleHandleA(nullptr), g_OpenFileName.hInstance);
    EXPECT_EQ(nullptr, g_OpenFileName.lpstrFilter);
    EXPECT_EQ(0u, g_OpenFileName.nFilterIndex);
    EXPECT_EQ(g_RomPath, g_OpenFileName.lpstrFile);
    EXPECT_EQ(1024u, g_OpenFileName.nMaxFile);
    EXPECT_EQ(g_RomFileTitle, g_OpenFileName.lpstrFileTitle);
    EXPECT_EQ(1024u, g_OpenFileName.nMaxFileTitle);
    EXPECT_EQ(nullptr, g_OpenFileName.lpstrInitialDir);
    EXPECT_STREQ("Rom \xf6" "ffnen", g_OpenFileName.lpstrTitle);
    EXPECT_EQ(static_cast<DWORD>(OFN_CREATEPROMPT), g_OpenFileName.Flags);
    EXPECT_STREQ("qxs", g_OpenFileName.lpstrDefExt);
}

TEST_F(FileDialogs, FirstSaveProposesTheProgramImagePathWithQxs)
{
    snprintf(g_RomPath, sizeof(g_RomPath), "%s", "C:\\Spiele\\BALL");
    ProposeStatePath();
    EXPECT_STREQ("C:\\Spiele\\BALL.qxs", g_StatePath);

    snprintf(g_RomPath, sizeof(g_RomPath), "%s", "C:\\Spiele\\ball.ch8");
    memset(g_StatePath, 0, sizeof(g_StatePath));
    ProposeStatePath();
    EXPECT_STREQ("C:\\Spiele\\ball.ch8.qxs", g_StatePath);
}

TEST_F(FileDialogs, LaterSavesProposeTheFileChosenBefore)
{
    snprintf(g_RomPath, sizeof(g_RomPath), "%s", "C:\\Spiele\\BALL");
    snprintf(g_StatePath, sizeof(g_StatePath), "%s", "D:\\stand.qxs");
    ProposeStatePath();
    EXPECT_STREQ("D:\\stand.qxs", g_StatePath);
}

TEST_F(FileDialogs, ProposalForALongPathStaysInsideTheBuffer)
{
    const std::string path = "C:\\" + std::string(sizeof(g_RomPath) - 4, 'x'); // 1023 characters
    memcpy(g_RomPath, path.c_str(), path.size() + 1);
    ProposeStatePath();
    EXPECT_EQ(sizeof(g_StatePath) - 1, strlen(g_StatePath));
    EXPECT_EQ(0, memcmp(g_StatePath, path.c_str(), sizeof(g_StatePath) - 1));
}

} // namespace
