#pragma once

#include <string>

#include "Machine.h"
#include "Options.h"
#include "Run.h"

// Puts the rules the command line chose into the machine before it loads
// anything, as the emulator puts quorix.ini's [Platform] section: a load then
// recognises a known image under them.
void ChooseRules(const Options& options, CMachine& machine);

// The rules and the speed of the run from the loaded machine: the rules in
// force after its loads, and the speed --opcodes-per-tick gives, else the
// machine's (the recognised image's, else the settings' default). Needs the
// settings' defaults in g_Settings.
RunSettings SettingsOf(const Options& options, const CMachine& loaded);

// The summary's last fields, "rules=NAME:DIGITS speed=K": the set of
// --platform, or under auto the source of the recognised image's entry or
// default, with a + when --quirk set rules by hand; each rule 0 or 1 in the
// order of QUIRK_RULES; the instructions per tick.
std::string RulesField(const Options& options, const CMachine& loaded, const RunSettings& settings);
