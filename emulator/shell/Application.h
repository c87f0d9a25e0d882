#pragma once

#include <windows.h>

class CWindow;
class COpenGL;
class CSound;
class CTimer;

// The one application object: main window, video output, beep and frame timer.
class CApplication {
public:
    CApplication(HINSTANCE instance, int menu, WNDPROC windowProc, UINT classStyle, DWORD style,
                 DWORD exStyle, int x, int y, int width, int height);
    virtual ~CApplication();

    // One emulation tick; singleStep runs exactly one instruction, even while paused.
    void Tick(bool singleStep);

    // Draws the display buffer and presents the frame.
    void Render();

    CWindow* m_Window;
    COpenGL* m_OpenGL;
    CSound* m_Sound;
    CTimer* m_Timer;
};

extern CApplication* g_Application;
extern unsigned char g_Active;
extern unsigned char g_Quitting;
