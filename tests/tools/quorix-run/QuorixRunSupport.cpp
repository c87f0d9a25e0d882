/*
 * Runs the tool through the shell with its two outputs redirected to temporary files, and builds
 * the summary text that tests compare with what it printed. Small helpers split text into lines
 * and look up default settings.
 */
#include "QuorixRunSupport.h"

#include <sys/wait.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "Settings.h"

namespace {

// Wraps text in single quotes for a POSIX shell; a quote inside closes the string, adds an escaped
// quote and reopens it, so it's becomes 'it'\''s'.
std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

} // namespace

std::string Text(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

RunResult RunTool(const std::vector<std::string>& arguments)
{
    TempFile out(".out");
    TempFile err(".err");
    std::string command = Quoted(QUORIX_RUN);
    for (const std::string& argument : arguments) {
        command += " " + Quoted(argument);
    }
    command += " >" + Quoted(out.Path()) + " 2>" + Quoted(err.Path());
    RunResult result;
    const int status = std::system(command.c_str());
    // A process that did not exit normally gives -1, which no exit code (0 to 255) can equal.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = Text(out.Read());
    result.err = Text(err.Read());
    return result;
}

std::string Summary(long ticks, long instructions, int warnings, int beeps, const char* mode, int halted,
                    const uint8_t* display, const std::string& rules)
{
    char line[256];
    // The display enters as a hash of 16 hex digits; a line over 255 characters would be cut,
    // losing its newline.
    snprintf(line, sizeof(line),
             "ticks=%ld instructions=%ld warnings=%d beeps=%d mode=%s halted=%d display=%016" PRIx64 " %s\n", ticks,
             instructions, warnings, beeps, mode, halted, Fnv1a64(display, DISPLAY_SIZE), rules.c_str());
    return line;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    // A final newline adds no empty entry: "a\nb\n" gives two lines.
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

int Setting(const char* keyName)
{
    for (const SettingEntry& entry : g_SettingsTable) {
        if (strcmp(entry.keyName, keyName) == 0) {
            return atoi(entry.defaultValue);
        }
    }
    ADD_FAILURE() << "no setting " << keyName;
    // Cast to uint8_t for a colour constant, this -1 becomes 255.
    return -1;
}
