#pragma once

#include <windows.h>

// Registers the main window class "Quorix" and creates the (hidden) main window.
class CWindow {
public:
    CWindow(HINSTANCE instance, int menu, WNDPROC windowProc, UINT classStyle, DWORD style,
            DWORD exStyle, int x, int y, int width, int height);
    virtual ~CWindow();

    HWND m_hWnd;
    HINSTANCE m_hInstance;
};
