/*
 * Plays the machine's host in tests: calls are recorded in g_Host and answered from its fields.
 * The record and the settings are global, so without ResetHost they carry over into the next test.
 */
#include "TestHost.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "MachineHost.h"
#include "Settings.h"

HostRecord g_Host;
char g_StatePath[1024];

namespace {

std::string Format(const char* format, va_list arguments)
{
    char text[512];
    // Longer text is cut to 511 characters and the terminator.
    vsnprintf(text, sizeof(text), format, arguments);
    return text;
}

} // namespace

void ResetHost()
{
    g_Host = HostRecord();
    memset(g_StatePath, 0, sizeof(g_StatePath));
    g_Settings = Settings();
}

int ShowWarning(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    g_Host.warnings.push_back(Format(format, arguments));
    va_end(arguments);
    // Runs after the warning is stored, so the callback already finds it in the record.
    if (g_Host.duringWarning) {
        g_Host.duringWarning();
    }
    return 1;
}

void FatalError(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string text = Format(format, arguments);
    va_end(arguments);
    throw FatalErrorThrown(text);
}

bool AskRestart()
{
    ++g_Host.restartQuestions;
    return g_Host.restartAnswer;
}

void PlayBeep()
{
    ++g_Host.beeps;
}

std::time_t SeedTime()
{
    ++g_Host.seedReads;
    return g_Host.seedTime;
}
