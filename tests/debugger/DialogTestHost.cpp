/*
 * Stands in for the program around the dialogs: it supplies the owner window and writes ticks,
 * renders and saves into g_Host for the tests to check. ResetHost has to run before a dialog
 * opens, as it creates that window and clears the record.
 */
#include "DialogTestHost.h"

#include <windows.h>

#include "ClientArea.h"
#include "DialogHost.h"
#include "MachineHost.h"

DialogHostRecord g_Host;

namespace {

const char MAIN_WINDOW_CLASS[] = "QuorixTestMain";
// Not the program's own title: a box captioned with it was captioned through the seam.
const char TEST_PROGRAM_TITLE[] = "Quorix dialog tests";

HWND s_MainWindow;

} // namespace

HostRecord& RecordedHost()
{
    // The same object seen as its base, so one reset clears what both sides recorded.
    return g_Host;
}

Settings DefaultSettings()
{
    // The defaults can only be had by writing them into g_Settings, so the current values are put
    // back afterwards.
    const Settings saved = g_Settings;
    StoreDefaultSettings();
    const Settings defaults = g_Settings;
    g_Settings = saved;
    return defaults;
}

void ResetHost()
{
    // Also drops the onTick hook, whose captures may belong to a finished test.
    g_Host = DialogHostRecord();
    g_Settings = DefaultSettings();
    if (s_MainWindow) {
        return;
    }
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = MAIN_WINDOW_CLASS;
    RegisterClassA(&windowClass);
    const DWORD style = WS_OVERLAPPED | WS_CAPTION;
    RECT rect = {0, 0, CLIENT_WIDTH, CLIENT_HEIGHT};
    // Grows the rectangle by frame and caption; left and top turn negative, hence the subtractions
    // below.
    AdjustWindowRectEx(&rect, style, FALSE, 0);
    s_MainWindow = CreateWindowExA(0, MAIN_WINDOW_CLASS, TEST_PROGRAM_TITLE, style, 50, 50, rect.right - rect.left,
                                   rect.bottom - rect.top, nullptr, nullptr, instance, nullptr);
    if (!s_MainWindow) {
        FatalError("test main window not created (is there an X display?)");
    }
    ShowWindow(s_MainWindow, SW_SHOWNORMAL);
}

HWND DialogOwner()
{
    return s_MainWindow;
}

HINSTANCE DialogInstance()
{
    return GetModuleHandleA(nullptr);
}

void RunTick(bool singleStep)
{
    // Recorded before the hook runs, so the hook already sees its own tick.
    g_Host.ticks.push_back(singleStep);
    if (g_Host.onTick) {
        g_Host.onTick();
    }
}

void RenderDisplay()
{
    g_Host.renders.push_back(g_Settings);
}

const char* ProgramTitle()
{
    return TEST_PROGRAM_TITLE;
}

void StoreSettings()
{
    g_Host.saves.push_back(g_Settings);
}

void RestoreDefaultSettings()
{
    ++g_Host.defaultsApplied;
    g_Settings = DefaultSettings();
    // A restore therefore adds an entry to saves as well as to defaultsApplied.
    StoreSettings();
}
