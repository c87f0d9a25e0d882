#pragma once

#include <cstddef>

// ShowWarning and FatalError are declared in MachineHost.h, as every part of
// the emulator reports through them, and defined in ShellHost.cpp.
#include "MachineHost.h"

// Ends the process through FatalError; the requested size is ignored.
int OutOfMemoryHandler(size_t size);

// Makes every failed allocation, by new or by malloc, call OutOfMemoryHandler.
void InstallOutOfMemoryHandler();
