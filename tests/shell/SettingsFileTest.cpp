// The settings file through the real profile functions: reading, writing,
// the file beside the executable, and the fatal paths in a child process.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "FileContents.h"
#include "ImportHook.h"
#include "Machine.h"
#include "QuirkChoice.h"
#include "Settings.h"
#include "SettingsFile.h"

namespace {

std::string TempDirectory()
{
    char base[MAX_PATH];
    GetTempPathA(sizeof(base), base);
    char directory[MAX_PATH];
    // The process id and the tick count keep runs apart. GetTempPathA ends its result with a
    // backslash, so none is added before the name.
    snprintf(directory, sizeof(directory), "%squorix-settings-%lu-%lu", base, GetCurrentProcessId(), GetTickCount());
    CreateDirectoryA(directory, nullptr);
    return directory;
}

// A file that cannot be read gives an empty text, so a comparison with expected content fails
// instead of throwing.
std::string ReadText(const std::string& path)
{
    return FileContents(path).value_or("");
}

void WriteText(const std::string& path, const std::string& text)
{
    // Binary, so that the \r\n in the test data reaches the file unchanged; text mode would write
    // \r\r\n.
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
        // getline splits at \n and leaves the \r of a Windows line end.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // Empty lines are dropped, so the comparisons do not depend on blank lines that the
        // profile functions may put between sections.
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

// Both quorix.ini and FatalChild.exe are looked for here. The result ends with a backslash, or is
// empty if the path has none.
std::string ExecutableDirectory()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof(path));
    std::string text = path;
    return text.substr(0, text.rfind('\\') + 1);
}

// Gives access to a setting by its place in the table: 0 is sound, 1 opcodesPerTick, 2 to 7 the
// colours and 8 to 23 the keys, so key3 is 8 + 3 = 11. The index is not checked.
int32_t& Variable(int index)
{
    return *static_cast<int32_t*>(g_SettingsTable[index].variable);
}

// Gives a test a temporary directory and a fresh g_Settings, so that values of an earlier test
// cannot pass for values just read.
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
        // Static, so the numbers go on across tests. Two tests that start within one tick of
        // GetTickCount may share a directory and still get different files.
        static int counter = 0;
        return m_Directory + "\\case" + std::to_string(++counter) + ".ini";
    }
    std::string m_Directory;
};

// A profile file, the setting to read from it and the number that must result.
struct ReadCase {
    const char* name;
    std::string content; // empty: no file at all
    int index;
    int32_t expected;
};

// 200 characters in all. Read in full the value would be 12, cut after 127 characters it is 1, so
// the result shows where the cut is made.
std::string LongValue()
{
    // 127 characters survive: 126 zeros and the "1" of "12".
    return std::string(126, '0') + "12" + std::string(72, 'x');
}

class ReadSettingCase : public SettingsFile, public ::testing::WithParamInterface<ReadCase> {};

// Runs ReadSetting in this process, so the cases here are those that do not end in a fatal error.
TEST_P(ReadSettingCase, StoresTheConvertedValue)
{
    const ReadCase& c = GetParam();
    const std::string path = NewPath();
    if (!c.content.empty()) {
        WriteText(path, c.content);
    }
    // A value that no case expects, so a read that leaves the variable alone is noticed.
    Variable(c.index) = 12345;
    ReadSetting(c.index, path.c_str());
    EXPECT_EQ(c.expected, Variable(c.index));
}

