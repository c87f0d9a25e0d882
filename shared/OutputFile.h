#pragma once

#include <cstddef>
#include <cstdio>

// A file written whole. The bytes go to a temporary file beside the target,
// which is moved over the target only once it is complete and closed, so a
// write that fails leaves what was there before. A target that exists and is
// no regular file (a device, a pipe) is written directly and never removed.
class COutputFile {
public:
    COutputFile() = default;
    virtual ~COutputFile();
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;

    // Opens the stream for binary writing; null when the target could not be
    // written or the temporary file not be created (then nothing was created).
    FILE* Open(const char* path);
    FILE* Stream() const { return m_File; }

    // Closes the stream and puts the file in place of the target. False when
    // the close or the move failed; the target is then as it was and the
    // temporary file gone.
    bool Commit();

    // Closes the stream and removes the temporary file; the target stays as
    // it was. Does nothing when no stream is open.
    void Discard();

private:
    bool Close();
    void RemoveCreatedTarget();
    void Unlist();

    // Unfinished outputs are discarded when the process exits without
    // finishing them, so no temporary file outlives a program's exit().
    static void DiscardUnfinished();

    static constexpr size_t PATH_SIZE = 4096;

    FILE* m_File = nullptr;
    bool m_Direct = false;
    bool m_Created = false;  // the target did not exist; Open made it empty
    char m_Path[PATH_SIZE] = {};
    char m_TemporaryPath[PATH_SIZE] = {};
    COutputFile* m_NextOpen = nullptr;
    static COutputFile* s_FirstOpen;
};
