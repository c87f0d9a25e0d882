#include "FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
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

PathKind KindOfPath(const char* path)
{
    struct stat status;
    if (stat(path, &status) != 0) {
        return lstat(path, &status) == 0 && S_ISLNK(status.st_mode) ? PathKind::BrokenLink : PathKind::Missing;
    }
    return S_ISREG(status.st_mode) ? PathKind::RegularFile : PathKind::Other;
}

bool MayReplaceFile(const char* path)
{
    struct stat status;
    if (stat(path, &status) != 0) {
        return false;
    }
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(path, W_OK) != 0) {
        errno = EACCES;
        return false;
    }
    return true;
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

bool RandomBytes(uint8_t* bytes, size_t count)
{
    // getentropy gives at most 256 bytes a call.
    for (size_t done = 0; done < count;) {
        const size_t part = count - done < 256 ? count - done : 256;
        if (getentropy(bytes + done, part) != 0) {
            return false;
        }
        done += part;
    }
    return true;
}

FILE* CreateNewFile(const char* path, const char* replaced)
{
    struct stat target;
    const bool replacing = replaced != nullptr && stat(replaced, &target) == 0;
    // Made for the owner alone where it takes another file's mode, so that
    // no one else can open it before it has that mode.
    const int descriptor =
        open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, replacing ? S_IRUSR | S_IWUSR : 0666);
    if (descriptor < 0) {
        return nullptr;
    }
    bool made = true;
    if (replacing) {
        // The group first: changing it may clear mode bits. A group the
        // process may not give (not one of its own) stays the process's.
        if (fchown(descriptor, static_cast<uid_t>(-1), target.st_gid) != 0 && errno != EPERM) {
            made = false;
        }
        made = made && fchmod(descriptor, target.st_mode & 0777) == 0;
    }
    FILE* file = made ? fdopen(descriptor, "wb") : nullptr;
    if (file == nullptr) {
        const int error = errno;
        close(descriptor);
        unlink(path);
        errno = error;
    }
    return file;
}

bool MoveOverFile(const char* from, const char* to)
{
    return rename(from, to) == 0;
}

void RemoveFileNow(const char* path)
{
    unlink(path);
}

namespace {

sigset_t g_SignalsBeforeHold;

} // namespace

void HoldSignals()
{
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &g_SignalsBeforeHold);
}

void ReleaseSignals()
{
    sigprocmask(SIG_SETMASK, &g_SignalsBeforeHold, nullptr);
}
