/*
 * Moves whole files between disk and byte vectors, turning an I/O error into a failure of the
 * running test.
 */
#include "FileBytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

#include "FileContents.h"

std::vector<uint8_t> FileBytes(const std::string& path)
{
    const std::optional<std::string> contents = FileContents(path);
    if (!contents) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    return std::vector<uint8_t>(contents->begin(), contents->end());
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    // An empty vector's data() may be null, so fwrite is left out and the file stays empty.
    if (!bytes.empty()) {
        EXPECT_EQ(fwrite(bytes.data(), 1, bytes.size(), file), bytes.size()) << path;
    }
    EXPECT_EQ(fclose(file), 0) << path;
}
