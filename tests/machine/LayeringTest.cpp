// The machine and the settings do not know each other: the machine gets what
// it reads of the settings (the speed, the sound, the key bindings) from its
// callers and its host, so no source of the machine includes a header of the
// shell or of its portable settings, and no source of the settings a header of
// the machine. Both take the keypad's size from shared/Keypad.h.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "FileContents.h"
#include "SourceIncludes.h"

namespace {

const std::filesystem::path ROOT = QUORIX_SOURCE_DIR;

// The headers directly in the folders, in lower case.
std::set<std::string> HeadersIn(const std::vector<std::filesystem::path>& folders)
{
    std::set<std::string> headers;
    for (const std::filesystem::path& folder : folders) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.is_regular_file() && entry.path().extension() == ".h") {
                headers.insert(LowerCase(entry.path().filename().string()));
            }
        }
    }
    return headers;
}

// The sources in the folder that include one of the headers, with the header.
std::vector<std::string> SourcesIncluding(const std::filesystem::path& folder, const std::set<std::string>& headers)
{
    std::vector<std::string> found;
    const std::vector<std::filesystem::path> sources = SourcesIn(folder);
    EXPECT_FALSE(sources.empty()) << folder;
    for (const std::filesystem::path& path : sources) {
        for (const std::string& header : IncludedHeaders(FileContents(path).value_or(""))) {
            if (headers.count(header) != 0) {
                found.push_back(path.filename().string() + ": " + header);
            }
        }
    }
    return found;
}

const std::set<std::string> SHELL_HEADERS = HeadersIn({ROOT / "emulator/shell", ROOT / "emulator/shell/portable"});
const std::set<std::string> MACHINE_HEADERS = HeadersIn({ROOT / "emulator/machine"});

TEST(LayeringTest, TheHeadersOfBothSidesAreFound)
{
    EXPECT_EQ(SHELL_HEADERS.count("settings.h"), 1u);
    EXPECT_EQ(SHELL_HEADERS.count("application.h"), 1u);
    EXPECT_EQ(MACHINE_HEADERS.count("machine.h"), 1u);
    EXPECT_EQ(MACHINE_HEADERS.count("machinehost.h"), 1u);
    EXPECT_EQ(MACHINE_HEADERS.count("keypad.h"), 0u);
}

TEST(LayeringTest, TheMachineIncludesNoHeaderOfTheShellOrItsSettings)
{
    EXPECT_EQ(SourcesIncluding(ROOT / "emulator/machine", SHELL_HEADERS), std::vector<std::string>());
}

TEST(LayeringTest, TheSettingsIncludeNoHeaderOfTheMachine)
{
    EXPECT_EQ(SourcesIncluding(ROOT / "emulator/shell/portable", MACHINE_HEADERS), std::vector<std::string>());
}

} // namespace
