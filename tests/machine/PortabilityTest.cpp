// The portable parts build for every target: none of them includes a header
// of the Windows platform, not even behind a preprocessor condition.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::regex PLATFORM_INCLUDE(R"(^\s*#\s*include\s*[<"]\s*(windows|dsound|commdlg|gl/gl|mmsystem)\.h\s*[>"])",
                                  std::regex::icase | std::regex::multiline);

bool IncludesPlatformHeader(const std::string& source)
{
    return std::regex_search(source, PLATFORM_INCLUDE);
}

std::vector<std::filesystem::path> PortableSources()
{
    const std::filesystem::path root = QUORIX_SOURCE_DIR;
    std::vector<std::filesystem::path> sources;
    for (const char* folder : {"emulator/machine", "shared", "disassembler"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            const std::string extension = entry.path().extension().string();
            if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp")) {
                sources.push_back(entry.path());
            }
        }
    }
    sources.push_back(root / "emulator/shell/Settings.h");
    sources.push_back(root / "emulator/shell/Settings.cpp");
    return sources;
}

TEST(PortabilityTest, RecognisesPlatformIncludes)
{
    EXPECT_TRUE(IncludesPlatformHeader("#include <windows.h>\n"));
    EXPECT_TRUE(IncludesPlatformHeader("int x;\n#ifdef _WIN32\n  #  include \"Windows.h\"\n#endif\n"));
    EXPECT_TRUE(IncludesPlatformHeader("#include <GL/gl.h>\n"));
    EXPECT_TRUE(IncludesPlatformHeader("#include <dsound.h>\n"));
    EXPECT_FALSE(IncludesPlatformHeader("// windows.h is not included here\n#include <cstdio>\n"));
    EXPECT_FALSE(IncludesPlatformHeader("#include \"MachineWindows.h\"\n"));
}

TEST(PortabilityTest, PortablePartsIncludeNoPlatformHeader)
{
    const std::vector<std::filesystem::path> sources = PortableSources();
    ASSERT_FALSE(sources.empty());
    for (const auto& path : sources) {
        std::ifstream file(path);
        ASSERT_TRUE(file) << path;
        std::ostringstream text;
        text << file.rdbuf();
        EXPECT_FALSE(IncludesPlatformHeader(text.str())) << path;
    }
}

} // namespace
