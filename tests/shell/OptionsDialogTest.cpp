/*
 * Drives the options dialog through real windows, then checks g_Settings and what the test host
 * g_Host recorded: saves, renders, warnings and applied defaults. Modal tests build a DialogScript
 * first and then call OpenOptionsDialog; the steps run while that call waits, a step that returns
 * false is tried again, and the steps end by closing the dialog so that the checks after the call
 * can run. Other tests open the dialog modeless with Open and send messages directly. The key
 * capture window class has to be registered before a key button is pressed.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "DialogHost.h"
#include "DialogScript.h"
#include "DialogTestHost.h"
#include "OptionsDialog.h"
#include "resource.h"

namespace {


// The colour dialog's edit fields for red, green and blue.
constexpr int COLOR_RED_EDIT = 706;
constexpr int COLOR_GREEN_EDIT = 707;
constexpr int COLOR_BLUE_EDIT = 708;

// Compares the raw bytes, so a field added to Settings is covered without a change here; padding
// bytes, if there were any, would count as well.
bool SameSettings(const Settings& a, const Settings& b)
{
    return memcmp(&a, &b, sizeof a) == 0;
}

std::string ButtonText(HWND dialog, int id)
{
    return WindowText(GetDlgItem(dialog, id));
}

// Also the base of the parameterized fixtures, which share its set-up, its tear-down and the
// builders of script steps.
class OptionsDialog : public testing::Test {
protected:
    void SetUp() override
    {
        // The tests count saves, renders and warnings from zero and expect the default key
        // bindings, so this has to come before a test changes anything.
        ResetHost();
        m_Owner = DialogOwner();
        // Without the class a key button can only warn that its window could not be created.
        RegisterKeyCaptureClass();
    }

    void TearDown() override
    {
        if (m_Dialog) {
            DestroyWindow(m_Dialog);
        }
        // Windows refuses to unregister a class while a window of it exists, and a class left
        // behind would make the registration in the next SetUp fail. A capture window that a
        // failed test left open therefore goes first.
        if (HWND capture = FindWindowA("keyclass", nullptr)) {
            DestroyWindow(capture);
        }
        UnregisterKeyCaptureClass();
    }

    // Modeless, for looking at the dialog between commands.
    HWND Open()
    {
        m_Dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_OPTIONS), m_Owner,
                                      OptionsDialogProc, 0);
        // The ASSERT macros need a function that returns void; here a failed creation is reported
        // and the test goes on with a null handle.
        EXPECT_NE(m_Dialog, nullptr);
        return m_Dialog;
    }

    // Returns what the dialog procedure reports: handled or not.
    INT_PTR Press(int id)
    {
        // The procedure is called directly because SendMessage to a dialog gives the dialog's
        // message result, not the handled flag that the procedure returns.
        return OptionsDialogProc(m_Dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                                 reinterpret_cast<LPARAM>(GetDlgItem(m_Dialog, id)));
    }

    // A step that waits for the options dialog of the modal command.
    DialogScript::Step FindOptions(HWND* dialog)
    {
        return [this, dialog] {
            *dialog = FindThreadWindow("#32770", m_Owner);
            // Message boxes and the colour dialog have the class #32770 as well, so the title is
            // needed to tell the options dialog apart.
            return *dialog != nullptr && WindowText(*dialog) == "Optionen";
        };
    }

    // A step that waits for a message box owned by the dialog, keeps what it
    // shows, and presses the button.
    static DialogScript::Step AnswerBox(HWND* dialog, MessageBoxInfo* info, int button)
    {
        // The pointer is captured, not the handle: when the script is built the handle is still
        // null, and FindOptions fills it in during the run. The variables behind both pointers
        // must outlive the script.
        return [dialog, info, button] {
            HWND box = FindThreadWindow("#32770", *dialog);
            if (!box) {
                return false;
            }
            *info = ReadMessageBox(box);
            // The texts and icon are read before this click, since the box is gone once it has
            // been answered.
            Click(box, button);
            return true;
        };
    }

    HWND m_Owner = nullptr;
    // Set only by Open. It stays null in the modal tests, which keep the handle in a local
    // variable, so TearDown then has no dialog to destroy.
    HWND m_Dialog = nullptr;
};

// Bindings 3 and 4 hold the nearest values on either side of the range 0 to 255. Their labels must
// keep the prefix and leave the key name empty.
TEST_F(OptionsDialog, LabelsTheKeyButtonsWithTheBoundKeysAndShowsTheSpeed)
{
    g_Settings.key[3] = -1;    // only a hand-edited file holds these
    g_Settings.key[4] = 256;
    g_Settings.opcodesPerTick = 7;
    Open();
    const char* labels[16] = {
        "Taste 0: Einfg. / Keypad 0", "Taste 1: Ende / Keypad 1", "Taste 2: Runter / Keypad 2", "Taste 3: ",
        "Taste 4: ", "Taste 5: Keypad 5", "Taste 6: Rechts / Keypad 6", "Taste 7: Pos1 / Keypad 7",
        "Taste 8: Hoch / Keypad 8", "Taste 9: Bild hoch / Keypad 9", "Taste A: - / Keypad /",
        "Taste B: Keypad *", "Taste C: Keypad -", "Taste D: Keypad +", "Taste E: Enter", "Taste F: Entfernen",
    };
    // The control ids of the sixteen key buttons have to be consecutive, as the key's index is
    // added to the first id.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(ButtonText(m_Dialog, IDC_KEY0 + i), labels[i]);
    }
    HWND edit = GetDlgItem(m_Dialog, IDC_OPCODES);
    EXPECT_EQ(WindowText(edit), "7");
    EXPECT_EQ(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), 3);
}

// The text put into the speed field and the value that g_Settings and the save must hold after OK.
struct SpeedCase {
    const char* text;
    int stored;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SpeedCase; without it a failure would show the parameter as bytes.
void PrintTo(const SpeedCase& speed, std::ostream* out)
{
    *out << "field \"" << speed.text << "\"";
}

class OptionsDialogSpeed : public OptionsDialog, public testing::WithParamInterface<SpeedCase> {};

// The modal command with OK: the field is read, capped at 100, and saved.
TEST_P(OptionsDialogSpeed, OkStoresTheFieldCappedAt100AndSaves)
{
    // A setting that OK has no reason to touch; it must come through unchanged.
    g_Settings.backColorG = 33;
    HWND dialog = nullptr;
    DialogScript script({
        FindOptions(&dialog),
        [&] {
            // The limit of an edit field applies to typing, not to SetWindowTextA, so the four
            // characters of "0423" do reach the field.
            SetWindowTextA(GetDlgItem(dialog, IDC_OPCODES), GetParam().text);
            Click(dialog, IDOK);
            return true;
        },
    });
    OpenOptionsDialog();
    EXPECT_EQ(script.Failure(), "");
    EXPECT_EQ(g_Settings.opcodesPerTick, GetParam().stored);
    EXPECT_EQ(g_Settings.backColorG, 33);
    // Stops the test when nothing was saved, since the next line indexes the first save.
    ASSERT_EQ(g_Host.saves.size(), 1u);
    EXPECT_EQ(g_Host.saves[0].opcodesPerTick, GetParam().stored);
    ASSERT_EQ(g_Host.renders.size(), 1u);
}

// "0423" also shows which three characters count: "042" gives 42, whereas "423" would have been
// capped to 100.
INSTANTIATE_TEST_SUITE_P(Fields, OptionsDialogSpeed, testing::Values(
    SpeedCase{"42", 42},
    SpeedCase{"100", 100},
    SpeedCase{"150", 100},
    SpeedCase{"999", 100},
    SpeedCase{"", 0},          // unlimited
    SpeedCase{"0", 0},
    SpeedCase{"0423", 42}));   // only three characters are read

// Keys 2, 5 and 9 share one scan code, which makes three clashing pairs, and still a single box
// may appear. The one save shows that the warning does not stop OK.
TEST_F(OptionsDialog, DuplicateBindingWarnsOnceOwnedByTheDialogAndStillSaves)
{
    g_Settings.key[2] = g_Settings.key[9];
    g_Settings.key[5] = g_Settings.key[9];
    HWND dialog = nullptr;
    MessageBoxInfo box;
    DialogScript script({
        FindOptions(&dialog),
        [&] { Click(dialog, IDOK); return true; },
        AnswerBox(&dialog, &box, IDOK),
    });
    OpenOptionsDialog();
    EXPECT_EQ(script.Failure(), "");
    EXPECT_EQ(box.text, "Multiple Tastenbelegungen gefunden.");
    EXPECT_EQ(box.caption, ProgramTitle());
    EXPECT_EQ(box.owner, dialog);
    EXPECT_TRUE(box.hasOk);
    EXPECT_FALSE(box.hasYesNo);
    EXPECT_EQ(box.icon, LoadIconA(nullptr, IDI_WARNING));
    EXPECT_EQ(g_Host.saves.size(), 1u);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(FindThreadWindow("#32770", nullptr), nullptr) << "a second box or the dialog is still open";
}

TEST_F(OptionsDialog, CancelPutsBackEverySettingAndRedrawsInTheOldColours)
{
    g_Settings.sound = 0;
    const Settings before = g_Settings;
    HWND dialog = nullptr;
    DialogScript script({
        FindOptions(&dialog),
        [&] {
            // These go straight into g_Settings while the dialog is open, where a captured key or
            // a chosen colour is stored too. Cancel thus has to restore values that were already
            // in effect.
            g_Settings.key[0] = 30;
            g_Settings.backColorR = 200;
            g_Settings.pixelColorB = 1;
            Click(dialog, IDCANCEL);
            return true;
        },
    });
    OpenOptionsDialog();
    EXPECT_EQ(script.Failure(), "");
    EXPECT_TRUE(SameSettings(g_Settings, before));
    EXPECT_TRUE(g_Host.saves.empty());
    ASSERT_EQ(g_Host.renders.size(), 1u);
    // A render is recorded with the settings of its moment, so this proves that the old values
    // were back before the redraw.
    EXPECT_TRUE(SameSettings(g_Host.renders[0], before));
}

// Answering Yes applies the defaults and saves them at once. Cancel then restores the values from
// the opening of the dialog in memory without a second save: the speed is 50 again in g_Settings
// while the save holds the defaults.
TEST_F(OptionsDialog, CancelAfterDefaultsRestoresMemoryButTheDefaultsAreSaved)
{
    g_Settings.opcodesPerTick = 50;
    g_Settings.key[7] = 16;
    g_Settings.sound = 0;
    const Settings before = g_Settings;
    HWND dialog = nullptr;
    MessageBoxInfo box;
    std::string speedShown;
    std::string labelShown;
    DialogScript script({
        FindOptions(&dialog),
        [&] { Click(dialog, IDC_DEFAULTS); return true; },
        AnswerBox(&dialog, &box, IDYES),
        [&] {
            // The box may have been answered before the dialog has acted on it; reading the
            // controls too early would give the old speed and label.
            if (g_Host.defaultsApplied == 0) {
                return false;
            }
            speedShown = WindowText(GetDlgItem(dialog, IDC_OPCODES));
            labelShown = ButtonText(dialog, IDC_KEY0 + 7);
            Click(dialog, IDCANCEL);
            return true;
        },
    });
    OpenOptionsDialog();
    EXPECT_EQ(script.Failure(), "");
    // The literal is split because a hex escape takes in all hex digits that follow it, and the c
    // of "chten" is one.
    EXPECT_EQ(box.text, "Sind Sie sicher, dass Sie die Standardeinstellungen wiederherstellen m\xf6" "chten?");
    EXPECT_EQ(box.caption, ProgramTitle());
    EXPECT_EQ(box.owner, dialog);
    EXPECT_TRUE(box.hasYesNo);
    EXPECT_EQ(box.icon, nullptr);
    EXPECT_EQ(g_Host.defaultsApplied, 1);
    EXPECT_EQ(speedShown, "15");
    EXPECT_EQ(labelShown, "Taste 7: Pos1 / Keypad 7");
    ASSERT_EQ(g_Host.saves.size(), 1u);
    EXPECT_TRUE(SameSettings(g_Host.saves[0], DefaultSettings()));
    // Drawn once with the defaults, then again with the restored values.
    ASSERT_EQ(g_Host.renders.size(), 2u);
    EXPECT_TRUE(SameSettings(g_Host.renders[0], DefaultSettings()));
    EXPECT_TRUE(SameSettings(g_Settings, before));
    EXPECT_TRUE(SameSettings(g_Host.renders[1], before));
}

TEST_F(OptionsDialog, DefaultsAnsweredNoChangeNothing)
{
    g_Settings.opcodesPerTick = 50;
    const Settings before = g_Settings;
    HWND dialog = nullptr;
    MessageBoxInfo box;
    DialogScript script({
        FindOptions(&dialog),
        [&] { Click(dialog, IDC_DEFAULTS); return true; },
        AnswerBox(&dialog, &box, IDNO),
        [&] {
            // The field must still show the old speed, because OK reads it back: 50 is stored over
            // 50, which is why the settings can equal the earlier copy at the end.
            EXPECT_EQ(WindowText(GetDlgItem(dialog, IDC_OPCODES)), "50");
            Click(dialog, IDOK);
            return true;
        },
    });
    OpenOptionsDialog();
    EXPECT_EQ(script.Failure(), "");
    EXPECT_TRUE(box.hasYesNo);
    EXPECT_EQ(g_Host.defaultsApplied, 0);
    EXPECT_TRUE(SameSettings(g_Settings, before));
}

// A key of the keypad by its index, the scan code sent for it and the label its button must show
// afterwards.
struct Capture {
    int keypadKey;
    int scanCode;
    const char* label;
};

void PrintTo(const Capture& capture, std::ostream* out)
{
    *out << "key " << capture.keypadKey << " captures scan code " << capture.scanCode;
}

class OptionsDialogCapture : public OptionsDialog, public testing::WithParamInterface<Capture> {};

TEST_P(OptionsDialogCapture, KeyButtonCapturesTheNextKeyDown)
{
    Open();
    const int button = IDC_KEY0 + GetParam().keypadKey;
    EXPECT_EQ(Press(button), TRUE);

    HWND capture = FindThreadWindow("keyclass", m_Dialog);
    ASSERT_NE(capture, nullptr);
    // The capture window is modeless, so Press has already returned; disabling the dialog is what
    // keeps a second capture from being started meanwhile.
    EXPECT_FALSE(IsWindowEnabled(m_Dialog));
    // These two globals tell the capture window which dialog to update and which binding the next
    // key is for.
    EXPECT_EQ(g_OptionsDialog, m_Dialog);
    EXPECT_EQ(g_CaptureKeyIndex, GetParam().keypadKey);

    // Anything but a key-down leaves it waiting.
    SendMessageA(capture, WM_KEYUP, 0, 0xC0000001 | 30 << 16);
    // In lParam the low word is the repeat count and bits 16 to 23 are the scan code. Alt arrives
    // as a system key-down, which must not count as the awaited key.
    SendMessageA(capture, WM_SYSKEYDOWN, VK_MENU, 1 | 56 << 16);
    EXPECT_TRUE(IsWindow(capture));

    // The extended-key flag (bit 24) is not part of the scan code.
    EXPECT_EQ(SendMessageA(capture, WM_KEYDOWN, 0, 1 | GetParam().scanCode << 16 | 1 << 24), 0);
    // SendMessageA returns after the message was handled, so the window must be gone and the
    // dialog usable without a message loop in between.
    EXPECT_FALSE(IsWindow(capture));
    EXPECT_TRUE(IsWindowEnabled(m_Dialog));
    // wParam was 0, so the binding comes from lParam alone. For scan code 255 the message carries
    // 0x01FF0001, whose high word is 511; just its low 8 bits may be stored.
    EXPECT_EQ(g_Settings.key[GetParam().keypadKey], GetParam().scanCode);
    EXPECT_EQ(ButtonText(m_Dialog, button), GetParam().label);
    EXPECT_TRUE(g_Host.warnings.empty());
}

// Codes 87, 29 and 255 are stored like the others although they have no key name, so their labels
// end after the colon.
INSTANTIATE_TEST_SUITE_P(Keys, OptionsDialogCapture, testing::Values(
    Capture{8, 72, "Taste 8: Hoch / Keypad 8"},    // the Up arrow
    Capture{0, 1, "Taste 0: Escape"},
    Capture{14, 28, "Taste E: Enter"},
    Capture{15, 87, "Taste F: "},                   // F11
    Capture{3, 29, "Taste 3: "},                    // Ctrl
    Capture{10, 255, "Taste A: "}));

// Alt+F4 (the system turns it into a close command, posted) and a close
// message leave the capture window waiting and the dialog disabled; the next
// key still ends the capture.
TEST_F(OptionsDialog, CaptureWindowCannotBeClosed)
{
    Open();
    Press(IDC_KEY0 + 4);
    HWND capture = FindThreadWindow("keyclass", m_Dialog);
    ASSERT_NE(capture, nullptr);

    // Bit 29 is the context code, which is set while Alt is held down.
    const LPARAM altDown = 1 | 1 << 29;
    SendMessageA(capture, WM_SYSKEYDOWN, VK_F4, altDown | 62 << 16);
    // The two top bits mark a key that was down and is now released, as in a real key-up.
    SendMessageA(capture, WM_SYSKEYUP, VK_F4, altDown | 62 << 16 | 0xC0000000);
    SendMessageA(capture, WM_CLOSE, 0, 0);
    MSG message;
    // The close command from Alt+F4 waits in the queue; without this loop the checks below would
    // run before it had any effect.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageA(&message);
    }
    ASSERT_TRUE(IsWindow(capture));
    EXPECT_FALSE(IsWindowEnabled(m_Dialog));

    SendMessageA(capture, WM_KEYDOWN, 'B', 1 | 48 << 16);
    EXPECT_FALSE(IsWindow(capture));
    EXPECT_TRUE(IsWindowEnabled(m_Dialog));
    EXPECT_EQ(ButtonText(m_Dialog, IDC_KEY0 + 4), "Taste 4: b");
}

TEST_F(OptionsDialog, CaptureWindowSitsInsideTheDialogAndShowsItsPrompt)
{
    Open();
    Press(IDC_KEY0 + 2);
    HWND capture = FindThreadWindow("keyclass", m_Dialog);
    ASSERT_NE(capture, nullptr);
    char className[32];
    GetClassNameA(capture, className, sizeof className);
    EXPECT_STREQ(className, "keyclass");
    EXPECT_EQ(GetWindowLongA(capture, GWL_STYLE) & WS_CAPTION, 0);
    EXPECT_NE(GetWindowLongA(capture, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
    // The template's position places the client area, relative to the owner's.
    RECT expected = {60, 59, 0, 0};
    // The template counts in dialog units, whose size in pixels depends on the dialog's font, so
    // the conversion has to use the capture window itself.
    MapDialogRect(capture, &expected);
    POINT wanted = {expected.left, expected.top};
    ClientToScreen(m_Dialog, &wanted);
    // Both corners are compared in screen coordinates, as the two client areas have different
    // origins.
    POINT origin = {0, 0};
    ClientToScreen(capture, &origin);
    EXPECT_EQ(origin.x, wanted.x);
    EXPECT_EQ(origin.y, wanted.y);
    HWND prompt = GetWindow(capture, GW_CHILD);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(WindowText(prompt), "Taste dr\xfc" "cken...");
}

TEST_F(OptionsDialog, CaptureWindowThatCannotBeCreatedWarnsAndKeepsTheBinding)
{
    Open();
    // No capture window exists yet, so the class can be removed, and creating the window then
    // fails when the button is pressed.
    UnregisterKeyCaptureClass();
    const int before = g_Settings.key[6];
    EXPECT_EQ(Press(IDC_KEY0 + 6), TRUE);
    EXPECT_EQ(g_Host.warnings, std::vector<std::string>{"Konnte Dialog nicht erzeugen!"});
    // There is no capture window that could enable the dialog again, so a disabled dialog would
    // stay that way.
    EXPECT_TRUE(IsWindowEnabled(m_Dialog));
    EXPECT_EQ(g_Settings.key[6], before);
    EXPECT_EQ(ButtonText(m_Dialog, IDC_KEY0 + 6), "Taste 6: Rechts / Keypad 6");
}

// The speed field is a real control without a command of its own, and IDC_KEYF + 1 is the first id
// past the key buttons, which tests the upper end of their range.
TEST_F(OptionsDialog, UnknownCommandsAndMessagesAreNotHandled)
{
    Open();
    EXPECT_EQ(Press(IDC_OPCODES), FALSE);
    EXPECT_EQ(Press(IDC_KEYF + 1), FALSE);
    EXPECT_EQ(OptionsDialogProc(m_Dialog, WM_TIMER, 0, 0), FALSE);
}

// Pointers to the members let one test body serve the background and the pixel colour.
struct ColorCase {
    int button;
    int32_t Settings::*red;
    int32_t Settings::*green;
    int32_t Settings::*blue;
};

void PrintTo(const ColorCase& color, std::ostream* out)
{
    *out << "button " << color.button;
}

class OptionsDialogColor : public OptionsDialog, public testing::WithParamInterface<ColorCase> {};

// The colour dialog opens on the current colour (low 8 bits of each field)
// and a chosen colour is drawn before the options dialog closes.
TEST_P(OptionsDialogColor, ChosenColourIsStoredAndDrawnAtOnce)
{
    g_Settings.*GetParam().red = 10;
    g_Settings.*GetParam().green = 300;   // drawn as 44
    g_Settings.*GetParam().blue = 30;
    HWND dialog = nullptr;
    int shown[3] = {};
    size_t rendersBeforeOk = 0;
    DialogScript script({
        FindOptions(&dialog),
        [&] { Click(dialog, GetParam().button); return true; },
        [&] {
            HWND chooser = FindThreadWindow("#32770", dialog);
            // The window can be found before its controls exist, so the step also waits for the
            // first edit field.
            if (!chooser || !GetDlgItem(chooser, COLOR_RED_EDIT)) {
                return false;
            }
            shown[0] = GetDlgItemInt(chooser, COLOR_RED_EDIT, nullptr, FALSE);
            shown[1] = GetDlgItemInt(chooser, COLOR_GREEN_EDIT, nullptr, FALSE);
            shown[2] = GetDlgItemInt(chooser, COLOR_BLUE_EDIT, nullptr, FALSE);
            SetDlgItemInt(chooser, COLOR_RED_EDIT, 1, FALSE);
            SetDlgItemInt(chooser, COLOR_GREEN_EDIT, 2, FALSE);
            SetDlgItemInt(chooser, COLOR_BLUE_EDIT, 250, FALSE);
            Click(chooser, IDOK);
            return true;
        },
        [&] {
            // The colour is stored once the chooser has closed, so OK has to wait for that.
            if (FindThreadWindow("#32770", dialog)) {
                return false;
            }
            // Counted before OK, which draws once more; afterwards the render for the chosen
            // colour could not be told from that one.
            rendersBeforeOk = g_Host.renders.size();
            Click(dialog, IDOK);
            return true;
        },
    });
    OpenOptionsDialog();
    EXPECT_EQ(script.Failure(), "");
    EXPECT_EQ(shown[0], 10);
    // 300 is 256 + 44, so its low 8 bits are 44.
    EXPECT_EQ(shown[1], 44);
    EXPECT_EQ(shown[2], 30);
    EXPECT_EQ(g_Settings.*GetParam().red, 1);
    EXPECT_EQ(g_Settings.*GetParam().green, 2);
    EXPECT_EQ(g_Settings.*GetParam().blue, 250);
    ASSERT_EQ(rendersBeforeOk, 1u);
    EXPECT_EQ(g_Host.renders[0].*GetParam().blue, 250);
}

INSTANTIATE_TEST_SUITE_P(Buttons, OptionsDialogColor, testing::Values(
    ColorCase{IDC_BACKCOLOR, &Settings::backColorR, &Settings::backColorG, &Settings::backColorB},
    ColorCase{IDC_PIXELCOLOR, &Settings::pixelColorR, &Settings::pixelColorG, &Settings::pixelColorB}));

TEST_F(OptionsDialog, CancelledColourDialogChangesNothing)
{
    const Settings before = g_Settings;
    HWND dialog = nullptr;
    DialogScript script({
        FindOptions(&dialog),
        [&] { Click(dialog, IDC_PIXELCOLOR); return true; },
        [&] {
            HWND chooser = FindThreadWindow("#32770", dialog);
            if (!chooser) {
                return false;
            }
            Click(chooser, IDCANCEL);
            return true;
        },
        [&] {
            if (FindThreadWindow("#32770", dialog)) {
                return false;
            }
            // Has to be checked before the click on OK, which renders by itself.
            EXPECT_TRUE(g_Host.renders.empty());
            Click(dialog, IDOK);
            return true;
        },
    });
    OpenOptionsDialog();
    EXPECT_EQ(script.Failure(), "");
    EXPECT_TRUE(SameSettings(g_Settings, before));
}

// Does not use the fixture, whose SetUp would already have registered the class, so that the first
// registration here would fail.
TEST(KeyCaptureClass, IsRegisteredOnceWithTheDialogWindowBytes)
{
    ResetHost();
    RegisterKeyCaptureClass();
    WNDCLASSA windowClass = {};
    ASSERT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), "keyclass", &windowClass));
    EXPECT_EQ(windowClass.style, static_cast<UINT>(CS_HREDRAW | CS_VREDRAW));
    EXPECT_EQ(windowClass.lpfnWndProc, KeyCaptureWindowProc);
    EXPECT_EQ(windowClass.cbClsExtra, 0);
    // A window made from a dialog template with its own class keeps the dialog manager's data in
    // these extra bytes.
    EXPECT_EQ(windowClass.cbWndExtra, DLGWINDOWEXTRA);
    // Windows takes a system colour as a brush when 1 is added to its index, which keeps index 0
    // apart from a null brush.
    EXPECT_EQ(windowClass.hbrBackground, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    EXPECT_EQ(windowClass.hCursor, LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(windowClass.lpszMenuName, nullptr);

    try {
        RegisterKeyCaptureClass();
        ADD_FAILURE() << "registering the class twice did not fail";
    } catch (const FatalErrorThrown& error) {
        EXPECT_STREQ(error.what(), "Konnte Anwendung nicht initialisieren!");
    }

    // Leaves the class unregistered, so that fixture tests running later can register it again.
    UnregisterKeyCaptureClass();
    EXPECT_FALSE(GetClassInfoA(GetModuleHandleA(nullptr), "keyclass", &windowClass));
}

} // namespace
