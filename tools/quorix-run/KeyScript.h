#pragma once

#include <cstdint>
#include <string>
#include <vector>

// How a key script names the keypad's keys: hexadecimal digits, or the PC
// keys 1234 QWER ASDF ZXCV of the layout that today's games expect.
enum class Keymap { HEX, QWERTY };

struct KeyEvent {
    long tick;
    int key;
    uint8_t down;
};

// A whole text as a number in the base (strtol's digits, a sign allowed);
// false for an empty text, one with other characters or one out of range.
// The options read their numbers with it too.
bool ParseNumber(const char* text, int base, long& value);

// One line TICK:KEY:down or TICK:KEY:up; false when it is not such a line.
bool ParseKeyEvent(const std::string& line, Keymap keymap, KeyEvent& event);

// The events of a key script file, which may list them in any order, sorted
// by tick; those of one tick keep the order of the file. Lines of blanks
// (spaces, tabs) and lines whose first other character is # are skipped. A
// file that cannot be read or a line that cannot be used ends the tool
// (FileFailure).
std::vector<KeyEvent> ReadKeyEvents(const char* path, Keymap keymap);