// Reading takes the leading number and ignores the rest, gives 0 if there is none, and stops at
// the limits of int32_t: 2147483648 becomes 2147483647. The smallest integer is written as a
// subtraction, because 2147483648 is no int constant. Values outside a useful range, such as a
// colour of 300, are kept as they are.
INSTANTIATE_TEST_SUITE_P(Values, ReadSettingCase,
    ::testing::Values(
        ReadCase{"NoFileGivesDefault", "", 1, 15},
        ReadCase{"MissingKeyGivesDefault", "[Config]\r\nsound=0\r\n", 5, 255},
        ReadCase{"KeyInOtherSectionGivesDefault", "[Input]\r\nsound=0\r\n", 0, 1},
        ReadCase{"LeadingDigitsAreTheNumber", "[Config]\r\nopcodesPerTick=12abc\r\n", 1, 12},
        ReadCase{"TextThatIsNoNumberIsZero", "[Config]\r\nsound=abc\r\n", 0, 0},
        ReadCase{"LargeSpeedIsKept", "[Config]\r\nopcodesPerTick=500\r\n", 1, 500},
        ReadCase{"ColourOutOfByteRangeIsKept", "[Config]\r\nbackColorR=300\r\n", 2, 300},
        ReadCase{"NegativeKeyIsKept", "[Input]\r\nkey3=-5\r\n", 11, -5},
        ReadCase{"HexadecimalKeyName", "[Input]\r\nkeyF=57\r\n", 23, 57},
        ReadCase{"LargestInteger", "[Config]\r\nopcodesPerTick=2147483647\r\n", 1, 2147483647},
        ReadCase{"SmallestInteger", "[Input]\r\nkey0=-2147483648\r\n", 8, -2147483647 - 1},
        ReadCase{"LeadingZerosAndPlus", "[Config]\r\nbackColorB=+000000000000000000042\r\n", 4, 42},
        ReadCase{"BlanksAroundTheValue", "[Config]\r\nbackColorG=   -42 \t \r\n", 3, -42},
        ReadCase{"BlankAfterTheSignIsNoNumber", "[Config]\r\npixelColorB=- 5\r\n", 7, 0},
        ReadCase{"OverflowIsTheLargestInteger", "[Config]\r\npixelColorR=99999999999\r\n", 5, 2147483647},
        ReadCase{"OnePastTheLargestInteger", "[Config]\r\nopcodesPerTick=2147483648\r\n", 1, 2147483647},
        ReadCase{"NegativeOverflowIsTheSmallestInteger", "[Input]\r\nkey9=-99999999999999999999\r\n", 17,
                 -2147483647 - 1},
        ReadCase{"LongOverflowIsTheLargestInteger", "[Input]\r\nkeyC=" + std::string(300, '7') + "\r\n", 20,
                 2147483647}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// Guards the length of the value buffer: a longer one would turn the result into 12.
TEST_F(SettingsFile, ValueLongerThan127CharactersIsCutBeforeConversion)
{
    const std::string path = NewPath();
    WriteText(path, "[Config]\r\nopcodesPerTick=" + LongValue() + "\r\n");
    ReadSetting(1, path.c_str());
    EXPECT_EQ(1, g_Settings.opcodesPerTick);
}

// One key goes into a section that exists and one into a section that does not, and the foreign
// entry must survive both.
TEST_F(SettingsFile, WriteSettingWritesDecimalAndLeavesOtherLines)
{
    const std::string path = NewPath();
    WriteText(path, "[Config]\r\nmine=kept\r\n");
    g_Settings.opcodesPerTick = -3;
    WriteSetting(1, path.c_str());
    g_Settings.key[10] = 53;
    // Index 18 is key[10], which the file names in hexadecimal as keyA.
    WriteSetting(18, path.c_str());

    const std::vector<std::string> lines = Lines(ReadText(path));
    // A new key follows the existing ones of its section, and the new section is added at the end.
    const std::vector<std::string> expected = {"[Config]", "mine=kept", "opcodesPerTick=-3", "[Input]", "keyA=53"};
    EXPECT_EQ(expected, lines);
}

// The file beside the executable, as the emulator uses it.
class SettingsBesideExecutable : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Path = ExecutableDirectory() + "quorix.ini";
        // A file left by an aborted run would hide the defaults.
        DeleteFileA(m_Path.c_str());
        g_Settings = Settings();
    }
    void TearDown() override { DeleteFileA(m_Path.c_str()); }
    std::string m_Path;
};

// Reading must have no side effect: a missing file stands for the defaults and stays missing.
TEST_F(SettingsBesideExecutable, WithoutFileEverySettingTakesItsDefaultAndNoFileIsWritten)
{
    LoadSettings();
    EXPECT_EQ(1, g_Settings.sound);
    EXPECT_EQ(15, g_Settings.opcodesPerTick);
    EXPECT_EQ(0, g_Settings.backColorR + g_Settings.backColorG + g_Settings.backColorB);
    EXPECT_EQ(255, g_Settings.pixelColorR);
    EXPECT_EQ(255, g_Settings.pixelColorG);
    EXPECT_EQ(255, g_Settings.pixelColorB);
    // The default scan codes in the order of the keypad, key0 to keyF.
    const int32_t keys[16] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73, 53, 55, 74, 78, 28, 83};
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(keys[k], g_Settings.key[k]) << "key" << k;
    }
    // This value means that the file does not exist.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(m_Path.c_str()));
}

