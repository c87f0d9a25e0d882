/*
 * Turns setting texts into a QuirkChoice, and a QuirkChoice into the rules and instruction set to
 * run by. Keys are compared with ASCII case ignored, platform names exactly. ParseQuirkSetting
 * splits its text and hands both halves to SetQuirkSetting, which checks key and value before it
 * writes to the choice; the Resolve functions only read it.
 */
#include "QuirkChoice.h"

#include <cstring>

namespace {

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameIgnoringCase(const char* a, const char* b)
{
    // The :: is needed: inside this namespace the two-argument function hides the global one, so
    // an unqualified call with three arguments would not compile.
    return ::SameIgnoringCase(a, strlen(a), b);
}

// The longest key that ParseQuirkSetting takes: the longest rule's name.
constexpr size_t SETTING_KEY_SIZE = 32;

} // namespace

bool SameIgnoringCase(const char* text, size_t length, const char* name)
{
    // Equal lengths keep both indexes below within bounds and stop "plat" from matching
    // "platform".
    if (strlen(name) != length) {
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        if (LowerAscii(text[i]) != LowerAscii(name[i])) {
            return false;
        }
    }
    return true;
}

int FindQuirkRule(const char* name)
{
    for (int index = 0; index < QUIRK_COUNT; ++index) {
        if (SameIgnoringCase(QUIRK_RULES[index].name, name)) {
            return index;
        }
    }
    return -1;
}

const QuirkPlatform* FindQuirkPlatform(const char* name)
{
    for (int index = 0; index < QUIRK_PLATFORM_COUNT; ++index) {
        if (strcmp(QUIRK_PLATFORMS[index].name, name) == 0) {
            return &QUIRK_PLATFORMS[index];
        }
    }
    return nullptr;
}

bool IsForeignPlatform(const char* name)
{
    for (int index = 0; index < FOREIGN_PLATFORM_COUNT; ++index) {
        if (strcmp(FOREIGN_PLATFORMS[index], name) == 0) {
            return true;
        }
    }
    return false;
}

QuirkSettingResult SetQuirkSetting(const char* key, const char* value, QuirkChoice& choice)
{
    if (SameIgnoringCase(key, PLATFORM_KEY)) {
        const QuirkPlatform* platform = FindQuirkPlatform(value);
        if (platform == nullptr) {
            return IsForeignPlatform(value) ? QuirkSettingResult::ForeignPlatform
                                            : QuirkSettingResult::UnknownPlatform;
        }
        choice.platform = platform;
        return QuirkSettingResult::Ok;
    }
    const bool recognize = SameIgnoringCase(key, RECOGNIZE_KEY);
    const int rule = FindQuirkRule(key);
    if (rule < 0 && !recognize) {
        return QuirkSettingResult::UnknownKey;
    }
    // An empty value fails at value[0], so value[1] is read only behind a "0" or "1"; "10" fails
    // there.
    if ((value[0] != '0' && value[0] != '1') || value[1] != '\0') {
        return QuirkSettingResult::BadValue;
    }
    if (recognize) {
        choice.recognize = static_cast<uint8_t>(value[0] - '0');
        return QuirkSettingResult::Ok;
    }
    // The mark tells a rule set to 0 by hand from one not set at all, as both have 0 in values.
    choice.given[rule] = 1;
    choice.values.*QUIRK_RULES[rule].field = static_cast<uint8_t>(value[0] - '0');
    return QuirkSettingResult::Ok;
}

QuirkSettingResult ParseQuirkSetting(const char* setting, QuirkChoice& choice)
{
    const char* equals = strchr(setting, '=');
    if (equals == nullptr) {
        return QuirkSettingResult::UnknownKey;
    }
    const size_t length = static_cast<size_t>(equals - setting);
    // The key needs room for its null: 31 characters fit, 32 are refused before the copy.
    if (length >= SETTING_KEY_SIZE) {
        return QuirkSettingResult::UnknownKey;
    }
    char key[SETTING_KEY_SIZE];
    memcpy(key, setting, length);
    key[length] = '\0';
    return SetQuirkSetting(key, equals + 1, choice);
}

Quirks ResolveQuirks(const QuirkChoice& choice)
{
    return ResolveQuirks(choice, DEFAULT_QUIRKS);
}

Quirks ResolveQuirks(const QuirkChoice& choice, const Quirks& unnamed)
{
    Quirks quirks = choice.platform != nullptr ? choice.platform->quirks : unnamed;
    for (int rule = 0; rule < QUIRK_COUNT; ++rule) {
        // A 0 set by hand replaces a 1 of the base set too, since given decides and not the value.
        if (choice.given[rule]) {
            quirks.*QUIRK_RULES[rule].field = choice.values.*QUIRK_RULES[rule].field;
        }
    }
    return quirks;
}

InstructionSet ResolveInstructionSet(const QuirkChoice& choice, InstructionSet unnamed)
{
    return choice.platform != nullptr ? choice.platform->instructionSet : unnamed;
}
