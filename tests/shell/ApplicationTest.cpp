// The application as Quorix.exe builds it, in this test process: the main
// window with its menu, the OpenGL output, the beep, the frame timer, and the
// tick. Needs a display and a sound device (run through cmake/wine-display.sh).
#include <windows.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "Application.h"
#include "BeepWave.h"
#include "FileDialogs.h"
#include "Machine.h"
#include "MainWindow.h"
#include "OpenGL.h"
#include "SetColours.h"
#include "Settings.h"
#include "SettingsFile.h"
#include "Sound.h"
#include "SoundRing.h"
#include "Timer.h"
#include "Version.h"
#include "Window.h"
#include "resource.h"

namespace {

// Builds one application object for the whole test process and drives it with window messages,
// Tick and Render, then checks the effects in g_Machine, g_Settings, the window, the pixels drawn
// and the sound buffers. A global environment loads the settings and creates the application
// before the first test, and deletes it after the last. The fixture stores default settings and
// resets the machine before a test and puts the settings back afterwards. The window, timer and
// sound objects are shared and not rebuilt, so tests that alter them restore them. Programs reach
// the machine through a short-lived file, and the program counter then tells how far a tick ran.
std::string ExecutableDirectory()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof(path));
    std::string text = path;
    // The + 1 keeps the backslash, so a file name can be appended directly. Without a backslash
    // rfind gives npos, npos + 1 wraps to 0, and the result is empty.
    return text.substr(0, text.rfind('\\') + 1);
}

// With a null module handle the path is that of the running test program, so this is the file that
// the settings code uses in this process. The sound test reads it back to see what a menu command
// wrote.
std::string SettingsPath()
{
    return ExecutableDirectory() + "quorix.ini";
}

// One application for the whole process, made as the entry function makes it.
class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // A file left by an earlier run would replace the defaults, and the test of the sound
        // check mark expects sound to be on at the start.
        DeleteFileA(SettingsPath().c_str());
        LoadSettings();
        g_Application = new CApplication(GetModuleHandleA(nullptr), IDR_MAINMENU, MainWindowProc,
                                         CS_VREDRAW | CS_HREDRAW | CS_OWNDC,
                                         WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                         0, 50, 50, 640, 480);
    }
    void TearDown() override
    {
        // The settings file is removed after the application is gone, so that what the menu
        // commands wrote does not outlive the run.
        delete g_Application;
        DeleteFileA(SettingsPath().c_str());
    }
};

// Initialising this variable is what registers the environment, before the tests are run.
// GoogleTest takes ownership of the object and deletes it itself.
const auto* const g_Environment = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

// Valid between the environment's SetUp and TearDown, as the handle belongs to the shared
// application.
HWND MainWindow()
{
    return g_Application->m_Window->m_hWnd;
}

// Loads a program image written from the given 16-bit words.
void LoadProgram(const std::vector<uint16_t>& words)
{
    const std::string path = ExecutableDirectory() + "application-test.ch8";
    FILE* file = fopen(path.c_str(), "wb");
    // A failed ASSERT leaves just this function. The calling test goes on, already marked as
    // failed.
    ASSERT_NE(nullptr, file);
    for (uint16_t word : words) {
        // The high byte goes first, the order in which CHIP-8 stores instructions: 0x7001 becomes
        // the bytes 70 01.
        fputc(word >> 8, file);
        fputc(word & 0xFF, file);
    }
    fclose(file);
    g_Machine.LoadRom(path.c_str());
    // Removed before the size is checked, so a failed check leaves no file behind.
    DeleteFileA(path.c_str());
    // Two bytes per word: five words must give a program size of 10. This is how a failed load
    // shows.
    ASSERT_EQ(words.size() * 2, g_Machine.m_ProgramSize);
}

// A program of "add 1 to V0" instructions: the distance of the program counter
// from 0x200 counts the instructions executed.
void LoadCountingProgram()
{
    // The whole program area is filled, so a tick of 100 instructions still finds the same
    // instruction ahead of it. V0 counts along, modulo 256.
    LoadProgram(std::vector<uint16_t>(MAX_PROGRAM_SIZE / 2, 0x7001));
}

int InstructionsExecuted()
{
    // An instruction takes two bytes, so a counter at 0x214 means (0x214 - 0x200) / 2 = 10. This
    // holds for programs without jumps or skips.
    return (g_Machine.m_PC - PROGRAM_START) / 2;
}

