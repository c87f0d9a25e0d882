// Stand-in window program for the self-test of the end-to-end harness: it has the shape of the
// emulator's window (OpenGL grid in a 640 x 480 client area, menu, file dialog, boxes, DirectSound
// beep, settings beside the executable, exit codes) and nothing of its behaviour.
//
// probe.ini, section Probe: backColor and pixelColor (0xRRGGBB), extended (1: 128 x 64 grid).
// Cell (c, r) is lit when (c + 2 r) mod 7 is 0. Key presses show as the title "key <scan code>".
// Commands: 1 open a file (title "open <path>"), 2 warning box, 3 beep, 4 fatal box and exit
// code -1, 5 toggle check mark and graying of command 6, 7 post the quit message. After the beep
// starts the title is "beep".

#include <windows.h>
#include <commdlg.h>
#include <dsound.h>
#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Version.h"

namespace {

// Title of the message boxes; the window itself is created with the title "Probe".
const char kCaption[] = "Quorix-Emulator v" QUORIX_VERSION_TEXT;

// Null until SetUpOpenGL has run, which WM_PAINT tests before drawing.
HDC g_DC;
int g_Back = 0x000000;
int g_Pixel = 0xffffff;
int g_Extended = 0;
bool g_Checked = false;
IDirectSound8* g_Device;
IDirectSoundBuffer* g_Buffer;
// Kept between calls, so the dialog starts with the path chosen last.
char g_Path[1024];
OPENFILENAMEA g_OpenFileName;

// A missing or empty key gives the fallback. Base 0 accepts "0xff8000" as well as decimal; text
// that is no number gives 0.
int ReadSetting(const char* ini, const char* key, int fallback)
{
    char text[128] = {};
    GetPrivateProfileStringA("Probe", key, "", text, sizeof text, ini);
    return text[0] ? static_cast<int>(strtol(text, nullptr, 0)) : fallback;
}

void LoadProbeSettings()
{
    char path[1024] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    char* slash = strrchr(path, '\\');
    if (slash) {
        slash[1] = 0;
    }
    // The full path is needed: the profile functions look for a bare file name in the Windows
    // directory, not beside the program.
    strncat(path, "probe.ini", sizeof path - strlen(path) - 1);
    g_Back = ReadSetting(path, "backColor", g_Back);
    g_Pixel = ReadSetting(path, "pixelColor", g_Pixel);
    g_Extended = ReadSetting(path, "extended", 0);
}

// Each cast keeps the low 8 bits of the shifted value: 0xff8040 gives 255, 128 and 64.
void Colour(int rgb)
{
    glColor3ub(static_cast<GLubyte>(rgb >> 16), static_cast<GLubyte>(rgb >> 8), static_cast<GLubyte>(rgb));
}

void Render()
{
    int columns = g_Extended ? 128 : 64;
    int rows = g_Extended ? 64 : 32;
    float w = 640.0f / columns;
    float h = 480.0f / rows;
    glBegin(GL_TRIANGLES);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // For example column 5 in row 1 gives 5 + 2 = 7 and is lit; column 5 in row 0 is not.
            Colour((c + 2 * r) % 7 == 0 ? g_Pixel : g_Back);
            float x0 = c * w;
            float y0 = r * h;
            glVertex2f(x0, y0);
            glVertex2f(x0 + w, y0);
            glVertex2f(x0 + w, y0 + h);
            glVertex2f(x0 + w, y0 + h);
            glVertex2f(x0, y0 + h);
            glVertex2f(x0, y0);
        }
    }
    glEnd();
    glFlush();
    SwapBuffers(g_DC);
}

// Does not return: it waits for the box to be closed, then ends the process. The set-up functions
// rely on that and go on without a check of their own after calling it.
void Fatal(const char* text)
{
    MessageBoxA(nullptr, text, kCaption, 0x50010);
    ExitProcess(static_cast<UINT>(-1));
}