// The 24 entries are the eight of [Config] and the sixteen of [Input]. Order matters, as the
// profile functions append new keys.
TEST_F(SettingsBesideExecutable, SaveWritesAll24KeysInTableOrder)
{
    ApplyDefaultSettings();
    // The two changed values tell the current settings from the defaults, which
    // ApplyDefaultSettings has already written to the file.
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
    // Beyond the range of a colour byte, to show that neither saving nor loading cuts it.
    g_Settings.pixelColorG = 511;
    g_Settings.key[0] = 30;
    SaveSettings();
    // Wipes the memory, so that the values checked below can have come from the file alone.
    g_Settings = Settings();
    LoadSettings();
    EXPECT_EQ(0, g_Settings.sound);
    EXPECT_EQ(511, g_Settings.pixelColorG);
    EXPECT_EQ(30, g_Settings.key[0]);
    // A key that was not changed comes back with its default.
    EXPECT_EQ(79, g_Settings.key[1]);
}

// No SaveSettings here: ApplyDefaultSettings itself has to write the file, or the old values would
// return at the next start.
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
    // A second file of the same name, in what becomes the current directory, with a value of its
    // own. A load that gave 77 would have read the wrong file.
    const std::string decoy = elsewhere + "\\quorix.ini";
    const std::string decoyText = "[Config]\r\nopcodesPerTick=77\r\n";
    WriteText(decoy, decoyText);
    WriteText(m_Path, "[Config]\r\nopcodesPerTick=33\r\n");
    char saved[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof(saved), saved);
    ASSERT_TRUE(SetCurrentDirectoryA(elsewhere.c_str()));

    LoadSettings();
    // Kept aside, because the setting is changed for the save before the checks run.
    const int32_t loaded = g_Settings.opcodesPerTick;
    g_Settings.opcodesPerTick = 44;
    SaveSettings();

    // The current directory has to be changed back before the end, since Windows does not remove a
    // directory that a process is using as its current one.
    SetCurrentDirectoryA(saved);
    EXPECT_EQ(33, loaded);
    EXPECT_NE(std::string::npos, ReadText(m_Path).find("opcodesPerTick=44"));
    // Saving must not have touched the decoy either.
    EXPECT_EQ(decoyText, ReadText(decoy));
    DeleteFileA(decoy.c_str());
    RemoveDirectoryA(elsewhere.c_str());
}

// Runs FatalChild with the arguments; presses OK on its error box and returns
// the box's text and the exit code.
struct ChildResult {
    DWORD exitCode;
    // Stays empty if no box was seen, which then fails the comparison with the expected message.
    std::string boxText;
};

// Carries the process to look for into the EnumWindows callback and the window found back out.
struct BoxSearch {
    DWORD processId;
    HWND box;
};

// Called by EnumWindows for the top-level windows in turn; the parameter is a pointer to the
// caller's BoxSearch.
BOOL CALLBACK FindBox(HWND window, LPARAM parameter)
{
    BoxSearch* search = reinterpret_cast<BoxSearch*>(parameter);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    char className[16] = {};
    GetClassNameA(window, className, sizeof(className));
    // #32770 is the window class of Windows dialogs, message boxes included. The process id keeps
    // boxes of other programs out.
    if (processId == search->processId && std::string(className) == "#32770" && IsWindowVisible(window)) {
        search->box = window;
        // FALSE ends the enumeration, so the first match is kept.
        return FALSE;
    }
    return TRUE;
}

ChildResult RunFatalChild(const std::vector<std::string>& arguments)
{
    ChildResult result = {0, ""};
    ChildProcess child(ExecutableDirectory() + "FatalChild.exe", arguments);
    // Without a child there is nothing to wait for. The failure is recorded here and the caller
    // gets exit code 0, which its own check rejects.
    if (!child.Started()) {
        ADD_FAILURE() << child.Error();
        return result;
    }
    // Wait doubles as the pause between two looks: up to 300 rounds of 100 ms, about 30 seconds,
    // ending as soon as the child has.
    for (int i = 0; i < 300 && !child.Wait(100); ++i) {
        BoxSearch search = {child.Id(), nullptr};
        EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
        if (search.box != nullptr) {
            char text[512] = {};
            // 0xFFFF is the control id of the text in a message box.
            GetDlgItemTextA(search.box, 0xFFFF, text, sizeof(text));
            result.boxText = text;
            // The text is read before OK is sent, as the box then goes away. Posting does not wait
            // for the other process, which may be ending.
            PostMessageA(search.box, WM_COMMAND, IDOK, 0);
        }
    }
    // A last grace period, then the child is killed, so that a hanging box cannot block the test
    // run.
    if (!child.Wait(5000)) {
        child.Kill();
        ADD_FAILURE() << "the child did not end";
    }
    result.exitCode = static_cast<DWORD>(child.ExitCode());
    return result;
}

