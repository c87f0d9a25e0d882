/*
 * Ties a uniquely named temporary folder to an object's lifetime.
 */
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>

TempFolder::TempFolder(const char* prefix)
{
    std::string pattern = ::testing::TempDir() + prefix + "_XXXXXX";
    // mkdtemp replaces the six X in place, so pattern must be writable and holds the real path
    // afterwards.
    EXPECT_NE(mkdtemp(pattern.data()), nullptr) << pattern;
    m_Path = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code error;
    // The error_code overload reports failures without throwing filesystem errors from the
    // destructor.
    std::filesystem::remove_all(m_Path, error);
}

std::vector<std::string> TempFolder::Names() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_Path)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}
