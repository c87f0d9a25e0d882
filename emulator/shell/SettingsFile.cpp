#include "SettingsFile.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "MachineHost.h"
#include "Settings.h"

namespace {

constexpr size_t SETTINGS_PATH_SIZE = 1024;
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

} // namespace

void LoadSettings()
{
    char path[SETTINGS_PATH_SIZE];
    BuildSettingsPath(path, READ_FAILED);
    for (int index = 0; index < SETTING_COUNT; ++index) {
        ReadSetting(index, path);
    }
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
    const SettingEntry& entry = g_SettingsTable[index];
    char text[SETTING_TEXT_SIZE];
    if (GetPrivateProfileStringA(entry.section, entry.keyName, entry.defaultValue, text, sizeof(text), path) == 0) {
        FatalError(READ_FAILED);
    }
    if (!StoreSettingText(entry, text)) {
        FatalError(READ_FAILED);
    }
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
