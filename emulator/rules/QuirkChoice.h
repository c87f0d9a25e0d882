#pragma once

#include <cstddef>
#include <cstdint>

#include "InstructionSet.h"
#include "Quirks.h"

// How the rules in force are chosen: the named sets, what the user set (the
// [Platform] keys of the emulator, quorix-run's --platform and --quirk) and
// the resolution of both into the rules the machine runs by.

// A named set of rules: "default" and the platforms of the CHIP-8 database
// whose instructions Quorix runs, each with the instructions it runs. Made at
// build time from the database.
struct QuirkPlatform {
    const char* name;
    Quirks quirks;
    InstructionSet instructionSet;
};

extern const QuirkPlatform QUIRK_PLATFORMS[];
extern const int QUIRK_PLATFORM_COUNT;
// The database's other platforms, whose instructions Quorix does not run.
extern const char* const FOREIGN_PLATFORMS[];
extern const int FOREIGN_PLATFORM_COUNT;

// The key that names the set, beside the rules' own keys.
constexpr char PLATFORM_KEY[] = "platform";
// The key that switches the recognition of known program images on (1) or off (0).
constexpr char RECOGNIZE_KEY[] = "recognize";

// What the user set: a named set or none, and each rule by hand or not. The
// rules in force follow from it (ResolveQuirks).
struct QuirkChoice {
    const QuirkPlatform* platform; // nullptr: none named
    uint8_t given[QUIRK_COUNT];    // 1: the rule was set by hand, to its field in values
    Quirks values;
    uint8_t recognize;             // 1: a known image brings its own rules and speed
};

constexpr QuirkChoice NO_QUIRK_CHOICE = {nullptr, {0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}, 1};

enum class QuirkSettingResult {
    Ok,
    UnknownKey,       // neither "platform", "recognize" nor a rule
    BadValue,         // a rule's or recognize's value other than "0" or "1"
    UnknownPlatform,  // a name that no set and no platform of the database has
    ForeignPlatform,  // a platform of the database whose instructions Quorix does not run
};

// Whether the length characters at text are name, ASCII case ignored, as a
// settings file's keys and section names are compared.
bool SameIgnoringCase(const char* text, size_t length, const char* name);

// The index in QUIRK_RULES of the rule of that name (ASCII case ignored, as in
// a settings file's keys), or -1.
int FindQuirkRule(const char* name);
// The named set of exactly that name, or nullptr.
const QuirkPlatform* FindQuirkPlatform(const char* name);
bool IsForeignPlatform(const char* name);

// Records one key and value into the choice: "platform" with a set's name, or
// "recognize" or a rule with "0" or "1". The choice is left unchanged unless the result is Ok.
QuirkSettingResult SetQuirkSetting(const char* key, const char* value, QuirkChoice& choice);
// The same for one text "KEY=VALUE" (no blanks around either).
QuirkSettingResult ParseQuirkSetting(const char* setting, QuirkChoice& choice);

// The rules in force: the named set (DEFAULT_QUIRKS when none is named), with
// every rule set by hand in its place.
Quirks ResolveQuirks(const QuirkChoice& choice);
// The same with unnamed in place of DEFAULT_QUIRKS: a recognised image's rules.
Quirks ResolveQuirks(const QuirkChoice& choice, const Quirks& unnamed);
// The instructions in force at a load: the named set's, else unnamed (a
// recognised image's, else CHIP-8's).
InstructionSet ResolveInstructionSet(const QuirkChoice& choice, InstructionSet unnamed);
