#pragma once

// The settings file "quorix.ini" beside the executable, read and written
// through the profile functions. The record and the table are in Settings.h.

// SaveSettings and ApplyDefaultSettings are declared in DialogHost.h: the
// options dialog calls them.
#include "DialogHost.h"

void LoadSettings();
void ReadSetting(int index, const char* path);
void WriteSetting(int index, const char* path);
