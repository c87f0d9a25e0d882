/*
 * Writes an output under a temporary name and moves it over the target only after the writes and
 * the close succeeded; an existing target that is no regular file is written directly. Open hands
 * out the stream, and Commit or Discard ends it. Open outputs form a list from s_FirstOpen, which
 * an exit handler empties.
 */
#include "OutputFile.h"

#include <sys/stat.h>

#include <cstdlib>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include "MachineHost.h"

COutputFile* COutputFile::s_FirstOpen = nullptr;

namespace {

int ProcessId()
{
#ifdef _WIN32
    return _getpid();
#else
    return static_cast<int>(getpid());
#endif
}

bool IsOtherThanRegularFile(const char* path)
{
    // A path that does not exist fails stat and gives false, so a new file also takes the way
    // through the temporary one.
    struct stat status;
    return stat(path, &status) == 0 && !S_ISREG(status.st_mode);
}

} // namespace

COutputFile::~COutputFile()
{
    Discard();
}

FILE* COutputFile::Open(const char* path)
{
    Discard();
    // snprintf returns the length the whole text needs without its end, so a result equal to the
    // array size already means a cut path.
    if (snprintf(m_Path, sizeof(m_Path), "%s", path) >= static_cast<int>(sizeof(m_Path))) {
        return nullptr;
    }
    m_Direct = IsOtherThanRegularFile(path);
    if (m_Direct) {
        m_File = fopen(path, "wb");
    } else {
        // The temporary file is the target's path with ".tmp", the process id
        // and a count of this process's outputs appended: in the target's
        // folder, so that the move stays on one file system, and unique while
        // the process lives.
        static unsigned s_Outputs = 0;
        ++s_Outputs;
        if (snprintf(m_TemporaryPath, sizeof(m_TemporaryPath), "%s.tmp%d-%u", path, ProcessId(), s_Outputs) >=
            static_cast<int>(sizeof(m_TemporaryPath))) {
            return nullptr;
        }
        m_File = fopen(m_TemporaryPath, "wb");
    }
    if (m_File) {
        static bool s_Registered = false;
        if (!s_Registered) {
            s_Registered = atexit(DiscardUnfinished) == 0;
        }
        m_NextOpen = s_FirstOpen;
        s_FirstOpen = this;
    }
    return m_File;
}

bool COutputFile::Close()
{
    Unlist();
    // The error flag has to be read before fclose ends the stream; fclose can still fail itself
    // when it flushes.
    const bool written = ferror(m_File) == 0;
    const bool closed = fclose(m_File) == 0;
    m_File = nullptr;
    return written && closed;
}

bool COutputFile::Commit()
{
    if (!m_File) {
        return false;
    }
    const bool written = Close();
    if (m_Direct) {
        return written;
    }
    if (written && MoveOverFile(m_TemporaryPath, m_Path)) {
        return true;
    }
    remove(m_TemporaryPath);
    return false;
}

void COutputFile::Discard()
{
    if (!m_File) {
        return;
    }
    Close();
    if (!m_Direct) {
        remove(m_TemporaryPath);
    }
}

void COutputFile::Unlist()
{
    // link is the address of the pointer that leads to an entry, so the head is unlinked like any
    // other.
    for (COutputFile** link = &s_FirstOpen; *link; link = &(*link)->m_NextOpen) {
        if (*link == this) {
            *link = m_NextOpen;
            break;
        }
    }
    m_NextOpen = nullptr;
}

void COutputFile::DiscardUnfinished()
{
    // Discard takes the head off the list through Close, which ends the loop.
    while (s_FirstOpen) {
        s_FirstOpen->Discard();
    }
}
