#pragma once

#include <windows.h>

// Interleaves window messages, one per pass, with emulation ticks while the
// main window is active; returns the exit code of the quit message.
int RunMessageLoop(HACCEL accelerators);
