/*
 * Edits g_Settings in place from a modal dialog: colours, key bindings and the instruction rate.
 * OpenOptionsDialog keeps a snapshot that Cancel puts back; OK reads the rate field, stores the
 * settings and closes. A key button disables the dialog and opens a modeless capture window, whose
 * procedure writes the next scan code into the binding, relabels the button and enables the dialog
 * again. RegisterKeyCaptureClass must have run before a key button is pressed.
 */
#include "OptionsDialog.h"

#include <commdlg.h>

#include <cstdio>
#include <cstdlib>

#include "DialogHost.h"
#include "KeyNames.h"
#include "Machine.h"
#include "MachineHost.h"
#include "Settings.h"
#include "resource.h"

// These two carry the target of a capture from OnKeyButton to KeyCaptureWindowProc, which receives
// no parameter of its own for it.
int g_CaptureKeyIndex;
HWND g_OptionsDialog;

namespace {

const char KEY_CAPTURE_CLASS[] = "keyclass";
const char KEY_CAPTURE_TEMPLATE[] = "KEYCLASS";

constexpr int MAX_OPCODES_PER_TICK = 100;

void LabelKeyButton(HWND dialog, int keypadKey)
{
    char label[KEY_LABEL_SIZE];
    FormatKeyLabel(label, sizeof label, keypadKey, g_Settings.key[keypadKey]);
    SetWindowTextA(GetDlgItem(dialog, IDC_KEY0 + keypadKey), label);
}

void LabelKeyButtons(HWND dialog)
{
    for (int i = 0; i < KEY_COUNT; ++i) {
        LabelKeyButton(dialog, i);
    }
}

void ShowOpcodesPerTick(HWND dialog)
{
    char text[16];
    snprintf(text, sizeof text, "%d", static_cast<int>(g_Settings.opcodesPerTick));
    SendMessageA(GetDlgItem(dialog, IDC_OPCODES), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

bool HasDuplicateBinding()
{
    for (int i = 0; i < KEY_COUNT; ++i) {
        for (int j = 0; j < KEY_COUNT; ++j) {
            if (j != i && g_Settings.key[i] == g_Settings.key[j]) {
                return true;
            }
        }
    }
    return false;
}

void OnOk(HWND dialog)
{
    // This only warns: the duplicate bindings are still stored and the dialog still closes.
    if (HasDuplicateBinding()) {
        MessageBoxA(dialog, "Multiple Tastenbelegungen gefunden.", ProgramTitle(), MB_OK | MB_ICONWARNING);
    }

    // Room for three digits and the null, matching the limit of 3 set on the field in
    // WM_INITDIALOG.
    char text[4];
    SendMessageA(GetDlgItem(dialog, IDC_OPCODES), WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    // An empty field reads as 0, and 250 is capped to 100 below.
    int opcodesPerTick = atoi(text);
    g_Settings.opcodesPerTick = opcodesPerTick > MAX_OPCODES_PER_TICK ? MAX_OPCODES_PER_TICK : opcodesPerTick;

    StoreSettings();
    EndDialog(dialog, IDOK);
}

void ChooseSettingColor(HWND dialog, int32_t* red, int32_t* green, int32_t* blue)
{
    // Zeroed on each call, so custom colours mixed in the chooser are forgotten when it closes.
    COLORREF customColors[16] = {};
    CHOOSECOLORA choice = {};
    choice.lStructSize = sizeof choice;
    choice.hwndOwner = dialog;
    // Only the low byte of a component counts, as in drawing: a stored 300 opens as 44.
    choice.rgbResult = RGB(*red & 0xFF, *green & 0xFF, *blue & 0xFF);
    choice.lpCustColors = customColors;
    choice.Flags = CC_RGBINIT | CC_FULLOPEN;
    if (!ChooseColorA(&choice)) {
        return;
    }
    *red = GetRValue(choice.rgbResult);
    *green = GetGValue(choice.rgbResult);
    *blue = GetBValue(choice.rgbResult);
    // The new colour is already in g_Settings, so it can be shown while the dialog is still open.
    RenderDisplay();
}

void OnDefaults(HWND dialog)
{
    if (MessageBoxA(dialog, "Sind Sie sicher, dass Sie die Standardeinstellungen wiederherstellen m\xf6" "chten?",
                    ProgramTitle(), MB_YESNO) != IDYES) {
        return;
    }
    RestoreDefaultSettings();
    // The button labels and the rate field hold copies of the settings and must be rewritten after
    // the change.
    LabelKeyButtons(dialog);
    ShowOpcodesPerTick(dialog);
    RenderDisplay();
}

void OnKeyButton(HWND dialog, int keypadKey)
{
    // The capture window is modeless, so the dialog is disabled by hand to keep a second capture
    // from starting.
    EnableWindow(dialog, FALSE);
    g_OptionsDialog = dialog;
    g_CaptureKeyIndex = keypadKey;
    // No dialog procedure is passed: the keys reach KeyCaptureWindowProc through the window class,
    // which the template has to name.
    if (!CreateDialogParamA(GetModuleHandleA(nullptr), KEY_CAPTURE_TEMPLATE, dialog, nullptr, 0)) {
        ShowWarning("Konnte Dialog nicht erzeugen!");
        // With no capture window there is nothing else that would enable the dialog again.
        EnableWindow(dialog, TRUE);
    }
}

} // namespace

void OpenOptionsDialog()
{
    const Settings snapshot = g_Settings;
    INT_PTR result =
        DialogBoxParamA(DialogInstance(), MAKEINTRESOURCEA(IDD_OPTIONS), DialogOwner(), OptionsDialogProc, 0);
    if (result == IDCANCEL) {
        // Colours and bindings change while the dialog is open, so cancelling has to copy the
        // whole record back.
        g_Settings = snapshot;
    } else {
        // Any other result lands here, even that of a dialog that could not be opened; the two
        // rates are then equal.
        g_Machine.ChooseOpcodesPerTick(snapshot.opcodesPerTick, g_Settings.opcodesPerTick);
    }
    RenderDisplay();
}

INT_PTR CALLBACK OptionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        LabelKeyButtons(dialog);
        SendMessageA(GetDlgItem(dialog, IDC_OPCODES), EM_LIMITTEXT, 3, 0);
        ShowOpcodesPerTick(dialog);
        return TRUE;
    }
    if (message != WM_COMMAND) {
        return FALSE;
    }

    int command = LOWORD(wParam);
    switch (command) {
    case IDOK:
        OnOk(dialog);
        return TRUE;
    case IDCANCEL:
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    case IDC_BACKCOLOR:
        ChooseSettingColor(dialog, &g_Settings.backColorR, &g_Settings.backColorG, &g_Settings.backColorB);
        return TRUE;
    case IDC_PIXELCOLOR:
        ChooseSettingColor(dialog, &g_Settings.pixelColorR, &g_Settings.pixelColorG, &g_Settings.pixelColorB);
        return TRUE;
    case IDC_DEFAULTS:
        OnDefaults(dialog);
        return TRUE;
    default:
        if (command >= IDC_KEY0 && command <= IDC_KEYF) {
            // The button ids are consecutive: 1012 minus 1009 is keypad key 3.
            OnKeyButton(dialog, command - IDC_KEY0);
            return TRUE;
        }
        return FALSE;
    }
}

LRESULT CALLBACK KeyCaptureWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only a key ends the capture: the system keys (Alt+F4 would close the
    // window, F10 and Alt enter menu mode) and close requests are swallowed,
    // or the options dialog would stay disabled with nothing left to enable it.
    if (message == WM_SYSKEYDOWN || message == WM_SYSKEYUP || message == WM_CLOSE) {
        return 0;
    }
    if (message != WM_KEYDOWN) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    // These are the same bits that the main window passes to SetKey; the two extractions must stay
    // alike for a stored binding to match a pressed key.
    int scanCode = static_cast<int>((lParam >> 16) & 0xFF);
    g_Settings.key[g_CaptureKeyIndex] = scanCode;
    LabelKeyButton(g_OptionsDialog, g_CaptureKeyIndex);
    // Enabled before the capture window goes: if its owner were still disabled at that point,
    // Windows would activate some other window.
    EnableWindow(g_OptionsDialog, TRUE);
    DestroyWindow(window);
    return 0;
}

void RegisterKeyCaptureClass()
{
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = KeyCaptureWindowProc;
    // The dialog manager keeps its own data in these extra bytes, which a class used for a dialog
    // must reserve.
    windowClass.cbWndExtra = DLGWINDOWEXTRA;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_QUORIX));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // A system colour is given as its index plus one, which keeps index 0 distinct from a null
    // brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = KEY_CAPTURE_CLASS;
    if (!RegisterClassA(&windowClass)) {
        FatalError("Konnte Anwendung nicht initialisieren!");
    }
}

void UnregisterKeyCaptureClass()
{
    UnregisterClassA(KEY_CAPTURE_CLASS, GetModuleHandleA(nullptr));
}
