// Hook library of the test driver. Wine keeps menus inside their process, so GetMenuState and
// friends fail from another process; the driver installs this hook on the thread of the window
// under test, which then loads the library, and sends the window the registered message
// "QuorixE2EMenuQuery". The hook answers inside that thread, in the shared memory
// "QuorixE2EMenuAnswer" that the driver created: popups as "P index text", their items as
// "I popup id state text", one per line, texts as hexadecimal bytes ("-" for none).
//
// The message "QuorixE2EResourceQuery" asks for the process's GDI and USER object counts and
// its private bytes instead: "ok gdi user windows menus icons accelerators private", decimal.
//
// The message "QuorixE2EFontQuery" asks for the font of the window it is sent to (WM_GETFONT, a
// handle of the program's own process): "ok face family height averageWidth maxWidth
// pitchAndFamily charset narrowest widest". face is the name asked for (after substitutes),
// family the name in the font file that was chosen ("-" for a raster font, which has no
// outline metrics), both as hexadecimal bytes; the rest decimal, narrowest and widest being the
// advance widths of the printable ASCII characters.

#include <windows.h>
#include <psapi.h>

#include <cstdint>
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

// -- resource counts
//
// Wine 8 does not implement GetGuiResources (it returns 0 with ERROR_CALL_NOT_IMPLEMENTED), so
// the objects are counted here, inside the process, where Wine keeps them.

// An entry of the GDI handle table that the PEB points to, in Wine's layout; an entry in use
// has a nonzero type.
struct GdiHandleEntry {
    uint64_t object;
    uint32_t owner;
    uint16_t unique;
    uint8_t type;
    uint8_t stockType;
    uint64_t userPointer;
};
static_assert(sizeof(GdiHandleEntry) == 24, "Wine's GDI handle entry");
static_assert(sizeof(void*) == 4, "the offsets below are those of a 32-bit process");
const size_t kGdiHandleCount = 0x10000;
const size_t kPebGdiHandleTable = 0x94;

unsigned long CountGdiObjects()
{
    // The PEB's address is at offset 0x30 of the thread block that FS points to (read in assembly:
    // GCC takes NtCurrentTeb's access through a null-based pointer for an out-of-bounds one).
    const char* peb = nullptr;
    asm("movl %%fs:0x30, %0" : "=r"(peb));
    const GdiHandleEntry* table = *reinterpret_cast<const GdiHandleEntry* const*>(peb + kPebGdiHandleTable);
    if (!table) {
        return 0;
    }
    unsigned long count = 0;
    for (size_t i = 0; i < kGdiHandleCount; ++i) {
        count += table[i].type != 0;
    }
    return count;
}

BOOL CALLBACK CountWindow(HWND, LPARAM count)
{
    ++*reinterpret_cast<unsigned long*>(count);
    return TRUE;
}

// The window and all its descendants.
BOOL CALLBACK CountWindowAndChildren(HWND window, LPARAM count)
{
    CountWindow(window, count);
    EnumChildWindows(window, CountWindow, count);
    return TRUE;
}

// Windows of this thread: top-level ones (hidden ones too) with all their descendants, and
// message-only windows.
unsigned long CountWindows()
{
    unsigned long count = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountWindowAndChildren, reinterpret_cast<LPARAM>(&count));
    for (HWND window = FindWindowExA(HWND_MESSAGE, nullptr, nullptr, nullptr); window;
         window = FindWindowExA(HWND_MESSAGE, window, nullptr, nullptr)) {
        if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
            CountWindowAndChildren(window, reinterpret_cast<LPARAM>(&count));
        }
    }
    return count;
}

// Menus, icons and cursors, and accelerator tables live in the process's own user handle table
// under Wine: every slot is tried (a handle with a zero upper word matches the slot's object of
// any generation). The functions used only look, they create nothing.
void CountUserHandles(unsigned long* menus, unsigned long* icons, unsigned long* accelerators)
{
    typedef HCURSOR(WINAPI * CursorFrameInfo)(HCURSOR, DWORD, DWORD, DWORD*, DWORD*);
    FARPROC address = GetProcAddress(GetModuleHandleA("user32.dll"), "GetCursorFrameInfo");
    CursorFrameInfo frameInfo = reinterpret_cast<CursorFrameInfo>(reinterpret_cast<void*>(address));
    const UINT_PTR first = 0x0020;
    const UINT_PTR last = 0xffef;
    *menus = *icons = *accelerators = 0;
    for (UINT_PTR value = first; value <= last; value += 2) {
        HANDLE handle = reinterpret_cast<HANDLE>(value);
        *menus += IsMenu(static_cast<HMENU>(handle)) ? 1 : 0;
        DWORD rate = 0;
        DWORD steps = 0;
        *icons += frameInfo && frameInfo(static_cast<HCURSOR>(handle), 0, 0, &rate, &steps) ? 1 : 0;
        *accelerators += CopyAcceleratorTableA(static_cast<HACCEL>(handle), nullptr, 0) > 0 ? 1 : 0;
    }
}

