/*
 * Clears word-sized blocks through memset.
 */
#include "Dwords.h"

#include <cstdint>
#include <cstring>

void ZeroDwords(void* destination, size_t count)
{
    // memset counts bytes, so 3 words become 12.
    memset(destination, 0, count * sizeof(uint32_t));
}
