/*
 * Drives the program from one thread: a pass removes at most one message, then ticks, sleeps or
 * starts over, depending on g_Quitting and g_Active.
 */
#include "MessageLoop.h"

#include "Application.h"
#include "Window.h"

int RunMessageLoop(HACCEL accelerators)
{
    for (;;) {
        MSG message;
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                delete g_Application;
                return static_cast<int>(message.wParam);
            }
            if (!TranslateAcceleratorA(g_Application->m_Window->m_hWnd, accelerators, &message)) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
        }
        if (g_Quitting) {
            continue;
        }
        if (g_Active) {
            g_Application->Tick(false);
        } else {
            // While inactive the machine gets no ticks, and the thread sleeps until new input
            // arrives.
            WaitMessage();
        }
    }
}
