#include "Failure.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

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
