#pragma once

#include <cstdint>
#include <vector>

#include "Machine.h"

// Checks the machine targets share.

// A machine whose last byte is followed by inaccessible pages: an access past
// the machine (an address that was not wrapped) ends the run with a fault
// instead of landing in other data. Constructed on first use.
CMachine& GuardedMachine();

// The limits every later access relies on; a finding when one is broken.
void CheckMachineLimits(const CMachine& machine);

// The machine itself stores only 0 and 1 into the display (a loaded state may
// hold any byte there).
void CheckDisplayCells(const CMachine& machine);

// Every warning the machine may give while it runs a program.
void CheckRunWarnings();

// Runs up to steps instructions, checking the limits after each, and the
// display after each scroll against the display before it. A fatal
// error is caught: it must be "stack overflow!" from a call with a full
// stack, which leaves the stack as it was. Returns false after a fatal error,
// where the real program would have ended.
bool RunChecked(CMachine& machine, int steps);

// The machine's save-state file, written by SaveState into memory.
std::vector<uint8_t> StateImage(const CMachine& machine);
