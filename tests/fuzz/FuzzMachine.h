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

// The machine itself stores only 0 and 1 into either plane (a loaded state
// may hold any byte in plane 1).
void CheckDisplayCells(const CMachine& machine);

// The XO-CHIP machine's rest that the save state's fields do not hold, and
// which machine runs, equal in both (with releasedKey the key released during
// a wait too, which no state holds); a finding where they differ.
void CheckXoChipState(const CMachine& machine, const CMachine& expected, const char* what, bool releasedKey);

// Every warning the machine may give while it runs a program.
void CheckRunWarnings();

// The rules an input byte chooses: bit i is rule i of QUIRK_RULES (bit 7 unused).
Quirks QuirksOfBits(uint8_t bits);

// A tick of up to count instructions through the machine's own Run, checked
// against the same tick stepped one instruction at a time: it ends at the
// first step that fetches nothing, and under the vblank rule right after a
// DXYN; both runs draw the same random numbers and must leave the same
// machine. Each step checks the limits, both planes after a scroll against
// the planes before it, and the cells of both planes and VF after a DXYN
// against a cell-by-cell drawing under the wrap rule (on the XO-CHIP machine
// the selected planes', each from its own rows). A fatal error is caught: it must
// be "stack overflow!" from a call with a full stack, which leaves the stack
// as it was. Returns false after a fatal error, where the real program would
// have ended.
bool RunTickChecked(CMachine& machine, int count);

// The machine's save-state file, written by SaveState into memory: the
// 12386 bytes and the machine block where it has one.
std::vector<uint8_t> StateImage(const CMachine& machine);
