// Times the list fills of the debugger dialog (template 102, shown) inside the
// process, and plain fills of its memory list beside them to show where the
// time goes: with redrawing on, with WM_SETREDRAW off, with LB_INITSTORAGE,
// in a list box like it but without a scroll bar, and in the hidden dialog. Each fill is timed with the paint that follows it.
//   debugger_benchmark [REPEATS]
// Prints its results; not a test. ./bench.sh runs it through cmake/wine-display.sh.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "Debugger.h"
#include "DialogHost.h"
#include "DialogTestHost.h"
#include "Machine.h"
#include "resource.h"

namespace {

// One list line for each byte from PROGRAM_START to the end of memory. The labels in main spell
// this number out as 3584 and must change with it.
constexpr int MEMORY_LINES = MEMORY_SIZE - PROGRAM_START;

// Seconds on the performance counter, whose starting point has no meaning: only differences
// between two calls do.
double Now()
{
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Handles the waiting messages, paints included, and returns once the queue is empty instead of
// blocking.
void Pump()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// Runs fill, then paints what it left invalid; prints both times.
void Measure(const char* what, HWND dialog, int repeats, const std::function<void()>& fill)
{
    std::vector<double> fills;
    std::vector<double> paints;
    for (int i = 0; i < repeats; ++i) {
        // Work left over from the previous run is done before the clock starts, so that it is not
        // counted in this one.
        Pump();
        const double start = Now();
        fill();
        const double filled = Now();
        // RDW_UPDATENOW paints the dialog and its children before the call returns. Without it,
        // the paint would wait in the queue and escape the second time.
        RedrawWindow(dialog, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        fills.push_back(filled - start);
        paints.push_back(Now() - filled);
    }
    // The two lists are sorted separately, so the medians printed together can come from different
    // runs. Of 3 runs the median is element 1; of 4 it is element 2, the upper of the middle two.
    // There must be at least one run, which main ensures.
    std::sort(fills.begin(), fills.end());
    std::sort(paints.begin(), paints.end());
    printf("%-48s fill median %8.4f s min %8.4f max %8.4f | paint median %.4f s (%d runs)\n", what,
           fills[fills.size() / 2], fills.front(), fills.back(), paints[paints.size() / 2], repeats);
    fflush(stdout);
}

// Fills the list with one message per byte of memory; the two flags choose which of the measured
// variants is run.
void FillMemoryPlainly(HWND list, bool redraw, bool reserve)
{
    if (!redraw) {
        SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    }
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    if (reserve) {
        // Takes the number of lines and the bytes for their text. A line such as "Adresse: 0x0200
        // = 0x00" has 22 characters, 23 with its null, so 24 bytes each are enough.
        SendMessageA(list, LB_INITSTORAGE, MEMORY_LINES, MEMORY_LINES * 24);
    }
    char line[256];
    for (int address = PROGRAM_START; address < MEMORY_SIZE; ++address) {
        snprintf(line, sizeof line, "Adresse: 0x%04x = 0x%02x", address, g_Machine.m_Memory[address]);
        // Index -1 appends at the end, and unlike LB_ADDSTRING this message does not sort.
        SendMessageA(list, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(line));
    }
    if (!redraw) {
        SendMessageA(list, WM_SETREDRAW, TRUE, 0);
        // Switching redraw back on does not repaint what changed meanwhile. Marking the list
        // invalid leaves that work to the timed paint.
        InvalidateRect(list, nullptr, TRUE);
    }
    SendMessageA(list, LB_SETCURSEL, 0, 0);
}

} // namespace

int main(int argc, char** argv)
{
    // atoi gives 0 for text that is no number, which is raised to one run.
    const int repeats = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    ResetHost();
    g_Machine.m_ProgramSize = 0;
    g_Machine.Reset();

    HWND dialog = CreateDialogParamA(DialogInstance(), MAKEINTRESOURCEA(IDD_DEBUGGER), DialogOwner(),
                                     DebuggerDialogProc, 0);
    if (!dialog) {
        printf("the dialog was not created\n");
        return 1;
    }
    ShowWindow(dialog, SW_SHOW);
    Pump();
    HWND memory = GetDlgItem(dialog, IDC_MEMORY);

    Measure("FillMemoryAndRegisterLists, no program", dialog, repeats,
            [&] { FillMemoryAndRegisterLists(dialog); });
    Measure("plain fill of 3584 lines, redraw on", dialog, repeats, [&] { FillMemoryPlainly(memory, true, false); });
    Measure("plain fill, LB_INITSTORAGE", dialog, repeats, [&] { FillMemoryPlainly(memory, true, true); });
    Measure("plain fill, WM_SETREDRAW off", dialog, repeats, [&] { FillMemoryPlainly(memory, false, false); });
    Measure("plain fill, WM_SETREDRAW off and LB_INITSTORAGE", dialog, repeats,
            [&] { FillMemoryPlainly(memory, false, true); });
    // The fill time of this case includes refilling and painting the list. The reset alone is
    // printed from inside, one line per run, ahead of the summary.
    Measure("LB_RESETCONTENT of 3584 lines", dialog, repeats, [&] {
        FillMemoryPlainly(memory, false, false);
        Pump();
        const double start = Now();
        SendMessageA(memory, LB_RESETCONTENT, 0, 0);
        printf("  (reset alone %.4f s)\n", Now() - start);
    });

    RECT place;
    GetWindowRect(memory, &place);
    // GetWindowRect gives screen coordinates, while a child window is placed in its parent's
    // client area. The rectangle is converted as two points, its corners.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
    // The style is copied from the memory list, so that the new list differs from it in style by
    // the scroll bar alone.
    const DWORD style = static_cast<DWORD>(GetWindowLongA(memory, GWL_STYLE)) & ~WS_VSCROLL;
    HWND bare = CreateWindowExA(0, "LISTBOX", nullptr, style, place.left, place.top, place.right - place.left,
                                place.bottom - place.top, dialog, nullptr, DialogInstance(), nullptr);
    // Both lists take the same place in the dialog, so the original is hidden while the other is
    // measured.
    ShowWindow(memory, SW_HIDE);
    Measure("plain fill, redraw on, list without WS_VSCROLL", dialog, repeats, [&] { FillMemoryPlainly(bare, true, false); });
    DestroyWindow(bare);
    ShowWindow(memory, SW_SHOW);

    ShowWindow(dialog, SW_HIDE);
    Pump();
    Measure("plain fill, redraw on, dialog hidden", dialog, repeats, [&] { FillMemoryPlainly(memory, true, false); });
    ShowWindow(dialog, SW_SHOW);
    Pump();

    // From here on memory holds a program up to its end. Read with the high byte first, each pair
    // is opcode A123, "mvi 0x0123" in the mnemonic table, so no line is an unrecognised opcode.
    g_Machine.m_ProgramSize = MAX_PROGRAM_SIZE;
    for (int address = PROGRAM_START; address < MEMORY_SIZE; address += 2) {
        g_Machine.m_Memory[address] = 0xA1;
        g_Machine.m_Memory[address + 1] = 0x23;
    }
    Measure("FillDisassemblyList, 3584-byte program", dialog, repeats, [&] { FillDisassemblyList(dialog); });

    DestroyWindow(dialog);
    return 0;
}
