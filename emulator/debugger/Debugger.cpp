#include "Debugger.h"

#include <cstdio>

#include "DialogHost.h"
#include "Disassembler.h"
#include "Machine.h"
#include "resource.h"

namespace {

constexpr size_t LINE_SIZE = 256;

void AppendLine(HWND list, const char* line)
{
    // Inserting at the end keeps the order of the lines although the lists sort.
    SendMessageA(list, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(line));
}

// A visible list box redraws its scroll bar after every appended line, which under
// Wine made a refill of 3584 lines take seconds: it is drawn once, when it is full.
void BeginFill(HWND list)
{
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
}

void EndFill(HWND list)
{
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

void SelectProgramCounter(HWND dialog)
{
    HWND list = GetDlgItem(dialog, IDC_DISASSEMBLY);
    int lineCount = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(DisassemblySelection(g_Machine.m_PC, lineCount)), 0);
}

} // namespace

int DisassemblySelection(int pc, int lineCount)
{
    // A pc outside the listed lines clears the selection rather than leaving a
    // stale line marked as the next instruction.
    int offset = pc - PROGRAM_START;
    if (offset < 0 || offset / 2 >= lineCount) {
        return -1;
    }
    return offset / 2;
}

INT_PTR ShowDebugger()
{
    return DialogBoxParamA(DialogInstance(), MAKEINTRESOURCEA(IDD_DEBUGGER), DialogOwner(), DebuggerDialogProc, 0);
}

INT_PTR CALLBACK DebuggerDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        FillDisassemblyList(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDC_DEBUG_RESET:
            g_Machine.Reset();
            FillDisassemblyList(dialog);
            return TRUE;
        case IDC_DEBUG_STEP:
            // The disassembly is not refilled: a step only moves the selection.
            RunTick(true);
            SelectProgramCounter(dialog);
            FillMemoryAndRegisterLists(dialog);
            return TRUE;
        default:
            // Includes IDCANCEL: Escape does not close the debugger.
            return FALSE;
        }
    default:
        return FALSE;
    }
}

void FillDisassemblyList(HWND dialog)
{
    HWND list = GetDlgItem(dialog, IDC_DISASSEMBLY);
    BeginFill(list);
    char line[LINE_SIZE];
    for (int address = PROGRAM_START; address < PROGRAM_START + g_Machine.m_ProgramSize; address += 2) {
        const uint16_t opcode = g_Machine.WordAt(address);
        DisassembleOpcode(opcode);
        snprintf(line, sizeof line, "Adresse: 0x%04x = 0x%04x, %s", address, opcode, g_OpcodeText);
        AppendLine(list, line);
    }
    EndFill(list);
    SelectProgramCounter(dialog);
    FillMemoryAndRegisterLists(dialog);
}

void FillMemoryAndRegisterLists(HWND dialog)
{
    char line[LINE_SIZE];

    HWND memory = GetDlgItem(dialog, IDC_MEMORY);
    BeginFill(memory);
    for (int address = PROGRAM_START + g_Machine.m_ProgramSize; address < g_Machine.MemorySize(); ++address) {
        snprintf(line, sizeof line, "Adresse: 0x%04x = 0x%02x", address, g_Machine.m_Memory[address]);
        AppendLine(memory, line);
    }
    EndFill(memory);
    SendMessageA(memory, LB_SETCURSEL, 0, 0);

    HWND registers = GetDlgItem(dialog, IDC_REGISTERS);
    BeginFill(registers);
    for (int i = 0; i < REGISTER_COUNT; ++i) {
        snprintf(line, sizeof line, "v%x    = 0x%02x", i, g_Machine.m_V[i]);
        AppendLine(registers, line);
    }
    snprintf(line, sizeof line, "index = 0x%04x", g_Machine.m_I);
    AppendLine(registers, line);
    EndFill(registers);
    SendMessageA(registers, LB_SETCURSEL, 0, 0);
}
