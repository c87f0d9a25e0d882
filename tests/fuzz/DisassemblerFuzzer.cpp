// The console disassembler on any image, through its real file path: the
// input image is a file, DisassembleFile reads it and writes the output file.
// Every line must be the line of its opcode in the tests' own rendering of
// the mnemonic table (ReferenceMnemonics.h), one CR LF line per two bytes,
// the last byte of an odd image with a zero low byte; no file stays open and
// the image is released.
//
// Input: a mode byte, then the image. A mode of 0xF0 or more repeats the
// image up to (mode - 0xEF) * 32 KiB, so that small inputs make outputs of
// several megabytes, which pass the program's 1 MiB output buffer at many
// points of a line.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ConsoleDisassembler.h"
#include "DisassembleFile.h"
#include "FuzzHost.h"
#include "ReferenceMnemonics.h"

namespace {

constexpr uint8_t FIRST_REPEAT_MODE = 0xF0;
constexpr size_t REPEAT_UNIT = 32 * 1024;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MemoryFile s_Input("image");
    static MemoryFile s_Output("text");
    static std::vector<uint8_t> s_Image;
    static std::string s_Expected;

    if (size == 0) {
        return 0;
    }
    const uint8_t mode = data[0];
    s_Image.assign(data + 1, data + size);
    if (mode >= FIRST_REPEAT_MODE && !s_Image.empty()) {
        const size_t length = (mode - FIRST_REPEAT_MODE + 1) * REPEAT_UNIT;
        const size_t unit = s_Image.size();
        s_Image.resize(length);
        // Doubling what is there: the image repeats with the unit's period.
        for (size_t filled = unit; filled < length; filled *= 2) {
            memcpy(s_Image.data() + filled, s_Image.data(), std::min(filled, length - filled));
        }
    }
    const uint8_t* image = s_Image.data();
    const size_t imageSize = s_Image.size();

    s_Input.Write(image, imageSize);
    s_Output.Write(nullptr, 0);
    snprintf(g_InputPath, sizeof(g_InputPath), "%s", s_Input.Path());
    snprintf(g_OutputPath, sizeof(g_OutputPath), "%s", s_Output.Path());
    // Each run of the program starts with these at zero.
    g_ReadPos = 0;
    g_ImageSize = 0;

    const int descriptors = OpenDescriptors();
    DisassembleFile();
    if (OpenDescriptors() != descriptors) {
        FuzzFail("DisassembleFile left a file open");
    }
    if (g_Image != nullptr || g_Output != nullptr) {
        FuzzFail("DisassembleFile kept its image or output");
    }

    s_Expected.clear();
    for (size_t position = 0; position < imageSize; position += 2) {
        const unsigned low = position + 1 < imageSize ? image[position + 1] : 0;
        s_Expected += Reference::ConsoleLine(static_cast<uint16_t>(image[position] << 8 | low));
    }
    const std::vector<uint8_t> written = s_Output.Read();
    if (written.size() != s_Expected.size() ||
        (!written.empty() && memcmp(written.data(), s_Expected.data(), written.size()) != 0)) {
        // The first byte that differs.
        size_t at = 0;
        while (at < written.size() && at < s_Expected.size() && written[at] == static_cast<uint8_t>(s_Expected[at])) {
            ++at;
        }
        FuzzFail("output differs from the reference at byte %zu of %zu (%zu written; image of %zu bytes)", at,
                 s_Expected.size(), written.size(), imageSize);
    }
    return 0;
}
