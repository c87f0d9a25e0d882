#pragma once

#include <windows.h>

// The dialogs' few calls into the program around them: the debugger and the
// options dialog reach the application and the settings file only through
// these. Every program that links the dialogs defines them once, in one
// file: the emulator's shell (ShellHost.cpp), the dialog tests a record of
// what the dialogs did (DialogTestHost.cpp).

// The caption of the dialogs' message boxes: the program's title.
const char* ProgramTitle();

// The main window, which owns the dialogs, and the module of their templates.
HWND DialogOwner();
HINSTANCE DialogInstance();

// One tick of the application (CApplication::Tick); the debugger's step
// passes true: exactly one instruction, even while paused.
void RunTick(bool singleStep);

// Draws the display in the current colours (CApplication::Render).
void RenderDisplay();

// Writes every setting to the settings file.
void StoreSettings();

// Stores the default of every setting, then writes them.
void RestoreDefaultSettings();
