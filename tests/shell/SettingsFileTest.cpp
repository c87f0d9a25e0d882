// The settings file through the real profile functions: reading, writing,
// the file beside the executable, and the fatal paths in a child process.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Settings.h"
#include "SettingsFile.h"

namespace {

std::string TempDirectory()
{
    char base[MAX_PATH];
    GetTempPathA(sizeof(base), base);
    char directory[MAX_PATH];
    snprintf(directory, sizeof(directory), "%squorix-settings-%lu-%lu", base, GetCurrentProcessId(), GetTickCount());
    CreateDirectoryA(directory, nullptr);
    return directory;
}

std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary);
    file << text;
}

// The lines of a profile file, without their line ends.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

std::string ExecutableDirectory()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof(path));
    std::string text = path;
    return text.substr(0, text.rfind('\\') + 1);
}

int32_t& Variable(int index)
{
    return *static_cast<int32_t*>(g_SettingsTable[index].variable);
}

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Directory = TempDirectory();
        g_Settings = Settings();
    }
    // A file name of its own for every use: the profile functions may cache a file they have read.
    std::string NewPath()
    {
        static int counter = 0;
        return m_Directory + "\\case" + std::to_string(++counter) + ".ini";
    }
    std::string m_Directory;
};

struct ReadCase {
    const char* name;
    const char* content; // nullptr: no file at all
    int index;
    int32_t expected;
};

std::string LongValue()
{
    // 127 characters survive: 126 zeros and the "1" of "12".
    return std::string(126, '0') + "12" + std::string(72, 'x');
}

class ReadSettingCase : public SettingsFile, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadSettingCase, StoresTheConvertedValue)
{
    const ReadCase& c = GetParam();
    const std::string path = NewPath();
    if (c.content != nullptr) {
        WriteText(path, c.content);
    }
    Variable(c.index) = 12345;
    ReadSetting(c.index, path.c_str());
    EXPECT_EQ(c.expected, Variable(c.index));
}

INSTANTIATE_TEST_SUITE_P(Values, ReadSettingCase,
    ::testing::Values(
        ReadCase{"NoFileGivesDefault", nullptr, 1, 15},
        ReadCase{"MissingKeyGivesDefault", "[Config]\r\nsound=0\r\n", 5, 255},
        ReadCase{"KeyInOtherSectionGivesDefault", "[Input]\r\nsound=0\r\n", 0, 1},
        ReadCase{"LeadingDigitsAreTheNumber", "[Config]\r\nopcodesPerTick=12abc\r\n", 1, 12},
        ReadCase{"TextThatIsNoNumberIsZero", "[Config]\r\nsound=abc\r\n", 0, 0},
        ReadCase{"LargeSpeedIsKept", "[Config]\r\nopcodesPerTick=500\r\n", 1, 500},
        ReadCase{"ColourOutOfByteRangeIsKept", "[Config]\r\nbackColorR=300\r\n", 2, 300},
        ReadCase{"NegativeKeyIsKept", "[Input]\r\nkey3=-5\r\n", 11, -5},
        ReadCase{"HexadecimalKeyName", "[Input]\r\nkeyF=57\r\n", 23, 57}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST_F(SettingsFile, ValueLongerThan127CharactersIsCutBeforeConversion)
{
    const std::string path = NewPath();
    WriteText(path, "[Config]\r\nopcodesPerTick=" + LongValue() + "\r\n");
    ReadSetting(1, path.c_str());
    EXPECT_EQ(1, g_Settings.opcodesPerTick);
}

TEST_F(SettingsFile, WriteSettingWritesDecimalAndLeavesOtherLines)
{
    const std::string path = NewPath();
    WriteText(path, "[Config]\r\nmine=kept\r\n");
    g_Settings.opcodesPerTick = -3;
    WriteSetting(1, path.c_str());
    g_Settings.key[10] = 53;
    WriteSetting(18, path.c_str());

    const std::vector<std::string> lines = Lines(ReadText(path));
    const std::vector<std::string> expected = {"[Config]", "mine=kept", "opcodesPerTick=-3", "[Input]", "keyA=53"};
    EXPECT_EQ(expected, lines);
}

// The file beside the executable, as the emulator uses it.
class SettingsBesideExecutable : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Path = ExecutableDirectory() + "quorix.ini";
        DeleteFileA(m_Path.c_str());
        g_Settings = Settings();
    }
    void TearDown() override { DeleteFileA(m_Path.c_str()); }
    std::string m_Path;
};

