#pragma once

#include <cstddef>

// Sets count 32-bit words at destination to zero. Checks nothing.
void ZeroDwords(void* destination, size_t count);
