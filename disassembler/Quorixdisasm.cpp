#include <cstdio>
#include <cstring>

#include "DisassembleFile.h"
#include "Version.h"

int main(int argc, char* argv[])
{
    fputs("\n-- QUORIX-Disassembler --\n"
          "Quorix " QUORIX_VERSION_TEXT ": one mnemonic line for every opcode of a program image\n",
          stdout);
    // A path that does not fit the path buffers is refused like a wrong argument count.
    if (argc != 3 || strlen(argv[1]) >= PATH_SIZE || strlen(argv[2]) >= PATH_SIZE) {
        fputs("\nUSAGE: Quorixdisasm.exe inputname outputname\n", stdout);
        return 0;
    }
    snprintf(g_InputPath, sizeof g_InputPath, "%s", argv[1]);
    snprintf(g_OutputPath, sizeof g_OutputPath, "%s", argv[2]);
    DisassembleFile();
    return 0;
}
