#pragma once

#include <cstddef>
#include <cstdint>

#include "Keypad.h"

// The emulator's settings, in the order of the settings table; the options
// dialog saves and restores the record as one block.
struct Settings {
    int32_t sound;
    int32_t opcodesPerTick;
    int32_t backColorR;
    int32_t backColorG;
    int32_t backColorB;
    int32_t pixelColorR;
    int32_t pixelColorG;
    int32_t pixelColorB;
    int32_t key[KEY_COUNT]; // the scan code of each keypad key
};

enum SettingType : int8_t {
    SETTING_TEXT = 0,
    SETTING_INTEGER = 1,
    SETTING_FLOAT = 2,
};

struct SettingEntry {
    char section[32];
    char keyName[32];
    char defaultValue[32];
    int8_t type;
    void* variable;
};

constexpr int SETTING_COUNT = 24;

// A text setting's variable holds at least this many bytes, as does the
// buffer a value is read into or formatted in.
constexpr size_t SETTING_TEXT_SIZE = 128;

extern Settings g_Settings;
extern const SettingEntry g_SettingsTable[SETTING_COUNT];

// The colours of an XO-CHIP picture's second plane and of a cell lit on both
// planes. Read from [Config] at start with the settings above but kept out of
// their record and table: Optionen shows background and pixel only, and
// neither its OK, Standardeinstellungen nor Sound writes or resets them, so
// what the user wrote stays as written.
struct PlaneColours {
    int32_t plane2ColorR;
    int32_t plane2ColorG;
    int32_t plane2ColorB;
    int32_t blendColorR;
    int32_t blendColorG;
    int32_t blendColorB;
};

constexpr int PLANE_COLOUR_COUNT = 6;

extern PlaneColours g_PlaneColours;
extern const SettingEntry g_PlaneColourTable[PLANE_COLOUR_COUNT];

// Stores the default of every plane colour, for what draws without the
// settings file.
void StoreDefaultPlaneColours();

struct CellRgb {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

// The colour of a cell's colour index (CMachine::CellColour) by the settings,
// each component by its low 8 bits: 0 the background, 1 the pixel (plane 1),
// 2 plane 2, 3 both planes.
CellRgb CellColourSetting(int colourIndex);

// An integer setting's text read by atoi's rules (leading white space, an
// optional sign, the digits up to the first other character; no number is 0),
// a value past the 32-bit range as the nearest limit.
int32_t ReadSettingInteger(const char* text);

// Converts text into the entry's variable by its type (text copied,
// ReadSettingInteger, atof). Returns false for an unknown type.
bool StoreSettingText(const SettingEntry& entry, const char* text);

// Stores every entry's default value, in table order; false at the first
// entry of an unknown type.
bool StoreDefaultSettings();

// Formats the entry's variable as text by its type ("%d", "%f", text).
// Returns false for an unknown type.
bool FormatSetting(const SettingEntry& entry, char* text, size_t size);