// Seconds of the performance counter; the starting point means nothing, so use differences. It
// leaves the application's CTimer alone, so measuring does not move the reference that paces the
// ticks.
double Now()
{
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Gives a test default settings and a reset, running machine without a program. Render and Tick
// build on it.
class Application : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copy must come before the defaults are stored, or TearDown would bring back the
        // defaults instead of the earlier values.
        m_Saved = g_Settings;
        StoreDefaultSettings();
        g_Machine.m_Paused = 0;
        // With the size at 0, a load that fails without touching it cannot pass the size check in
        // LoadProgram on the strength of an earlier program.
        g_Machine.m_ProgramSize = 0;
        g_Machine.Reset();
    }
    void TearDown() override
    {
        g_Settings = m_Saved;
        // Some tick cases end paused, and the pause must not carry over to later tests.
        g_Machine.m_Paused = 0;
    }
    Settings m_Saved;
};

// The size is that of the client area, which the OpenGL output fills; caption, menu and borders
// come on top of it.
TEST_F(Application, MainWindowHasFixed640x480ClientAreaAndItsMenu)
{
    RECT client;
    GetClientRect(MainWindow(), &client);
    EXPECT_EQ(640, client.right - client.left);
    EXPECT_EQ(480, client.bottom - client.top);
    const LONG style = GetWindowLongA(MainWindow(), GWL_STYLE);
    // Without a sizing border and a maximise box the user has no handle to change the size.
    EXPECT_EQ(0, style & (WS_THICKFRAME | WS_MAXIMIZEBOX));
    EXPECT_TRUE(style & WS_VISIBLE);
    char text[64];
    GetWindowTextA(MainWindow(), text, sizeof(text));
    // This is the title without a file name. TitleNamesTheFileTitle puts it back at its end, so
    // the order of the tests does not matter here.
    EXPECT_STREQ("Quorix-Emulator v" QUORIX_VERSION_TEXT, text);
    GetClassNameA(MainWindow(), text, sizeof(text));
    EXPECT_STREQ("Quorix", text);
    EXPECT_EQ(CS_VREDRAW | CS_HREDRAW | CS_OWNDC, GetClassLongA(MainWindow(), GCL_STYLE));

    HMENU menu = GetMenu(MainWindow());
    ASSERT_NE(nullptr, menu);
    EXPECT_TRUE(GetMenuState(GetSubMenu(menu, 0), IDM_SAVESTATE, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(GetSubMenu(menu, 1), IDM_SOUND, MF_BYCOMMAND) & MF_CHECKED); // sound defaults to on
}

// The scan code sits in bits 16 to 23 of lParam and is compared with g_Settings.key; the virtual
// key in wParam does not decide.
TEST_F(Application, KeyMessagesReachTheKeypadByScanCode)
{
    // Three keypad keys get scan codes of their own, so that a press can be told apart by the
    // entry it sets. The fixture restores the mapping.
    g_Settings.key[3] = 30;
    g_Settings.key[4] = 62;
    g_Settings.key[8] = 72;
    // Bit 24 marks an extended key such as the arrow keys. The mapping holds plain 72, so the
    // press below counts only if this bit is left out of the comparison.
    const LPARAM extended = 1 << 24;
    // Shifts bind tighter than |, so this is repeat count 1 with scan code 30 in bits 16 to 23, or
    // 0x1E0001.
    EXPECT_EQ(0, SendMessageA(MainWindow(), WM_KEYDOWN, 'A', 1 | 30 << 16));
    EXPECT_EQ(1, g_Machine.m_Keys[3]);
    EXPECT_EQ(0, SendMessageA(MainWindow(), WM_SYSKEYDOWN, VK_F4, 1 | 62 << 16 | 1 << 29)); // Alt+F4
    EXPECT_EQ(1, g_Machine.m_Keys[4]);
    // Passed on to the default window procedure, Alt+F4 would close the window. It has to be used
    // up as a keypad key instead.
    EXPECT_TRUE(IsWindow(MainWindow()));
    EXPECT_EQ(0, SendMessageA(MainWindow(), WM_KEYDOWN, VK_UP, 1 | 72 << 16 | extended));
    EXPECT_EQ(1, g_Machine.m_Keys[8]);
    // A key-up message has bits 30 and 31 set: the key was down before, and it is being released.
    EXPECT_EQ(0, SendMessageA(MainWindow(), WM_KEYUP, 'A', 1 | 30 << 16 | 3u << 30));
    EXPECT_EQ(0, g_Machine.m_Keys[3]);
    EXPECT_EQ(0, SendMessageA(MainWindow(), WM_SYSKEYUP, VK_F4, 1 | 62 << 16 | 3u << 30));
    EXPECT_EQ(0, g_Machine.m_Keys[4]);
    // Key 8 was not released, so it must still be down: a release clears its own key and leaves
    // the others.
    EXPECT_EQ(1, g_Machine.m_Keys[8]);
}

// A key let go while another window is active sends its key-up message there, so without this
// release it would stay pressed in the machine.
TEST_F(Application, DeactivationReleasesAllKeysAndStopsTheLoop)
{
    // The first and the last key, so that a loop which misses either end is noticed.
    g_Machine.m_Keys[0] = 1;
    g_Machine.m_Keys[15] = 1;
    SendMessageA(MainWindow(), WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ(0, g_Active);
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(0, g_Machine.m_Keys[k]);
    }
    // Besides checking the way back, this leaves the application active for the tests that follow.
    SendMessageA(MainWindow(), WM_ACTIVATE, WA_CLICKACTIVE, 0);
    EXPECT_EQ(1, g_Active);
}

// The machine's flag or the setting must change together with the check mark, in both directions.
TEST_F(Application, PauseAndSoundCommandsToggleTheirCheckMarks)
{
    HMENU emulation = GetSubMenu(GetMenu(MainWindow()), 1);
    SendMessageA(MainWindow(), WM_COMMAND, IDM_PAUSE, 0);
    EXPECT_EQ(1, g_Machine.m_Paused);
    EXPECT_TRUE(GetMenuState(emulation, IDM_PAUSE, MF_BYCOMMAND) & MF_CHECKED);
    SendMessageA(MainWindow(), WM_COMMAND, IDM_PAUSE, 0);
    EXPECT_EQ(0, g_Machine.m_Paused);
    EXPECT_FALSE(GetMenuState(emulation, IDM_PAUSE, MF_BYCOMMAND) & MF_CHECKED);

    // A nonzero value other than 1 counts as on: 7 must turn into 0, and the next toggle gives 1,
    // not 7 again.
    g_Settings.sound = 7;
    SendMessageA(MainWindow(), WM_COMMAND, IDM_SOUND, 0);
    EXPECT_EQ(0, g_Settings.sound);
    EXPECT_FALSE(GetMenuState(emulation, IDM_SOUND, MF_BYCOMMAND) & MF_CHECKED);
    // 99 is what the profile function returns for a missing entry, so a 0 here proves that the
    // command wrote the file.
    EXPECT_EQ(0, GetPrivateProfileIntA("Config", "sound", 99, SettingsPath().c_str()));
    SendMessageA(MainWindow(), WM_COMMAND, IDM_SOUND, 0);
    EXPECT_EQ(1, g_Settings.sound);
    EXPECT_TRUE(GetMenuState(emulation, IDM_SOUND, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_EQ(1, GetPrivateProfileIntA("Config", "sound", 99, SettingsPath().c_str()));
}

TEST_F(Application, ResetCommandRestartsTheProgram)
{
    LoadCountingProgram();
    g_Settings.opcodesPerTick = 10;
    g_Application->Tick(false);
    // An ASSERT, as the reset proves nothing unless the counter and V0 have moved first. After ten
    // instructions they are 0x214 and 10.
    ASSERT_EQ(10, InstructionsExecuted());
    SendMessageA(MainWindow(), WM_COMMAND, IDM_RESET, 0);
    EXPECT_EQ(PROGRAM_START, g_Machine.m_PC);
    EXPECT_EQ(0, g_Machine.m_V[0]);
}

// The second argument of SetWindowTitle chooses the name shown: false takes the program's title,
// true that of the saved state.
TEST_F(Application, TitleNamesTheFileTitle)
{
    snprintf(g_RomFileTitle, sizeof(g_RomFileTitle), "BALL");
    snprintf(g_StateFileTitle, sizeof(g_StateFileTitle), "ball.qxs");
    SetWindowTitle(MainWindow(), false);
    char text[128];
    GetWindowTextA(MainWindow(), text, sizeof(text));
    EXPECT_STREQ("Quorix-Emulator v" QUORIX_VERSION_TEXT " - [BALL]", text);
    SetWindowTitle(MainWindow(), true);
    GetWindowTextA(MainWindow(), text, sizeof(text));
    EXPECT_STREQ("Quorix-Emulator v" QUORIX_VERSION_TEXT " - [ball.qxs]", text);
    // Puts back the bare title, which another test expects on the shared window.
    SendMessageA(MainWindow(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(PROGRAM_TITLE));
}

// Set by the timer callback while the box is open and read by the test once the box has closed.
bool g_InfoBoxSeen;

// Presses the buttons of the Info box from the timer of the box's own modal loop.
void CALLBACK PressInfoButtons(HWND window, UINT, UINT_PTR id, DWORD)
{
    HWND box = FindWindowA(nullptr, "Info");
    // The box may not be up yet, or a box of that title may belong to another window. The timer
    // keeps running, so the next call looks again.
    if (box == nullptr || GetParent(box) != window) {
        return;
    }
    g_InfoBoxSeen = true;
    SendMessageA(box, WM_COMMAND, IDCANCEL, 0); // Escape does not close it ...
    if (IsWindow(box) && IsWindowVisible(box)) {
        SendMessageA(box, WM_COMMAND, IDOK, 0); // ... OK does
        KillTimer(window, id);
    }
}

// The command does not return while the box is open, so the test cannot press the buttons itself;
// the timer has to be running beforehand.
TEST_F(Application, InfoCommandRunsDialog103UntilOk)
{
    g_InfoBoxSeen = false;
    SetTimer(MainWindow(), 1, 200, PressInfoButtons);
    SendMessageA(MainWindow(), WM_COMMAND, IDM_INFO, 0);
    // Stops the timer in case the callback did not. A second KillTimer for the same timer just
    // fails.
    KillTimer(MainWindow(), 1);
    EXPECT_TRUE(g_InfoBoxSeen);
}

// What the front buffer shows after a Render: RGB by window pixel, top row first.
class Picture {
public:
    Picture() : m_Pixels(640 * 480 * 4)
    {
        // Under Wine the front buffer reads back black; the software renderer
        // keeps the presented frame in the back buffer.
        glReadBuffer(GL_BACK);
        // No padding between rows, which the index calculation in At relies on.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, m_Pixels.data());
    }
    // As 0xRRGGBB.
    unsigned At(int x, int y) const
    {
        // OpenGL delivers the bottom row first, so y is turned over: window row 0 is row 479 of
        // the data. Valid for x from 0 to 639 and y from 0 to 479.
        const unsigned char* p = &m_Pixels[((479 - y) * 640 + x) * 4];
        return static_cast<unsigned>(p[0]) << 16 | p[1] << 8 | p[2];
    }

private:
    std::vector<unsigned char> m_Pixels;
};

class Render : public Application {
protected:
    // Every cell of the grid shows the colour its display byte selects, at its
    // centre and just inside two opposite corners.
    void ExpectGrid(const Picture& picture, int columns, int rows, unsigned lit, unsigned dark)
    {
        // A cell is 10 by 15 pixels in the 64x32 grid and 5 by 7.5 in the 128x64 grid, hence
        // floating point.
        const double width = 640.0 / columns, height = 480.0 / rows;
        int wrong = 0;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                // Rows are 128 bytes apart in the display buffer whatever the size of the grid.
                const unsigned expected = g_Machine.m_Display[r * 128 + c] ? lit : dark;
                // The points stay off the cell's edge, where rounding may give a pixel to the
                // neighbour. Cell 0 of a 10-pixel column is sampled from 1 to int(10 - 1.5) = 8.
                const int left = static_cast<int>(c * width + 1), right = static_cast<int>((c + 1) * width - 1.5);
                const int top = static_cast<int>(r * height + 1), bottom = static_cast<int>((r + 1) * height - 1.5);
                const int points[3][2] = {{(left + right) / 2, (top + bottom) / 2}, {left, top}, {right, bottom}};
                for (const auto& point : points) {
                    const unsigned seen = picture.At(point[0], point[1]);
                    // All mismatches are counted but just the first five are described, as a wrong
                    // picture could otherwise give thousands of messages.
                    if (seen != expected && ++wrong <= 5) {
                        ADD_FAILURE() << "cell " << c << "," << r << " at " << point[0] << "," << point[1] << ": 0x"
                                      << std::hex << seen << " instead of 0x" << expected;
                    }
                }
            }
        }
        EXPECT_EQ(0, wrong);
    }
};

TEST_F(Render, Grid64x32ShowsAnyNonzeroByteLitAndIgnoresTheRestOfTheBuffer)
{
    // The first three components are the lit colour, the last three the dark one: 10, 200, 30 is
    // 0x0AC81E.
    SetColours(10, 200, 30, 250, 5, 60);
    for (int i = 0; i < DISPLAY_SIZE; ++i) {
        const int r = i / 128, c = i % 128;
        // Outside the visible quarter all bytes are lit, so reading with a wrong row distance
        // shows. Inside, lit cells hold 1, 0x80 or 0xFF in turn, so a test of a single bit or for
        // the value 1 would fail.
        g_Machine.m_Display[i] = (r >= 32 || c >= 64) ? 1 : ((r * 7 + c * 3) % 5 == 0 ? static_cast<uint8_t>(1 + (c % 3) * 0x7F) : 0);
    }
    g_Machine.m_ExtendedMode = 0;
    g_Application->Render();
    ExpectGrid(Picture(), 64, 32, 0x0AC81E, 0xFA053C);
}

TEST_F(Render, Grid128x64AfterTheSmallGridLeavesNothingOfIt)
{
    SetColours(255, 255, 255, 0, 0, 0);
    // The first frame is entirely white, a colour that the second frame does not use, so a remnant
    // of it would stand out.
    memset(g_Machine.m_Display, 1, DISPLAY_SIZE);
    g_Machine.m_ExtendedMode = 0;
    g_Application->Render();
    SetColours(0, 0, 255, 255, 255, 0);
    for (int i = 0; i < DISPLAY_SIZE; ++i) {
        // A chequerboard: neighbouring cells differ, so a cell that is shifted or of the wrong
        // size is seen.
        g_Machine.m_Display[i] = ((i / 128) + (i % 128)) % 2;
    }
    g_Machine.m_ExtendedMode = 1;
    g_Application->Render();
    ExpectGrid(Picture(), 128, 64, 0x0000FF, 0xFFFF00);
}

TEST_F(Render, ColourComponentsAreUsedByTheirLow8Bits)
{
    // Modulo 256 the components are 10, 255, 7 and 44, 0, 255. The negative one, -249, gives 7 as
    // well, so clamping would produce other colours.
    SetColours(256 + 10, 511, -256 + 7, 300, 512, 255 + 256 * 3);
    memset(g_Machine.m_Display, 0, DISPLAY_SIZE);
    g_Machine.m_Display[0] = 1;
    g_Machine.m_ExtendedMode = 0;
    g_Application->Render();
    const Picture picture;
    // The two points lie in the first and the second cell of the top row, of which just the first
    // is lit.
    EXPECT_EQ(0x0AFF07u, picture.At(5, 7));
    EXPECT_EQ(0x2C00FFu, picture.At(15, 7));
}

// With equal colours lit and dark cells cannot be told apart, so a pixel that differs is a gap or
// a line between cells. That is why the whole area is read.
TEST_F(Render, EqualColoursFillTheAreaUniformly)
{
    SetColours(40, 80, 120, 40, 80, 120);
    for (int i = 0; i < DISPLAY_SIZE; ++i) {
        g_Machine.m_Display[i] = static_cast<uint8_t>(i % 3);
    }
    g_Machine.m_ExtendedMode = 1;
    g_Application->Render();
    const Picture picture;
    int other = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            other += picture.At(x, y) != 0x285078u;
        }
    }
    EXPECT_EQ(0, other);
}

