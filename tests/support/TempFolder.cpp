/*
 * Creates a fresh directory under gtest's temporary directory, keeps its path in m_Path for the
 * listing, and deletes the whole tree on destruction.
 */
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#ifdef _WIN32
#include <process.h>
#endif

#include <algorithm>
#include <filesystem>

TempFolder::TempFolder(const char* prefix)
{
#ifdef _WIN32
    // No mkdtemp: the process id and a count of the folders make the name.
    static int s_Count = 0;
    m_Path = ::testing::TempDir() + prefix + "_" + std::to_string(_getpid()) + "_" + std::to_string(++s_Count);
    std::error_code error;
    // Also false when the directory already exists, so a leftover of the same name fails the test.
    EXPECT_TRUE(std::filesystem::create_directory(m_Path, error)) << m_Path << ": " << error.message();
#else
    std::string pattern = ::testing::TempDir() + prefix + "_XXXXXX";
    // mkdtemp replaces the X's in place, so m_Path is taken from the buffer only afterwards.
    EXPECT_NE(mkdtemp(pattern.data()), nullptr) << pattern;
    m_Path = pattern;
#endif
}

TempFolder::~TempFolder()
{
    // With an error code, remove_all reports a failed deletion here instead of throwing from the
    // destructor.
    std::error_code error;
    std::filesystem::remove_all(m_Path, error);
}

std::vector<std::string> TempFolder::Names() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_Path)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives no fixed order.
    std::sort(names.begin(), names.end());
    return names;
}
