#include "RunRules.h"

#include <cstdio>

#include "Quirks.h"

namespace {

// The set that auto runs by.
const char DEFAULT_PLATFORM[] = "default";

bool RulesByHand(const QuirkChoice& choice)
{
    for (uint8_t given : choice.given) {
        if (given) {
            return true;
        }
    }
    return false;
}

} // namespace

RunSettings SettingsOf(const Options& options)
{
    RunSettings settings;
    settings.opcodesPerTick = static_cast<int32_t>(options.opcodesPerTick);
    settings.quirks = ResolveQuirks(options.quirks);
    return settings;
}

std::string RulesField(const Options& options, const RunSettings& settings)
{
    std::string field = "rules=";
    field += options.quirks.platform ? options.quirks.platform->name : DEFAULT_PLATFORM;
    field += RulesByHand(options.quirks) ? "+:" : ":";
    for (const QuirkRule& rule : QUIRK_RULES) {
        field += settings.quirks.*rule.field ? '1' : '0';
    }
    char speed[32];
    snprintf(speed, sizeof(speed), " speed=%d", static_cast<int>(settings.opcodesPerTick));
    return field + speed;
}