TEST_F(Application, TimerMeasuresSecondsBetweenUpdates)
{
    CTimer& timer = *g_Application->m_Timer;
    EXPECT_GT(timer.m_TicksPerSecond, 1e7);
    EXPECT_DOUBLE_EQ(timer.m_TicksPerSecond * 0.000001, timer.m_TicksPerMicrosecond);
    // The first update sets the starting point, so that the second measures the sleep and not the
    // time since an earlier test.
    timer.Update();
    Sleep(50);
    timer.Update();
    // The limits are wide, since Sleep is not exact and a busy machine may wake the thread late.
    EXPECT_GT(timer.m_Seconds, 0.045);
    EXPECT_LT(timer.m_Seconds, 0.5);
    EXPECT_DOUBLE_EQ(timer.m_Seconds * 1000, timer.m_Milliseconds);
    // The rate is cut, not rounded: 0.0503 s gives 19.88 and so 19.
    EXPECT_EQ(static_cast<int32_t>(1.0 / timer.m_Seconds), timer.m_Rate);
    EXPECT_EQ(timer.m_Current, timer.m_Last);
    const uint64_t before = CTimer::ReadTicks();
    EXPECT_GE(CTimer::ReadTicks(), before);
}

// The frequency is falsified to reach intervals that a real clock would hardly give: one of zero
// length, and one whose reciprocal does not fit an int32_t.
TEST_F(Application, TimerRateForNoElapsedTimeIsZeroAndBeyond32BitsIsCapped)
{
    CTimer& timer = *g_Application->m_Timer;
    const double rate = timer.m_TicksPerSecond;
    // A finite number of ticks divided by infinity is 0. The rate must then be 0, as 1 / 0 has no
    // value that an integer can hold.
    timer.m_TicksPerSecond = HUGE_VAL; // every interval measures as 0 s
    timer.Update();
    EXPECT_EQ(0.0, timer.m_Seconds);
    EXPECT_EQ(0, timer.m_Rate);
    // A million ticks would be 1e-24 s, whose rate of 1e24 must stop at INT32_MAX.
    timer.m_TicksPerSecond = 1e30; // every interval is far below a nanosecond
    timer.Update();
    EXPECT_GT(timer.m_Seconds, 0.0);
    EXPECT_EQ(INT32_MAX, timer.m_Rate);
    // The shared timer also paces the ticks, so its true frequency has to come back.
    timer.m_TicksPerSecond = rate;
}

