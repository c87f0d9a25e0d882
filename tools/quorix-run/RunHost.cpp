#include "RunHost.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "MachineHost.h"

RunRecord g_Run;
char g_StatePath[1024];

int ShowWarning(const char* format, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    fprintf(stderr, "quorix-run: warning: %s\n", text);
    ++g_Run.warnings;
    return 1;
}

void FatalError(const char* format, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    if (g_Run.trace && g_Run.pendingTraceLine) {
        fputs(g_Run.pendingTraceLine, g_Run.trace);
    }
    fprintf(stderr, "quorix-run: fatal: %s\n", text);
    // The emulator ends with -1, which the shell sees as 255.
    exit(255);
}

bool AskRestart()
{
    return g_Run.restartAnswer;
}

void PlayBeep()
{
    ++g_Run.beeps;
}

std::time_t SeedTime()
{
    return g_Run.seeded ? g_Run.seed : time(nullptr);
}
