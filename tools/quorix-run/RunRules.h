#pragma once

#include <string>

#include "Options.h"
#include "Run.h"

// The rules and the speed of the run, as the command line gives them.
RunSettings SettingsOf(const Options& options);

// The summary's last fields, "rules=NAME:DIGITS speed=K": where the rules come
// from (a + after it when --quirk set rules by hand), each rule 0 or 1 in the
// order of QUIRK_RULES, and the instructions per tick.
std::string RulesField(const Options& options, const RunSettings& settings);