TEST_F(Application, BeepBufferHoldsTheBuiltInSamples)
{
    IDirectSoundBuffer* buffer = g_Application->m_Sound->m_Buffer;
    ASSERT_NE(nullptr, buffer);
    WAVEFORMATEX format = {};
    DWORD written = 0;
    ASSERT_EQ(DS_OK, buffer->GetFormat(&format, sizeof(format), &written));
    EXPECT_EQ(WAVE_FORMAT_PCM, format.wFormatTag);
    EXPECT_EQ(1, format.nChannels);
    EXPECT_EQ(22050u, format.nSamplesPerSec);
    EXPECT_EQ(8, format.wBitsPerSample);
    EXPECT_EQ(0, format.cbSize);
    DSBCAPS caps = {};
    caps.dwSize = sizeof(caps);
    ASSERT_EQ(DS_OK, buffer->GetCaps(&caps));
    // At 22050 one-byte samples per second this is a beep of about 104 ms.
    EXPECT_EQ(2292u, caps.dwBufferBytes);

    void* first = nullptr;
    DWORD firstSize = 0;
    // With DSBLOCK_ENTIREBUFFER the size argument is ignored and the buffer comes back in one
    // piece, so the second pair of pointers can be null.
    ASSERT_EQ(DS_OK, buffer->Lock(0, 0, &first, &firstSize, nullptr, nullptr, DSBLOCK_ENTIREBUFFER));
    ASSERT_EQ(2292u, firstSize);
    // The samples begin 44 bytes into g_BeepWave; what precedes them is not part of the sound
    // buffer.
    EXPECT_EQ(0, memcmp(first, g_BeepWave + 44, firstSize));
    buffer->Unlock(first, firstSize, nullptr, 0);
}

