#include "DialogTestHost.h"

#include <windows.h>

#include "Application.h"
#include "MachineHost.h"
#include "SettingsFile.h"
#include "Window.h"

DialogHostRecord g_Host;
CApplication* g_Application;
unsigned char g_Active = 1;
unsigned char g_Quitting;

HostRecord& RecordedHost()
{
    return g_Host;
}

Settings DefaultSettings()
{
    const Settings saved = g_Settings;
    StoreDefaultSettings();
    const Settings defaults = g_Settings;
    g_Settings = saved;
    return defaults;
}

void ResetHost()
{
    g_Host = DialogHostRecord();
    g_Settings = DefaultSettings();
    if (!g_Application) {
        g_Application = new CApplication(GetModuleHandleA(nullptr), 0, DefWindowProcA, 0,
                                          WS_OVERLAPPED | WS_CAPTION, 0, 50, 50, 640, 480);
    }
}

void SaveSettings()
{
    g_Host.saves.push_back(g_Settings);
}

void ApplyDefaultSettings()
{
    ++g_Host.defaultsApplied;
    g_Settings = DefaultSettings();
    SaveSettings();
}

CWindow::CWindow(HINSTANCE instance, int, WNDPROC windowProc, UINT classStyle, DWORD style, DWORD exStyle,
                 int x, int y, int width, int height)
    : m_hWnd(nullptr), m_hInstance(instance)
{
    WNDCLASSA windowClass = {};
    windowClass.style = classStyle;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "QuorixTestMain";
    RegisterClassA(&windowClass);
    RECT rect = {0, 0, width, height};
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    m_hWnd = CreateWindowExA(exStyle, "QuorixTestMain", "Quorix-Emulator v0.99", style, x, y,
                             rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, instance, nullptr);
    if (!m_hWnd) {
        FatalError("test main window not created (is there an X display?)");
    }
    ShowWindow(m_hWnd, SW_SHOWNORMAL);
}

CWindow::~CWindow()
{
    UnregisterClassA("QuorixTestMain", m_hInstance);
}

CApplication::CApplication(HINSTANCE instance, int menu, WNDPROC windowProc, UINT classStyle, DWORD style,
                           DWORD exStyle, int x, int y, int width, int height)
    : m_Window(nullptr), m_OpenGL(nullptr), m_Sound(nullptr), m_Timer(nullptr)
{
    m_Window = new CWindow(instance, menu, windowProc, classStyle, style, exStyle, x, y, width, height);
}

CApplication::~CApplication()
{
    delete m_Window;
}

void CApplication::Tick(bool singleStep)
{
    g_Host.ticks.push_back(singleStep);
    if (g_Host.onTick) {
        g_Host.onTick();
    }
}

void CApplication::Render()
{
    g_Host.renders.push_back(g_Settings);
}
