#pragma once

#include <windows.h>

#include "ClientArea.h"

// The OpenGL output of the main window: pixel format, rendering context, a
// viewport of the size given and a fixed CLIENT_WIDTH x CLIENT_HEIGHT
// projection with (0, 0) at the top left.
class COpenGL {
public:
    COpenGL(HWND window, int width, int height);
    virtual ~COpenGL();

    void FindPixelFormat();
    void Present();

    HWND m_hWnd;
    HDC m_hDC;
    HGLRC m_hRC;
};