TEST_F(Application, PlayRestartsTheBeepFromItsFirstSampleAndPlaysItOnce)
{
    IDirectSoundBuffer* buffer = g_Application->m_Sound->m_Buffer;
    buffer->Stop();
    // Puts the position in the middle of the sound. A Play that just resumed would report 1000 or
    // more.
    ASSERT_EQ(DS_OK, buffer->SetCurrentPosition(1000));
    g_Application->m_Sound->Play(false);
    DWORD position = 0, writing = 0;
    buffer->GetCurrentPosition(&position, &writing);
    // Not compared with 0, because the position may already have advanced since Play.
    EXPECT_LT(position, 1000u);
    DWORD status = 0;
    buffer->GetStatus(&status);
    EXPECT_TRUE(status & DSBSTATUS_PLAYING);
    EXPECT_FALSE(status & DSBSTATUS_LOOPING);
    buffer->Stop();
}

// FX18 sounds through the beep's buffer on the classic machine and through
// the pattern's ring under XO-CHIP, which stops when the timer reaches 0; with
// the sound off neither plays.
TEST_F(Application, SoundTimerSoundsTheBeepOrThePatternByTheInstructionSet)
{
    struct {
        const char* name;
        InstructionSet set;
        int32_t sound;
        bool beep;
        bool pattern;
    } const cases[] = {{"Classic", InstructionSet::Chip8, 1, true, false},
                       {"ClassicSoundOff", InstructionSet::Chip8, 0, false, false},
                       {"XoChip", InstructionSet::XoChip, 1, false, true},
                       {"XoChipSoundOff", InstructionSet::XoChip, 0, false, false}};
    CSound& sound = *g_Application->m_Sound;
    for (const auto& c : cases) {
        // 6003 puts 3 into V0, F018 copies it to the sound timer, and 1204 jumps to itself at
        // 0x204, so the timer is not loaded again.
        LoadProgram({0x6003, 0xF018, 0x1204}); // the sound timer = 3, then stay
        // Set after the load, so that the set of the case is in force for the ticks whatever the
        // load left there.
        g_Machine.m_InstructionSet = c.set;
        g_Settings.sound = c.sound;
        // A beep started in the case before may still be playing and would be taken for this
        // one's.
        sound.m_Buffer->Stop();
        g_Application->Tick(false);
        DWORD beep = 0;
        sound.m_Buffer->GetStatus(&beep);
        EXPECT_EQ(c.beep, (beep & DSBSTATUS_PLAYING) != 0) << c.name;
        EXPECT_EQ(c.pattern, sound.m_Ring->Playing()) << c.name;
        // The timer goes 3, 2, 1, 0 over the three ticks. After the second it is 1, so the pattern
        // must still be sounding.
        g_Application->Tick(false);
        EXPECT_EQ(c.pattern, sound.m_Ring->Playing()) << c.name;
        g_Application->Tick(false);
        EXPECT_EQ(0, g_Machine.m_SoundTimer) << c.name;
        EXPECT_FALSE(sound.m_Ring->Playing()) << c.name;
    }
    sound.m_Buffer->Stop();
    // The instruction set belongs to the shared machine, so it goes back for later tests.
    g_Machine.m_InstructionSet = InstructionSet::Chip8;
}