// The parameter is the mode handed to FatalChild, here one that needs no further arguments.
class FatalPath : public SettingsFile, public ::testing::WithParamInterface<const char*> {};

TEST_P(FatalPath, EndsWithExitCodeMinusOneAfterClosingTheStreams)
{
    // FatalChild takes its last argument as the stream file in all modes, so it stands last in the
    // list below.
    const std::string stream = m_Directory + "\\stream.txt";
    const ChildResult result = RunFatalChild({GetParam(), stream});
    // Exit codes are unsigned in Windows, so -1 is seen as 0xFFFFFFFF.
    EXPECT_EQ(static_cast<DWORD>(-1), result.exitCode);
    EXPECT_EQ("buffered", ReadText(stream));
    // The box text is read with the ANSI function, so the umlaut is the single byte 0xFC.
    EXPECT_EQ("Es ist nicht gen\xfcgend freier Speicher vorhanden um das Programm fortzusetzen!", result.boxText);
}

INSTANTIATE_TEST_SUITE_P(Modes, FatalPath, ::testing::Values("malloc", "new"),
    [](const ::testing::TestParamInfo<const char*>& info) {
        // Gives the two modes readable test names.
        return std::string(info.param) == "malloc" ? std::string("FailedMalloc") : std::string("FailedNew");
    });

// A key present with an empty value, as the profile function reads it: blanks
// around a value and the quotes around it are dropped.
struct EmptyValueCase {
    const char* name;
    const char* content;
    // The place in g_SettingsTable, passed to the child as text.
    int index;
};

void PrintTo(const EmptyValueCase& c, std::ostream* out)
{
    *out << c.name;
}

class EmptyValue : public SettingsFile, public ::testing::WithParamInterface<EmptyValueCase> {};

// An empty value is not treated like a missing key: the missing one gives the default, the empty
// one ends the program. It therefore has to run in the child.
TEST_P(EmptyValue, EndsTheStartWithTheReadError)
{
    const EmptyValueCase& c = GetParam();
    const std::string ini = NewPath();
    WriteText(ini, c.content);
    const std::string stream = m_Directory + "\\stream.txt";
    const ChildResult result = RunFatalChild({"read-setting", std::to_string(c.index), ini, stream});
    EXPECT_EQ(static_cast<DWORD>(-1), result.exitCode);
    EXPECT_EQ("buffered", ReadText(stream));
    EXPECT_EQ("Konnte Optionsdatei nicht lesen!", result.boxText);
}

// Four ways to be empty: nothing after the sign, the last key of the table, blanks and a tab, and
// a pair of quotes.
INSTANTIATE_TEST_SUITE_P(Cases, EmptyValue,
    ::testing::Values(EmptyValueCase{"Sound", "[Config]\r\nsound=\r\n", 0},
                      EmptyValueCase{"LastKey", "[Config]\r\nsound=1\r\n[Input]\r\nkeyF=\r\n", 23},
                      EmptyValueCase{"OnlyBlanks", "[Config]\r\nopcodesPerTick=   \t\r\n", 1},
                      EmptyValueCase{"EmptyQuotes", "[Config]\r\nbackColorR=\"\"\r\n", 2}),
    [](const ::testing::TestParamInfo<EmptyValueCase>& info) { return std::string(info.param.name); });

// The settings file is "quorix.ini" in the executable's directory, and the
// whole path must fit 1023 characters. Wine starts no program from a path
// longer than MAX_PATH, so the executable's path is made up
// (GetModuleFileNameA) and the profile functions are stand-ins.
std::string ExecutablePath(size_t directoryLength, const std::string& name)
{
    // "C:\ddd...\" of directoryLength characters, then the name.
    return "C:\\" + std::string(directoryLength - 4, 'd') + "\\" + name;
}

struct SettingsPathCase {
    const char* name;
    // What GetModuleFileNameA is made to report.
    std::string executable;
    std::string settings; // the path the profile functions get
};

void PrintTo(const SettingsPathCase& c, std::ostream* out)
{
    *out << c.name;
}

class SettingsPath : public SettingsFile, public ::testing::WithParamInterface<SettingsPathCase> {};

