// The settings value conversions on any text, and the key label of any
// binding. A stored integer is the C library's atoi of the text, and the
// text's decimal value where that fits 32 bits (any number of digits, blanks
// and a sign before them); it formats as its decimal text and reads back the
// same; text settings are bounded; a float reads back to the text it
// formats; an unknown type changes nothing. The key-button label of every stored binding is "Taste %X: "
// and the key's name (none outside the table), and fits its buffer.
//
// Input: the entry (by index: the table's 24, then a text, a float and an
// unknown type), the keypad key, then the text.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "FuzzHost.h"
#include "KeyNames.h"
#include "Settings.h"

namespace {

void Expect(bool condition, const char* what, const std::string& text)
{
    if (!condition) {
        FuzzFail("%s (text \"%s\")", what, text.c_str());
    }
}

// The value of a text as atoi reads it: blanks, a sign, decimal digits up to
// the first other character (none: 0). False when the value does not fit 32
// bits; value is then the nearest limit, as a setting reads it.
bool DecimalValue(const char* text, int32_t& value)
{
    while (isspace(static_cast<unsigned char>(*text))) {
        ++text;
    }
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') {
        ++text;
    }
    while (*text == '0') {
        ++text;
    }
    int64_t magnitude = 0;
    for (; isdigit(static_cast<unsigned char>(*text)); ++text) {
        magnitude = magnitude * 10 + (*text - '0');
        if (magnitude > int64_t{1} << 31) {
            value = negative ? INT32_MIN : INT32_MAX;
            return false;
        }
    }
    if (magnitude == int64_t{1} << 31 && !negative) {
        value = INT32_MAX;
        return false;
    }
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
}

std::string Formatted(const SettingEntry& entry)
{
    // Exactly the buffer size, so that a longer write is a sanitizer finding.
    std::unique_ptr<char[]> text(new char[SETTING_TEXT_SIZE]);
    if (!FormatSetting(entry, text.get(), SETTING_TEXT_SIZE)) {
        return "<unknown type>";
    }
    Expect(memchr(text.get(), '\0', SETTING_TEXT_SIZE) != nullptr, "formatted text not terminated", "");
    return text.get();
}

void CheckKeyLabel(int keypadKey, int32_t scanCode, const std::string& text)
{
    std::unique_ptr<char[]> label(new char[KEY_LABEL_SIZE]);
    FormatKeyLabel(label.get(), KEY_LABEL_SIZE, keypadKey, scanCode);
    std::string expected = "Taste ";
    expected += "0123456789ABCDEF"[keypadKey];
    expected += ": ";
    if (scanCode >= 0 && scanCode < 256) {
        expected += g_KeyNames[scanCode];
    }
    Expect(expected.size() < KEY_LABEL_SIZE && expected == label.get(), "key label", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) {
        return 0;
    }
    const int selector = data[0] % (SETTING_COUNT + 3);
    const int keypadKey = data[1] & 0xF;
    // The text as the settings file would give it: up to the first NUL, and
    // no longer than the buffer a value is read into.
    std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    text = text.substr(0, std::min(text.find('\0'), SETTING_TEXT_SIZE - 1));

    const Settings savedSettings = g_Settings;
    if (selector < SETTING_COUNT) {
        const SettingEntry& entry = g_SettingsTable[selector];
        Expect(entry.type == SETTING_INTEGER, "the table holds integers", text);
        Expect(StoreSettingText(entry, text.c_str()), "integer not stored", text);
        const int32_t value = *static_cast<const int32_t*>(entry.variable);
        int32_t decimal = 0;
        if (DecimalValue(text.c_str(), decimal)) {
            Expect(value == atoi(text.c_str()), "integer differs from the C library's atoi", text);
        }
        Expect(value == decimal, "integer differs from its decimal text or the nearest 32-bit limit", text);
        const std::string formatted = Formatted(entry);
        Expect(formatted == std::to_string(value), "integer formatted otherwise", text);
        Expect(StoreSettingText(entry, formatted.c_str()) && *static_cast<const int32_t*>(entry.variable) == value,
               "formatted integer reads back otherwise", text);
        // Every other setting is untouched.
        const size_t offset =
            static_cast<size_t>(static_cast<char*>(entry.variable) - reinterpret_cast<char*>(&g_Settings));
        Settings others = g_Settings;
        memcpy(reinterpret_cast<char*>(&others) + offset, reinterpret_cast<const char*>(&savedSettings) + offset,
               sizeof(int32_t));
        Expect(memcmp(&others, &savedSettings, sizeof(Settings)) == 0, "another setting changed", text);
        CheckKeyLabel(keypadKey, value, text);
        g_Settings = savedSettings;
        return 0;
    }

    if (selector == SETTING_COUNT) {
        std::unique_ptr<char[]> variable(new char[SETTING_TEXT_SIZE]);
        const SettingEntry entry = {"Config", "text", "", SETTING_TEXT, variable.get()};
        Expect(StoreSettingText(entry, text.c_str()), "text not stored", text);
        Expect(text == variable.get(), "text stored otherwise", text);
        Expect(Formatted(entry) == text, "text formatted otherwise", text);
    } else if (selector == SETTING_COUNT + 1) {
        float variable = 0;
        const SettingEntry entry = {"Config", "float", "", SETTING_FLOAT, &variable};
        Expect(StoreSettingText(entry, text.c_str()), "float not stored", text);
        const std::string formatted = Formatted(entry);
        Expect(StoreSettingText(entry, formatted.c_str()) && Formatted(entry) == formatted,
               "formatted float reads back otherwise", text);
    } else {
        int32_t variable = 0x5A5A5A5A;
        const SettingEntry entry = {"Config", "unknown", "", 7, &variable};
        Expect(!StoreSettingText(entry, text.c_str()) && variable == 0x5A5A5A5A, "unknown type stored", text);
        char formatted[8] = "keep";
        Expect(!FormatSetting(entry, formatted, sizeof(formatted)) && strcmp(formatted, "keep") == 0,
               "unknown type formatted", text);
    }
    Expect(memcmp(&g_Settings, &savedSettings, sizeof(Settings)) == 0, "a setting of the table changed", text);
    return 0;
}
