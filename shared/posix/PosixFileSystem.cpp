#include "FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

static_assert(sizeof(off_t) == 8, "64-bit file offsets");

int64_t TellFile(FILE* file)
{
    return ftello(file);
}

int SeekFile(FILE* file, int64_t offset, int origin)
{
    return fseeko(file, static_cast<off_t>(offset), origin);
}

int ProcessId()
{
    return static_cast<int>(getpid());
}

PathKind KindOfPath(const char* path)
{
    struct stat status;
    if (stat(path, &status) != 0) {
        return PathKind::Missing;
    }
    return S_ISREG(status.st_mode) ? PathKind::RegularFile : PathKind::Other;
}

bool OpenForAppending(const char* path)
{
    const int descriptor = open(path, O_WRONLY | O_CREAT | O_APPEND, 0666);
    return descriptor >= 0 && close(descriptor) == 0;
}

bool ResolveLinks(const char* path, char* resolved, size_t size)
{
    char full[PATH_MAX];
    if (!realpath(path, full) || strlen(full) >= size) {
        return false;
    }
    memcpy(resolved, full, strlen(full) + 1);
    return true;
}

bool MoveOverFile(const char* from, const char* to)
{
    return rename(from, to) == 0;
}
