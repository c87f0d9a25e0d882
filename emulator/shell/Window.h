#pragma once

#include <windows.h>

#include "Version.h"

// The title of the main window and the caption of the program's message boxes.
constexpr char PROGRAM_TITLE[] = "Quorix-Emulator v" QUORIX_VERSION_TEXT;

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
