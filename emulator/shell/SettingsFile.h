#pragma once

// The settings file "quorix.ini" beside the executable, read and written
// through the profile functions. The record and the table are in Settings.h.

// SaveSettings and ApplyDefaultSettings are declared in DialogHost.h: the
// options dialog calls them.
#include "DialogHost.h"
#include "Quirks.h"

void LoadSettings();
void ReadSetting(int index, const char* path);
void WriteSetting(int index, const char* path);

// The [Platform] section as the user wrote it: a named set and rules set by
// hand. LoadSettings reads it and puts the rules in force into g_Machine;
// Quorix never writes it.
extern QuirkChoice g_QuirkChoice;
void ReadPlatformSection(const char* path);
