/*
 * Keeps the settings and the plane colours as plain global records, each described by a table that
 * ties a section and key name to a default text, a type and the variable's address. Defaults and
 * other text go through StoreSettingText into the variables, and FormatSetting turns them back
 * into text. Both records are all zero until something is stored, so the defaults must be stored
 * or values read before CellColourSetting gives useful colours.
 */
#include "Settings.h"

#include <cstdio>
#include <cstdlib>

Settings g_Settings;

// The initialisers must fill SETTING_COUNT: a larger count would leave zeroed rows, whose type 0
// is SETTING_TEXT and whose variable is null, and storing their defaults would write through null.
const SettingEntry g_SettingsTable[SETTING_COUNT] = {
    {"Config", "sound", "1", SETTING_INTEGER, &g_Settings.sound},
    {"Config", "opcodesPerTick", "15", SETTING_INTEGER, &g_Settings.opcodesPerTick},
    {"Config", "backColorR", "0", SETTING_INTEGER, &g_Settings.backColorR},
    {"Config", "backColorG", "0", SETTING_INTEGER, &g_Settings.backColorG},
    {"Config", "backColorB", "0", SETTING_INTEGER, &g_Settings.backColorB},
    {"Config", "pixelColorR", "255", SETTING_INTEGER, &g_Settings.pixelColorR},
    {"Config", "pixelColorG", "255", SETTING_INTEGER, &g_Settings.pixelColorG},
    {"Config", "pixelColorB", "255", SETTING_INTEGER, &g_Settings.pixelColorB},
    {"Input", "key0", "82", SETTING_INTEGER, &g_Settings.key[0]},
    {"Input", "key1", "79", SETTING_INTEGER, &g_Settings.key[1]},
    {"Input", "key2", "80", SETTING_INTEGER, &g_Settings.key[2]},
    {"Input", "key3", "81", SETTING_INTEGER, &g_Settings.key[3]},
    {"Input", "key4", "75", SETTING_INTEGER, &g_Settings.key[4]},
    {"Input", "key5", "76", SETTING_INTEGER, &g_Settings.key[5]},
    {"Input", "key6", "77", SETTING_INTEGER, &g_Settings.key[6]},
    {"Input", "key7", "71", SETTING_INTEGER, &g_Settings.key[7]},
    {"Input", "key8", "72", SETTING_INTEGER, &g_Settings.key[8]},
    {"Input", "key9", "73", SETTING_INTEGER, &g_Settings.key[9]},
    {"Input", "keyA", "53", SETTING_INTEGER, &g_Settings.key[10]},
    {"Input", "keyB", "55", SETTING_INTEGER, &g_Settings.key[11]},
    {"Input", "keyC", "74", SETTING_INTEGER, &g_Settings.key[12]},
    {"Input", "keyD", "78", SETTING_INTEGER, &g_Settings.key[13]},
    {"Input", "keyE", "28", SETTING_INTEGER, &g_Settings.key[14]},
    {"Input", "keyF", "83", SETTING_INTEGER, &g_Settings.key[15]},
};

PlaneColours g_PlaneColours;

// Told apart on the default black and white: a light grey for plane 2, a dark
// grey where both planes are lit, the greys of quorix-run's pictures.
const SettingEntry g_PlaneColourTable[PLANE_COLOUR_COUNT] = {
    {"Config", "plane2ColorR", "170", SETTING_INTEGER, &g_PlaneColours.plane2ColorR},
    {"Config", "plane2ColorG", "170", SETTING_INTEGER, &g_PlaneColours.plane2ColorG},
    {"Config", "plane2ColorB", "170", SETTING_INTEGER, &g_PlaneColours.plane2ColorB},
    {"Config", "blendColorR", "85", SETTING_INTEGER, &g_PlaneColours.blendColorR},
    {"Config", "blendColorG", "85", SETTING_INTEGER, &g_PlaneColours.blendColorG},
    {"Config", "blendColorB", "85", SETTING_INTEGER, &g_PlaneColours.blendColorB},
};

namespace {

// Wraps rather than clamps: 256 becomes 0, 300 becomes 44 and -1 becomes 255.
CellRgb LowBytes(int32_t red, int32_t green, int32_t blue)
{
    return {static_cast<uint8_t>(red & 0xFF), static_cast<uint8_t>(green & 0xFF), static_cast<uint8_t>(blue & 0xFF)};
}

} // namespace

CellRgb CellColourSetting(int colourIndex)
{
    switch (colourIndex) {
    case 1:
        return LowBytes(g_Settings.pixelColorR, g_Settings.pixelColorG, g_Settings.pixelColorB);
    case 2:
        return LowBytes(g_PlaneColours.plane2ColorR, g_PlaneColours.plane2ColorG, g_PlaneColours.plane2ColorB);
    case 3:
        return LowBytes(g_PlaneColours.blendColorR, g_PlaneColours.blendColorG, g_PlaneColours.blendColorB);
    // Index 0 and every index outside 1 to 3 give the background.
    default:
        return LowBytes(g_Settings.backColorR, g_Settings.backColorG, g_Settings.backColorB);
    }
}

int32_t ReadSettingInteger(const char* text)
{
    // strtol reads as atoi does but stops at the limits of long instead of
    // overflowing; a long of 64 bits is brought to the nearest 32-bit limit.
    const long value = strtol(text, nullptr, 10);
    // Where long is 32 bits neither test can be true, as strtol has already stopped at the limit;
    // with 64 bits "3000000000" arrives whole and becomes 2147483647 here.
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    if (value < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

// The type alone decides how the untyped pointer is written, so it must match the variable's real
// type. True means the type was known, not that the text held a valid number.
bool StoreSettingText(const SettingEntry& entry, const char* text)
{
    switch (entry.type) {
    case SETTING_TEXT:
        // Text is cut to 127 characters and the NUL. Passing it through "%s" keeps a percent sign
        // in it from being read as a format.
        snprintf(static_cast<char*>(entry.variable), SETTING_TEXT_SIZE, "%s", text);
        return true;
    case SETTING_INTEGER:
        *static_cast<int32_t*>(entry.variable) = ReadSettingInteger(text);
        return true;
    case SETTING_FLOAT:
        *static_cast<float*>(entry.variable) = static_cast<float>(atof(text));
        return true;
    default:
        return false;
    }
}

bool StoreDefaultSettings()
{
    for (const SettingEntry& entry : g_SettingsTable) {
        // Entries before a failing one keep their newly stored defaults; nothing is rolled back.
        if (!StoreSettingText(entry, entry.defaultValue)) {
            return false;
        }
    }
    return true;
}

void StoreDefaultPlaneColours()
{
    for (const SettingEntry& entry : g_PlaneColourTable) {
        // The result can be ignored because every row of this table is SETTING_INTEGER.
        StoreSettingText(entry, entry.defaultValue);
    }
}

// Text that does not fit in size is cut, and the result is still true.
bool FormatSetting(const SettingEntry& entry, char* text, size_t size)
{
    switch (entry.type) {
    case SETTING_TEXT:
        snprintf(text, size, "%s", static_cast<const char*>(entry.variable));
        return true;
    case SETTING_INTEGER:
        snprintf(text, size, "%d", static_cast<int>(*static_cast<const int32_t*>(entry.variable)));
        return true;
    case SETTING_FLOAT:
        // "%f" writes six decimals, so a value such as 0.0000001 becomes "0.000000" and reads back
        // as 0.
        snprintf(text, size, "%f", static_cast<double>(*static_cast<const float*>(entry.variable)));
        return true;
    default:
        return false;
    }
}
