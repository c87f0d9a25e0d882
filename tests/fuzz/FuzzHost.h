#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// The fuzz targets' definitions of the machine's seams (MachineHost.h), and
// the helpers every target shares: memory-backed files, a pinned time and a
// count of open file descriptors.

// SeedTime always returns this, so that every input replays exactly.
constexpr std::time_t FUZZ_SEED_TIME = 1234567890;

// A run of unknown opcodes warns thousands of times; the first ones tell enough.
constexpr size_t MAX_RECORDED_WARNINGS = 32;

// What the machine did through its seams during the current input.
struct FuzzRecord {
    // The first MAX_RECORDED_WARNINGS texts, and the count of all.
    std::vector<std::string> warnings;
    int warningCount = 0;
    int beeps = 0;
    int restartQuestions = 0;
    bool restartAnswer = false;
};

extern FuzzRecord g_Fuzz;

// FatalError throws this instead of ending the process: the target catches it
// and checks the text, so that no fatal error ends a run unnoticed.
struct FuzzFatalError {
    std::string text;
};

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

// The number of file descriptors the process holds open.
int OpenDescriptors();
