#pragma once

#include <csignal>
#include <cstddef>
#include <cstdio>

// A file written whole. The bytes go to a temporary file beside the target,
// which is moved over the target only once it is complete and closed, so a
// write that fails leaves what was there before. The temporary file has a
// name no one can foresee, made only where nothing of that name exists, and
// the target's permission bits and group. A target that exists and is no
// regular file (a device, a pipe) is written directly and never removed; a
// link is written through to the file it names.
class COutputFile {
public:
    COutputFile() = default;
    virtual ~COutputFile();
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;

    // Opens the stream for binary writing; null when the target could not be
    // written or the temporary file not be created (then nothing was created).
    // A read-only target and a link that leads nowhere cannot be written.
    FILE* Open(const char* path);
    FILE* Stream() const { return m_File; }

    // Closes the stream and puts the file in place of the target. False when
    // the close or the move failed; the target is then as it was and the
    // temporary file gone.
    bool Commit();

    // Closes the stream and removes the temporary file; the target stays as
    // it was. Does nothing when no stream is open.
    void Discard();

    // Removes the temporary file of every unfinished output, for a handler of
    // a signal that ends the program: it only unlinks, and leaves the streams
    // and the list as they are.
    static void RemoveUnfinishedNow();

private:
    bool Close();
    FILE* CreateTemporaryFile(bool replacing);
    // Removes the temporary file where it is still this output's, and takes
    // the output off the list of unfinished ones.
    void Forget();
    void List();
    void Unlist();

    // Unfinished outputs are discarded when the process exits without
    // finishing them, so no temporary file outlives a program's exit().
    static void DiscardUnfinished();

    static constexpr size_t PATH_SIZE = 4096;

    FILE* m_File = nullptr;
    bool m_Direct = false;
    char m_Path[PATH_SIZE] = {};
    char m_TemporaryPath[PATH_SIZE] = {};
    // Set while the file at m_TemporaryPath is this output's own, for
    // RemoveUnfinishedNow.
    volatile sig_atomic_t m_HasTemporaryFile = 0;
    COutputFile* m_NextOpen = nullptr;
    static COutputFile* s_FirstOpen;
};
