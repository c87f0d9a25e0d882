// The OpenGL calls of the application, call by call: the set-up of the output,
// a frame of each display mode and the tear-down, recorded through stand-ins
// in this program's import table and compared with render-calls.log. That log
// was recorded from the drawing code as it stood before its geometry was
// derived from the client size and the display area, so it holds what the
// drawing did then. Needs a display and a sound device (run through
// cmake/wine-display.sh).
#include <windows.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Application.h"
#include "FileContents.h"
#include "ImportHook.h"
#include "Machine.h"
#include "MainWindow.h"
#include "SetColours.h"
#include "Settings.h"
#include "resource.h"

namespace {

// The log in the making: one entry for each line of the file, calls and "#" section lines mixed.
// It is compared as a whole, so the order counts.
std::vector<std::string> g_Calls;

// Lets the compiler check the arguments against the format. The attribute stands on a separate
// declaration because GCC does not accept it in this place on a definition.
void Record(const char* format, ...) __attribute__((format(printf, 1, 2)));

void Record(const char* format, ...)
{
    // Longer lines would be cut. The longest one, glOrtho, has six doubles of at most 43
    // characters each and stays below 300.
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    g_Calls.push_back(line);
}

// Floating point arguments as their value and their exact bits.
std::string Text(float value)
{
    // Copying the bytes gives the bit pattern without converting the number: 1.0f becomes "1
    // [3F800000]".
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    char text[48];
    snprintf(text, sizeof(text), "%.9g [%08lX]", static_cast<double>(value), static_cast<unsigned long>(bits));
    return text;
}

std::string Text(double value)
{
    uint64_t bits;
    memcpy(&bits, &value, sizeof(bits));
    char text[64];
    // unsigned long has 32 bits on Windows, so the pattern is printed in two halves: 64.0 becomes
    // "64 [4050000000000000]".
    snprintf(text, sizeof(text), "%.17g [%08lX%08lX]", value, static_cast<unsigned long>(bits >> 32),
             static_cast<unsigned long>(bits & 0xFFFFFFFFu));
    return text;
}

// Serves primitive types, capabilities and matrix modes alike, which works because the four named
// constants have different values. Another constant, such as GL_LINES, is written as a number,
// "0x0001".
std::string Text(GLenum value)
{
    switch (value) {
    case GL_TRIANGLES:
        return "GL_TRIANGLES";
    case GL_TEXTURE_2D:
        return "GL_TEXTURE_2D";
    case GL_PROJECTION:
        return "GL_PROJECTION";
    case GL_MODELVIEW:
        return "GL_MODELVIEW";
    default:
        char text[16];
        snprintf(text, sizeof(text), "0x%04X", value);
        return text;
    }
}

// Handles by the order of their first appearance (dc1, rc1, ...): their values
// differ from run to run.
std::string HandleName(const void* handle, std::vector<const void*>& seen, const char* prefix)
{
    // A null handle does not enter the list and so uses up no number; releasing the current
    // context reads as zeros.
    if (handle == nullptr) {
        return "0";
    }
    size_t index = 0;
    // The position in the list is the name: the first handle gets index 0 and becomes "dc1".
    // Handles are not removed, so a value that the system gives out again keeps its earlier name.
    while (index < seen.size() && seen[index] != handle) {
        ++index;
    }
    if (index == seen.size()) {
        seen.push_back(handle);
    }
    return prefix + std::to_string(index + 1);
}

// Two lists, so that device contexts and rendering contexts are numbered independently.
std::vector<const void*> g_DeviceContexts;
std::vector<const void*> g_RenderingContexts;

std::string Text(HDC dc)
{
    return HandleName(dc, g_DeviceContexts, "dc");
}

std::string Text(HGLRC context)
{
    return HandleName(context, g_RenderingContexts, "rc");
}

// Writes the structure as it lies in memory, two hex digits a byte, so that a change in any field
// shows up in the log.
std::string Text(const PIXELFORMATDESCRIPTOR* descriptor)
{
    std::string text = "{";
    const BYTE* bytes = reinterpret_cast<const BYTE*>(descriptor);
    for (size_t i = 0; i < sizeof(*descriptor); ++i) {
        char byte[4];
        snprintf(byte, sizeof(byte), "%02X", bytes[i]);
        text += byte;
    }
    return text + "}";
}

// The real functions, called by the stand-ins after they recorded the call.
decltype(&glBegin) g_Begin;
decltype(&glColor3ub) g_Color3ub;
decltype(&glDisable) g_Disable;
decltype(&glEnd) g_End;
decltype(&glFlush) g_Flush;
decltype(&glLoadIdentity) g_LoadIdentity;
decltype(&glMatrixMode) g_MatrixMode;
decltype(&glOrtho) g_Ortho;
decltype(&glTranslated) g_Translated;
decltype(&glVertex2f) g_Vertex2f;
decltype(&glVertex2i) g_Vertex2i;
decltype(&glViewport) g_Viewport;
decltype(&wglCreateContext) g_CreateContext;
decltype(&wglDeleteContext) g_DeleteContext;
decltype(&wglMakeCurrent) g_MakeCurrent;
decltype(&ChoosePixelFormat) g_ChoosePixelFormat;
decltype(&SetPixelFormat) g_SetPixelFormat;
decltype(&SwapBuffers) g_SwapBuffers;
// Written by RecordedChoosePixelFormat and read by RecordedSetPixelFormat, so the choice has to
// come first.
int g_ChosenFormat;

void APIENTRY RecordedBegin(GLenum mode)
{
    Record("glBegin(%s)", Text(mode).c_str());
    g_Begin(mode);
}

void APIENTRY RecordedColor3ub(GLubyte red, GLubyte green, GLubyte blue)
{
    // The parameters are bytes, so the log holds components from 0 to 255, whatever the settings
    // contain.
    Record("glColor3ub(%u, %u, %u)", red, green, blue);
    g_Color3ub(red, green, blue);
}

void APIENTRY RecordedDisable(GLenum capability)
{
    Record("glDisable(%s)", Text(capability).c_str());
    g_Disable(capability);
}

void APIENTRY RecordedEnd()
{
    Record("glEnd()");
    g_End();
}

void APIENTRY RecordedFlush()
{
    Record("glFlush()");
    g_Flush();
}

void APIENTRY RecordedLoadIdentity()
{
    Record("glLoadIdentity()");
    g_LoadIdentity();
}

void APIENTRY RecordedMatrixMode(GLenum mode)
{
    Record("glMatrixMode(%s)", Text(mode).c_str());
    g_MatrixMode(mode);
}

// The bounds are logged with their exact bits, so even a rounding difference in the last place
// counts as a changed call.
void APIENTRY RecordedOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear, GLdouble zFar)
{
    Record("glOrtho(%s, %s, %s, %s, %s, %s)", Text(left).c_str(), Text(right).c_str(), Text(bottom).c_str(),
           Text(top).c_str(), Text(zNear).c_str(), Text(zFar).c_str());
    g_Ortho(left, right, bottom, top, zNear, zFar);
}

