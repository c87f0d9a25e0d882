// rand_s is declared only on request.
#define _CRT_RAND_S

#include "FileSystem.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

int64_t TellFile(FILE* file)
{
    return _ftelli64(file);
}

int SeekFile(FILE* file, int64_t offset, int origin)
{
    return _fseeki64(file, offset, origin);
}

// Under Wine a link of the file system that leads nowhere looks missing to
// every call but the exclusive creation of its name, which fails as on a file
// that exists. What that creation makes where nothing was goes at its close.
PathKind KindOfPath(const char* path)
{
    struct stat status;
    if (stat(path, &status) == 0) {
        return S_ISREG(status.st_mode) ? PathKind::RegularFile : PathKind::Other;
    }
    const DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const HANDLE handle = CreateFileA(path, GENERIC_WRITE | DELETE, sharing, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return PathKind::Missing;
    }
    return GetLastError() == ERROR_FILE_EXISTS ? PathKind::BrokenLink : PathKind::Missing;
}

// MoveFileExA would replace a read-only file under Wine; it is refused here.
bool MayReplaceFile(const char* path)
{
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        errno = EACCES;
        return false;
    }
    return true;
}

// The Windows programs take the path as given.
bool ResolveLinks(const char*, char*, size_t)
{
    return false;
}

bool RandomBytes(uint8_t* bytes, size_t count)
{
    for (size_t done = 0; done < count;) {
        unsigned int value = 0;
        if (rand_s(&value) != 0) {
            return false;
        }
        for (size_t byte = 0; byte < sizeof(value) && done < count; ++byte, ++done) {
            bytes[done] = static_cast<uint8_t>(value >> (8 * byte));
        }
    }
    return true;
}

namespace {

int ErrnoOf(DWORD error)
{
    switch (error) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return EACCES;
    case ERROR_DISK_FULL:
        return ENOSPC;
    default:
        return EIO;
    }
}

} // namespace

// CREATE_NEW fails on any name that exists, a link's included. The new file
// takes the folder's security, as every new file does: the replaced one is
// no read-only file (MayReplaceFile), and its other attributes say nothing
// about who may read it.
FILE* CreateNewFile(const char* path, const char*)
{
    const HANDLE handle = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = ErrnoOf(GetLastError());
        return nullptr;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        DeleteFileA(path);
        errno = EMFILE;
        return nullptr;
    }
    FILE* file = _fdopen(descriptor, "wb");
    if (file == nullptr) {
        const int error = errno;
        _close(descriptor);
        DeleteFileA(path);
        errno = error;
    }
    return file;
}

bool MoveOverFile(const char* from, const char* to)
{
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0;
}

void RemoveFileNow(const char* path)
{
    DeleteFileA(path);
}

// The C runtime's signals come synchronously (raise) or, for SIGINT, on a
// thread of their own: none can be held back.
void HoldSignals()
{
}

void ReleaseSignals()
{
}
