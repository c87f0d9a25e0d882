#include "MachineHost.h"

#include <windows.h>

#include "Application.h"
#include "Sound.h"
#include "Window.h"

bool AskRestart()
{
    return MessageBoxA(g_Application->m_Window->m_hWnd, "Game Over! Neustart?", PROGRAM_TITLE, MB_YESNO) == IDYES;
}

void PlayBeep()
{
    g_Application->m_Sound->Play(false);
}

std::time_t SeedTime()
{
    return time(nullptr);
}
