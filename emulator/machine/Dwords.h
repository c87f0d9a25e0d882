#pragma once

#include <cstddef>

// Sets count 32-bit words at destination to zero. Checks nothing.
void ZeroDwords(void* destination, size_t count);

// Copies count 32-bit words from source to destination. Checks nothing.
void CopyDwords(void* destination, const void* source, size_t count);
