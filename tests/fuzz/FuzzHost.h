#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <vector>

#include "HostRecorder.h"

// The fuzz targets' record of the machine's seams (HostRecorder.h), and the
// helpers every target shares: memory-backed files and a count of open file
// descriptors.

// SeedTime always returns this, so that every input replays exactly.
constexpr std::time_t FUZZ_SEED_TIME = 1234567890;

// A run of unknown opcodes warns thousands of times; the first ones tell enough.
constexpr size_t MAX_RECORDED_WARNINGS = 32;

// What the machine did through its seams during the current input: the
// first MAX_RECORDED_WARNINGS texts, the count of all, the seed pinned to
// FUZZ_SEED_TIME. FatalError throws FatalErrorThrown, which the targets catch
// and check, so that no fatal error ends a run unnoticed.
extern HostRecord g_Fuzz;

// Clears the record before an input.
void ResetFuzzRecord();

// Ends the run with a message: a finding. Never returns.
[[noreturn]] void FuzzFail(const char* format, ...);

// A file held in memory (memfd), reachable by a path of its own for fopen.
class MemoryFile {
public:
    explicit MemoryFile(const char* name);
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    const char* Path() const { return m_Path; }
    void Write(const uint8_t* data, size_t size) const;
    std::vector<uint8_t> Read() const;

private:
    int m_Descriptor;
    char m_Path[64];
};

// A file in a folder of the process's own, in memory where the system has a
// tmpfs at /dev/shm: for the files SaveState writes, since it writes a
// temporary file beside its target, which a memfd's path does not allow.
class FolderFile {
public:
    explicit FolderFile(const char* name);
    ~FolderFile();
    FolderFile(const FolderFile&) = delete;
    FolderFile& operator=(const FolderFile&) = delete;

    const char* Path() const { return m_Path; }
    std::vector<uint8_t> Read() const;

private:
    char m_Path[256];
};

// The number of file descriptors the process holds open.
int OpenDescriptors();