TEST_P(SettingsPath, IsTheFileBesideTheExecutable)
{
    const SettingsPathCase& c = GetParam();
    // Loading and saving are both tried, as both have to build the same path. Loading comes first.
    for (const bool save : {false, true}) {
        const FakeModulePath modulePath(c.executable);
        const ProfileStandIn profile;
        // Without both hooks the calls below would go to the real settings file, so the test stops
        // here.
        ASSERT_TRUE(modulePath.Installed() && profile.Installed());
        if (save) {
            SaveSettings();
        } else {
            LoadSettings();
        }
        EXPECT_EQ(c.settings, ProfileStandIn::LastPath()) << (save ? "save" : "load");
    }
    // The load found no entry and took the default, which the save afterwards left as it was.
    EXPECT_EQ(15, g_Settings.opcodesPerTick);
}

// A directory of 1013 characters plus the ten of quorix.ini is exactly 1023, the longest path that
// fits. Without a directory the bare file name is used.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsPath,
    ::testing::Values(
        SettingsPathCase{"Short", "C:\\Spiele\\Quorix.exe", "C:\\Spiele\\quorix.ini"},
        SettingsPathCase{"NoDirectory", "Quorix.exe", "quorix.ini"},
        SettingsPathCase{"Of1023Characters", ExecutablePath(1013, "q.exe"), ExecutablePath(1013, "quorix.ini")},
        SettingsPathCase{"ExecutableOf1023Characters", ExecutablePath(1013, "Quorix.exe"),
                         ExecutablePath(1013, "quorix.ini")}),
    [](const ::testing::TestParamInfo<SettingsPathCase>& info) { return std::string(info.param.name); });

// An executable path that leaves no room for the settings file, the operation tried with it and
// the message that must follow.
struct LongPathCase {
    const char* name;
    const char* operation; // load or save
    std::string executable;
    const char* error;
};

void PrintTo(const LongPathCase& c, std::ostream* out)
{
    *out << c.name;
}

class LongSettingsPath : public SettingsFile, public ::testing::WithParamInterface<LongPathCase> {};

// The failure ends the process, so the made-up path is installed in the child, which gets it as an
// argument.
TEST_P(LongSettingsPath, IsAFailureOfTheSettingsFile)
{
    const LongPathCase& c = GetParam();
    const std::string stream = m_Directory + "\\stream.txt";
    const ChildResult result = RunFatalChild({"settings-path", c.operation, c.executable, stream});
    EXPECT_EQ(static_cast<DWORD>(-1), result.exitCode);
    EXPECT_EQ("buffered", ReadText(stream));
    // Loading and saving fail with different messages, so this also shows which of the two
    // reported the error.
    EXPECT_EQ(c.error, result.boxText);
}

// 1014 + 10 characters is one more than fits. In the last case the executable's own path has 800 +
// 220 + 4 = 1024 characters.
INSTANTIATE_TEST_SUITE_P(Cases, LongSettingsPath,
    ::testing::Values(
        // The executable's path fits, "quorix.ini" beside it does not.
        LongPathCase{"LoadOf1024", "load", ExecutablePath(1014, "q.exe"), "Konnte Optionsdatei nicht lesen!"},
        LongPathCase{"SaveOf1024", "save", ExecutablePath(1014, "q.exe"), "Konnte Optionsdatei nicht schreiben!"},
        // GetModuleFileNameA cuts the path to the buffer, in the file name here:
        // the directory would fit.
        LongPathCase{"ExecutableOf1024", "load", ExecutablePath(800, std::string(220, 'q') + ".exe"),
                     "Konnte Optionsdatei nicht lesen!"}),
    [](const ::testing::TestParamInfo<LongPathCase>& info) { return std::string(info.param.name); });

// The [Platform] section: a named set and rules by hand, as read.
std::string DescribeQuirks(const Quirks& quirks)
{
    // Text such as "wrap=1 " for the rules in table order, so that a failed comparison names the
    // rule that differs.
    std::string text;
    for (const QuirkRule& rule : QUIRK_RULES) {
        text += std::string(rule.name) + "=" + std::to_string(quirks.*rule.field) + " ";
    }
    return text;
}

// The choice that the settings make through the machine's own parser.
QuirkChoice ChoiceOf(const std::vector<const char*>& settings)
{
    // Starts from the empty choice, so what is not listed stays as not given.
    QuirkChoice choice = NO_QUIRK_CHOICE;
    for (const char* setting : settings) {
        // A misspelt setting in a test table is reported here by its text and would otherwise
        // weaken the expected choice.
        EXPECT_EQ(QuirkSettingResult::Ok, ParseQuirkSetting(setting, choice)) << setting;
    }
    return choice;
}

// A file and the settings it must be equal to, written as key=value.
struct PlatformReadCase {
    const char* name;
    std::string content; // empty: no file at all
    std::vector<const char*> settings; // what the section must amount to
};

