// known_programs_dump: prints the built table of known program images, one
// "DIGEST RULES TICKRATE SOURCE SET" line per entry in table order (RULES:
// the seven 0/1 in the order of QUIRK_RULES; SET: chip8 or xochip, the
// instructions it runs), after a "default RULES" line and a "platform NAME
// SET" line per named set that Quorix runs.
#include <cstdio>

#include "KnownPrograms.h"

namespace {

void PrintRules(const Quirks& quirks)
{
    for (const QuirkRule& rule : QUIRK_RULES) {
        putchar('0' + quirks.*rule.field);
    }
}

const char* SetName(InstructionSet set)
{
    return set == InstructionSet::XoChip ? "xochip" : "chip8";
}

} // namespace

int main()
{
    printf("default ");
    PrintRules(DEFAULT_QUIRKS);
    putchar('\n');
    for (int index = 0; index < QUIRK_PLATFORM_COUNT; ++index) {
        printf("platform %s %s\n", QUIRK_PLATFORMS[index].name, SetName(QUIRK_PLATFORMS[index].instructionSet));
    }
    for (int index = 0; index < KNOWN_PROGRAM_COUNT; ++index) {
        const KnownProgram& entry = KNOWN_PROGRAMS[index];
        for (const uint8_t byte : entry.digest) {
            printf("%02x", byte);
        }
        putchar(' ');
        PrintRules(entry.quirks);
        printf(" %u %s %s\n", static_cast<unsigned>(entry.tickrate), KnownSourceName(entry.source),
               SetName(entry.instructionSet));
    }
    return 0;
}
