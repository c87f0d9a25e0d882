/*
 * Holds the shared host record and resets it together with the state path and settings.
 */
#include "MachineTestHost.h"

#include <cstring>

#include "MachineHost.h"
#include "Settings.h"

HostRecord g_Host;

HostRecord& RecordedHost()
{
    return g_Host;
}

void ResetHost()
{
    g_Host = HostRecord();
    memset(g_StatePath, 0, sizeof(g_StatePath));
    g_Settings = Settings();
}
