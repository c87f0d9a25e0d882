/*
 * Reads a key script into a list of key events sorted by tick. ReadKeyEvents takes the file line
 * by line and hands each line it does not skip to ParseKeyEvent, which splits it at its colons and
 * leaves the number and the key to ParseNumber and ParseKey. The parsers only report failure;
 * ReadKeyEvents ends the tool, since it knows the path and the line number.
 */
#include "KeyScript.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "Failure.h"
#include "Machine.h"

namespace {

// The keypad key of each PC key of the layout that today's games expect, in
// keypad order: 1 2 3 4 / Q W E R / A S D F / Z X C V are the keypad's
// 1 2 3 C / 4 5 6 D / 7 8 9 E / A 0 B F.
const char QWERTY_KEYS[KEY_COUNT + 1] = "x123qweasdzc4rfv";

bool ParseKey(char name, Keymap keymap, long& key)
{
    if (keymap == Keymap::HEX) {
        return ParseNumber(std::string(1, name).c_str(), 16, key);
    }
    const char lower = static_cast<char>(tolower(static_cast<unsigned char>(name)));
    // strchr would also find the terminator, and a NUL character would then pass as key 16, one
    // past the keypad.
    const char* found = lower != '\0' ? strchr(QWERTY_KEYS, lower) : nullptr;
    if (!found) {
        return false;
    }
    key = found - QWERTY_KEYS;
    return true;
}

} // namespace

bool ParseNumber(const char* text, int base, long& value)
{
    if (*text == '\0') {
        return false;
    }
    char* end = nullptr;
    // strtol sets errno on failure but does not clear it on success, so an earlier error must go
    // first.
    errno = 0;
    value = strtol(text, &end, base);
    return errno == 0 && *end == '\0';
}

bool ParseKeyEvent(const std::string& line, Keymap keymap, KeyEvent& event)
{
    // In 12:a:down the first colon is at 2, the key at 3, the second colon at 4 and the state from
    // 5 on.
    const size_t colon = line.find(':');
    if (colon == std::string::npos || colon + 2 >= line.size() || line[colon + 2] != ':') {
        return false;
    }
    long tick = -1;
    long key = -1;
    const std::string state = line.substr(colon + 3);
    if (!ParseNumber(line.substr(0, colon).c_str(), 10, tick) || tick < 0 || !ParseKey(line[colon + 1], keymap, key) ||
        (state != "down" && state != "up")) {
        return false;
    }
    event = {tick, static_cast<int>(key), static_cast<uint8_t>(state == "down")};
    return true;
}

std::vector<KeyEvent> ReadKeyEvents(const char* path, Keymap keymap)
{
    CheckInputFile("the key file", path);
    std::ifstream file(path);
    if (!file) {
        FileFailure("cannot read the key file %s: %s", path, strerror(errno));
    }
    std::vector<KeyEvent> events;
    std::string line;
    int number = 0;
    while (std::getline(file, line)) {
        ++number;
        // With CRLF line ends the state would otherwise read as down plus a carriage return and be
        // refused.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') {
            continue;
        }
        KeyEvent event;
        if (!ParseKeyEvent(line, keymap, event)) {
            FileFailure("%s:%d: expected TICK:KEY:down or TICK:KEY:up, KEY %s: %s", path, number,
                        keymap == Keymap::HEX ? "a keypad digit 0-F" : "one of 1234 QWER ASDF ZXCV", line.c_str());
        }
        events.push_back(event);
    }
    if (file.bad()) {
        FileFailure("cannot read the key file %s", path);
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const KeyEvent& a, const KeyEvent& b) { return a.tick < b.tick; });
    return events;
}
