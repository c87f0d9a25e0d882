// Hook library of the test driver. Wine keeps menus inside their process, so GetMenuState and
// friends fail from another process; the driver installs this hook on the thread of the window
// under test, which then loads the library, and sends the window the registered message
// "QuorixE2EMenuQuery". The hook answers inside that thread, in the shared memory
// "QuorixE2EMenuAnswer" that the driver created: popups as "P index text", their items as
// "I popup id state text", one per line, texts as hexadecimal bytes ("-" for none).

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

const DWORD kAnswerSize = 65536;

void Append(char* answer, size_t* used, const char* text)
{
    size_t length = strlen(text);
    if (*used + length + 1 < kAnswerSize) {
        memcpy(answer + *used, text, length + 1);
        *used += length;
    }
}

void AppendHex(char* answer, size_t* used, const char* text, int length)
{
    if (length <= 0) {
        Append(answer, used, "-");
        return;
    }
    char byte[3];
    for (int i = 0; i < length; ++i) {
        snprintf(byte, sizeof byte, "%02x", static_cast<unsigned char>(text[i]));
        Append(answer, used, byte);
    }
}

void DumpMenu(HWND window, char* answer)
{
    size_t used = 0;
    answer[0] = 0;
    HMENU menu = GetMenu(window);
    if (!menu) {
        Append(answer, &used, "err no menu");
        return;
    }
    Append(answer, &used, "ok");
    char line[64];
    char text[256];
    int popups = GetMenuItemCount(menu);
    for (int p = 0; p < popups; ++p) {
        snprintf(line, sizeof line, "\nP %x ", p);
        Append(answer, &used, line);
        AppendHex(answer, &used, text, GetMenuStringA(menu, p, text, sizeof text, MF_BYPOSITION));
        HMENU popup = GetSubMenu(menu, p);
        int items = popup ? GetMenuItemCount(popup) : 0;
        for (int i = 0; i < items; ++i) {
            snprintf(line, sizeof line, "\nI %x %x %x ", p, GetMenuItemID(popup, i),
                     GetMenuState(popup, i, MF_BYPOSITION));
            Append(answer, &used, line);
            AppendHex(answer, &used, text, GetMenuStringA(popup, i, text, sizeof text, MF_BYPOSITION));
        }
    }
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK QuorixE2EMenuHook(int code, WPARAM wParam, LPARAM lParam)
{
    static const UINT query = RegisterWindowMessageA("QuorixE2EMenuQuery");
    const CWPSTRUCT* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && call->message == query) {
        HANDLE mapping = OpenFileMappingA(FILE_MAP_WRITE, FALSE, "QuorixE2EMenuAnswer");
        if (mapping) {
            void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, kAnswerSize);
            if (view) {
                DumpMenu(call->hwnd, static_cast<char*>(view));
                UnmapViewOfFile(view);
            }
            CloseHandle(mapping);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
