#pragma once

#include <windows.h>
#include <commdlg.h>

#include "MachineHost.h"

// The three file dialogs of the main window share one record and these
// buffers; the record's one size serves the save-state path too.
constexpr size_t FILE_PATH_SIZE = STATE_PATH_SIZE;

extern char g_RomPath[FILE_PATH_SIZE];
extern char g_RomFileTitle[FILE_PATH_SIZE];
extern char g_StateFileTitle[FILE_PATH_SIZE];
extern OPENFILENAMEA g_OpenFileName;

// Fills g_OpenFileName once, for the program-image dialog.
void InitFileDialogs(HWND window);

// Each runs its dialog; nonzero when the user chose a file.
BOOL ChooseRomFile();
BOOL ChooseSaveStateFile();
BOOL ChooseLoadStateFile();

// The first save of a run proposes "<program image path>.qxs".
void ProposeStatePath();

// "<program title> - [<file title>]", of the save state (true) or the program image (false).
void SetWindowTitle(HWND window, bool state);
