// The reference for the console disassembler's speed: the same output, made
// the cheapest way there is. All 65536 lines are made once at the start; then
// each opcode is one table lookup and one fixed-size copy into a large buffer,
// which goes to the file in a few writes.
//   lean_disasm INPUT OUTPUT
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Disassembler.h"

namespace {

struct Line {
    char text[24];
    uint32_t length;
};

Line s_Lines[65536];

constexpr size_t BUFFER_SIZE = 1 << 20;
char s_Buffer[BUFFER_SIZE + sizeof(Line::text)];

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        fputs("usage: lean_disasm INPUT OUTPUT\n", stderr);
        return 2;
    }
    for (unsigned opcode = 0; opcode <= 0xFFFF; ++opcode) {
        Line& line = s_Lines[opcode];
        line.length = static_cast<uint32_t>(FormatOpcode(static_cast<uint16_t>(opcode), FORM_CONSOLE, line.text,
                                                         sizeof line.text - 2));
        memcpy(line.text + line.length, "\r\n", 2);
        line.length += 2;
    }

    FILE* input = fopen(argv[1], "rb");
    if (!input) {
        return 1;
    }
    fseek(input, 0, SEEK_END);
    const long size = ftell(input);
    fseek(input, 0, SEEK_SET);
    uint8_t* image = static_cast<uint8_t*>(malloc(static_cast<size_t>(size) + 1));
    if (!image || fread(image, 1, static_cast<size_t>(size), input) != static_cast<size_t>(size)) {
        return 1;
    }
    fclose(input);
    image[size] = 0; // the low byte of an odd image's last opcode

    FILE* output = fopen(argv[2], "wb");
    if (!output) {
        return 1;
    }
    size_t used = 0;
    for (long position = 0; position < size; position += 2) {
        const Line& line = s_Lines[image[position] << 8 | image[position + 1]];
        memcpy(s_Buffer + used, line.text, sizeof line.text);
        used += line.length;
        if (used >= BUFFER_SIZE) {
            fwrite(s_Buffer, 1, used, output);
            used = 0;
        }
    }
    fwrite(s_Buffer, 1, used, output);
    fclose(output);
    free(image);
    return 0;
}