// The order is fixed: the device context needs its pixel format before a rendering context can be
// created, and OpenGL calls take effect only once that context is current.
void SetUpOpenGL(HWND window)
{
    g_DC = GetDC(window);
    PIXELFORMATDESCRIPTOR format = {};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    int index = ChoosePixelFormat(g_DC, &format);
    if (index == 0 || !SetPixelFormat(g_DC, index, &format)) {
        Fatal("no pixel format");
    }
    HGLRC context = wglCreateContext(g_DC);
    if (!context || !wglMakeCurrent(g_DC, context)) {
        Fatal("no rendering context");
    }
    glViewport(0, 0, 640, 480);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom is 480 and top 0, so y grows downwards and row 0 is at the top, one unit per pixel.
    glOrtho(0, 640, 480, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Moves edges off the pixel boundaries so rounding cannot shift them: an edge at 10 becomes
    // 10.375, clearly between the pixel centres 9.5 and 10.5.
    glTranslated(0.375, 0.375, 0);
}

// 2292 samples of a 928 Hz square wave at 22050 Hz, 8-bit mono, as the emulator's beep.
void SetUpSound(HWND window)
{
    if (FAILED(DirectSoundCreate8(nullptr, &g_Device, nullptr)) ||
        FAILED(g_Device->SetCooperativeLevel(window, DSSCL_NORMAL))) {
        Fatal("Konnte DirectSound nicht initialisieren!");
    }
    WAVEFORMATEX wave = {};
    wave.wFormatTag = WAVE_FORMAT_PCM;
    wave.nChannels = 1;
    wave.nSamplesPerSec = 22050;
    wave.nAvgBytesPerSec = 22050;
    wave.nBlockAlign = 1;
    wave.wBitsPerSample = 8;
    DSBUFFERDESC description = {};
    description.dwSize = sizeof description;
    description.dwBufferBytes = 2292;
    description.lpwfxFormat = &wave;
    if (FAILED(g_Device->CreateSoundBuffer(&description, &g_Buffer, nullptr))) {
        Fatal("no sound buffer");
    }
    void* part = nullptr;
    DWORD size = 0;
    // The lock starts at 0 and covers the whole buffer, so it cannot wrap round and the second
    // part is not needed.
    if (SUCCEEDED(g_Buffer->Lock(0, 2292, &part, &size, nullptr, nullptr, 0))) {
        unsigned char* samples = static_cast<unsigned char*>(part);
        for (DWORD i = 0; i < size; ++i) {
            // The remainder is the position within one period of about 23.8 samples: samples 0 to
            // 11 are high, and 12 (0.505) is the first low one. 160 and 96 lie 32 above and below
            // 128, the silence level of 8-bit PCM.
            samples[i] = std::fmod(i * 928.0 / 22050.0, 1.0) < 0.5 ? 160 : 96;
        }
        g_Buffer->Unlock(part, size, nullptr, 0);
    }
}

void OpenFile(HWND window)
{
    g_OpenFileName.lStructSize = 76;
    g_OpenFileName.hwndOwner = window;
    g_OpenFileName.lpstrFile = g_Path;
    g_OpenFileName.nMaxFile = sizeof g_Path;
    // The literal is split because a hexadecimal escape takes in every hex digit that follows,
    // here the two letters f.
    g_OpenFileName.lpstrTitle = "Rom \xf6""ffnen";
    g_OpenFileName.Flags = OFN_CREATEPROMPT;
    g_OpenFileName.lpstrDefExt = "qxs";
    // Cancelling returns zero and leaves the title as it was.
    if (GetOpenFileNameA(&g_OpenFileName)) {
        char title[1100];
        snprintf(title, sizeof title, "open %s", g_Path);
        SetWindowTextA(window, title);
    }
}

LRESULT CALLBACK ProbeWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        // Marks the window as painted, since BeginPaint is not used; otherwise Windows would keep
        // sending WM_PAINT.
        ValidateRect(window, nullptr);
        if (g_DC) {
            Render();
        }
        return 0;
    case WM_KEYDOWN:
    // Covers F10 and keys pressed with Alt. As they are not passed on, Alt+F4 shows as a title and
    // does not close the window.
    case WM_SYSKEYDOWN: {
        char title[64];
        // Bits 16 to 23 hold the scan code: 0x001e0001 gives "key 30". The extended-key bit above
        // them is left out.
        snprintf(title, sizeof title, "key %u", static_cast<unsigned>((lParam >> 16) & 0xff));
        SetWindowTextA(window, title);
        return 0;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case 1:
            OpenFile(window);
            return 0;
        case 2:
            MessageBoxA(nullptr, "Konnte Datei nicht \xf6""ffnen!", kCaption, 0x50030);
            return 0;
        case 3:
            // Rewinds first, so a beep asked for while one is playing starts again from the
            // beginning.
            g_Buffer->SetCurrentPosition(0);
            g_Buffer->Play(0, 0, 0);
            SetWindowTextA(window, "beep");
            return 0;
        case 4:
            Fatal("Konnte Optionsdatei nicht lesen!");
            return 0;
        case 5: {
            g_Checked = !g_Checked;
            // The commands are in the first popup, at position 0. The first use checks item 5 and
            // grays item 6, the next undoes both.
            HMENU popup = GetSubMenu(GetMenu(window), 0);
            CheckMenuItem(popup, 5, MF_BYCOMMAND | (g_Checked ? MF_CHECKED : MF_UNCHECKED));
            EnableMenuItem(popup, 6, MF_BYCOMMAND | (g_Checked ? MF_GRAYED : MF_ENABLED));
            return 0;
        }
        case 7:
            PostQuitMessage(0);
            return 0;
        }
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    LoadProbeSettings();
    WNDCLASSA windowClass = {};
    // CS_OWNDC gives the window a device context of its own, so the one kept in g_DC stays valid
    // with its pixel format.
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = ProbeWindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = "QuorixProbe";
    RegisterClassA(&windowClass);

    HMENU popup = CreatePopupMenu();
    AppendMenuA(popup, MF_STRING, 1, "&Open...");
    AppendMenuA(popup, MF_STRING, 2, "&Box");
    AppendMenuA(popup, MF_STRING, 3, "B&eep");
    AppendMenuA(popup, MF_STRING, 4, "&Fatal");
    AppendMenuA(popup, MF_STRING, 5, "&Check");
    AppendMenuA(popup, MF_STRING, 6, "&Grayed");
    AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(popup, MF_STRING, 7, "&Quit");
    HMENU menu = CreateMenu();
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "&Datei");

    DWORD style = 0x06CA0000;
    RECT rect = {0, 0, 640, 480};
    // Grows the client size to the outer size, counting one menu line. Left and top become
    // negative, so the width and height are taken as differences.
    AdjustWindowRectEx(&rect, style, TRUE, 0);
    HWND window = CreateWindowExA(0, "QuorixProbe", "Probe", style, 50, 50, rect.right - rect.left,
                                  rect.bottom - rect.top, nullptr, menu, instance, nullptr);
    if (!window) {
        Fatal("no window");
    }
    // Both set-ups finish before the message loop starts, so the beep command finds its buffer
    // ready.
    SetUpOpenGL(window);
    SetUpSound(window);
    ShowWindow(window, SW_SHOWNORMAL);

    MSG message;
    // GetMessageA returns 0 for the quit message and -1 on error, and either ends the loop.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    // The value given to PostQuitMessage, 0 in this program; only Fatal ends it with another code.
    return static_cast<int>(message.wParam);
}
