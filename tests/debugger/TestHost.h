#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Settings.h"

// What the dialogs did through the program around them in this test: the
// machine's seams, the application's Tick and Render, the settings file.
struct HostRecord {
    std::vector<std::string> warnings;
    std::vector<bool> ticks;             // the singleStep argument of every Tick
    std::function<void()> onTick;        // stands in for the instructions of a tick
    std::vector<Settings> renders;       // g_Settings at every Render
    std::vector<Settings> saves;         // g_Settings at every SaveSettings
    int defaultsApplied = 0;
};

extern HostRecord g_Host;

// FatalError throws this instead of ending the process, with the formatted text.
class FatalErrorThrown : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Clears the record and puts the default settings into g_Settings; creates the
// application with its visible 640 x 480 main window on first use.
void ResetHost();

// The settings as their defaults give them.
Settings DefaultSettings();
