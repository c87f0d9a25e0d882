#pragma once

#include <windows.h>

// PROGRAM_TITLE, the title of the main window, is in DialogHost.h: the dialogs
// caption their boxes with it.
#include "DialogHost.h"

// The class name of the main window.
constexpr char MAIN_WINDOW_CLASS[] = "Quorix";

// Registers the main window class "Quorix" and creates the (hidden) main window.
class CWindow {
public:
    CWindow(HINSTANCE instance, int menu, WNDPROC windowProc, UINT classStyle, DWORD style,
            DWORD exStyle, int x, int y, int width, int height);
    virtual ~CWindow();

    HWND m_hWnd;
    HINSTANCE m_hInstance;
};
