#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// What the program did through the seams of MachineHost.h in this test. The
// seams of HostRecorder.cpp write into the record of the test program (its
// g_Host in MachineTestHost.h or DialogTestHost.h, g_Fuzz of the fuzz
// targets), which may add fields of its own.
struct HostRecord {
    std::vector<std::string> warnings;  // the texts, the first maxWarnings of them
    int warningCount = 0;               // every warning, kept or not
    size_t maxWarnings = SIZE_MAX;
    int beeps = 0;
    int restartQuestions = 0;
    bool restartAnswer = false;   // what AskRestart answers
    std::time_t seedTime = 1000;  // what SeedTime returns
    int seedReads = 0;            // how often the machine asked for it
    int32_t soundSetting = 0;     // what SoundSetting returns
    // Runs inside ShowWarning, as the user may act while a warning box is open.
    std::function<void()> duringWarning;
};

// The record of the test program: every program that links the recorder
// defines it.
HostRecord& RecordedHost();

// FatalError throws this instead of ending the process, with the formatted text.
class FatalErrorThrown : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
