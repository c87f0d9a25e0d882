#include "SettingsFile.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "Machine.h"
#include "MachineHost.h"
#include "Settings.h"

QuirkChoice g_QuirkChoice = NO_QUIRK_CHOICE;

namespace {

constexpr size_t SETTINGS_PATH_SIZE = 1024;
// The names of the keys of [Platform]: far more than the known keys (platform,
// recognize and the rules of QUIRK_RULES) need.
constexpr size_t PLATFORM_KEYS_SIZE = 1024;
const char PLATFORM_SECTION[] = "Platform";
const char UNKNOWN_PLATFORM_KEY[] = "Unbekannter Eintrag in der Optionsdatei: [Platform] %s=%s";
const char BAD_PLATFORM_VALUE[] = "Ung\xfcltiger Wert in der Optionsdatei: [Platform] %s=%s (erlaubt sind 0 und 1)";
const char UNKNOWN_PLATFORM[] = "Unbekannte Plattform in der Optionsdatei: [Platform] %s=%s";
const char FOREIGN_PLATFORM[] =
    "Quorix f\xfchrt die Befehle dieser Plattform nicht aus: [Platform] %s=%s";
const char READ_FAILED[] = "Konnte Optionsdatei nicht lesen!";
const char WRITE_FAILED[] = "Konnte Optionsdatei nicht schreiben!";

// "quorix.ini" in the directory of the executable; a path that does not fit
// the buffer is a failure of the settings file.
void BuildSettingsPath(char (&path)[SETTINGS_PATH_SIZE], const char* failure)
{
    char module[SETTINGS_PATH_SIZE];
    const DWORD length = GetModuleFileNameA(nullptr, module, sizeof(module));
    if (length == 0 || length >= sizeof(module)) {
        FatalError("%s", failure);
    }
    char* slash = strrchr(module, '\\');
    if (slash != nullptr) {
        slash[1] = '\0';
    } else {
        module[0] = '\0';
    }
    const int written = snprintf(path, sizeof(path), "%squorix.ini", module);
    if (written < 0 || static_cast<size_t>(written) >= sizeof(path)) {
        FatalError("%s", failure);
    }
}

void ReadEntry(const SettingEntry& entry, const char* path)
{
    char text[SETTING_TEXT_SIZE];
    if (GetPrivateProfileStringA(entry.section, entry.keyName, entry.defaultValue, text, sizeof(text), path) == 0) {
        FatalError(READ_FAILED);
    }
    if (!StoreSettingText(entry, text)) {
        FatalError(READ_FAILED);
    }
}

} // namespace

void LoadSettings()
{
    char path[SETTINGS_PATH_SIZE];
    BuildSettingsPath(path, READ_FAILED);
    for (int index = 0; index < SETTING_COUNT; ++index) {
        ReadSetting(index, path);
    }
    for (const SettingEntry& entry : g_PlaneColourTable) {
        ReadEntry(entry, path);
    }
    ReadPlatformSection(path);
    g_Machine.m_Quirks = ResolveQuirks(g_QuirkChoice);
    g_Machine.m_QuirkChoice = g_QuirkChoice;
}

void SaveSettings()
{
    char path[SETTINGS_PATH_SIZE];
    BuildSettingsPath(path, WRITE_FAILED);
    for (int index = 0; index < SETTING_COUNT; ++index) {
        WriteSetting(index, path);
    }
}

void ApplyDefaultSettings()
{
    if (!StoreDefaultSettings()) {
        FatalError("Konnte Defaultwerte nicht setzen!");
    }
    SaveSettings();
}

void ReadSetting(int index, const char* path)
{
    ReadEntry(g_SettingsTable[index], path);
}

void WriteSetting(int index, const char* path)
{
    const SettingEntry& entry = g_SettingsTable[index];
    char text[SETTING_TEXT_SIZE];
    if (!FormatSetting(entry, text, sizeof(text))) {
        FatalError(WRITE_FAILED);
    }
    if (!WritePrivateProfileStringA(entry.section, entry.keyName, text, path)) {
        FatalError(WRITE_FAILED);
    }
}

void ReadPlatformSection(const char* path)
{
    // With no key name, the profile function lists the section's keys, each
    // ended by a null; a list cut at the buffer's end has size - 2 characters.
    char keys[PLATFORM_KEYS_SIZE];
    const DWORD length = GetPrivateProfileStringA(PLATFORM_SECTION, nullptr, "", keys, sizeof(keys), path);
    if (length >= sizeof(keys) - 2) {
        FatalError(READ_FAILED);
    }
    keys[length] = '\0';
    QuirkChoice choice = NO_QUIRK_CHOICE;
    for (const char* key = keys; *key != '\0'; key += strlen(key) + 1) {
        char value[SETTING_TEXT_SIZE];
        if (GetPrivateProfileStringA(PLATFORM_SECTION, key, "", value, sizeof(value), path) == 0) {
            FatalError(READ_FAILED);
        }
        switch (SetQuirkSetting(key, value, choice)) {
        case QuirkSettingResult::Ok:
            break;
        case QuirkSettingResult::UnknownKey:
            FatalError(UNKNOWN_PLATFORM_KEY, key, value);
            break;
        case QuirkSettingResult::BadValue:
            FatalError(BAD_PLATFORM_VALUE, key, value);
            break;
        case QuirkSettingResult::UnknownPlatform:
            FatalError(UNKNOWN_PLATFORM, key, value);
            break;
        case QuirkSettingResult::ForeignPlatform:
            FatalError(FOREIGN_PLATFORM, key, value);
            break;
        }
    }
    g_QuirkChoice = choice;
}