// One setup of a tick and what must come of it; paced tells whether the tick waits on the frame
// clock.
struct TickCase {
    const char* name;
    int32_t opcodesPerTick;
    bool paused;
    bool singleStep;
    int executed;
    bool pausedAfter;
    bool paced;
};

// GoogleTest finds this overload by the argument type and prints the name instead of the raw
// bytes.
void PrintTo(const TickCase& c, std::ostream* out)
{
    *out << c.name;
}

class Tick : public Application, public ::testing::WithParamInterface<TickCase> {};

// A paced tick reads the frame clock until a sixtieth of a second has passed
// since the reading before it, and stops at the first reading that gets there;
// an unpaced one reads it not at all.
TEST_P(Tick, ExecutesItsInstructionsCountsTheTimersDownOnceAndPaces)
{
    const TickCase& c = GetParam();
    CTimer& timer = *g_Application->m_Timer;
    LoadCountingProgram();
    g_Settings.opcodesPerTick = c.opcodesPerTick;
    g_Machine.m_Paused = c.paused ? 1 : 0;
    // The values must become 4 and 0 in all cases, paused ones and those without instructions
    // included: a tick counts the timers down once, not once per instruction.
    g_Machine.m_DelayTimer = 5;
    g_Machine.m_SoundTimer = 1;
    // A fresh reading as the reference, so that the tick has a full sixtieth of a second to wait
    // for.
    timer.Update();
    const uint64_t reference = timer.m_Last;
    g_Application->Tick(c.singleStep);
    EXPECT_EQ(c.executed, InstructionsExecuted());
    EXPECT_EQ(c.executed % 256, g_Machine.m_V[0]);
    EXPECT_EQ(4, g_Machine.m_DelayTimer);
    EXPECT_EQ(0, g_Machine.m_SoundTimer);
    EXPECT_EQ(c.pausedAfter, g_Machine.m_Paused != 0);
    if (c.paced) {
        const double paced = static_cast<double>(timer.m_Last - reference) / timer.m_TicksPerSecond;
        EXPECT_GE(paced, 1.0 / 60 - 1e-9);
        // m_Seconds is the last interval, so the difference is the time at the reading before the
        // last. With readings at 16.6 and 16.7 ms it is 16.6, still short of a sixtieth, so the
        // tick did not wait longer than needed.
        EXPECT_LT(paced - timer.m_Seconds, 1.0 / 60 + 1e-9);
    } else {
        EXPECT_EQ(reference, timer.m_Last);
    }
}

