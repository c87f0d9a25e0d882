/*
 * Answers the machine's calls to its host from the record g_Run, and counts warnings and beeps
 * there. Messages are formatted into a fixed buffer and go to stderr unless the record is silent.
 * A fatal error leaves by an exception instead of returning.
 */
#include "RunHost.h"

#include <iconv.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "MachineHost.h"
#include "Settings.h"

RunRecord g_Run;
char g_StatePath[STATE_PATH_SIZE];

namespace {

// The machine's texts are Windows-1252 (German umlauts); a terminal wants
// UTF-8. A text that cannot be converted is printed as it is.
void PrintMessage(const char* kind, const char* text)
{
    // Each Windows-1252 character takes at most three bytes in UTF-8.
    char utf8[3 * MESSAGE_SIZE];
    const char* shown = text;
    iconv_t converter = iconv_open("UTF-8", "WINDOWS-1252");
    if (converter != reinterpret_cast<iconv_t>(-1)) {
        char* in = const_cast<char*>(text);
        size_t inLeft = strlen(text);
        char* out = utf8;
        // One byte stays free for the terminator, which iconv does not add as strlen leaves it out
        // of the input.
        size_t outLeft = sizeof(utf8) - 1;
        if (iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1) && inLeft == 0) {
            *out = '\0';
            shown = utf8;
        }
        iconv_close(converter);
    }
    fprintf(stderr, "quorix-run: %s: %s\n", kind, shown);
}

} // namespace

int ShowWarning(const char* format, ...)
{
    char text[MESSAGE_SIZE];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    if (!g_Run.silent) {
        PrintMessage("warning", text);
    }
    // Counted even when silent; the tool's loads compare this count before and after to tell a
    // refused file.
    ++g_Run.warnings;
    return 1;
}

void FatalError(const char* format, ...)
{
    char text[MESSAGE_SIZE];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    if (!g_Run.silent) {
        PrintMessage("fatal", text);
    }
    // During a run this unwinds out of machine.Run to the catch in RunTicks, past the tick's timer
    // update.
    throw MachineFatalError();
}

bool AskRestart()
{
    return g_Run.restartAnswer;
}

void PlayBeep()
{
    ++g_Run.beeps;
}

int32_t SoundSetting()
{
    return g_Settings.sound;
}

std::time_t SeedTime()
{
    return g_Run.seeded ? g_Run.seed : time(nullptr);
}
