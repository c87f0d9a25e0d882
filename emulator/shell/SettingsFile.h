#pragma once

// The settings file "quorix.ini" beside the executable, read and written
// through the profile functions. The record and the table are in Settings.h.

#include "QuirkChoice.h"

// Reads the settings of the table, the plane colours and [Platform].
void LoadSettings();

// Writes every setting of the table to the settings file.
void SaveSettings();

// Stores the default of every setting, then writes them.
void ApplyDefaultSettings();

void ReadSetting(int index, const char* path);
void WriteSetting(int index, const char* path);

// The [Platform] section as the user wrote it: a named set and rules set by
// hand. LoadSettings reads it and puts the rules in force into g_Machine;
// Quorix never writes it.
extern QuirkChoice g_QuirkChoice;
void ReadPlatformSection(const char* path);
