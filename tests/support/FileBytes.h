#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Files that a test writes and reads back whole, a failure of either
// reported as a failure of the test. The reading is FileContents's.

// The bytes of the file; none, and a failure, when it cannot be read.
std::vector<uint8_t> FileBytes(const std::string& path);

// Creates or empties the file and writes the bytes into it.
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
