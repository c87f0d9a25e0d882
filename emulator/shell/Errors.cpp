#include "Errors.h"

#include <windows.h>

#include <new>

#include "MachineHost.h"

namespace {

void CallOutOfMemoryHandler()
{
    OutOfMemoryHandler(0);
}

} // namespace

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
