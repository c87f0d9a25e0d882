/*
 * Moves settings between the settings file and the program's global records. LoadSettings reads
 * the table's entries and the plane colours, then the [Platform] section, and resolves the
 * resulting choice into the machine's rules. Each function builds or is given the path of the same
 * file, and a failure ends the program through FatalError with a message, so the code after a
 * check can rely on it. Saving covers the entries of g_SettingsTable alone.
 */
#include "SettingsFile.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Machine.h"
#include "MachineHost.h"
#include "PlatformSection.h"
#include "Settings.h"

QuirkChoice g_QuirkChoice = NO_QUIRK_CHOICE;

namespace {

constexpr size_t SETTINGS_PATH_SIZE = 1024;
// The names of the keys of [Platform]: far more than the known keys (platform,
// recognize and the rules of QUIRK_RULES) need.
constexpr size_t PLATFORM_KEYS_SIZE = 1024;
const char PLATFORM_SECTION[] = "Platform";
const char UNKNOWN_PLATFORM_ENTRY[] = "Unbekannter Eintrag in der Optionsdatei: [Platform] %s";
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
    // A path that was cut to fit returns the full buffer size, so that length counts as a failure
    // too.
    if (length == 0 || length >= sizeof(module)) {
        FatalError("%s", failure);
    }
    // Keeps the directory with its backslash: "C:\Games\quorix.exe" becomes "C:\Games\", to which
    // the file name is added.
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
    // A missing key yields the entry's default, so a length of 0 points to a key with an empty
    // value, which is refused.
    if (GetPrivateProfileStringA(entry.section, entry.keyName, entry.defaultValue, text, sizeof(text), path) == 0) {
        FatalError(READ_FAILED);
    }
    if (!StoreSettingText(entry, text)) {
        FatalError(READ_FAILED);
    }
}

// What the profile functions pass over without a word (PlatformSection.h)
// stops the start as a bad entry does. A file that cannot be opened here is
// left to them, as a missing one.
void CheckPlatformLines(const char* path)
{
    // Binary mode keeps the bytes as they are on disk, which the check for byte order marks and
    // NUL bytes depends on.
    FILE* file = fopen(path, "rb");
    if (file == nullptr) {
        return;
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[4096];
    for (size_t count; (count = fread(buffer, 1, sizeof(buffer), file)) > 0;) {
        bytes.insert(bytes.end(), buffer, buffer + count);
    }
    // A count of 0 ends the loop at the end of the file and on an error alike; ferror tells them
    // apart and must be asked before the file is closed.
    const bool read = ferror(file) == 0;
    fclose(file);
    if (!read) {
        FatalError(READ_FAILED);
    }
    // An empty file gives size 0, for which data() may be null.
    const PlatformSectionCheck check = CheckPlatformSection(bytes.data(), bytes.size());
    switch (check.fault) {
    case PlatformSectionFault::None:
        break;
    case PlatformSectionFault::NotText:
        FatalError(READ_FAILED);
        break;
    case PlatformSectionFault::BadLine:
    case PlatformSectionFault::SecondSection:
        FatalError(UNKNOWN_PLATFORM_ENTRY, check.line);
        break;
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
        // ReadSetting takes an index into g_SettingsTable, so the entries of this second table are
        // read directly.
        ReadEntry(entry, path);
    }
    ReadPlatformSection(path);
    // This must follow ReadPlatformSection, which fills g_QuirkChoice. The machine gets the choice
    // itself as well as the rules resolved from it.
    g_Machine.m_Quirks = ResolveQuirks(g_QuirkChoice);
    g_Machine.m_QuirkChoice = g_QuirkChoice;
}

void SaveSettings()
{
    char path[SETTINGS_PATH_SIZE];
    BuildSettingsPath(path, WRITE_FAILED);
    // The plane colours and [Platform] are not in this table, so what the user wrote there is not
    // overwritten.
    for (int index = 0; index < SETTING_COUNT; ++index) {
        WriteSetting(index, path);
    }
}

void ApplyDefaultSettings()
{
    // The defaults are stored in memory first, because SaveSettings writes the current values.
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
    // The raw lines are checked first, so a line that the key list below would silently lack is
    // reported.
    CheckPlatformLines(path);
    // With no key name, the profile function lists the section's keys, each
    // ended by a null; a list cut at the buffer's end has size - 2 characters.
    char keys[PLATFORM_KEYS_SIZE];
    const DWORD length = GetPrivateProfileStringA(PLATFORM_SECTION, nullptr, "", keys, sizeof(keys), path);
    // With the buffer of 1024 a cut list reports 1022, so lengths up to 1021 are taken as
    // complete.
    if (length >= sizeof(keys) - 2) {
        FatalError(READ_FAILED);
    }
    // Puts an empty string behind the list, which ends the loop below; in a section without keys,
    // length is 0 and the loop does not run.
    keys[length] = '\0';
    // Collected in a local that starts from no choice, so nothing of an earlier read remains and
    // g_QuirkChoice changes only once every key has passed.
    QuirkChoice choice = NO_QUIRK_CHOICE;
    // Steps over each key and its null: from "platform" to the next key it is 8 + 1 characters.
    for (const char* key = keys; *key != '\0'; key += strlen(key) + 1) {
        char value[SETTING_TEXT_SIZE];
        if (GetPrivateProfileStringA(PLATFORM_SECTION, key, "", value, sizeof(value), path) == 0) {
            FatalError(READ_FAILED);
        }
        switch (SetQuirkSetting(key, value, choice)) {
        case QuirkSettingResult::Ok:
            break;
        case QuirkSettingResult::UnknownKey: {
            // Room for the longest key, the "=", the longest value and the null.
            char entry[PLATFORM_KEYS_SIZE + SETTING_TEXT_SIZE + 1];
            snprintf(entry, sizeof(entry), "%s=%s", key, value);
            FatalError(UNKNOWN_PLATFORM_ENTRY, entry);
            break;
        }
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
