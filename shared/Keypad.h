#pragma once

// The keys of the CHIP-8 keypad, 0-F: the machine's keys, and the settings'
// binding of a scan code to each.
constexpr int KEY_COUNT = 16;
