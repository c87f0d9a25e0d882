// The portable parts build for every target: none of them includes a header
// of the Windows platform, not even behind a preprocessor condition. They are
// the machine, the mnemonic table, the console disassembler and every folder
// named "portable" in the emulator.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "FileContents.h"
#include "SourceIncludes.h"

namespace {

// The entries are lower case and are compared exactly, so IncludedHeaders has to deliver
// lower-case names for Windows.h or GL/gl.h to match.
const char* const PLATFORM_HEADERS[] = {"windows.h", "dsound.h", "commdlg.h", "gl/gl.h", "mmsystem.h"};

bool IncludesPlatformHeader(const std::string& source)
{
    for (const std::string& header : IncludedHeaders(source)) {
        for (const char* platform : PLATFORM_HEADERS) {
            if (header == platform) {
                return true;
            }
        }
    }
    return false;
}

std::vector<std::filesystem::path> PortableFolders()
{
    const std::filesystem::path root = QUORIX_SOURCE_DIR;
    // These three are listed by hand because the search below goes by the folder name "portable"
    // and covers only the emulator's tree.
    std::vector<std::filesystem::path> folders = {root / "emulator/machine", root / "shared", root / "disassembler"};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "emulator")) {
        if (entry.is_directory() && entry.path().filename() == "portable") {
            folders.push_back(entry.path());
        }
    }
    return folders;
}

TEST(PortabilityTest, RecognisesPlatformIncludes)
{
    EXPECT_TRUE(IncludesPlatformHeader("#include <windows.h>\n"));
    // Spaces around the #, quotes, capitals and a surrounding condition must not hide the include.
    EXPECT_TRUE(IncludesPlatformHeader("int x;\n#ifdef _WIN32\n  #  include \"Windows.h\"\n#endif\n"));
    EXPECT_TRUE(IncludesPlatformHeader("#include <GL/gl.h>\n"));
    EXPECT_TRUE(IncludesPlatformHeader("#include <dsound.h>\n"));
    EXPECT_TRUE(IncludesPlatformHeader("#include <WINDOWS.H> // comment\n"));
    EXPECT_FALSE(IncludesPlatformHeader("// windows.h is not included here\n#include <cstdio>\n"));
    // The whole header name has to match, so one that merely ends in a platform header's name is
    // allowed.
    EXPECT_FALSE(IncludesPlatformHeader("#include \"MachineWindows.h\"\n"));
}

TEST(PortabilityTest, FindsThePortableFoldersOfTheEmulator)
{
    const std::filesystem::path root = QUORIX_SOURCE_DIR;
    const std::vector<std::filesystem::path> folders = PortableFolders();
    // If the search stopped finding these folders, the next test would still pass on the three
    // fixed ones, so their presence is checked here.
    EXPECT_NE(std::find(folders.begin(), folders.end(), root / "emulator/shell/portable"), folders.end());
    EXPECT_NE(std::find(folders.begin(), folders.end(), root / "emulator/output/portable"), folders.end());
}

TEST(PortabilityTest, PortablePartsIncludeNoPlatformHeader)
{
    for (const auto& folder : PortableFolders()) {
        const std::vector<std::filesystem::path> sources = SourcesIn(folder);
        // A folder without sources would otherwise pass with nothing checked.
        EXPECT_FALSE(sources.empty()) << folder;
        for (const auto& path : sources) {
            // A file that cannot be read becomes empty text, which the assertion below reports
            // instead of counting it as free of platform headers.
            const std::string text = FileContents(path).value_or("");
            ASSERT_FALSE(text.empty()) << path;
            EXPECT_FALSE(IncludesPlatformHeader(text)) << path;
        }
    }
}

} // namespace
