/*
 * Turns the main window's messages into calls on the machine, the settings and the dialogs.
 * MainWindowProc hands each message to a small handler, and menu commands go through OnCommand,
 * whose result decides whether the default procedure sees them. The handlers share the global
 * machine, settings and application objects, and keep the menu's check marks and grey states in
 * step with them.
 */
#include "MainWindow.h"

#include "Application.h"
#include "Debugger.h"
#include "FileDialogs.h"
#include "Machine.h"
#include "OptionsDialog.h"
#include "Settings.h"
#include "SettingsFile.h"
#include "Window.h"
#include "resource.h"

namespace {

// Positions in the menu bar, counted from 0, as GetSubMenu takes them; they must follow the order
// of the menu resource.
constexpr int FILE_POPUP = 0;
constexpr int EMULATION_POPUP = 1;

int ScanCode(LPARAM lParam)
{
    // Bits 16 to 23 hold the scan code: 0x001E0001 gives 0x1E. The extended-key flag in bit 24 is
    // dropped, so two keys that differ only in it count as one.
    return static_cast<int>((lParam >> 16) & 0xFF);
}

void SetCheck(HWND window, UINT command, bool checked)
{
    CheckMenuItem(GetSubMenu(GetMenu(window), EMULATION_POPUP), command,
                  MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void EnableSaveState(HWND window, bool enabled)
{
    EnableMenuItem(GetSubMenu(GetMenu(window), FILE_POPUP), IDM_SAVESTATE,
                   MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

// After a load, saving makes sense only with a program in memory.
void FinishLoad(HWND window, bool state)
{
    if (g_Machine.m_ProgramSize != 0) {
        EnableSaveState(window, true);
        SetWindowTitle(window, state);
    } else {
        EnableSaveState(window, false);
    }
}

void OnCreate(HWND window)
{
    RegisterKeyCaptureClass();
    InitFileDialogs(window);
    // The check mark is taken from g_Settings, so the settings must be loaded before the window is
    // created.
    SetCheck(window, IDM_SOUND, g_Settings.sound != 0);
    EnableSaveState(window, false);
}

void OnDestroy()
{
    g_Quitting = 1;
    UnregisterKeyCaptureClass();
    PostQuitMessage(0);
}

void OnActivate(WPARAM wParam)
{
    // The low word is 0 on deactivation; the high word, the minimized state, is left out of the
    // test.
    if (LOWORD(wParam) != 0) {
        g_Active = 1;
    } else {
        g_Active = 0;
        // The release of a key still held goes to another window, so without this the key would
        // stay pressed in the machine.
        g_Machine.ClearKeys();
    }
}

void OnPaint(HWND window)
{
    // Nothing here calls BeginPaint, so the area must be validated by hand, or Windows would keep
    // sending WM_PAINT.
    ValidateRect(window, nullptr);
    // The window can be painted while the application object is still being built.
    if (g_Application != nullptr) {
        g_Application->Render();
    }
}

// Returns false for a command id that is not the main window's.
bool OnCommand(HWND window, UINT command)
{
    switch (command) {
    case IDM_OPENROM:
        // A cancelled dialog leaves the machine, the title and the menu as they were.
        if (ChooseRomFile()) {
            g_Machine.LoadRom(g_RomPath);
            FinishLoad(window, false);
        }
        return true;
    case IDM_SAVESTATE:
        if (ChooseSaveStateFile()) {
            g_Machine.SaveState();
            SetWindowTitle(window, true);
        }
        return true;
    case IDM_LOADSTATE:
        if (ChooseLoadStateFile()) {
            g_Machine.LoadState();
            FinishLoad(window, true);
        }
        return true;
    case IDM_EXIT:
        PostQuitMessage(0);
        return true;
    case IDM_PAUSE:
        g_Machine.m_Paused = g_Machine.m_Paused == 0 ? 1 : 0;
        SetCheck(window, IDM_PAUSE, g_Machine.m_Paused != 0);
        return true;
    case IDM_SOUND:
        g_Settings.sound = g_Settings.sound == 0 ? 1 : 0;
        SetCheck(window, IDM_SOUND, g_Settings.sound != 0);
        // The sound setting is written to the file at once, while the pause state above lives only
        // in the machine.
        SaveSettings();
        return true;
    case IDM_RESET:
        g_Machine.Reset();
        return true;
    case IDM_DEBUGGER:
        ShowDebugger();
        return true;
    case IDM_OPTIONS:
        OpenOptionsDialog();
        return true;
    case IDM_INFO:
        DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_INFO), window, InfoDialogProc, 0);
        return true;
    default:
        return false;
    }
}

} // namespace

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        OnCreate(window);
        return 0;
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_ACTIVATE:
        OnActivate(wParam);
        return 0;
    case WM_PAINT:
        OnPaint(window);
        return 0;
    // The system keys too: Alt combinations and F10 reach the keypad, and Alt+F4 does not close the window.
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        g_Machine.SetKey(ScanCode(lParam), 1, g_Settings.key);
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        g_Machine.SetKey(ScanCode(lParam), 0, g_Settings.key);
        return 0;
    case WM_COMMAND:
        if (OnCommand(window, LOWORD(wParam))) {
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

INT_PTR CALLBACK InfoDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    // Only IDOK closes the box; FALSE leaves every other message to the dialog manager.
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        EndDialog(dialog, 1);
        return TRUE;
    }
    return FALSE;
}