void PrintTo(const PlatformReadCase& c, std::ostream* out)
{
    *out << c.name;
}

class PlatformSection : public SettingsFile, public ::testing::WithParamInterface<PlatformReadCase> {};

// Compares the section as read from a file with the same settings given straight to the parser.
TEST_P(PlatformSection, RecordsWhatTheUserSet)
{
    const PlatformReadCase& c = GetParam();
    const std::string path = NewPath();
    if (!c.content.empty()) {
        WriteText(path, c.content);
    }
    // Left over from an earlier read, which the new one must not keep.
    g_QuirkChoice = ChoiceOf({"platform=chip48", "vblank=1", "recognize=0"});
    ReadPlatformSection(path.c_str());
    const QuirkChoice expected = ChoiceOf(c.settings);
    // Compared as pointers: both choices went through the same lookup, so equal names lead to the
    // same address, and no platform is null in both.
    EXPECT_EQ(expected.platform, g_QuirkChoice.platform);
    EXPECT_EQ(expected.recognize, g_QuirkChoice.recognize);
    for (int rule = 0; rule < QUIRK_COUNT; ++rule) {
        EXPECT_EQ(expected.given[rule], g_QuirkChoice.given[rule]) << QUIRK_RULES[rule].name;
        // The value of a rule that was not given has no meaning and is left out of the comparison.
        if (expected.given[rule]) {
            EXPECT_EQ(expected.values.*QUIRK_RULES[rule].field, g_QuirkChoice.values.*QUIRK_RULES[rule].field)
                << QUIRK_RULES[rule].name;
        }
    }
}

// Entries outside [Platform] have no effect, and the platform may stand before or after the rules.
// The name default is recorded as a platform of its own, which differs from naming none.
INSTANTIATE_TEST_SUITE_P(Cases, PlatformSection,
    ::testing::Values(
        PlatformReadCase{"NoFile", "", {}},
        PlatformReadCase{"NoSection", "[Config]\r\nsound=0\r\n", {}},
        PlatformReadCase{"EmptySection", "[Platform]\r\n[Config]\r\nsound=0\r\n", {}},
        PlatformReadCase{"RuleInAnotherSection", "[Config]\r\nwrap=0\r\nplatform=xochip\r\n", {}},
        PlatformReadCase{"PlatformAlone", "[Platform]\r\nplatform=originalChip8\r\n", {"platform=originalChip8"}},
        PlatformReadCase{"XoChip", "[Platform]\r\nplatform=xochip\r\n", {"platform=xochip"}},
        PlatformReadCase{"RulesAlone", "[Platform]\r\nwrap=0\r\nlogic=1\r\n", {"wrap=0", "logic=1"}},
        PlatformReadCase{"PlatformAndRule", "[Config]\r\nsound=1\r\n[Platform]\r\nwrap=1\r\nplatform=modernChip8\r\n",
                         {"platform=modernChip8", "wrap=1"}},
        PlatformReadCase{"EveryRule",
                         "[Platform]\r\nplatform=superchip\r\nshift=0\r\nmemoryLeaveIUnchanged=0\r\n"
                         "memoryIncrementByX=1\r\nwrap=1\r\njump=0\r\nlogic=1\r\nvblank=1\r\n",
                         {"platform=superchip", "shift=0", "memoryLeaveIUnchanged=0", "memoryIncrementByX=1",
                          "wrap=1", "jump=0", "logic=1", "vblank=1"}},
        // Keys are found whatever their case, as the profile functions find them.
        PlatformReadCase{"KeysInOtherCase", "[platform]\r\nPLATFORM=hybridVIP\r\nVBlank=0\r\n",
                         {"platform=hybridVIP", "vblank=0"}},
        // The profile function drops the blanks and quotes around a value.
        PlatformReadCase{"BlanksAndQuotes", "[Platform]\r\nplatform = \"chip48\" \r\nshift=\"0\"\r\n",
                         {"platform=chip48", "shift=0"}},
        PlatformReadCase{"TheDefaultSetByName", "[Platform]\r\nplatform=default\r\n", {"platform=default"}},
        PlatformReadCase{"RecognitionOff", "[Platform]\r\nrecognize=0\r\n", {"recognize=0"}},
        PlatformReadCase{"RecognitionOnByName", "[Platform]\r\nRecognize=1\r\nlogic=1\r\n", {"recognize=1", "logic=1"}},
        // Of a key written twice, the profile function reads the first.
        PlatformReadCase{"FirstOfTwice", "[Platform]\r\nwrap=1\r\nwrap=0\r\n", {"wrap=1"}}),
    [](const ::testing::TestParamInfo<PlatformReadCase>& info) { return std::string(info.param.name); });

