#include "DisassembleFile.h"

#include <cstdint>
#include <cstdio>
#include <new>

#ifndef _WIN32
#include <sys/types.h>
#endif

#include "ConsoleDisassembler.h"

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

// The size in 64 bits: where long is 32-bit, ftell gives -1 or only the low
// bits for a file of 2 GiB or more. -1 when the file has no size (a pipe).
// The emulator has the same helper; the two programs share only the
// mnemonic table.
int64_t ImageSize(FILE* file)
{
#ifdef _WIN32
    const int64_t start = _ftelli64(file);
    if (start < 0 || _fseeki64(file, 0, SEEK_END) != 0) {
        return -1;
    }
    const int64_t size = _ftelli64(file);
    return _fseeki64(file, start, SEEK_SET) == 0 ? size : -1;
#else
    static_assert(sizeof(off_t) == 8, "64-bit file offsets");
    const off_t start = ftello(file);
    if (start < 0 || fseeko(file, 0, SEEK_END) != 0) {
        return -1;
    }
    const off_t size = ftello(file);
    return fseeko(file, start, SEEK_SET) == 0 ? size : -1;
#endif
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
    const int64_t size = ImageSize(input);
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

    g_Output = fopen(g_OutputPath, QUORIX_OUTPUT_MODE);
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
