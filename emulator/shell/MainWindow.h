#pragma once

#include <windows.h>

// The window procedure of the main window: keys, activation, painting and the menu commands.
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The Info box, dialog 103.
INT_PTR CALLBACK InfoDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
