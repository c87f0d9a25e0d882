/*
 * Stands in for the host's dialogs, beep and clock: calls are noted in the record from
 * RecordedHost, and answers come from values set there beforehand. A fatal error leaves no record
 * but unwinds as an exception.
 */
#include "HostRecorder.h"

#include <cstdarg>
#include <cstdio>

#include "MachineHost.h"

char g_StatePath[STATE_PATH_SIZE];

namespace {

std::string Format(const char* format, va_list arguments)
{
    char text[MESSAGE_SIZE];
    // Longer text is cut to MESSAGE_SIZE - 1 characters.
    vsnprintf(text, sizeof(text), format, arguments);
    return text;
}

} // namespace

int ShowWarning(const char* format, ...)
{
    HostRecord& host = RecordedHost();
    ++host.warningCount;
    if (host.warnings.size() < host.maxWarnings) {
        va_list arguments;
        va_start(arguments, format);
        host.warnings.push_back(Format(format, arguments));
        va_end(arguments);
    }
    // Runs last, so the hook already finds this warning counted and, below maxWarnings, stored.
    if (host.duringWarning) {
        host.duringWarning();
    }
    return 1;
}

void FatalError(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // Copied out first, since va_end must run before the throw.
    const std::string text = Format(format, arguments);
    va_end(arguments);
    throw FatalErrorThrown(text);
}

bool AskRestart()
{
    HostRecord& host = RecordedHost();
    ++host.restartQuestions;
    return host.restartAnswer;
}

void PlayBeep()
{
    ++RecordedHost().beeps;
}

int32_t SoundSetting()
{
    return RecordedHost().soundSetting;
}

std::time_t SeedTime()
{
    HostRecord& host = RecordedHost();
    ++host.seedReads;
    return host.seedTime;
}