// Follows the section one step further than the cases above, from the user's choice to the rules
// that the machine runs with, over three loads in a row.
TEST_F(SettingsBesideExecutable, LoadPutsTheRulesInForceIntoTheMachine)
{
    WriteText(m_Path, "[Platform]\r\nplatform=originalChip8\r\nwrap=1\r\n");
    LoadSettings();
    Quirks expected = FindQuirkPlatform("originalChip8")->quirks;
    // A rule set by hand wins over the one of the named platform; the other rules stay those of
    // the platform.
    expected.wrap = 1;
    EXPECT_EQ(DescribeQuirks(expected), DescribeQuirks(g_Machine.m_Quirks));

    // The machine has the choice for the programs it will recognise.
    EXPECT_EQ(g_QuirkChoice.platform, g_Machine.m_QuirkChoice.platform);
    // Index 3 is the place of wrap in QUIRK_RULES.
    EXPECT_EQ(1, g_Machine.m_QuirkChoice.given[3]);
    EXPECT_EQ(1, g_Machine.m_QuirkChoice.values.wrap);
    // Recognition is on unless the file turns it off.
    EXPECT_EQ(1, g_Machine.m_QuirkChoice.recognize);

    // Without the section, the default set.
    WriteText(m_Path, "[Config]\r\nsound=0\r\n");
    // The second load must clear what the first one set, both in g_QuirkChoice and in the
    // machine's copy.
    LoadSettings();
    EXPECT_EQ(DescribeQuirks(DEFAULT_QUIRKS), DescribeQuirks(g_Machine.m_Quirks));
    EXPECT_EQ(nullptr, g_QuirkChoice.platform);
    EXPECT_EQ(nullptr, g_Machine.m_QuirkChoice.platform);
    EXPECT_EQ(0, g_Machine.m_QuirkChoice.given[3]);

    WriteText(m_Path, "[Platform]\r\nrecognize=0\r\n");
    LoadSettings();
    // The setting has to reach the machine even when it is the only entry of the section.
    EXPECT_EQ(0, g_Machine.m_QuirkChoice.recognize);
}

// The program reads this section but does not write it, so comments, the case of the keys and
// their order must come through untouched.
TEST_F(SettingsBesideExecutable, SavingAndDefaultsLeaveThePlatformSectionAsWritten)
{
    const std::vector<std::string> platform = {"[Platform]", "; for the old games", "platform=originalChip8",
                                               "WRAP=1", "logic=0"};
    std::string text;
    for (const std::string& line : platform) {
        text += line + "\r\n";
    }
    // The section stands at the top of the file, so its lines can be compared as the first ones
    // whatever is added further down.
    WriteText(m_Path, text + "[Config]\r\nopcodesPerTick=20\r\n");
    LoadSettings();
    g_Settings.opcodesPerTick = 30;
    SaveSettings();
    std::vector<std::string> lines = Lines(ReadText(m_Path));
    // Guards the range below: with fewer lines, begin() + size would point past the end.
    ASSERT_GE(lines.size(), platform.size());
    EXPECT_EQ(platform, std::vector<std::string>(lines.begin(), lines.begin() + platform.size()));
    EXPECT_NE(std::string::npos, ReadText(m_Path).find("opcodesPerTick=30"));

    // Restoring the defaults writes the file too: opcodesPerTick goes from 30 back to 15, while
    // [Platform] stays.
    ApplyDefaultSettings();
    lines = Lines(ReadText(m_Path));
    ASSERT_GE(lines.size(), platform.size());
    EXPECT_EQ(platform, std::vector<std::string>(lines.begin(), lines.begin() + platform.size()));
    EXPECT_NE(std::string::npos, ReadText(m_Path).find("opcodesPerTick=15"));
}

struct RefusedPlatformCase {
    const char* name;
    // Each line must bring its own \r\n, as the next section header is joined on directly.
    std::string section; // the lines of [Platform]
    const char* message;
};

void PrintTo(const RefusedPlatformCase& c, std::ostream* out)
{
    *out << c.name;
}

// Adds the parameter to the fixture with the temporary directory, which holds both the profile
// file and the child's stream file.
class RefusedPlatformSetting : public SettingsFile, public ::testing::WithParamInterface<RefusedPlatformCase> {};

