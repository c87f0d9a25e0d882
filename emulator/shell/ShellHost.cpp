// The shell's side of the seams of the parts below it: the machine's
// (MachineHost.h: the boxes, the beep or XO-CHIP's timer and the sound
// setting, the clock and the save-state path) and the dialogs' (DialogHost.h:
// the application and the settings file).
#include "MachineHost.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>

#include "Application.h"
#include "DialogHost.h"
#include "Machine.h"
#include "Settings.h"
#include "SettingsFile.h"
#include "Sound.h"
#include "Window.h"

char g_StatePath[STATE_PATH_SIZE];

namespace {

// Formats the text and shows it in a box that has no owner window.
int ShowBox(UINT icon, const char* format, va_list arguments)
{
    char text[MESSAGE_SIZE];
    vsnprintf(text, sizeof(text), format, arguments);
    return MessageBoxA(nullptr, text, PROGRAM_TITLE, MB_OK | MB_TOPMOST | MB_SETFOREGROUND | icon);
}

} // namespace

int ShowWarning(const char* format, ...)
{
    // Once the user has closed the window or chosen Beenden, the quit message
    // waits in the queue: each further box would end at once on it, and a
    // tick of thousands of warnings would keep the program from ending for
    // minutes. They are left out; the quit message stays for the loop.
    MSG quit;
    if (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) {
        return 0;
    }
    va_list arguments;
    va_start(arguments, format);
    const int result = ShowBox(MB_ICONWARNING, format, arguments);
    va_end(arguments);
    return result;
}

void FatalError(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    ShowBox(MB_ICONERROR, format, arguments);
    va_end(arguments);
    delete g_Application;
    // Closes every stream but stdin, stdout and stderr.
    _fcloseall();
    ExitProcess(static_cast<UINT>(-1));
}

bool AskRestart()
{
    return MessageBoxA(g_Application->m_Window->m_hWnd, "Game Over! Neustart?", PROGRAM_TITLE, MB_YESNO) == IDYES;
}

// Under XO-CHIP, FX18 sets the timer that the audio pattern sounds by, from
// its first bit where the machine's position is back at 0.
void PlayBeep()
{
    if (g_Machine.m_InstructionSet == InstructionSet::XoChip) {
        g_Application->m_Sound->SetPatternTimer(g_Machine.m_SoundPosition == 0);
    } else {
        g_Application->m_Sound->Play(false);
    }
}

int32_t SoundSetting()
{
    return g_Settings.sound;
}

std::time_t SeedTime()
{
    return time(nullptr);
}

HWND DialogOwner()
{
    return g_Application->m_Window->m_hWnd;
}

HINSTANCE DialogInstance()
{
    return g_Application->m_Window->m_hInstance;
}

void RunTick(bool singleStep)
{
    g_Application->Tick(singleStep);
}

void RenderDisplay()
{
    g_Application->Render();
}

const char* ProgramTitle()
{
    return PROGRAM_TITLE;
}

void StoreSettings()
{
    SaveSettings();
}

void RestoreDefaultSettings()
{
    ApplyDefaultSettings();
}
