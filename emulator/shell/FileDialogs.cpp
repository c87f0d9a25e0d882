/*
 * Runs the dialogs that pick a program image or a save state, and writes the window title. They
 * share g_OpenFileName: InitFileDialogs must fill it first, and each Choose function then sets its
 * own buffers, filter and title before the call. The chosen path stays in g_RomPath or g_StatePath
 * for the caller, while the bare file name goes to the title buffer that SetWindowTitle reads.
 */
#include "FileDialogs.h"

#include <cstddef>
#include <cstdio>

#include "Window.h"

char g_RomPath[FILE_PATH_SIZE];
char g_RomFileTitle[FILE_PATH_SIZE];
char g_StateFileTitle[FILE_PATH_SIZE];
OPENFILENAMEA g_OpenFileName;

namespace {

// Pairs of description and pattern, each ended by a null; the literal's own terminator supplies
// the extra null that ends the list.
const char STATE_FILTER[] = "Quorix-Spielst\xe4nde (*.qxs)\0*.qxs\0Alle Dateien (*.*)\0*.*\0";

// OPENFILENAME_SIZE_VERSION_400A: the record without its three trailing fields.
static_assert(offsetof(OPENFILENAMEA, pvReserved) == 76, "the version 4.0 record size");

} // namespace

void InitFileDialogs(HWND window)
{
    g_OpenFileName = OPENFILENAMEA();
    g_OpenFileName.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    g_OpenFileName.hwndOwner = window;
    g_OpenFileName.hInstance = GetModuleHandleA(nullptr);
    g_OpenFileName.lpstrFilter = nullptr;
    g_OpenFileName.lpstrCustomFilter = nullptr;
    g_OpenFileName.nMaxCustFilter = 0;
    g_OpenFileName.nFilterIndex = 0;
    g_OpenFileName.lpstrFile = g_RomPath;
    g_OpenFileName.nMaxFile = FILE_PATH_SIZE;
    g_OpenFileName.lpstrFileTitle = g_RomFileTitle;
    g_OpenFileName.nMaxFileTitle = FILE_PATH_SIZE;
    g_OpenFileName.lpstrInitialDir = nullptr;
    g_OpenFileName.lpstrTitle = "Rom \xf6" "ffnen";
    g_OpenFileName.Flags = OFN_CREATEPROMPT;
    g_OpenFileName.lpstrDefExt = "qxs";
}

BOOL ChooseRomFile()
{
    g_OpenFileName.lpstrFile = g_RomPath;
    g_OpenFileName.lpstrFileTitle = g_RomFileTitle;
    g_OpenFileName.lpstrFilter = nullptr;
    g_OpenFileName.lpstrTitle = "Rom \xf6" "ffnen";
    return GetOpenFileNameA(&g_OpenFileName);
}

void ProposeStatePath()
{
    // Only an empty buffer gets a proposal; a path already there is offered again. The suffix is
    // appended, not exchanged: "game.rom" becomes "game.rom.qxs".
    if (g_StatePath[0] == '\0') {
        // A program image path too long for the suffix is cut at the buffer's end.
        snprintf(g_StatePath, sizeof(g_StatePath), "%s.qxs", g_RomPath);
    }
}

BOOL ChooseSaveStateFile()
{
    ProposeStatePath();
    g_OpenFileName.lpstrFile = g_StatePath;
    g_OpenFileName.lpstrFileTitle = g_StateFileTitle;
    g_OpenFileName.lpstrFilter = STATE_FILTER;
    g_OpenFileName.lpstrTitle = "Spielstand speichern";
    return GetSaveFileNameA(&g_OpenFileName);
}

BOOL ChooseLoadStateFile()
{
    // No proposal is made for loading; the dialog starts from whatever path the buffer holds.
    g_OpenFileName.lpstrFile = g_StatePath;
    g_OpenFileName.lpstrFileTitle = g_StateFileTitle;
    g_OpenFileName.lpstrFilter = STATE_FILTER;
    g_OpenFileName.lpstrTitle = "Spielstand laden";
    return GetOpenFileNameA(&g_OpenFileName);
}

void SetWindowTitle(HWND window, bool state)
{
    char title[FILE_PATH_SIZE];
    snprintf(title, sizeof(title), "%s - [%s]", PROGRAM_TITLE, state ? g_StateFileTitle : g_RomFileTitle);
    SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(title));
}
