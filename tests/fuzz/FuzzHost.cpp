/*
 * Supplies fuzz targets with a host record in a known state, a failure report that aborts, files
 * that code under test can open by path, and a count of open descriptors. A target resets the
 * record between inputs so that no run depends on the one before. MemoryFile lives in memory and
 * is refilled for each input, while FolderFile only names a path in a shared temporary folder and
 * removes what was saved there.
 */
#include "FuzzHost.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

HostRecord FreshFuzzRecord()
{
    HostRecord record;
    record.maxWarnings = MAX_RECORDED_WARNINGS;
    record.seedTime = FUZZ_SEED_TIME;
    // The settings' default: FX18 beeps.
    record.soundSetting = 1;
    return record;
}

} // namespace

HostRecord g_Fuzz = FreshFuzzRecord();

HostRecord& RecordedHost()
{
    return g_Fuzz;
}

void ResetFuzzRecord()
{
    g_Fuzz = FreshFuzzRecord();
}

void FuzzFail(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    fputs("fuzz finding: ", stderr);
    vfprintf(stderr, format, arguments);
    fputs("\n", stderr);
    va_end(arguments);
    // The abort is what makes the fuzzer stop and keep the input.
    abort();
}

MemoryFile::MemoryFile(const char* name) : m_Descriptor(memfd_create(name, 0))
{
    if (m_Descriptor < 0) {
        FuzzFail("memfd_create failed");
    }
    // Opening this path gives the code under test a descriptor of its own with its own position.
    snprintf(m_Path, sizeof(m_Path), "/proc/self/fd/%d", m_Descriptor);
}

MemoryFile::~MemoryFile()
{
    close(m_Descriptor);
}

void MemoryFile::Write(const uint8_t* data, size_t size) const
{
    // Emptied first, so that a short input keeps no tail of a longer one.
    if (ftruncate(m_Descriptor, 0) != 0 ||
        (size > 0 && pwrite(m_Descriptor, data, size, 0) != static_cast<ssize_t>(size))) {
        FuzzFail("cannot write the memory file");
    }
}

std::vector<uint8_t> MemoryFile::Read() const
{
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    off_t offset = 0;
    ssize_t count;
    while ((count = pread(m_Descriptor, chunk, sizeof(chunk), offset)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + count);
        offset += count;
    }
    return bytes;
}

namespace {

char g_FuzzFolder[128];

void RemoveFuzzFolder()
{
    // Removes the folder only if it is empty.
    rmdir(g_FuzzFolder);
}

// Made at the first use and removed at exit.
const char* FuzzFolder()
{
    if (!g_FuzzFolder[0]) {
        struct stat status;
        const bool memory = stat("/dev/shm", &status) == 0 && S_ISDIR(status.st_mode);
        snprintf(g_FuzzFolder, sizeof(g_FuzzFolder), "%s/quorix-fuzz-XXXXXX", memory ? "/dev/shm" : P_tmpdir);
        if (!mkdtemp(g_FuzzFolder)) {
            FuzzFail("cannot make a folder for the saved files");
        }
        // Handlers run in reverse order, so a static FolderFile, whose constructor led here,
        // removes its file before the folder goes.
        atexit(RemoveFuzzFolder);
    }
    return g_FuzzFolder;
}

} // namespace

FolderFile::FolderFile(const char* name)
{
    snprintf(m_Path, sizeof(m_Path), "%s/%s", FuzzFolder(), name);
}

FolderFile::~FolderFile()
{
    remove(m_Path);
}

std::vector<uint8_t> FolderFile::Read() const
{
    std::vector<uint8_t> bytes;
    FILE* file = fopen(m_Path, "rb");
    if (!file) {
        return bytes;
    }
    uint8_t chunk[65536];
    for (size_t count; (count = fread(chunk, 1, sizeof(chunk), file)) > 0;) {
        bytes.insert(bytes.end(), chunk, chunk + count);
    }
    fclose(file);
    return bytes;
}

int OpenDescriptors()
{
    DIR* directory = opendir("/proc/self/fd");
    if (!directory) {
        FuzzFail("cannot list /proc/self/fd");
    }
    int count = 0;
    while (readdir(directory)) {
        ++count;
    }
    closedir(directory);
    // ".", ".." and the descriptor of the listing itself.
    return count - 3;
}
