// A child process for the fatal paths: each mode ends the process through
// FatalError. Before that it leaves buffered data in an open stream, which only
// the closing of all streams writes out.
//   FatalChild empty-setting <ini> <stream file>
//   FatalChild malloc <stream file>
//   FatalChild new <stream file>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Errors.h"
#include "SettingsFile.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        return 2;
    }
    const char* mode = argv[1];
    FILE* stream = fopen(argv[argc - 1], "w");
    if (stream == nullptr) {
        return 3;
    }
    static char buffer[4096];
    setvbuf(stream, buffer, _IOFBF, sizeof(buffer));
    fputs("buffered", stream);

    InstallOutOfMemoryHandler();
    if (strcmp(mode, "empty-setting") == 0 && argc == 4) {
        ReadSetting(0, argv[2]);
    } else if (strcmp(mode, "malloc") == 0) {
        volatile size_t size = static_cast<size_t>(-1) / 2;
        void* block = malloc(size);
        printf("malloc returned %p\n", block);
    } else if (strcmp(mode, "new") == 0) {
        volatile size_t size = static_cast<size_t>(-1) / 2;
        char* block = new char[size];
        printf("new returned %p\n", static_cast<void*>(block));
    }
    return 4;
}
