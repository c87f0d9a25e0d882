/*
 * Registers the main window's class and creates the window from the caller's styles and client
 * size. Either failure ends the program, so a constructed CWindow has a valid handle at first.
 */
#include "Window.h"

#include "MachineHost.h"
#include "resource.h"

CWindow::CWindow(HINSTANCE instance, int menu, WNDPROC windowProc, UINT classStyle, DWORD style, DWORD exStyle,
                 int x, int y, int width, int height)
    : m_hWnd(nullptr), m_hInstance(instance)
{
    WNDCLASSA windowClass = {};
    windowClass.style = classStyle;
    windowClass.lpfnWndProc = windowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_QUORIX));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = MAKEINTRESOURCEA(menu);
    windowClass.lpszClassName = MAIN_WINDOW_CLASS;
    if (RegisterClassA(&windowClass) == 0) {
        FatalError("CWindow() -> Konnte Fensterklasse nicht registrieren!");
    }

    // Width and height are those of the client area. The call moves the edges outward, so left and
    // top go negative: with 3-pixel borders a width of 640 runs from -3 to 643, and the window is
    // 646 wide.
    RECT frame = {0, 0, width, height};
    AdjustWindowRectEx(&frame, style, menu != 0, exStyle);
    m_hWnd = CreateWindowExA(exStyle, MAIN_WINDOW_CLASS, PROGRAM_TITLE, style, x, y, frame.right - frame.left,
                             frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    if (m_hWnd == nullptr) {
        FatalError("CWindow() -> Konnte Fenster nicht erstellen!");
    }
}

CWindow::~CWindow()
{
    // Windows refuses this while a window of the class still exists.
    UnregisterClassA(MAIN_WINDOW_CLASS, m_hInstance);
}