TEST_F(SettingsBesideExecutable, WithoutFileEverySettingTakesItsDefaultAndNoFileIsWritten)
{
    LoadSettings();
    EXPECT_EQ(1, g_Settings.sound);
    EXPECT_EQ(15, g_Settings.opcodesPerTick);
    EXPECT_EQ(0, g_Settings.backColorR + g_Settings.backColorG + g_Settings.backColorB);
    EXPECT_EQ(255, g_Settings.pixelColorR);
    EXPECT_EQ(255, g_Settings.pixelColorG);
    EXPECT_EQ(255, g_Settings.pixelColorB);
    const int32_t keys[16] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73, 53, 55, 74, 78, 28, 83};
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(keys[k], g_Settings.key[k]) << "key" << k;
    }
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(m_Path.c_str()));
}

TEST_F(SettingsBesideExecutable, SaveWritesAll24KeysInTableOrder)
{
    ApplyDefaultSettings();
    g_Settings.opcodesPerTick = 42;
    g_Settings.key[15] = 200;
    SaveSettings();

    const std::vector<std::string> lines = Lines(ReadText(m_Path));
    const std::vector<std::string> expected = {
        "[Config]", "sound=1", "opcodesPerTick=42", "backColorR=0", "backColorG=0", "backColorB=0",
        "pixelColorR=255", "pixelColorG=255", "pixelColorB=255",
        "[Input]", "key0=82", "key1=79", "key2=80", "key3=81", "key4=75", "key5=76", "key6=77", "key7=71",
        "key8=72", "key9=73", "keyA=53", "keyB=55", "keyC=74", "keyD=78", "keyE=28", "keyF=200"};
    EXPECT_EQ(expected, lines);
}

TEST_F(SettingsBesideExecutable, LoadReadsWhatSaveWrote)
{
    ApplyDefaultSettings();
    g_Settings.sound = 0;
    g_Settings.pixelColorG = 511;
    g_Settings.key[0] = 30;
    SaveSettings();
    g_Settings = Settings();
    LoadSettings();
    EXPECT_EQ(0, g_Settings.sound);
    EXPECT_EQ(511, g_Settings.pixelColorG);
    EXPECT_EQ(30, g_Settings.key[0]);
    EXPECT_EQ(79, g_Settings.key[1]);
}

TEST_F(SettingsBesideExecutable, DefaultsAreAppliedInMemoryAndWrittenAtOnce)
{
    g_Settings.opcodesPerTick = 99;
    g_Settings.key[14] = 1;
    ApplyDefaultSettings();
    EXPECT_EQ(15, g_Settings.opcodesPerTick);
    EXPECT_EQ(28, g_Settings.key[14]);
    const std::string text = ReadText(m_Path);
    EXPECT_NE(std::string::npos, text.find("opcodesPerTick=15"));
    EXPECT_NE(std::string::npos, text.find("keyE=28"));
}