void APIENTRY RecordedTranslated(GLdouble x, GLdouble y, GLdouble z)
{
    Record("glTranslated(%s, %s, %s)", Text(x).c_str(), Text(y).c_str(), Text(z).c_str());
    g_Translated(x, y, z);
}

void APIENTRY RecordedVertex2f(GLfloat x, GLfloat y)
{
    Record("glVertex2f(%s, %s)", Text(x).c_str(), Text(y).c_str());
    g_Vertex2f(x, y);
}

void APIENTRY RecordedVertex2i(GLint x, GLint y)
{
    Record("glVertex2i(%ld, %ld)", static_cast<long>(x), static_cast<long>(y));
    g_Vertex2i(x, y);
}

void APIENTRY RecordedViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    Record("glViewport(%ld, %ld, %ld, %ld)", static_cast<long>(x), static_cast<long>(y), static_cast<long>(width),
           static_cast<long>(height));
    g_Viewport(x, y, width, height);
}

HGLRC WINAPI RecordedCreateContext(HDC dc)
{
    const HGLRC context = g_CreateContext(dc);
    Record("wglCreateContext(%s) -> %s", Text(dc).c_str(), Text(context).c_str());
    return context;
}

BOOL WINAPI RecordedDeleteContext(HGLRC context)
{
    Record("wglDeleteContext(%s)", Text(context).c_str());
    return g_DeleteContext(context);
}

BOOL WINAPI RecordedMakeCurrent(HDC dc, HGLRC context)
{
    Record("wglMakeCurrent(%s, %s)", Text(dc).c_str(), Text(context).c_str());
    return g_MakeCurrent(dc, context);
}

