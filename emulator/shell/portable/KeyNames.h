#pragma once

#include <cstddef>

// The German names of the keys by scan code, and the labels of the options
// dialog's key buttons. Portable: no platform header.

extern const char g_KeyNames[256][23];

// The label of a key button: "Taste %X: %s" with the keypad key and the name
// of the bound scan code. 32 bytes hold the longest label.
constexpr size_t KEY_LABEL_SIZE = 32;
void FormatKeyLabel(char* buffer, size_t size, int keypadKey, int scanCode);
