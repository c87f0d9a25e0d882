/*
 * Ends the tool with a one-line message when a file cannot be used, so that callers need no error
 * path of their own.
 */
#include "Failure.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void FileFailure(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    fputs("quorix-run: ", stderr);
    vfprintf(stderr, format, arguments);
    fputc('\n', stderr);
    va_end(arguments);
    exit(1);
}

void CheckInputFile(const char* what, const char* path)
{
    struct stat status;
    if (stat(path, &status) != 0) {
        FileFailure("cannot read %s %s: %s", what, path, strerror(errno));
    }
    // On POSIX systems opening a directory for reading can succeed, so it is refused here, with
    // the system's own text for EISDIR.
    if (S_ISDIR(status.st_mode)) {
        FileFailure("cannot read %s %s: %s", what, path, strerror(EISDIR));
    }
    if (!S_ISREG(status.st_mode)) {
        FileFailure("cannot read %s %s: Not a regular file", what, path);
    }
    FILE* file = fopen(path, "rb");
    if (!file) {
        FileFailure("cannot read %s %s: %s", what, path, strerror(errno));
    }
    fclose(file);
}
