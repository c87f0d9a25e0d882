#pragma once

#include <windows.h>

// The client area of the main window, in pixels, and the projection that
// Render draws into, in units: 640 x 480.
constexpr int CLIENT_WIDTH = 640;
constexpr int CLIENT_HEIGHT = 480;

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
