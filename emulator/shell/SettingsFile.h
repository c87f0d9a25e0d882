#pragma once

// The settings file "quorix.ini" beside the executable, read and written
// through the profile functions. The record and the table are in Settings.h.

void LoadSettings();

// Writes every setting to the settings file.
void SaveSettings();

// Stores the default of every setting, then writes them.
void ApplyDefaultSettings();

void ReadSetting(int index, const char* path);
void WriteSetting(int index, const char* path);