// A setting of 0 runs one instruction and switches the pacing off, even for a single step, while a
// negative one runs none but is paced. The names become part of the test names, so they must be
// unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(Cases, Tick,
    ::testing::Values(
        TickCase{"Default15", 15, false, false, 15, false, true},
        TickCase{"Hundred", 100, false, false, 100, false, true},
        TickCase{"ZeroRunsOneUnpaced", 0, false, false, 1, false, false},
        TickCase{"NegativeRunsNone", -4, false, false, 0, false, true},
        TickCase{"PausedRunsNone", 15, true, false, 0, true, true},
        TickCase{"SingleStepWhilePausedRunsOneAndStaysPaused", 15, true, true, 1, true, true},
        TickCase{"SingleStepRunsOne", 15, false, true, 1, false, true},
        TickCase{"SingleStepWithZeroRunsOneUnpaced", 0, false, true, 1, false, false}),
    [](const ::testing::TestParamInfo<TickCase>& info) { return std::string(info.param.name); });

// Drawing the same glyph twice erases it again, so the display ends blank and one drawing at the
// end of the tick shows just the background.
TEST_F(Application, TickDrawsOnceWhenFlaggedAndClearsTheFlag)
{
    // Clear the screen (no redraw by itself), then draw and erase a glyph in one tick.
    LoadProgram({0x00E0, 0xA000, 0xD005, 0xD005, 0x1208});
    g_Settings.backColorR = 0;
    g_Settings.backColorG = 0;
    g_Settings.backColorB = 200;
    memset(g_Machine.m_Display, 1, DISPLAY_SIZE);
    g_Machine.m_ExtendedMode = 0;
    g_Application->Render();
    // Makes sure that the lit screen is what the tick starts from; otherwise the last check could
    // pass without a drawing.
    ASSERT_NE(0x0000C8u, Picture().At(320, 240));
    // Exactly the four instructions before the closing jump.
    g_Settings.opcodesPerTick = 4;
    g_Application->Tick(false);
    EXPECT_EQ(0, g_Machine.m_Redraw);
    EXPECT_EQ(0x0000C8u, Picture().At(320, 240));
}

