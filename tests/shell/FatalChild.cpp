// A child process for the fatal paths: each mode ends the process through
// FatalError. Before that it leaves buffered data in an open stream, which only
// the closing of all streams writes out. A mode that returns exits with 4.
//   FatalChild read-setting <index> <ini> <stream file>
//   FatalChild read-platform <ini> <stream file>
//   FatalChild settings-path load|save <executable path> <stream file>
//     (the settings file of an executable at that path; the profile
//     functions are stand-ins)
//   FatalChild malloc <stream file>
//   FatalChild new <stream file>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Errors.h"
#include "ImportHook.h"
#include "MachineHost.h"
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
    if (strcmp(mode, "read-setting") == 0 && argc == 5) {
        ReadSetting(atoi(argv[2]), argv[3]);
    } else if (strcmp(mode, "read-platform") == 0 && argc == 4) {
        ReadPlatformSection(argv[2]);
    } else if (strcmp(mode, "settings-path") == 0 && argc == 5) {
        const FakeModulePath modulePath(argv[3]);
        const ProfileStandIn profile;
        if (!modulePath.Installed() || !profile.Installed()) {
            return 5;
        }
        if (strcmp(argv[2], "load") == 0) {
            LoadSettings();
        } else {
            SaveSettings();
        }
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
