/*
 * Measures between two seeks; if the second TellFile fails, the position is still restored before
 * returning -1.
 */
#include "FileSize.h"

#include "FileSystem.h"

int64_t FileSize(FILE* file)
{
    const int64_t start = TellFile(file);
    if (start < 0 || SeekFile(file, 0, SEEK_END) != 0) {
        return -1;
    }
    const int64_t size = TellFile(file);
    if (SeekFile(file, start, SEEK_SET) != 0) {
        return -1;
    }
    return size;
}
