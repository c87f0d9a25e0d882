#pragma once

#include <ctime>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// What the machine did through its seams (MachineHost.h) in this test.
struct HostRecord {
    std::vector<std::string> warnings;
    int beeps = 0;
    int restartQuestions = 0;
    bool restartAnswer = false;
    std::time_t seedTime = 1000;  // what SeedTime returns
    int seedReads = 0;            // how often the machine asked for it
    // Runs inside ShowWarning, as the user may act while a warning box is open.
    std::function<void()> duringWarning;
};

extern HostRecord g_Host;

// FatalError throws this instead of ending the process, with the formatted text.
class FatalErrorThrown : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Clears the record, g_StatePath and g_Settings.
void ResetHost();
