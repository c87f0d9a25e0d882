/*
 * Clears and copies memory counted in 32-bit words, not bytes.
 */
#include "Dwords.h"

#include <cstdint>
#include <cstring>

void ZeroDwords(void* destination, size_t count)
{
    memset(destination, 0, count * sizeof(uint32_t));
}

void CopyDwords(void* destination, const void* source, size_t count)
{
    // The two ranges must not overlap, as memcpy requires.
    memcpy(destination, source, count * sizeof(uint32_t));
}
