#pragma once

#include "HostRecorder.h"

extern HostRecord g_Host;

// Clears the record, g_StatePath and g_Settings.
void ResetHost();
