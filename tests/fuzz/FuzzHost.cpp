#include "FuzzHost.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <sys/mman.h>
#include <unistd.h>

#include "MachineHost.h"

FuzzRecord g_Fuzz;
char g_StatePath[1024];

namespace {

std::string Format(const char* format, va_list arguments)
{
    char text[512];
    vsnprintf(text, sizeof(text), format, arguments);
    return text;
}

} // namespace

void ResetFuzzRecord()
{
    g_Fuzz = FuzzRecord();
}

void FuzzFail(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string text = Format(format, arguments);
    va_end(arguments);
    fprintf(stderr, "fuzz finding: %s\n", text.c_str());
    abort();
}

int ShowWarning(const char* format, ...)
{
    ++g_Fuzz.warningCount;
    if (g_Fuzz.warnings.size() < MAX_RECORDED_WARNINGS) {
        va_list arguments;
        va_start(arguments, format);
        g_Fuzz.warnings.push_back(Format(format, arguments));
        va_end(arguments);
    }
    return 1;
}

void FatalError(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    FuzzFatalError error{Format(format, arguments)};
    va_end(arguments);
    throw error;
}

bool AskRestart()
{
    ++g_Fuzz.restartQuestions;
    return g_Fuzz.restartAnswer;
}

void PlayBeep()
{
    ++g_Fuzz.beeps;
}

std::time_t SeedTime()
{
    return FUZZ_SEED_TIME;
}

MemoryFile::MemoryFile(const char* name) : m_Descriptor(memfd_create(name, 0))
{
    if (m_Descriptor < 0) {
        FuzzFail("memfd_create failed");
    }
    snprintf(m_Path, sizeof(m_Path), "/proc/self/fd/%d", m_Descriptor);
}

MemoryFile::~MemoryFile()
{
    close(m_Descriptor);
}

void MemoryFile::Write(const uint8_t* data, size_t size) const
{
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
