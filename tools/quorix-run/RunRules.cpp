#include "RunRules.h"

#include <cstdio>

#include "KnownPrograms.h"
#include "QuirkChoice.h"
#include "Quirks.h"
#include "Settings.h"

namespace {

// The set that auto runs by where the image is not recognised.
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

void ChooseRules(const Options& options, CMachine& machine)
{
    machine.m_QuirkChoice = options.quirks;
    machine.m_Quirks = ResolveQuirks(options.quirks);
}

RunSettings SettingsOf(const Options& options, const CMachine& loaded)
{
    RunSettings settings;
    // The machine's speed is the emulator's without a quorix.ini: the
    // settings' default where no recognised image brings its own.
    settings.opcodesPerTick =
        options.opcodesPerTickGiven ? static_cast<int32_t>(options.opcodesPerTick) : loaded.OpcodesPerTick(g_Settings.opcodesPerTick);
    settings.quirks = loaded.m_Quirks;
    return settings;
}

std::string RulesField(const Options& options, const CMachine& loaded, const RunSettings& settings)
{
    std::string field = "rules=";
    if (options.quirks.platform) {
        field += options.quirks.platform->name;
    } else {
        field += loaded.m_KnownProgram ? KnownSourceName(loaded.m_KnownProgram->source) : DEFAULT_PLATFORM;
    }
    field += RulesByHand(options.quirks) ? "+:" : ":";
    for (const QuirkRule& rule : QUIRK_RULES) {
        field += settings.quirks.*rule.field ? '1' : '0';
    }
    char speed[32];
    snprintf(speed, sizeof(speed), " speed=%d", static_cast<int>(settings.opcodesPerTick));
    return field + speed;
}
