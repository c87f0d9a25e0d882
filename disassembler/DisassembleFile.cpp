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

// A large buffer keeps a big image at a few writes to the file per megabyte.
char s_OutputBuffer[1 << 20];

void ReleaseImage()
{
    delete[] g_Image;
    g_Image = nullptr;
}

} // namespace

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

    g_Output = fopen(g_OutputPath, QUORIX_OUTPUT_MODE);
    if (!g_Output) {
        ReleaseImage();
        return;
    }
    setvbuf(g_Output, s_OutputBuffer, _IOFBF, sizeof s_OutputBuffer);
    while (g_ReadPos < g_ImageSize) {
        DisassembleNext();
    }
    fclose(g_Output);
    g_Output = nullptr;
    ReleaseImage();
}
