#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

// The machine's few calls out of itself. Every program that links the machine
// defines these once, in one file: the emulator's shell (ShellHost.cpp) shows
// boxes and plays the beep, the tests (HostRecorder.cpp) and tools/quorix-run
// (RunHost.cpp) record what happens.

// The room of a formatted message of ShowWarning and FatalError, its end
// included: a longer text is cut.
constexpr size_t MESSAGE_SIZE = 512;

// The save-state path the file dialogs fill in.
constexpr size_t STATE_PATH_SIZE = 1024;
extern char g_StatePath[STATE_PATH_SIZE];

// printf-style; shows a warning and returns.
int ShowWarning(const char* format, ...);

// printf-style; reports the error and ends the process with exit code -1.
[[noreturn]] void FatalError(const char* format, ...);

// Asks "Game Over! Neustart?" and returns true when the answer is Yes.
bool AskRestart();

// FX18 with the sound setting on: the emulator restarts the built-in beep
// from its first sample, or, on the XO-CHIP machine, starts the audio pattern.
void PlayBeep();

// The user's sound setting: FX18 beeps unless it is 0. The emulator's and
// quorix-run's from the settings, the tests' from their record.
int32_t SoundSetting();

// The calendar time in seconds with which Reset and LoadState seed the random
// generator: time() in the emulator; the tests and tools may pin it.
std::time_t SeedTime();
