/*
 * Measures an open file through 64-bit tell and seek wrappers chosen by platform, which keeps
 * FileSize itself free of conditions.
 */
#include "FileSize.h"

#ifndef _WIN32
#include <sys/types.h>
#endif

namespace {

#ifdef _WIN32
int64_t Tell(FILE* file)
{
    return _ftelli64(file);
}

int Seek(FILE* file, int64_t offset, int origin)
{
    return _fseeki64(file, offset, origin);
}
#else
// With a 32-bit off_t, the cast in Seek would cut large offsets.
static_assert(sizeof(off_t) == 8, "64-bit file offsets");

int64_t Tell(FILE* file)
{
    return ftello(file);
}

int Seek(FILE* file, int64_t offset, int origin)
{
    return fseeko(file, static_cast<off_t>(offset), origin);
}
#endif

} // namespace

int64_t FileSize(FILE* file)
{
    const int64_t start = Tell(file);
    if (start < 0 || Seek(file, 0, SEEK_END) != 0) {
        return -1;
    }
    const int64_t size = Tell(file);
    // If Tell failed above, the position is still restored and its -1 is returned as the size.
    if (Seek(file, start, SEEK_SET) != 0) {
        return -1;
    }
    return size;
}
