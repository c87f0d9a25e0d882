#pragma once

#include <cstdint>

// The rules on which CHIP-8 machines differ, under the names that the CHIP-8
// community gives them ("quirks"), each 0 or 1. The machine reads them as it
// executes.
struct Quirks {
    uint8_t shift;                  // 1: 8XY6/8XYE shift VX; 0: VX = VY shifted
    uint8_t memoryLeaveIUnchanged;  // 1: FX55/FX65 leave I; 0: I moves past the registers
    uint8_t memoryIncrementByX;     // where I moves: 1 by X, 0 by X + 1
    uint8_t wrap;                   // 1: sprites wrap around the edges; 0: they are clipped
    uint8_t jump;                   // 0: BNNN jumps to V0 + NNN; 1: BXNN jumps to VX + XNN
    uint8_t logic;                  // 1: 8XY1/8XY2/8XY3 set VF to 0
    uint8_t vblank;                 // 1: a DXYN is the last instruction of its tick
};

constexpr int QUIRK_COUNT = 7;

// Quorix's own rules, the set named "default".
constexpr Quirks DEFAULT_QUIRKS = {1, 1, 0, 1, 0, 0, 0};

// The rules in the order of the record, by their names.
struct QuirkRule {
    const char* name;
    uint8_t Quirks::*field;
};

constexpr QuirkRule QUIRK_RULES[QUIRK_COUNT] = {
    {"shift", &Quirks::shift},
    {"memoryLeaveIUnchanged", &Quirks::memoryLeaveIUnchanged},
    {"memoryIncrementByX", &Quirks::memoryIncrementByX},
    {"wrap", &Quirks::wrap},
    {"jump", &Quirks::jump},
    {"logic", &Quirks::logic},
    {"vblank", &Quirks::vblank},
};

// A named set of rules: "default" and the platforms of the CHIP-8 database
// whose instructions Quorix runs. Made at build time from the database.
struct QuirkPlatform {
    const char* name;
    Quirks quirks;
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

// The index of the rule of that name (ASCII case ignored, as in a settings
// file's keys), or -1.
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

// How far FX55 and FX65 move I past the registers 0..x where they move it
// (memoryLeaveIUnchanged = 0).
constexpr int IndexAdvance(const Quirks& quirks, int x)
{
    return quirks.memoryIncrementByX ? x : x + 1;
}

// The register whose value BNNN adds to NNN: V0, or VX under the jump rule.
constexpr int JumpRegister(const Quirks& quirks, int x)
{
    return quirks.jump ? x : 0;
}

// The rules with one of them set to its other value.
constexpr Quirks WithOtherValue(Quirks quirks, uint8_t Quirks::*rule)
{
    quirks.*rule = quirks.*rule ? 0 : 1;
    return quirks;
}