// The file is the one beside the executable, not one in the current directory.
TEST_F(SettingsBesideExecutable, FileBesideTheExecutableServesAnotherCurrentDirectory)
{
    const std::string elsewhere = TempDirectory();
    const std::string decoy = elsewhere + "\\quorix.ini";
    const std::string decoyText = "[Config]\r\nopcodesPerTick=77\r\n";
    WriteText(decoy, decoyText);
    WriteText(m_Path, "[Config]\r\nopcodesPerTick=33\r\n");
    char saved[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof(saved), saved);
    ASSERT_TRUE(SetCurrentDirectoryA(elsewhere.c_str()));

    LoadSettings();
    const int32_t loaded = g_Settings.opcodesPerTick;
    g_Settings.opcodesPerTick = 44;
    SaveSettings();

    SetCurrentDirectoryA(saved);
    EXPECT_EQ(33, loaded);
    EXPECT_NE(std::string::npos, ReadText(m_Path).find("opcodesPerTick=44"));
    EXPECT_EQ(decoyText, ReadText(decoy));
    DeleteFileA(decoy.c_str());
    RemoveDirectoryA(elsewhere.c_str());
}

// Runs FatalChild with the arguments; presses OK on its error box and returns
// the box's text and the exit code.
struct ChildResult {
    DWORD exitCode;
    std::string boxText;
};

struct BoxSearch {
    DWORD processId;
    HWND box;
};

BOOL CALLBACK FindBox(HWND window, LPARAM parameter)
{
    BoxSearch* search = reinterpret_cast<BoxSearch*>(parameter);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    char className[16] = {};
    GetClassNameA(window, className, sizeof(className));
    if (processId == search->processId && std::string(className) == "#32770" && IsWindowVisible(window)) {
        search->box = window;
        return FALSE;
    }
    return TRUE;
}

ChildResult RunFatalChild(const std::string& arguments)
{
    std::string command = "\"" + ExecutableDirectory() + "FatalChild.exe\" " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    ChildResult result = {0, ""};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        ADD_FAILURE() << "could not start " << command;
        return result;
    }
    for (int i = 0; i < 300 && WaitForSingleObject(process.hProcess, 100) == WAIT_TIMEOUT; ++i) {
        BoxSearch search = {process.dwProcessId, nullptr};
        EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
        if (search.box != nullptr) {
            char text[512] = {};
            GetDlgItemTextA(search.box, 0xFFFF, text, sizeof(text));
            result.boxText = text;
            PostMessageA(search.box, WM_COMMAND, IDOK, 0);
        }
    }
    if (WaitForSingleObject(process.hProcess, 5000) == WAIT_TIMEOUT) {
        TerminateProcess(process.hProcess, 99);
        ADD_FAILURE() << "the child did not end";
    }
    GetExitCodeProcess(process.hProcess, &result.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
}

class FatalPath : public SettingsFile, public ::testing::WithParamInterface<const char*> {};

TEST_P(FatalPath, EndsWithExitCodeMinusOneAfterClosingTheStreams)
{
    const std::string ini = NewPath();
    WriteText(ini, "[Config]\r\nsound=\r\n");
    const std::string stream = m_Directory + "\\stream.txt";
    const std::string mode = GetParam();
    const std::string arguments = mode == "empty-setting" ? mode + " \"" + ini + "\" \"" + stream + "\""
                                                          : mode + " \"" + stream + "\"";
    const ChildResult result = RunFatalChild(arguments);
    EXPECT_EQ(static_cast<DWORD>(-1), result.exitCode);
    EXPECT_EQ("buffered", ReadText(stream));
    EXPECT_EQ(mode == "empty-setting" ? "Konnte Optionsdatei nicht lesen!"
                                      : "Es ist nicht gen\xfcgend freier Speicher vorhanden um das Programm "
                                        "fortzusetzen!",
              result.boxText);
}

INSTANTIATE_TEST_SUITE_P(Modes, FatalPath, ::testing::Values("empty-setting", "malloc", "new"),
    [](const ::testing::TestParamInfo<const char*>& info) {
        std::string name = info.param;
        return name == "empty-setting" ? std::string("EmptySettingValue") : name == "malloc" ? std::string("FailedMalloc") : std::string("FailedNew");
    });

} // namespace
