/*
 * Passes the command line's rules and speed to a machine, and reads back what a run goes by once
 * its loads are done. The order matters: rules go in before the loads and speed after them, so a
 * speed given by hand wins over one that a program brought.
 */
#include "RunRules.h"

#include <cstdio>

#include "QuirkChoice.h"
#include "Quirks.h"
#include "Settings.h"

void ChooseRules(const Options& options, CMachine& machine)
{
    machine.m_QuirkChoice = options.quirks;
    machine.m_Quirks = ResolveQuirks(options.quirks);
}

void ChooseSpeed(const Options& options, CMachine& machine)
{
    if (options.opcodesPerTickGiven) {
        machine.ChooseOpcodesPerTick(machine.OpcodesPerTick(g_Settings.opcodesPerTick),
                                     static_cast<int32_t>(options.opcodesPerTick));
    }
}

RunSettings SettingsOf(const Options& options, const CMachine& loaded)
{
    RunSettings settings;
    // The machine's speed is the emulator's without a quorix.ini: the
    // settings' default where no loaded program brings its own.
    settings.opcodesPerTick = options.opcodesPerTickGiven ? static_cast<int32_t>(options.opcodesPerTick)
                                                          : loaded.OpcodesPerTick(g_Settings.opcodesPerTick);
    // Taken from the machine and not from the options, because a load may have changed the rules.
    settings.quirks = loaded.m_Quirks;
    return settings;
}

std::string RulesField(const CMachine& loaded, const RunSettings& settings)
{
    std::string field = std::string("rules=") + loaded.RulesName() + (loaded.RulesByHand() ? "+:" : ":");
    for (const QuirkRule& rule : QUIRK_RULES) {
        field += settings.quirks.*rule.field ? '1' : '0';
    }
    // At most 7 characters of text, 11 for a signed 32-bit number and the terminator: 19 of the 32
    // bytes.
    char speed[32];
    snprintf(speed, sizeof(speed), " speed=%d", static_cast<int>(settings.opcodesPerTick));
    return field + speed;
}
