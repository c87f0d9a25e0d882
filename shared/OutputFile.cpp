#include "OutputFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FileSystem.h"

namespace {

// The temporary file's name is the target's with ".tmp" and these many
// random letters and digits appended: in the target's folder, so that the
// move stays on one file system.
constexpr size_t RANDOM_CHARACTERS = 12;
const char NAME_CHARACTERS[] = "abcdefghijklmnopqrstuvwxyz0123456789";
// Names taken by others are passed over; this many in a row end the try.
constexpr int NAME_TRIES = 100;

} // namespace

COutputFile* COutputFile::s_FirstOpen = nullptr;

COutputFile::~COutputFile()
{
    Discard();
}

FILE* COutputFile::Open(const char* path)
{
    Discard();
    if (snprintf(m_Path, sizeof(m_Path), "%s", path) >= static_cast<int>(sizeof(m_Path))) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    // A link is written through: the file it names is the one replaced.
    ResolveLinks(path, m_Path, sizeof(m_Path));
    const PathKind kind = KindOfPath(m_Path);
    if (kind == PathKind::BrokenLink) {
        // Writing through it would make a file elsewhere, beside a link that
        // may not be the user's.
        errno = ENOENT;
        return nullptr;
    }
    if (kind == PathKind::RegularFile && !MayReplaceFile(m_Path)) {
        return nullptr;
    }
    m_Direct = kind == PathKind::Other;
    // Not while the signals are held: opening a pipe waits for its reader,
    // and a signal must be able to end that wait.
    FILE* direct = m_Direct ? fopen(m_Path, "wb") : nullptr;
    HoldSignals();
    m_File = m_Direct ? direct : CreateTemporaryFile(kind == PathKind::RegularFile);
    if (m_File) {
        List();
    }
    const int error = errno;
    ReleaseSignals();
    errno = error;
    static bool s_Registered = false;
    if (m_File && !s_Registered) {
        s_Registered = atexit(DiscardUnfinished) == 0;
    }
    return m_File;
}

FILE* COutputFile::CreateTemporaryFile(bool replacing)
{
    const size_t length = strlen(m_Path);
    static const char SUFFIX[] = ".tmp";
    if (length + sizeof(SUFFIX) - 1 + RANDOM_CHARACTERS >= sizeof(m_TemporaryPath)) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    memcpy(m_TemporaryPath, m_Path, length);
    memcpy(m_TemporaryPath + length, SUFFIX, sizeof(SUFFIX) - 1);
    char* random = m_TemporaryPath + length + sizeof(SUFFIX) - 1;
    random[RANDOM_CHARACTERS] = '\0';
    for (int tries = 0; tries < NAME_TRIES; ++tries) {
        uint8_t bytes[RANDOM_CHARACTERS];
        if (!RandomBytes(bytes, sizeof(bytes))) {
            return nullptr;
        }
        for (size_t i = 0; i < RANDOM_CHARACTERS; ++i) {
            random[i] = NAME_CHARACTERS[bytes[i] % (sizeof(NAME_CHARACTERS) - 1)];
        }
        FILE* file = CreateNewFile(m_TemporaryPath, replacing ? m_Path : nullptr);
        if (file) {
            m_HasTemporaryFile = 1;
            return file;
        }
        if (errno != EEXIST) {
            return nullptr;
        }
    }
    return nullptr;
}

void COutputFile::Forget()
{
    HoldSignals();
    if (m_HasTemporaryFile) {
        RemoveFileNow(m_TemporaryPath);
        m_HasTemporaryFile = 0;
    }
    Unlist();
    ReleaseSignals();
}

bool COutputFile::Close()
{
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
        Forget();
        return written;
    }
    HoldSignals();
    const bool moved = written && MoveOverFile(m_TemporaryPath, m_Path);
    if (moved) {
        m_HasTemporaryFile = 0;
    }
    ReleaseSignals();
    Forget();
    return moved;
}

void COutputFile::Discard()
{
    if (!m_File) {
        return;
    }
    Close();
    Forget();
}

void COutputFile::List()
{
    m_NextOpen = s_FirstOpen;
    s_FirstOpen = this;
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

void COutputFile::RemoveUnfinishedNow()
{
    for (const COutputFile* output = s_FirstOpen; output; output = output->m_NextOpen) {
        if (output->m_HasTemporaryFile) {
            RemoveFileNow(output->m_TemporaryPath);
        }
    }
}