void CountResources(char* answer)
{
    HANDLE process = GetCurrentProcess();
    SetLastError(0);
    unsigned long gdi = GetGuiResources(process, GR_GDIOBJECTS);
    if (gdi == 0 && GetLastError() == ERROR_CALL_NOT_IMPLEMENTED) {
        gdi = CountGdiObjects();
    }
    unsigned long windows = CountWindows();
    unsigned long menus = 0;
    unsigned long icons = 0;
    unsigned long accelerators = 0;
    CountUserHandles(&menus, &icons, &accelerators);
    SetLastError(0);
    unsigned long user = GetGuiResources(process, GR_USEROBJECTS);
    if (user == 0 && GetLastError() == ERROR_CALL_NOT_IMPLEMENTED) {
        user = windows + menus + icons + accelerators;
    }
    // Wine fills PagefileUsage, which Windows defines as the same commit charge as PrivateUsage.
    PROCESS_MEMORY_COUNTERS_EX memory = {};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory);
    unsigned long privateBytes =
        static_cast<unsigned long>(memory.PrivateUsage ? memory.PrivateUsage : memory.PagefileUsage);
    snprintf(answer, kAnswerSize, "ok %lu %lu %lu %lu %lu %lu %lu", gdi, user, windows, menus, icons, accelerators,
             privateBytes);
}

void DescribeFont(HWND window, char* answer)
{
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
    HDC dc = GetDC(window);
    if (!dc) {
        snprintf(answer, kAnswerSize, "err no DC");
        return;
    }
    // No font set: the control draws with the system font, which the DC has.
    HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
    TEXTMETRICA metrics = {};
    char face[LF_FACESIZE] = {};
    INT widths['~' - ' ' + 1] = {};
    bool read = GetTextMetricsA(dc, &metrics) && GetTextFaceA(dc, sizeof face, face) > 0 &&
                GetCharWidth32A(dc, ' ', '~', widths);
    char family[LF_FACESIZE] = {};
    UINT outlineSize = GetOutlineTextMetricsA(dc, 0, nullptr);
    if (read && outlineSize >= sizeof(OUTLINETEXTMETRICA)) {
        static char outline[16384];
        OUTLINETEXTMETRICA* metricsOfOutline = reinterpret_cast<OUTLINETEXTMETRICA*>(outline);
        if (outlineSize <= sizeof outline && GetOutlineTextMetricsA(dc, outlineSize, metricsOfOutline)) {
            // The names are offsets from the start of the structure.
            size_t at = reinterpret_cast<size_t>(metricsOfOutline->otmpFamilyName);
            if (at < outlineSize) {
                int length = static_cast<int>(strnlen(outline + at, outlineSize - at));
                snprintf(family, sizeof family, "%.*s", length, outline + at);
            }
        }
    }
    if (previous) {
        SelectObject(dc, previous);
    }
    ReleaseDC(window, dc);
    if (!read) {
        snprintf(answer, kAnswerSize, "err no metrics");
        return;
    }
    INT narrowest = widths[0];
    INT widest = widths[0];
    for (INT width : widths) {
        narrowest = width < narrowest ? width : narrowest;
        widest = width > widest ? width : widest;
    }
    size_t used = 0;
    answer[0] = 0;
    Append(answer, &used, "ok ");
    AppendHex(answer, &used, face, static_cast<int>(strnlen(face, sizeof face)));
    Append(answer, &used, " ");
    AppendHex(answer, &used, family, static_cast<int>(strnlen(family, sizeof family)));
    char numbers[128];
    snprintf(numbers, sizeof numbers, " %ld %ld %ld %u %u %d %d", metrics.tmHeight, metrics.tmAveCharWidth,
             metrics.tmMaxCharWidth, metrics.tmPitchAndFamily, metrics.tmCharSet, narrowest, widest);
    Append(answer, &used, numbers);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK QuorixE2EMenuHook(int code, WPARAM wParam, LPARAM lParam)
{
    static const UINT menuQuery = RegisterWindowMessageA("QuorixE2EMenuQuery");
    static const UINT resourceQuery = RegisterWindowMessageA("QuorixE2EResourceQuery");
    static const UINT fontQuery = RegisterWindowMessageA("QuorixE2EFontQuery");
    const CWPSTRUCT* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && (call->message == menuQuery || call->message == resourceQuery ||
                              call->message == fontQuery)) {
        HANDLE mapping = OpenFileMappingA(FILE_MAP_WRITE, FALSE, "QuorixE2EMenuAnswer");
        if (mapping) {
            void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, kAnswerSize);
            if (view) {
                if (call->message == menuQuery) {
                    DumpMenu(call->hwnd, static_cast<char*>(view));
                } else if (call->message == fontQuery) {
                    DescribeFont(call->hwnd, static_cast<char*>(view));
                } else {
                    CountResources(static_cast<char*>(view));
                }
                UnmapViewOfFile(view);
            }
            CloseHandle(mapping);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
