/*
 * Starts the emulator in a fixed order: the out-of-memory handler, the settings, the application
 * with its window, then the message loop, whose result is the exit code.
 */
#include <windows.h>

#include "Application.h"
#include "Errors.h"
#include "MainWindow.h"
#include "MessageLoop.h"
#include "OpenGL.h"
#include "SettingsFile.h"
#include "resource.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    InstallOutOfMemoryHandler();
    // An unreadable settings file ends the process here, before the main window exists.
    LoadSettings();
    CApplication* application = new CApplication(instance, IDR_MAINMENU, MainWindowProc,
                                                 CS_VREDRAW | CS_HREDRAW | CS_OWNDC,
                                                 WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU |
                                                     WS_MINIMIZEBOX,
                                                 0, 50, 50, CLIENT_WIDTH, CLIENT_HEIGHT);
    // Host functions such as DialogOwner go through this pointer, so it is set before the loop
    // dispatches messages.
    g_Application = application;
    HACCEL accelerators = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(IDR_ACCELERATORS));
    return RunMessageLoop(accelerators);
}
