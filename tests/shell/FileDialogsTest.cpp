// The shared file-dialog record, the save-state proposal, and the three real
// dialogs as they open (needs a display: run through cmake/wine-display.sh).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "FileDialogs.h"
#include "MachineHost.h"

namespace {

// Controls of the explorer-style file dialog: the file name and the file types.
constexpr int FILE_NAME_BOX = 1148;
constexpr int FILE_TYPE_BOX = 1136;

// Both paths start empty, because an empty g_StatePath is what makes ProposeStatePath derive a
// name from the program image.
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
    // Not a real window: the handle is only stored and compared, and this test opens no dialog
    // with it.
    HWND owner = reinterpret_cast<HWND>(0x1234);
    InitFileDialogs(owner);
    // 76 bytes is the 32-bit size of the record without the fields that Windows 2000 added at its
    // end.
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
    // The literal is split because the letters ff after \xf6 would otherwise be read as more hex
    // digits.
    EXPECT_STREQ("Rom \xf6" "ffnen", g_OpenFileName.lpstrTitle);
    EXPECT_EQ(static_cast<DWORD>(OFN_CREATEPROMPT), g_OpenFileName.Flags);
    EXPECT_STREQ("qxs", g_OpenFileName.lpstrDefExt);
}

TEST_F(FileDialogs, FirstSaveProposesTheProgramImagePathWithQxs)
{
    snprintf(g_RomPath, sizeof(g_RomPath), "%s", "C:\\Spiele\\BALL");
    ProposeStatePath();
    EXPECT_STREQ("C:\\Spiele\\BALL.qxs", g_StatePath);

    // The extension is appended, not exchanged: ball.ch8 becomes ball.ch8.qxs. The state path has
    // to be cleared first, or the proposal made above would be kept.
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
    // The path already fills the buffer up to its terminator, so there is no room for .qxs and the
    // proposal is the path alone.
    EXPECT_EQ(sizeof(g_StatePath) - 1, strlen(g_StatePath));
    EXPECT_EQ(0, memcmp(g_StatePath, path.c_str(), sizeof(g_StatePath) - 1));
}

// What a file dialog of this thread shows when it has opened; it is then
// cancelled. Thread timers reach their procedure through the dialog's loop.
struct DialogSeen {
    std::string caption;
    std::vector<std::string> fileTypes;
};

// Global because the timer procedure that fills it receives no pointer of the caller's.
DialogSeen g_Seen;

BOOL CALLBACK FindFileDialog(HWND window, LPARAM found)
{
    char className[16] = {};
    GetClassNameA(window, className, sizeof(className));
    // #32770 is the window class of every standard dialog; the file name box tells the file dialog
    // from the others. Returning FALSE ends the enumeration at the first match.
    if (strcmp(className, "#32770") == 0 && IsWindowVisible(window) && GetDlgItem(window, FILE_NAME_BOX)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK ReadAndCancel(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindFileDialog, reinterpret_cast<LPARAM>(&dialog));
    // The dialog is not on screen yet. The timer keeps running and tries again after its next
    // period.
    if (!dialog) {
        return;
    }
    KillTimer(nullptr, timer);
    char text[FILE_PATH_SIZE] = {};
    GetWindowTextA(dialog, text, sizeof(text));
    g_Seen.caption = text;
    HWND types = GetDlgItem(dialog, FILE_TYPE_BOX);
    const LRESULT count = SendMessageA(types, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count && i < 8; ++i) {
        // The length does not count the terminator, so it must be strictly below the buffer size;
        // CB_GETLBTEXT itself checks no limit.
        if (SendMessageA(types, CB_GETLBTEXTLEN, i, 0) < static_cast<LRESULT>(sizeof(text))) {
            SendMessageA(types, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
            g_Seen.fileTypes.push_back(text);
        }
    }
    // Posted, not sent, so that this procedure returns before the dialog begins to close.
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

DialogSeen RunDialog(BOOL (*choose)())
{
    g_Seen = DialogSeen();
    // Without a window the ID argument is ignored and the system assigns one, which ReadAndCancel
    // receives and uses to stop the timer. It has to be set first, since choose() returns only
    // when the dialog has closed.
    SetTimer(nullptr, 0, 20, ReadAndCancel);
    EXPECT_FALSE(choose()) << "the dialog was cancelled";
    return g_Seen;
}

// The strings of a filter up to the empty one that ends it (at most 256 bytes).
std::vector<std::string> FilterStrings(const char* filter)
{
    std::vector<std::string> strings;
    const char* const end = filter + 256;
    while (filter < end && *filter) {
        // The strings lie one after another, each with its own terminator: "ab", "*.x" and an
        // empty string take 3 + 4 + 1 bytes. strnlen keeps the search inside the 256 bytes if a
        // terminator is absent.
        const size_t length = strnlen(filter, static_cast<size_t>(end - filter));
        strings.emplace_back(filter, length);
        filter += length + 1;
    }
    return strings;
}

const char* const STATE_DESCRIPTION = "Quorix-Spielst\xe4nde (*.qxs)";
const char* const ALL_FILES = "Alle Dateien (*.*)";

TEST_F(FileDialogs, StateDialogsOfferTwoFilterPairsAndTheImageDialogNone)
{
    InitFileDialogs(nullptr);
    // The filter holds description and pattern in turn, but the dialog's type box lists only the
    // descriptions: four strings, two entries.
    const std::vector<std::string> pairs = {STATE_DESCRIPTION, "*.qxs", ALL_FILES, "*.*"};
    const std::vector<std::string> types = {STATE_DESCRIPTION, ALL_FILES};

    DialogSeen seen = RunDialog(ChooseSaveStateFile);
    EXPECT_EQ("Spielstand speichern", seen.caption);
    EXPECT_EQ(types, seen.fileTypes);
    EXPECT_EQ(pairs, FilterStrings(g_OpenFileName.lpstrFilter));

    seen = RunDialog(ChooseLoadStateFile);
    EXPECT_EQ("Spielstand laden", seen.caption);
    EXPECT_EQ(types, seen.fileTypes);
    EXPECT_EQ(pairs, FilterStrings(g_OpenFileName.lpstrFilter));

    // The record is shared by the three dialogs. Running this one after the state dialogs shows
    // that their filter does not remain in it.
    seen = RunDialog(ChooseRomFile);
    EXPECT_EQ("Rom \xf6" "ffnen", seen.caption);
    EXPECT_EQ(nullptr, g_OpenFileName.lpstrFilter);
}

} // namespace
