#include "DisassembleFile.h"

#include <cstdint>
#include <cstdio>
#include <new>

#include "ConsoleDisassembler.h"
#include "FileSize.h"

char g_InputPath[PATH_SIZE];
char g_OutputPath[PATH_SIZE];
uint32_t g_ImageSize;
uint8_t* g_Image;
uint32_t g_ReadPos;
FILE* g_Output;

namespace {

// The lines collect in a buffer of the program's own and go to the stream a
// megabyte at a time: a stream call per line would cost more than making the
// line, most of all in the Windows C library.
constexpr size_t OUTPUT_BUFFER_SIZE = 1 << 20;
char s_OutputBuffer[OUTPUT_BUFFER_SIZE];
size_t s_OutputUsed;

void FlushOutput()
{
    fwrite(s_OutputBuffer, 1, s_OutputUsed, g_Output);
    s_OutputUsed = 0;
}

void ReleaseImage()
{
    delete[] g_Image;
    g_Image = nullptr;
}

} // namespace

char* OutputLine()
{
    if (s_OutputUsed > OUTPUT_BUFFER_SIZE - OPCODE_LINE_SIZE) {
        FlushOutput();
    }
    return s_OutputBuffer + s_OutputUsed;
}

void EndOutputLine(size_t length)
{
    s_OutputUsed += length;
}

void DisassembleFile()
{
    FILE* input = fopen(g_InputPath, "rb");
    if (!input) {
        return;
    }
    // Images of 2 GiB and more are refused as an unreadable file: the size
    // is 32-bit, and g_ReadPos must not wrap past it.
    const int64_t size = FileSize(input);
    if (size < 0 || size > 0x7FFFFFFF) {
        fclose(input);
        return;
    }
    g_ImageSize = static_cast<uint32_t>(size);

    g_Image = new (std::nothrow) uint8_t[g_ImageSize];
    if (!g_Image) {
        fclose(input);
        return;
    }
    if (fread(g_Image, 1, g_ImageSize, input) != g_ImageSize) {
        fclose(input);
        ReleaseImage();
        return;
    }
    fclose(input);

    g_Output = fopen(g_OutputPath, OUTPUT_MODE);
    if (!g_Output) {
        ReleaseImage();
        return;
    }
    while (g_ReadPos < g_ImageSize) {
        DisassembleNext();
    }
    FlushOutput();
    fclose(g_Output);
    g_Output = nullptr;
    ReleaseImage();
}
