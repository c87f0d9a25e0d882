#pragma once

#include <functional>
#include <vector>

#include "HostRecorder.h"
#include "Settings.h"

// What the dialogs did through the program around them in this test: the
// machine's seams (HostRecord) and the calls of DialogHost.h.
struct DialogHostRecord : HostRecord {
    std::vector<bool> ticks;             // the singleStep argument of every RunTick
    std::function<void()> onTick;        // stands in for the instructions of a tick
    std::vector<Settings> renders;       // g_Settings at every RenderDisplay
    std::vector<Settings> saves;         // g_Settings at every StoreSettings
    int defaultsApplied = 0;
};

extern DialogHostRecord g_Host;

// Clears the record and puts the default settings into g_Settings; creates the
// visible main window with its 640 x 480 client area, the owner of the
// dialogs, on first use.
void ResetHost();

// The settings as their defaults give them.
Settings DefaultSettings();
