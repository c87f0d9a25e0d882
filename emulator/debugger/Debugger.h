#pragma once

#include <windows.h>

// The debugger dialog "Disassembler": disassembly, memory after the program
// and registers, with Reset and single step. Under XO-CHIP the disassembly
// has its mnemonics, F000 NNNN as one line, and the memory runs to 0xFFFF.

INT_PTR ShowDebugger();
INT_PTR CALLBACK DebuggerDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void FillDisassemblyList(HWND dialog);
void FillMemoryAndRegisterLists(HWND dialog);

// The line of the classic disassembly list that holds the opcode at pc, or
// -1 when pc lies outside the lineCount listed lines.
int DisassemblySelection(int pc, int lineCount);
