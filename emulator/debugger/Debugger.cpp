#include "Debugger.h"

#include <cstdio>

#include "DialogHost.h"
#include "Disassembler.h"
#include "Machine.h"
#include "XoChipDisassembler.h"
#include "resource.h"

namespace {

constexpr size_t LINE_SIZE = 256;

int AppendLine(HWND list, const char* line)
{
    // Inserting at the end keeps the order of the lines although the lists sort.
    return static_cast<int>(SendMessageA(list, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(line)));
}

bool RunsXoChip()
{
    return g_Machine.m_InstructionSet == InstructionSet::XoChip;
}

// An XO-CHIP line holds two or four bytes: each keeps its address and length
// as its item data, which the selection looks up.
LPARAM LineData(int address, unsigned length)
{
    return static_cast<LPARAM>(static_cast<unsigned>(address) | length << 16);
}

int LineAddress(LRESULT data)
{
    return static_cast<int>(data & 0xFFFF);
}

int LineEnd(LRESULT data)
{
    return LineAddress(data) + static_cast<int>(static_cast<unsigned>(data) >> 16);
}

// The line whose bytes hold pc, by the addresses of the lines, which rise;
// -1 outside them.
int XoChipSelection(HWND list, int pc, int lineCount)
{
    int low = 0;
    int high = lineCount;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (LineAddress(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(middle), 0)) <= pc) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    if (low == 0 || pc >= LineEnd(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(low - 1), 0))) {
        return -1;
    }
    return low - 1;
}

void FillClassicDisassembly(HWND list)
{
    char line[LINE_SIZE];
    for (int address = PROGRAM_START; address < PROGRAM_START + g_Machine.m_ProgramSize; address += 2) {
        const uint16_t opcode = g_Machine.WordAt(address);
        DisassembleOpcode(opcode);
        snprintf(line, sizeof line, "Adresse: 0x%04x = 0x%04x, %s", address, opcode, g_OpcodeText);
        AppendLine(list, line);
    }
}

// F000 NNNN is one line of its four bytes, its opcode the two words.
void FillXoChipDisassembly(HWND list)
{
    char line[LINE_SIZE];
    char text[LINE_SIZE];
    int length = 2;
    for (int address = PROGRAM_START; address < PROGRAM_START + g_Machine.m_ProgramSize; address += length) {
        const uint16_t opcode = g_Machine.WordAt(address);
        const uint16_t next = g_Machine.WordAt(address + 2);
        FormatXoChipInstruction(opcode, next, text, sizeof text);
        // Where the next line starts is where the machine's next fetch is.
        length = g_Machine.InstructionLength(address);
        if (length == 4) {
            snprintf(line, sizeof line, "Adresse: 0x%04x = 0x%04x%04x, %s", address, opcode, next, text);
        } else {
            snprintf(line, sizeof line, "Adresse: 0x%04x = 0x%04x, %s", address, opcode, text);
        }
        const int index = AppendLine(list, line);
        SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(index), LineData(address, length));
    }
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
    const int selection =
        RunsXoChip() ? XoChipSelection(list, g_Machine.m_PC, lineCount) : DisassemblySelection(g_Machine.m_PC, lineCount);
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(selection), 0);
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
    if (RunsXoChip()) {
        FillXoChipDisassembly(list);
    } else {
        FillClassicDisassembly(list);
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
