#pragma once

#include <windows.h>

// The debugger dialog "Disassembler": disassembly, memory after the program
// and registers, with Reset and single step.

INT_PTR ShowDebugger();
INT_PTR CALLBACK DebuggerDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void FillDisassemblyList(HWND dialog);
void FillMemoryAndRegisterLists(HWND dialog);

// The line of the disassembly list that holds the opcode at pc, or -1 when
// pc lies outside the lineCount listed lines.
int DisassemblySelection(int pc, int lineCount);