// The format's number depends on the display: recorded only as whether it is the one chosen.
int WINAPI RecordedChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor)
{
    Record("ChoosePixelFormat(%s, %s)", Text(dc).c_str(), Text(descriptor).c_str());
    // Remembered so that the later SetPixelFormat call can be written as "chosen" on displays with
    // different format numbers.
    g_ChosenFormat = g_ChoosePixelFormat(dc, descriptor);
    return g_ChosenFormat;
}

BOOL WINAPI RecordedSetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* descriptor)
{
    // The temporary string from to_string lives until the end of the whole call, so its pointer is
    // still valid inside Record.
    Record("SetPixelFormat(%s, %s, %s)", Text(dc).c_str(),
           format == g_ChosenFormat ? "chosen" : std::to_string(format).c_str(), Text(descriptor).c_str());
    return g_SetPixelFormat(dc, format, descriptor);
}

BOOL WINAPI RecordedSwapBuffers(HDC dc)
{
    Record("SwapBuffers(%s)", Text(dc).c_str());
    return g_SwapBuffers(dc);
}

struct StandIn {
    const char* dll;
    const char* function;
    void* standIn;
    void** real;
};

template <typename Function>
StandIn Entry(const char* dll, const char* function, Function standIn, Function* real)
{
    return {dll, function, reinterpret_cast<void*>(standIn), reinterpret_cast<void**>(real)};
}

// Every OpenGL function this program imports, and the pixel format and
// presentation functions of the system that the output calls.
const StandIn g_StandIns[] = {
    Entry("opengl32.dll", "glBegin", &RecordedBegin, &g_Begin),
    Entry("opengl32.dll", "glColor3ub", &RecordedColor3ub, &g_Color3ub),
    Entry("opengl32.dll", "glDisable", &RecordedDisable, &g_Disable),
    Entry("opengl32.dll", "glEnd", &RecordedEnd, &g_End),
    Entry("opengl32.dll", "glFlush", &RecordedFlush, &g_Flush),
    Entry("opengl32.dll", "glLoadIdentity", &RecordedLoadIdentity, &g_LoadIdentity),
    Entry("opengl32.dll", "glMatrixMode", &RecordedMatrixMode, &g_MatrixMode),
    Entry("opengl32.dll", "glOrtho", &RecordedOrtho, &g_Ortho),
    Entry("opengl32.dll", "glTranslated", &RecordedTranslated, &g_Translated),
    Entry("opengl32.dll", "glVertex2f", &RecordedVertex2f, &g_Vertex2f),
    Entry("opengl32.dll", "glVertex2i", &RecordedVertex2i, &g_Vertex2i),
    Entry("opengl32.dll", "glViewport", &RecordedViewport, &g_Viewport),
    Entry("opengl32.dll", "wglCreateContext", &RecordedCreateContext, &g_CreateContext),
    Entry("opengl32.dll", "wglDeleteContext", &RecordedDeleteContext, &g_DeleteContext),
    Entry("opengl32.dll", "wglMakeCurrent", &RecordedMakeCurrent, &g_MakeCurrent),
    Entry("gdi32.dll", "ChoosePixelFormat", &RecordedChoosePixelFormat, &g_ChoosePixelFormat),
    Entry("gdi32.dll", "SetPixelFormat", &RecordedSetPixelFormat, &g_SetPixelFormat),
    Entry("gdi32.dll", "SwapBuffers", &RecordedSwapBuffers, &g_SwapBuffers),
};

// Lit cells in the four corners of the mode's grid, a few inside it with
// several nonzero values, and every cell of the buffer outside the grid.
void FillDisplay(int columns, int rows)
{
    // The cells outside the grid are lit so that a frame reading beyond its mode's grid would draw
    // extra cells and differ from the log.
    for (int i = 0; i < DISPLAY_SIZE; ++i) {
        // A row of the buffer is DISPLAY_WIDTH cells long in both modes, even when the grid is
        // narrower.
        const int row = i / DISPLAY_WIDTH, column = i % DISPLAY_WIDTH;
        g_Machine.m_Display[i] = (row >= rows || column >= columns) ? 1 : 0;
    }
    // Column, row and value. For 64 x 32 the last two are (31, 15) and (32, 16), on either side of
    // the centre; the various values check that any nonzero cell counts as lit.
    const int cells[][3] = {
        {0, 0, 1},
        {columns - 1, 0, 1},
        {0, rows - 1, 1},
        {columns - 1, rows - 1, 1},
        {1, 0, 0x80},
        {0, 1, 0xFF},
        {columns - 2, rows - 1, 0x7F},
        {columns / 2 - 1, rows / 2 - 1, 2},
        {columns / 2, rows / 2, 1},
    };
    for (const auto& cell : cells) {
        g_Machine.m_Display[cell[1] * DISPLAY_WIDTH + cell[0]] = static_cast<uint8_t>(cell[2]);
    }
}

