// The portable parts build for every target: none of them includes a header
// of a platform (Windows' or POSIX's), not even behind a preprocessor
// condition. They are the machine, the rules, the mnemonic table and the rest
// of shared/, the console disassembler and every folder named "portable" in
// the emulator; a platform's own code sits in their subfolders "posix" and
// "windows", behind a seam header that the portable code includes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FileContents.h"
#include "SourceIncludes.h"
#include "TempFolder.h"

namespace {

// Entries are lower case and compared exactly. The test below expects <GL/gl.h> and <WINDOWS.H> to
// be recognised, so the header names have to arrive here already in lower case.
const char* const PLATFORM_HEADERS[] = {
    "windows.h", "dsound.h", "commdlg.h", "gl/gl.h", "mmsystem.h", "bcrypt.h", "io.h", "direct.h", "process.h",
    "unistd.h", "fcntl.h", "dirent.h", "pthread.h", "dlfcn.h", "iconv.h",
};
// Every header of these folders is the platform's (sys/stat.h, sys/types.h ...).
const char* const PLATFORM_HEADER_FOLDERS[] = {"sys/"};
// These names are compared with whole folder names, at any depth below the folder examined.
const char* const PLATFORM_FOLDERS[] = {"posix", "windows"};

bool IsPlatformHeader(const std::string& header)
{
    for (const char* platform : PLATFORM_HEADERS) {
        if (header == platform) {
            return true;
        }
    }
    for (const char* folder : PLATFORM_HEADER_FOLDERS) {
        // With position 0, rfind can match only at the start, so this is a prefix test:
        // "sys/stat.h" passes and "sys.h" does not.
        if (header.rfind(folder, 0) == 0) {
            return true;
        }
    }
    return false;
}

bool IncludesPlatformHeader(const std::string& source)
{
    const std::vector<std::string> headers = IncludedHeaders(source);
    return std::any_of(headers.begin(), headers.end(), IsPlatformHeader);
}

// The path is taken relative to the folder, so a checkout that itself lies under a directory
// called "windows" does not lose all its sources. "deeper/windows/Size.cpp" splits into three
// parts, and the second one matches.
bool InPlatformFolder(const std::filesystem::path& folder, const std::filesystem::path& source)
{
    for (const auto& part : source.lexically_relative(folder)) {
        for (const char* platform : PLATFORM_FOLDERS) {
            if (part == platform) {
                return true;
            }
        }
    }
    return false;
}

// The sources of a portable folder and its subfolders, less those of its
// platform subfolders.
std::vector<std::filesystem::path> PortableSourcesIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> sources = SourcesIn(folder);
    sources.erase(std::remove_if(sources.begin(), sources.end(),
                                 [&folder](const auto& source) { return InPlatformFolder(folder, source); }),
                  sources.end());
    return sources;
}

// The portable sources of the folder that include a platform header, sorted.
std::vector<std::filesystem::path> PlatformIncludesIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> found;
    for (const auto& path : PortableSourcesIn(folder)) {
        // A file that cannot be read counts as one without includes here, which is why
        // PortablePartsIncludeNoPlatformHeader checks separately that every source has contents.
        if (IncludesPlatformHeader(FileContents(path).value_or(""))) {
            // Relative paths let the tests name the expected files without the location of the
            // temporary folder or the checkout.
            found.push_back(path.lexically_relative(folder));
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Four folders are fixed; those named "portable" are searched for at every depth under the
// emulator, so a new one is checked without being listed here.
std::vector<std::filesystem::path> PortableFolders()
{
    const std::filesystem::path root = QUORIX_SOURCE_DIR;
    std::vector<std::filesystem::path> folders = {root / "emulator/machine", root / "emulator/rules", root / "shared",
                                                  root / "disassembler"};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "emulator")) {
        if (entry.is_directory() && entry.path().filename() == "portable") {
            folders.push_back(entry.path());
        }
    }
    return folders;
}

