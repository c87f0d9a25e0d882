// The console disassembler on any image, through its real file path: the
// input image is a file, DisassembleFile reads it and writes the output file.
// Every line must be the emulator form's text of its opcode (an unrecognised
// one with its number), one CR LF line per two bytes, the last byte of an odd
// image with a zero low byte; no file stays open and the image is released.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ConsoleDisassembler.h"
#include "DisassembleFile.h"
#include "Disassembler.h"
#include "FuzzHost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MemoryFile s_Input("image");
    static MemoryFile s_Output("text");

    s_Input.Write(data, size);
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

    std::string expected;
    for (size_t position = 0; position < size; position += 2) {
        const unsigned low = position + 1 < size ? data[position + 1] : 0;
        const uint16_t opcode = static_cast<uint16_t>(data[position] << 8 | low);
        DisassembleOpcode(opcode);
        if (strcmp(g_OpcodeText, "????") == 0) {
            char text[32];
            snprintf(text, sizeof(text), "???? (0x%04x)", opcode);
            expected += text;
        } else {
            expected += g_OpcodeText;
        }
        expected += "\r\n";
    }
    const std::vector<uint8_t> written = s_Output.Read();
    if (std::string(written.begin(), written.end()) != expected) {
        // The first line that differs.
        size_t at = 0;
        while (at < written.size() && at < expected.size() && written[at] == static_cast<uint8_t>(expected[at])) {
            ++at;
        }
        FuzzFail("output differs from the emulator form at byte %zu of %zu (image of %zu bytes)", at,
                 expected.size(), size);
    }
    return 0;
}
