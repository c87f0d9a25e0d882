#pragma once

#include <cstddef>
#include <cstdint>

// The SHA-1 digest by which known program images are recognised. It comes from
// a well-kept implementation of the platform, not one of ours, so each program
// links one definition: the system's hash service in the emulator and its
// Windows tests (windows/CngSha1.cpp), nettle in the native programs
// (posix/NettleSha1.cpp).

constexpr size_t SHA1_SIZE = 20;

// Writes the digest of the size bytes at data; data may be null when size is 0.
void Sha1(const uint8_t* data, size_t size, uint8_t (&digest)[SHA1_SIZE]);