TEST(PortabilityTest, RecognisesPlatformIncludes)
{
    // These must be found whatever the spelling: quotes or angle brackets, capitals, spaces around
    // the '#', a trailing comment, or a surrounding condition that is false on the platform
    // running the test.
    for (const char* source : {
             "#include <windows.h>\n",
             "int x;\n#ifdef _WIN32\n  #  include \"Windows.h\"\n#endif\n",
             "#include <GL/gl.h>\n",
             "#include <dsound.h>\n",
             "#include <WINDOWS.H> // comment\n",
             "#include <unistd.h>\n",
             "#ifndef _WIN32\n#include <sys/types.h>\n#endif\n",
             "#include <sys/stat.h>\n",
             "#include <fcntl.h>\n",
             "#include <io.h>\n",
             "#include <direct.h>\n",
             "#include <process.h>\n",
             "#include <dirent.h>\n",
             "#include <pthread.h>\n",
         }) {
        EXPECT_TRUE(IncludesPlatformHeader(source)) << source;
    }
    // These mention a platform header without including one: in a comment, as the tail of a longer
    // file name, or as "sys.h", which lacks the slash of the folder prefix.
    for (const char* source : {
             "// windows.h is not included here\n#include <cstdio>\n",
             "#include \"MachineWindows.h\"\n",
             "// #include <unistd.h> would not be portable\n",
             "#include \"FileSystem.h\"\n#include <cstdint>\n#include <cstdio>\n",
             "#include \"sys.h\"\n#include \"audio.h\"\n",
         }) {
        EXPECT_FALSE(IncludesPlatformHeader(source)) << source;
    }
}

// Runs the search on a small tree with known contents, since the check of the real sources passes
// when nothing is found and so could not show a search that finds nothing at all.
TEST(PortabilityTest, APlantedPlatformIncludeIsFoundOutsideThePlatformSubfolders)
{
    const TempFolder folder("portability");
    const std::filesystem::path root = folder.Path("room");
    // The empty entry creates the root folder itself.
    for (const char* sub : {"", "/posix", "/windows", "/deeper", "/deeper/windows", "/data"}) {
        std::filesystem::create_directories(root.string() + sub);
    }
    // The stream is a temporary, so the file is closed and complete at the end of the statement,
    // before any search reads it.
    const auto plant = [&root](const char* name, const char* text) { std::ofstream(root / name) << text; };
    plant("Seam.h", "#pragma once\n#include <cstdio>\n");
    plant("Writer.cpp", "#include \"Seam.h\"\n#include <unistd.h>\n");
    plant("posix/Seam.cpp", "#include \"Seam.h\"\n#include <unistd.h>\n#include <sys/stat.h>\n");
    plant("windows/Seam.cpp", "#include \"Seam.h\"\n#include <windows.h>\n#include <io.h>\n");
    plant("deeper/Size.h", "#pragma once\n#include <sys/types.h>\n");
    plant("deeper/windows/Size.cpp", "#include <windows.h>\n");
    // Not a source file, so its include line must not be reported.
    plant("data/notes.txt", "#include <unistd.h>\n");

    // Writer.cpp sorts before deeper because capitals precede small letters. The includes planted
    // under posix and windows are absent.
    EXPECT_EQ(PlatformIncludesIn(root),
              (std::vector<std::filesystem::path>{"Writer.cpp", std::filesystem::path("deeper") / "Size.h"}));
    std::vector<std::filesystem::path> portable;
    for (const auto& path : PortableSourcesIn(root)) {
        portable.push_back(path.lexically_relative(root));
    }
    std::sort(portable.begin(), portable.end());
    // Seam.h shows that sources without a platform include are looked at too, and that only the
    // platform subfolders are left out.
    EXPECT_EQ(portable, (std::vector<std::filesystem::path>{"Seam.h", "Writer.cpp",
                                                            std::filesystem::path("deeper") / "Size.h"}));
}

// Guards the search for folders: if it stopped finding them, the next test would pass having
// examined less.
TEST(PortabilityTest, FindsThePortableFoldersOfTheEmulator)
{
    const std::filesystem::path root = QUORIX_SOURCE_DIR;
    const std::vector<std::filesystem::path> folders = PortableFolders();
    EXPECT_NE(std::find(folders.begin(), folders.end(), root / "emulator/shell/portable"), folders.end());
    EXPECT_NE(std::find(folders.begin(), folders.end(), root / "emulator/output/portable"), folders.end());
}

TEST(PortabilityTest, PortablePartsIncludeNoPlatformHeader)
{
    for (const auto& folder : PortableFolders()) {
        const std::vector<std::filesystem::path> sources = PortableSourcesIn(folder);
        // A folder without sources, or a source without contents, would pass the include check
        // below, so both count as failures.
        EXPECT_FALSE(sources.empty()) << folder;
        for (const auto& path : sources) {
            EXPECT_FALSE(FileContents(path).value_or("").empty()) << path;
        }
        // Comparing with an empty list makes a failure print the files at fault.
        EXPECT_EQ(PlatformIncludesIn(folder), std::vector<std::filesystem::path>()) << folder;
    }
}

} // namespace