// A wrong entry is not skipped or replaced by a default: the program ends and quotes the entry, so
// that the user can find it.
TEST_P(RefusedPlatformSetting, EndsTheStartWithItsMessageAndLeavesTheFile)
{
    const RefusedPlatformCase& c = GetParam();
    const std::string ini = NewPath();
    // Valid sections stand on both sides, so the message must come from the section between them.
    const std::string content = "[Config]\r\nsound=0\r\n[Platform]\r\n" + c.section + "[Input]\r\nkey0=30\r\n";
    WriteText(ini, content);
    const std::string stream = m_Directory + "\\stream.txt";
    const ChildResult result = RunFatalChild({"read-platform", ini, stream});
    EXPECT_EQ(static_cast<DWORD>(-1), result.exitCode);
    EXPECT_EQ("buffered", ReadText(stream));
    EXPECT_EQ(c.message, result.boxText);
    // Byte for byte the same: a refused file is left for the user to correct.
    EXPECT_EQ(content, ReadText(ini));
}

// Platform names must match in case, unlike the keys. A known platform whose instructions are not
// supported gets another message than an unknown one. A rule takes exactly 0 or 1, so 01 and true
// are refused, and a valid entry before a wrong one does not save it.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedPlatformSetting,
    ::testing::Values(
        RefusedPlatformCase{"UnknownPlatform", "platform=chip8\r\n",
                            "Unbekannte Plattform in der Optionsdatei: [Platform] platform=chip8"},
        RefusedPlatformCase{"NameInOtherCase", "platform=OriginalChip8\r\n",
                            "Unbekannte Plattform in der Optionsdatei: [Platform] platform=OriginalChip8"},
        RefusedPlatformCase{"Chip8x", "wrap=1\r\nplatform=chip8x\r\n",
                            "Quorix f\xfchrt die Befehle dieser Plattform nicht aus: [Platform] platform=chip8x"},
        RefusedPlatformCase{"Megachip8", "platform=megachip8\r\n",
                            "Quorix f\xfchrt die Befehle dieser Plattform nicht aus: [Platform] platform=megachip8"},
        RefusedPlatformCase{"RuleOfTwo", "platform=chip48\r\nwrap=2\r\n",
                            "Ung\xfcltiger Wert in der Optionsdatei: [Platform] wrap=2 (erlaubt sind 0 und 1)"},
        RefusedPlatformCase{"RuleAsWord", "vblank=true\r\n",
                            "Ung\xfcltiger Wert in der Optionsdatei: [Platform] vblank=true (erlaubt sind 0 und 1)"},
        RefusedPlatformCase{"RuleWithZeroBefore", "shift=01\r\n",
                            "Ung\xfcltiger Wert in der Optionsdatei: [Platform] shift=01 (erlaubt sind 0 und 1)"},
        RefusedPlatformCase{"RecognizeOfTwo", "recognize=2\r\n",
                            "Ung\xfcltiger Wert in der Optionsdatei: [Platform] recognize=2 (erlaubt sind 0 und 1)"},
        RefusedPlatformCase{"RecognizeAsWord", "wrap=1\r\nrecognize=no\r\n",
                            "Ung\xfcltiger Wert in der Optionsdatei: [Platform] recognize=no (erlaubt sind 0 und 1)"},
        RefusedPlatformCase{"RecognizeMisspelt", "recognise=0\r\n",
                            "Unbekannter Eintrag in der Optionsdatei: [Platform] recognise=0"},
        RefusedPlatformCase{"UnknownKey", "platform=chip48\r\nclip=1\r\n",
                            "Unbekannter Eintrag in der Optionsdatei: [Platform] clip=1"},
        RefusedPlatformCase{"SettingOfAnotherSection", "opcodesPerTick=30\r\n",
                            "Unbekannter Eintrag in der Optionsdatei: [Platform] opcodesPerTick=30"},
        // An empty value is refused as in the other sections.
        RefusedPlatformCase{"EmptyPlatform", "platform=\r\n", "Konnte Optionsdatei nicht lesen!"},
        RefusedPlatformCase{"EmptyRule", "wrap=\"\"\r\n", "Konnte Optionsdatei nicht lesen!"},
        // More keys than the list of key names holds: none of them can all be known.
        RefusedPlatformCase{"KeysBeyondTheList", std::string(1100, 'k') + "=1\r\nwrap=1\r\n",
                            "Konnte Optionsdatei nicht lesen!"}),
    [](const ::testing::TestParamInfo<RefusedPlatformCase>& info) { return std::string(info.param.name); });

} // namespace
