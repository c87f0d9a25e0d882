// The dialogs reach the shell only through their seam, DialogHost.h: no
// source of the debugger and of the options dialog includes a header of the
// shell but its own, and each dialog includes the seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "FileContents.h"
#include "SourceIncludes.h"

namespace {

const std::filesystem::path ROOT = QUORIX_SOURCE_DIR;

// The headers of the shell itself, in lower case; its portable folder holds
// libraries of their own.
std::set<std::string> ShellHeaders()
{
    std::set<std::string> headers;
    for (const auto& entry : std::filesystem::directory_iterator(ROOT / "emulator/shell")) {
        if (entry.is_regular_file() && entry.path().extension() == ".h") {
            headers.insert(LowerCase(entry.path().filename().string()));
        }
    }
    return headers;
}

std::vector<std::filesystem::path> DialogSources()
{
    std::vector<std::filesystem::path> sources = SourcesIn(ROOT / "emulator/debugger");
    sources.push_back(ROOT / "emulator/shell/OptionsDialog.h");
    sources.push_back(ROOT / "emulator/shell/OptionsDialog.cpp");
    return sources;
}

// The shell headers that the source includes, but for its own header.
std::vector<std::string> ShellIncludes(const std::filesystem::path& path, const std::set<std::string>& shell)
{
    const std::string own = LowerCase(path.stem().string() + ".h");
    std::vector<std::string> found;
    for (const std::string& header : IncludedHeaders(FileContents(path).value_or(""))) {
        if (header != own && shell.count(header) != 0) {
            found.push_back(header);
        }
    }
    return found;
}

TEST(DialogSeam, TheShellHeadersAreFound)
{
    const std::set<std::string> shell = ShellHeaders();
    EXPECT_EQ(shell.count("application.h"), 1u);
    EXPECT_EQ(shell.count("window.h"), 1u);
    EXPECT_EQ(shell.count("settingsfile.h"), 1u);
    EXPECT_EQ(shell.count("settings.h"), 0u);
}

TEST(DialogSeam, DialogsIncludeNoShellHeaderButTheirOwn)
{
    const std::set<std::string> shell = ShellHeaders();
    const std::vector<std::filesystem::path> sources = DialogSources();
    ASSERT_GE(sources.size(), 4u);
    for (const auto& path : sources) {
        ASSERT_FALSE(FileContents(path).value_or("").empty()) << path;
        EXPECT_EQ(ShellIncludes(path, shell), std::vector<std::string>()) << path;
    }
}

TEST(DialogSeam, EachDialogIncludesTheSeam)
{
    for (const char* source : {"emulator/debugger/Debugger.cpp", "emulator/shell/OptionsDialog.cpp"}) {
        const std::vector<std::string> headers = IncludedHeaders(FileContents(ROOT / source).value_or(""));
        EXPECT_NE(std::find(headers.begin(), headers.end(), "dialoghost.h"), headers.end()) << source;
    }
}

} // namespace
