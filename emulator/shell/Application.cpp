/*
 * Owns the window, video output, sound and timer, and drives the machine through them one tick at
 * a time. A tick runs instructions, then updates the machine's timers, passes the sound state on,
 * draws if the display changed and waits out the rest of its sixtieth of a second. Render can also
 * be called between ticks, as it only reads the machine's cells and presents them.
 */
#include "Application.h"

#include <GL/gl.h>

#include "Machine.h"
#include "MachineHost.h"
#include "OpenGL.h"
#include "Settings.h"
#include "Sound.h"
#include "Timer.h"
#include "Window.h"

CApplication* g_Application = nullptr;
// Set and cleared by the main window's WM_ACTIVATE; it starts as 1.
unsigned char g_Active = 1;
unsigned char g_Quitting = 0;

namespace {

constexpr double TICK_SECONDS = 1.0 / 60.0;

// A classic picture has the colour indices 0 and 1 alone: background and pixel.
void SetCellColor(int colourIndex)
{
    const CellRgb rgb = CellColourSetting(colourIndex);
    glColor3ub(rgb.red, rgb.green, rgb.blue);
}

// What XO-CHIP's stream sounds after the tick; the classic machine's never.
PatternSound MachineSound()
{
    static_assert(AUDIO_PATTERN_SIZE == PATTERN_BYTES, "the machine's pattern is the stream's");
    // The cast comes before the division, so the fraction of the position is kept.
    return {g_Machine.m_InstructionSet == InstructionSet::XoChip && SoundSetting() != 0, g_Machine.m_SoundTimer,
            g_Machine.m_AudioPattern, g_Machine.m_Pitch,
            static_cast<double>(g_Machine.m_SoundPosition) / SOUND_POSITION_UNIT};
}

} // namespace

CApplication::CApplication(HINSTANCE instance, int menu, WNDPROC windowProc, UINT classStyle, DWORD style,
                           DWORD exStyle, int x, int y, int width, int height)
    : m_Window(nullptr), m_OpenGL(nullptr), m_Sound(nullptr), m_Timer(nullptr)
{
    // The window has to come first, because the video output and the sound are built on its
    // handle. It is shown last, when all four parts exist.
    m_Window = new CWindow(instance, menu, windowProc, classStyle, style, exStyle, x, y, width, height);
    m_OpenGL = new COpenGL(m_Window->m_hWnd, CLIENT_WIDTH, CLIENT_HEIGHT);
    m_Sound = new CSound(m_Window->m_hWnd);
    m_Timer = new CTimer();
    ShowWindow(m_Window->m_hWnd, SW_SHOWNORMAL);
}

CApplication::~CApplication()
{
    // The video output and the sound go before the window whose handle they were given.
    delete m_OpenGL;
    delete m_Sound;
    delete m_Window;
    delete m_Timer;
}

void CApplication::Tick(bool singleStep)
{
    double remaining = TICK_SECONDS;

    if (singleStep) {
        // The pause flag is lowered for this one Step and raised again, so the machine is still
        // paused afterwards.
        if (g_Machine.m_Paused) {
            g_Machine.m_Paused = 0;
            g_Machine.Step();
            g_Machine.m_Paused = 1;
        } else {
            g_Machine.Step();
        }
    } else {
        g_Machine.Run(StepsPerTick(g_Machine.OpcodesPerTick(g_Settings.opcodesPerTick)));
    }

    // The timers advance once per tick, however many instructions ran. The sound state is taken
    // after that, so it carries the new timer value.
    g_Machine.UpdateTimers();
    m_Sound->PlayPattern(MachineSound());

    if (g_Machine.m_Redraw) {
        Render();
        g_Machine.m_Redraw = 0;
    }

    // A rate of 0 skips the wait, so the next tick can follow at once.
    if (g_Machine.OpcodesPerTick(g_Settings.opcodesPerTick) == 0) {
        return;
    }
    // Spins without sleeping until the seconds of successive updates add up to 1/60, about 16.7
    // ms. At least one update is made in each tick that gets here.
    do {
        m_Timer->Update();
        remaining -= m_Timer->m_Seconds;
    } while (remaining > 0);
}

void CApplication::Render()
{
    // Each grid covers the whole projection: the cells' size follows from the
    // display area of the mode.
    glBegin(GL_TRIANGLES);
    if (g_Machine.m_ExtendedMode) {
        constexpr int columns = DisplayAreaWidth(1);
        constexpr int rows = DisplayAreaHeight(1);
        // The cell size is a float here, since whole cells are asserted only for the other mode.
        constexpr float width = static_cast<float>(CLIENT_WIDTH) / columns;
        constexpr float height = static_cast<float>(CLIENT_HEIGHT) / rows;
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                // The colour stays current for the six vertices that follow: two triangles that
                // share the diagonal from (x0, y0) to (x1, y1).
                SetCellColor(g_Machine.CellColour(column, row));
                const float x0 = static_cast<float>(column) * width;
                const float x1 = x0 + width;
                const float y0 = static_cast<float>(row) * height;
                const float y1 = y0 + height;
                glVertex2f(x0, y0);
                glVertex2f(x1, y0);
                glVertex2f(x1, y1);
                glVertex2f(x1, y1);
                glVertex2f(x0, y1);
                glVertex2f(x0, y0);
            }
        }
    } else {
        constexpr int columns = DisplayAreaWidth(0);
        constexpr int rows = DisplayAreaHeight(0);
        static_assert(CLIENT_WIDTH % columns == 0 && CLIENT_HEIGHT % rows == 0, "whole cells in the 64 x 32 mode");
        constexpr int width = CLIENT_WIDTH / columns;
        constexpr int height = CLIENT_HEIGHT / rows;
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                SetCellColor(g_Machine.CellColour(column, row));
                const int x0 = column * width;
                const int x1 = x0 + width;
                const int y0 = row * height;
                const int y1 = y0 + height;
                glVertex2i(x0, y0);
                glVertex2i(x1, y0);
                glVertex2i(x1, y1);
                glVertex2i(x1, y1);
                glVertex2i(x0, y1);
                glVertex2i(x0, y0);
            }
        }
    }
    // The batch must be closed before the frame is presented.
    glEnd();
    m_OpenGL->Present();
}
