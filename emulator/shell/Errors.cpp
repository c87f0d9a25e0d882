#include "Errors.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <new>

#include "Application.h"
#include "Window.h"

namespace {

constexpr size_t MESSAGE_SIZE = 512;

void CallOutOfMemoryHandler()
{
    OutOfMemoryHandler(0);
}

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

int OutOfMemoryHandler(size_t)
{
    FatalError("Es ist nicht gen\xfc"
               "gend freier Speicher vorhanden um das Programm fortzusetzen!");
}

void InstallOutOfMemoryHandler()
{
    std::set_new_handler(CallOutOfMemoryHandler);

    // msvcrt exports its malloc handler functions only under their C++ names,
    // and mingw's import library lists neither, so they are looked up by name.
    HMODULE runtime = GetModuleHandleA("msvcrt.dll");
    using SetNewHandler = int (*(__cdecl*)(int(__cdecl*)(size_t)))(size_t);
    using SetNewMode = int(__cdecl*)(int);
    auto setNewHandler = reinterpret_cast<SetNewHandler>(
        reinterpret_cast<void*>(GetProcAddress(runtime, "?_set_new_handler@@YAP6AHI@ZP6AHI@Z@Z")));
    auto setNewMode =
        reinterpret_cast<SetNewMode>(reinterpret_cast<void*>(GetProcAddress(runtime, "?_set_new_mode@@YAHH@Z")));
    if (setNewHandler != nullptr && setNewMode != nullptr) {
        setNewHandler(OutOfMemoryHandler);
        setNewMode(1);
    }
}
