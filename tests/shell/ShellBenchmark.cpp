// Measures the application's drawing and pacing under the real devices:
//   shell_benchmark render  - time of one Render of each grid
//   shell_benchmark ticks   - ticks per second over 10 s at 15 instructions per tick
//   shell_benchmark startup <Quorix.exe> - time from starting the program until its
//       window shows the first frame (the background of the quorix.ini beside it
//       must be red, 255 0 0), then Beenden and the exit code
// Prints its results; not a test. ./bench.sh runs it through cmake/wine-display.sh.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Application.h"
#include "ChildProcess.h"
#include "Machine.h"
#include "MainWindow.h"
#include "Settings.h"
#include "SettingsFile.h"
#include "resource.h"

namespace {

double Now()
{
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void Summarise(const char* what, std::vector<double> values, const char* unit, double scale)
{
    std::sort(values.begin(), values.end());
    double sum = 0;
    for (double v : values) {
        sum += v;
    }
    const double mean = sum / values.size();
    double squares = 0;
    for (double v : values) {
        squares += (v - mean) * (v - mean);
    }
    // The 99th percentile: the smallest value that at least 99 % of the values do not exceed.
    const size_t p99 = (values.size() * 99 + 99) / 100 - 1;
    printf("%s: n=%u mean=%.3f median=%.3f min=%.3f max=%.3f sd=%.3f p99=%.3f %s\n", what,
           static_cast<unsigned>(values.size()), mean * scale, values[values.size() / 2] * scale,
           values.front() * scale, values.back() * scale, sqrt(squares / values.size()) * scale, values[p99] * scale,
           unit);
}

void MeasureRender()
{
    for (int extended = 0; extended <= 1; ++extended) {
        g_Machine.m_ExtendedMode = static_cast<uint8_t>(extended);
        std::vector<double> times;
        for (int i = 0; i < 200; ++i) {
            for (int cell = 0; cell < DISPLAY_SIZE; ++cell) {
                g_Machine.m_Display[cell] = static_cast<uint8_t>((cell + i) % 2);
            }
            const double start = Now();
            g_Application->Render();
            times.push_back(Now() - start);
        }
        Summarise(extended ? "Render 128x64" : "Render 64x32", times, "ms", 1000);
    }
}

void MeasureTicks()
{
    // A program that draws a glyph over and over: every tick redraws the screen.
    static const uint8_t program[] = {0x60, 0x05, 0x61, 0x05, 0xF0, 0x29, 0xD0, 0x15, 0x12, 0x06};
    memcpy(g_Machine.m_Memory + PROGRAM_START, program, sizeof(program));
    g_Machine.m_ProgramSize = sizeof(program);
    g_Machine.Reset();
    g_Settings.opcodesPerTick = 15;

    std::vector<double> intervals;
    std::vector<int> perSecond;
    const double start = Now();
    double previous = start;
    int inSecond = 0;
    double secondStart = start;
    while (previous - start < 10.0) {
        g_Application->Tick(false);
        const double end = Now();
        intervals.push_back(end - previous);
        previous = end;
        ++inSecond;
        if (end - secondStart >= 1.0) {
            perSecond.push_back(inSecond);
            inSecond = 0;
            secondStart = end;
        }
    }
    printf("ticks in %.3f s: %u (%.2f per second)\n", previous - start, static_cast<unsigned>(intervals.size()),
           intervals.size() / (previous - start));
    printf("ticks in each second:");
    for (int n : perSecond) {
        printf(" %d", n);
    }
    printf("\n");
    Summarise("tick interval", intervals, "ms", 1000);
}

int MeasureStartup(const char* program)
{
    const double start = Now();
    ChildProcess quorix(program, {});
    if (!quorix.Started()) {
        printf("%s\n", quorix.Error().c_str());
        return 1;
    }
    HWND window = nullptr;
    double shown = 0, drawn = 0;
    HDC screen = GetDC(nullptr);
    while (Now() - start < 20 && drawn == 0) {
        if (window == nullptr) {
            window = FindWindowA("Quorix", nullptr);
        }
        if (window != nullptr && shown == 0 && IsWindowVisible(window)) {
            shown = Now() - start;
        }
        if (shown != 0) {
            POINT inside = {320, 240};
            ClientToScreen(window, &inside);
            if (GetPixel(screen, inside.x, inside.y) == RGB(255, 0, 0)) {
                drawn = Now() - start;
            }
        }
        Sleep(1);
    }
    ReleaseDC(nullptr, screen);
    printf("window shown after %.3f s, first frame seen after %.3f s\n", shown, drawn);
    PostMessageA(window, WM_COMMAND, 40002, 0);
    if (quorix.Wait(10000)) {
        printf("exit code after Beenden: %d\n", quorix.ExitCode());
    } else {
        printf("still running 10 s after Beenden\n");
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && strcmp(argv[1], "startup") == 0) {
        return MeasureStartup(argv[2]);
    }
    const bool render = argc > 1 && strcmp(argv[1], "render") == 0;
    const double start = Now();
    LoadSettings();
    g_Application = new CApplication(GetModuleHandleA(nullptr), IDR_MAINMENU, MainWindowProc,
                                     CS_VREDRAW | CS_HREDRAW | CS_OWNDC,
                                     WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0,
                                     50, 50, 640, 480);
    printf("application created in %.3f s\n", Now() - start);
    if (render) {
        MeasureRender();
    } else {
        MeasureTicks();
    }
    delete g_Application;
    return 0;
}
