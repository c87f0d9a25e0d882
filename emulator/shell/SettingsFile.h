#pragma once

// The settings file "quorix.ini" beside the executable, read and written
// through the profile functions. The record and the table are in Settings.h.

void LoadSettings();
void SaveSettings();
void ApplyDefaultSettings();
void ReadSetting(int index, const char* path);
void WriteSetting(int index, const char* path);
