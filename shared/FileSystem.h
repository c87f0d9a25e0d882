#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The calls into the file system that differ between the platforms, for the
// output writer (OutputFile.h) and FileSize. Each platform defines them once:
// posix/PosixFileSystem.cpp for the native programs, windows/WindowsFileSystem.cpp
// for the Windows ones.

// ftell and fseek in 64 bits on every build (FileSize.h says why): TellFile
// gives -1 on failure, SeekFile 0 on success.
int64_t TellFile(FILE* file);
int SeekFile(FILE* file, int64_t offset, int origin);

enum class PathKind {
    Missing,      // nothing there (or it cannot be looked at)
    RegularFile,
    Other,        // a device, a pipe, a folder
    BrokenLink,   // a link that leads nowhere (under Wine: a link of the file system)
};

PathKind KindOfPath(const char* path);

// Whether this process may replace the regular file at path: it may write it,
// and the file is not marked read-only (natively: no write permission for
// anyone, which the super-user passes otherwise; on Windows the attribute).
bool MayReplaceFile(const char* path);

// The path with every link in it resolved, into resolved of size bytes. False
// where the platform resolves none, where the path leads nowhere, or where the
// result does not fit; resolved is then as it was.
bool ResolveLinks(const char* path, char* resolved, size_t size);

// Fills the bytes from the system's source of random numbers; false when it
// gave none.
bool RandomBytes(uint8_t* bytes, size_t count);

// Creates the file at path for binary writing, only where no file, folder or
// link of that name exists and never through a link, so that no file that
// another made is ever written. With a target to replace, the file gets the
// target's permission bits and, where the process may set it, its group;
// without one (nullptr) the mode of any new file. Null when it could not be
// made: errno says why, EEXIST when the name was taken.
FILE* CreateNewFile(const char* path, const char* replaced);

// Moves the finished file from over the file to, replacing it; false when
// that failed (then both are as they were). rename() on the native systems,
// MoveFileExA with MOVEFILE_REPLACE_EXISTING on Windows, where rename() does
// not replace.
bool MoveOverFile(const char* from, const char* to);

// Removes the file; safe in a signal handler (unlink natively).
void RemoveFileNow(const char* path);

// Holds back the signals that end a program while the output writer makes,
// moves or removes a temporary file, so that a handler which removes the
// unfinished ones sees each either made or gone; those that came meanwhile
// arrive at ReleaseSignals. Nothing to hold on Windows.
void HoldSignals();
void ReleaseSignals();
