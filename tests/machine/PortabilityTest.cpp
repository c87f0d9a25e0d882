// The portable parts build for every target: none of them includes a header
// of the Windows platform, not even behind a preprocessor condition.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const PLATFORM_HEADERS[] = {"windows.h", "dsound.h", "commdlg.h", "gl/gl.h", "mmsystem.h"};

// The header named by an #include line, in lower case; empty for other lines.
std::string IncludedHeader(const std::string& line)
{
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') {
        return "";
    }
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) {
        return "";
    }
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || (line[i] != '<' && line[i] != '"')) {
        return "";
    }
    const size_t end = line.find_first_of(">\"", i + 1);
    std::string header = line.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
    for (char& c : header) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return header;
}

bool IncludesPlatformHeader(const std::string& source)
{
    std::istringstream lines(source);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string header = IncludedHeader(line);
        for (const char* platform : PLATFORM_HEADERS) {
            if (header == platform) {
                return true;
            }
        }
    }
    return false;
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
    for (const char* file : {"emulator/shell/portable/Settings", "emulator/shell/portable/KeyNames",
                             "emulator/output/portable/BeepWave"}) {
        sources.push_back(root / (std::string(file) + ".h"));
        sources.push_back(root / (std::string(file) + ".cpp"));
    }
    return sources;
}

TEST(PortabilityTest, RecognisesPlatformIncludes)
{
    EXPECT_TRUE(IncludesPlatformHeader("#include <windows.h>\n"));
    EXPECT_TRUE(IncludesPlatformHeader("int x;\n#ifdef _WIN32\n  #  include \"Windows.h\"\n#endif\n"));
    EXPECT_TRUE(IncludesPlatformHeader("#include <GL/gl.h>\n"));
    EXPECT_TRUE(IncludesPlatformHeader("#include <dsound.h>\n"));
    EXPECT_TRUE(IncludesPlatformHeader("#include <WINDOWS.H> // comment\n"));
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
