#pragma once

#include <cstdint>
#include <cstdio>

// The size in bytes of an open file, in 64 bits on every build: where long is
// 32-bit, ftell gives -1 or only the low bits for a file of 2 GiB or more.
// Seeks to the end, takes the position and seeks back to where the file was.
// -1 when the file has no size (a pipe) or a seek fails.
int64_t FileSize(FILE* file);
