#pragma once

#include <string>

#include "Machine.h"
#include "Options.h"
#include "Run.h"

// Puts the rules the command line chose into the machine before it loads
// anything, as the emulator puts quorix.ini's [Platform] section: a load then
// recognises a known image under them.
void ChooseRules(const Options& options, CMachine& machine);

// After the loads: a speed given by hand replaces the one that a loaded
// program brought, as an OK in the emulator's Optionen does, so that a state
// saved after the run holds none. Needs the settings' defaults in g_Settings.
void ChooseSpeed(const Options& options, CMachine& machine);

// The rules and the speed of the run from the loaded machine: the rules in
// force after its loads, and the speed --opcodes-per-tick gives, else the
// machine's (the one a recognised image or a state brought, else the
// settings' default). Needs the settings' defaults in g_Settings.
RunSettings SettingsOf(const Options& options, const CMachine& loaded);

// The summary's last fields, "rules=NAME:DIGITS speed=K": where the rules
// came from (CMachine::RulesName: the set of --platform, or under auto the
// source of the recognised image's entry or what a loaded state names, else
// default), with a + when rules were set by hand over it (--quirk, or when
// the loaded state was saved); each rule 0 or 1 in the order of
// QUIRK_RULES; the instructions per tick.
std::string RulesField(const CMachine& loaded, const RunSettings& settings);
