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

// The id of this process.
int ProcessId();

enum class PathKind {
    Missing,      // nothing there (or it cannot be looked at)
    RegularFile,
    Other,        // a device, a pipe, a folder
};

PathKind KindOfPath(const char* path);

// Opens the file as appending would, creating it where it is missing, and
// closes it again; false when either failed.
bool OpenForAppending(const char* path);

// The path with every link in it resolved, into resolved of size bytes. False
// where the platform resolves none, where the path leads nowhere, or where the
// result does not fit; resolved is then as it was.
bool ResolveLinks(const char* path, char* resolved, size_t size);

// Moves the finished file from over the file to, replacing it; false when
// that failed (then both are as they were). rename() on the native systems,
// MoveFileExA with MOVEFILE_REPLACE_EXISTING on Windows, where rename() does
// not replace.
bool MoveOverFile(const char* from, const char* to);
