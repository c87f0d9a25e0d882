#include "FileSystem.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>

int64_t TellFile(FILE* file)
{
    return _ftelli64(file);
}

int SeekFile(FILE* file, int64_t offset, int origin)
{
    return _fseeki64(file, offset, origin);
}

int ProcessId()
{
    return _getpid();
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

// The Windows programs take the path as given.
bool ResolveLinks(const char*, char*, size_t)
{
    return false;
}

bool MoveOverFile(const char* from, const char* to)
{
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0;
}