std::string RecordedLogPath()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof(path));
    std::string text = path;
    // The + 1 keeps the backslash. If there were none, npos + 1 wraps to 0 and the file goes to
    // the current directory.
    return text.substr(0, text.rfind('\\') + 1) + "render-calls.recorded.log";
}

void WriteLines(const std::string& path, const std::vector<std::string>& lines)
{
    // Binary mode keeps the line ends as single line feeds.
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, file) << path;
    for (const std::string& line : lines) {
        fputs(line.c_str(), file);
        fputc('\n', file);
    }
    fclose(file);
}

TEST(RenderCalls, SetUpFramesOfBothModesAndTearDownMakeTheRecordedCalls)
{
    // Has to happen before the application is created, as its constructor already makes the set-up
    // calls.
    for (const StandIn& standIn : g_StandIns) {
        *standIn.real = ReplaceImport(standIn.dll, standIn.function, standIn.standIn);
        ASSERT_NE(nullptr, *standIn.real) << standIn.function << " is not imported";
    }
    for (const std::string& function : ImportedFunctions("opengl32.dll")) {
        bool replaced = false;
        for (const StandIn& standIn : g_StandIns) {
            replaced = replaced || function == standIn.function;
        }
        EXPECT_TRUE(replaced) << function << " is called but not recorded";
    }

    StoreDefaultSettings();
    g_Machine.Reset();
    g_Calls.push_back("# set-up");
    g_Application = new CApplication(GetModuleHandleA(nullptr), IDR_MAINMENU, MainWindowProc,
                                     CS_VREDRAW | CS_HREDRAW | CS_OWNDC,
                                     WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0,
                                     50, 50, 640, 480);

    // Components beyond a byte and negative ones: the frames show their low 8 bits.
    g_Calls.push_back("# frame 64 x 32");
    // In low 8 bits these are 255, 255, 10, 44, 0 and 51; for example, -256 + 0x33 is -205, which
    // leaves 51.
    SetColours(0x1FF, -1, 0x10A, 0x12C, 0x200, -256 + 0x33);
    FillDisplay(64, 32);
    g_Machine.m_ExtendedMode = 0;
    g_Application->Render();

    g_Calls.push_back("# frame 128 x 64");
    // In low 8 bits: 255, 128, 0, 127, 127 and 255. -129 gives 127 because -129 + 256 is 127.
    SetColours(-1, 0x180, 0, 0x7F, -129, 0x3FF);
    FillDisplay(128, 64);
    g_Machine.m_ExtendedMode = 1;
    g_Application->Render();

    g_Calls.push_back("# tear-down");
    delete g_Application;
    g_Application = nullptr;
    for (const StandIn& standIn : g_StandIns) {
        ReplaceImport(standIn.dll, standIn.function, *standIn.real);
    }

    // A log that could not be read counts as empty text; the comparison then fails and the
    // recorded calls are written out.
    const std::vector<std::string> expected = LinesOf(FileContents(QUORIX_RENDER_CALLS_LOG).value_or(""));
    if (g_Calls == expected) {
        return;
    }
    // Ends at the first differing line, or at the length of the shorter log when one is the
    // beginning of the other.
    size_t first = 0;
    while (first < g_Calls.size() && first < expected.size() && g_Calls[first] == expected[first]) {
        ++first;
    }
    std::string section = "(none)";
    // Finds the last section line before the difference. Up to there both logs agree, so it names
    // the section in both; it stays "(none)" when the very first line differs.
    for (size_t i = 0; i < first && i < expected.size(); ++i) {
        if (expected[i][0] == '#') {
            section = expected[i];
        }
    }
    WriteLines(RecordedLogPath(), g_Calls);
    // first counts from 0 and the message from 1. "(end)" stands for the log that ran out of
    // lines.
    ADD_FAILURE() << "the calls differ from " << QUORIX_RENDER_CALLS_LOG << " (" << expected.size()
                  << " lines) first at line " << first + 1 << " of the " << g_Calls.size() << " recorded, after " << section
                  << "\n  expected: " << (first < expected.size() ? expected[first] : "(end)")
                  << "\n  recorded: " << (first < g_Calls.size() ? g_Calls[first] : "(end)")
                  << "\nall recorded calls: " << RecordedLogPath();
}

} // namespace
