/*
 * Sets up double-buffered OpenGL drawing on a window and shows finished frames. The constructor
 * takes the device context, pixel format and rendering context in that order, each needing the one
 * before, and any failure ends the process through FatalError.
 */
#include "OpenGL.h"

#include <GL/gl.h>

#include "MachineHost.h"

COpenGL::COpenGL(HWND window, int width, int height) : m_hWnd(window), m_hDC(nullptr), m_hRC(nullptr)
{
    m_hDC = GetDC(window);
    if (m_hDC == nullptr) {
        FatalError("OpenGL() -> Konnte Device-Context nicht holen!");
    }
    FindPixelFormat();
    m_hRC = wglCreateContext(m_hDC);
    if (m_hRC == nullptr) {
        FatalError("OpenGL() -> Konnte Rendering-Context nicht erzeugen!");
    }
    if (!wglMakeCurrent(m_hDC, m_hRC)) {
        FatalError("OpenGL() -> Konnte Rendering-Context nicht setzen!");
    }
    glDisable(GL_TEXTURE_2D);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom is CLIENT_HEIGHT and top is 0, so y grows downwards; the viewport may differ in size,
    // and the picture is then scaled.
    glOrtho(0, CLIENT_WIDTH, CLIENT_HEIGHT, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0.375, 0.375, 0);
}

COpenGL::~COpenGL()
{
    // The context is released from the thread before it is deleted, and the device context goes
    // last.
    wglMakeCurrent(m_hDC, nullptr);
    wglDeleteContext(m_hRC);
    ReleaseDC(m_hWnd, m_hDC);
}

void COpenGL::FindPixelFormat()
{
    PIXELFORMATDESCRIPTOR descriptor = {};
    descriptor.nSize = sizeof(descriptor);
    descriptor.nVersion = 1;
    descriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    descriptor.iPixelType = PFD_TYPE_RGBA;
    const int index = ChoosePixelFormat(m_hDC, &descriptor);
    if (index == 0) {
        FatalError("COpenGL::FindPixelFormat() -> Kein geeignetes Pixelformat gefunden!");
    }
    if (!SetPixelFormat(m_hDC, index, &descriptor)) {
        FatalError("COpenGL::FindPixelFormat() -> Konnte Pixelformat nicht setzen!");
    }
}

void COpenGL::Present()
{
    glFlush();
    SwapBuffers(m_hDC);
}