TEST_F(Application, PacedTicksEndAtLeastASixtiethOfASecondApart)
{
    LoadCountingProgram();
    g_Settings.opcodesPerTick = 15;
    g_Application->Tick(false); // its reference reading may be stale
    const double start = Now();
    double previous = start;
    double shortest = 1;
    for (int i = 0; i < 12; ++i) {
        g_Application->Tick(false);
        const double end = Now();
        shortest = std::min(shortest, end - previous);
        previous = end;
    }
    // The slack of 2 ms covers the difference between the clock readings here and those inside
    // Tick.
    EXPECT_GT(shortest, 1.0 / 60 - 0.002);
    // Twelve ticks take at least 200 ms less the slack, so short ticks cannot hide behind long
    // ones.
    EXPECT_GT(previous - start, 12.0 / 60 - 0.004);
}

TEST_F(Application, UnpacedTicksReadNoClockAndAStaleTickReadsItOnce)
{
    CTimer& timer = *g_Application->m_Timer;
    LoadCountingProgram();
    g_Settings.opcodesPerTick = 0;
    const uint64_t reference = timer.m_Last;
    for (int i = 0; i < 10; ++i) {
        g_Application->Tick(false);
    }
    EXPECT_EQ(10, InstructionsExecuted());
    EXPECT_EQ(reference, timer.m_Last);

    // More than a tick since the last reading: the first reading of the next
    // tick uses up its budget, and it is the last one.
    g_Settings.opcodesPerTick = 15;
    // Longer than the 16.7 ms of a tick, so its time is used up before it starts.
    Sleep(30);
    g_Application->Tick(false);
    EXPECT_NE(reference, timer.m_Last);
    // The interval is that of the last reading. A second reading would have replaced it by a much
    // shorter one, so a long interval means that there was one reading.
    EXPECT_GT(timer.m_Seconds, 1.0 / 60);
}

} // namespace
