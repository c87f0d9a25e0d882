// quirks_probe [KEY=VALUE...]: takes each argument as a setting of the
// [Platform] section, in order, and prints the rules in force as "NAME=0|1"
// lines; a refused setting prints "refused KIND SETTING" and exits with 1.
#include <cstdio>

#include "QuirkChoice.h"

namespace {

const char* Kind(QuirkSettingResult result)
{
    switch (result) {
    case QuirkSettingResult::Ok:
        return "ok";
    case QuirkSettingResult::UnknownKey:
        return "unknown-key";
    case QuirkSettingResult::BadValue:
        return "bad-value";
    case QuirkSettingResult::UnknownPlatform:
        return "unknown-platform";
    case QuirkSettingResult::ForeignPlatform:
        return "foreign-platform";
    }
    return "?";
}

} // namespace

int main(int argc, char** argv)
{
    QuirkChoice choice = NO_QUIRK_CHOICE;
    for (int index = 1; index < argc; ++index) {
        const QuirkSettingResult result = ParseQuirkSetting(argv[index], choice);
        if (result != QuirkSettingResult::Ok) {
            printf("refused %s %s\n", Kind(result), argv[index]);
            return 1;
        }
    }
    const Quirks quirks = ResolveQuirks(choice);
    for (const QuirkRule& rule : QUIRK_RULES) {
        printf("%s=%d\n", rule.name, quirks.*rule.field);
    }
    return 0;
}
