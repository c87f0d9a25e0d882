#include "OutputFile.h"

#include <cstdlib>

#include "FileSystem.h"

COutputFile* COutputFile::s_FirstOpen = nullptr;

COutputFile::~COutputFile()
{
    Discard();
}

FILE* COutputFile::Open(const char* path)
{
    Discard();
    m_Created = false;
    if (snprintf(m_Path, sizeof(m_Path), "%s", path) >= static_cast<int>(sizeof(m_Path))) {
        return nullptr;
    }
    // A link is written through: the file it names is the one replaced.
    ResolveLinks(path, m_Path, sizeof(m_Path));
    m_Direct = KindOfPath(m_Path) == PathKind::Other;
    if (m_Direct) {
        m_File = fopen(m_Path, "wb");
    } else {
        // A target that could not be written directly is not replaced either
        // (a read-only file, a link into a missing folder). Where there was no
        // target, the empty one made here goes again when the output fails.
        const bool existed = KindOfPath(m_Path) != PathKind::Missing;
        if (!OpenForAppending(m_Path)) {
            return nullptr;
        }
        m_Created = !existed;
        // The temporary file is the target's path with ".tmp", the process id
        // and a count of this process's outputs appended: in the target's
        // folder, so that the move stays on one file system, and unique while
        // the process lives.
        static unsigned s_Outputs = 0;
        ++s_Outputs;
        if (snprintf(m_TemporaryPath, sizeof(m_TemporaryPath), "%s.tmp%d-%u", m_Path, ProcessId(), s_Outputs) <
            static_cast<int>(sizeof(m_TemporaryPath))) {
            m_File = fopen(m_TemporaryPath, "wb");
        }
        if (!m_File) {
            RemoveCreatedTarget();
            return nullptr;
        }
    }
    static bool s_Registered = false;
    if (m_File && !s_Registered) {
        s_Registered = atexit(DiscardUnfinished) == 0;
    }
    if (m_File) {
        m_NextOpen = s_FirstOpen;
        s_FirstOpen = this;
    }
    return m_File;
}

void COutputFile::RemoveCreatedTarget()
{
    if (m_Created) {
        remove(m_Path);
        m_Created = false;
    }
}

bool COutputFile::Close()
{
    Unlist();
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
        m_Created = false;
        return true;
    }
    remove(m_TemporaryPath);
    RemoveCreatedTarget();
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
        RemoveCreatedTarget();
    }
}

void COutputFile::Unlist()
{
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
    while (s_FirstOpen) {
        s_FirstOpen->Discard();
    }
}
