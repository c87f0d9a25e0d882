#pragma once

#include <cstddef>

// Ends the process through FatalError; the requested size is ignored.
int OutOfMemoryHandler(size_t size);

// Makes every failed allocation, by new or by malloc, call OutOfMemoryHandler.
void InstallOutOfMemoryHandler();
