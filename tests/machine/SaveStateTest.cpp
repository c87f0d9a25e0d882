// SaveState and LoadState: the file layout, the round trip, and every way a
// load can fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#endif

#include "KnownPrograms.h"
#include "Machine.h"
#include "MachineHost.h"
#include "MachineTestSupport.h"
#include "MachineTestHost.h"
#include "FileBytes.h"
#include "ScrambledMachine.h"
#include "Settings.h"
#include "StateFileLayout.h"

#ifndef _WIN32
#include "FileSizeLimit.h"
#include "TempFolder.h"
#endif

#ifndef _WIN32
namespace {

// Armed, the next fclose closes the file and then reports a failure, as a
// close that cannot write out what the system still holds does.
bool g_FailNextClose = false;

} // namespace

// The native machine_tests link with --wrap=fclose: every fclose of the
// program, the machine's included, comes here.
extern "C" int __real_fclose(FILE* file);

extern "C" int __wrap_fclose(FILE* file)
{
    const int result = __real_fclose(file);
    if (g_FailNextClose) {
        g_FailNextClose = false;
        errno = EIO;
        return EOF;
    }
    return result;
}
#endif

namespace {

const char* const OPEN_FAILED = "Konnte Datei nicht \xf6"
                                "ffnen!";
const char* const READ_FAILED = "Konnte nicht aus der Datei lesen!";
const char* const UNKNOWN_FILE = "Unbekannte Datei! Ladevorgang wird abgebrochen.";
const char* const INVALID_STATE = "Ung\xfcltiger Spielstand! Ladevorgang wird abgebrochen.";

using StateLayout::At;
using StateLayout::FIELDS;
using StateLayout::FILE_SIZE;
using StateLayout::MAGIC_SIZE;

// Two machines that differ in every field, the neighbouring flags of each
// differing too.
constexpr int SAVED_SEED = 10;
constexpr int TARGET_SEED = 5;

// What a load that stops leaves: keys released, no program, all else as before.
CMachine Stopped(const CMachine& before)
{
    CMachine stopped = before;
    stopped.ClearKeys();
    stopped.m_ProgramSize = 0;
    return stopped;
}

// The premise of the tests below and of the fuzz targets: the saved and the
// target machine differ in every field, and the neighbouring flags of each
// too, so that a field loaded from the wrong place or not at all shows; seed
// 15 (all flags set) differs from a zeroed machine in every field.
TEST(ScrambledMachineTest, DiffersWhereTheTestsNeedIt)
{
    const std::vector<uint8_t> saved = StateLayout::FileOf(ScrambledMachine(SAVED_SEED));
    const std::vector<uint8_t> target = StateLayout::FileOf(ScrambledMachine(TARGET_SEED));
    const std::vector<uint8_t> all = StateLayout::FileOf(ScrambledMachine(15));
    const std::vector<uint8_t> zeroed(FILE_SIZE, 0);
    for (const StateLayout::Field& field : FIELDS) {
        const size_t at = field.offset;
        EXPECT_NE(memcmp(saved.data() + at, target.data() + at, field.size), 0) << field.name;
        EXPECT_NE(memcmp(all.data() + at, zeroed.data() + at, field.size), 0) << field.name;
    }
    for (const std::vector<uint8_t>* file : {&saved, &target}) {
        EXPECT_NE((*file)[At(StateLayout::HALTED)], (*file)[At(StateLayout::EXTENDED_MODE)]);
        EXPECT_NE((*file)[At(StateLayout::EXTENDED_MODE)], (*file)[At(StateLayout::REDRAW)]);
    }
}

class SaveStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetHost();
        UseStatePath(m_File.Path());
    }

    static void UseStatePath(const std::string& path)
    {
        snprintf(g_StatePath, sizeof(g_StatePath), "%s", path.c_str());
    }

    // The machine that a load starts from: different from the saved one.
    void PrepareTarget()
    {
        m_Target = ScrambledMachine(TARGET_SEED);
        m_Target.m_Paused = 1;
        m_Before = m_Target;
    }

    std::vector<uint8_t> SavedFile()
    {
        m_Saved = ScrambledMachine(SAVED_SEED);
        return ExpectedStateFile(m_Saved);
    }

    void LoadBytes(const std::vector<uint8_t>& bytes)
    {
        m_File.Write(bytes);
        m_Target.LoadState();
    }

    TempFile m_File{".qxs"};
    CMachine m_Saved;
    CMachine m_Target;
    CMachine m_Before;
};

TEST_F(SaveStateTest, SaveWritesEveryFieldAtItsOffset)
{
    m_Saved = ScrambledMachine(SAVED_SEED);
    m_Saved.m_Paused = 1;
    const CMachine before = m_Saved;
    m_Saved.SaveState();
    EXPECT_TRUE(g_Host.warnings.empty());
    const std::vector<uint8_t> file = m_File.Read();
    ASSERT_EQ(file.size(), FILE_SIZE);
    EXPECT_EQ(std::string(file.begin(), file.begin() + MAGIC_SIZE), StateLayout::MAGIC);
    EXPECT_EQ(file, ExpectedStateFile(m_Saved));
    EXPECT_EQ(DifferingFields(m_Saved, before), "");
}

// A few fields read straight from the file, little-endian, against the layout.
TEST_F(SaveStateTest, SaveOffsetsOfSingleFields)
{
    m_Saved.m_ProgramSize = 0x0E00;
    m_Saved.m_Halted = 1;
    m_Saved.m_I = 0x1234;
    m_Saved.m_V[15] = 0xAB;
    m_Saved.m_Display[5 * 128 + 7] = 1;
    m_Saved.m_Memory[0xFFF] = 0xCD;
    m_Saved.m_KeyRegister = 0x0E;
    m_Saved.m_Keys[15] = 1;
    m_Saved.m_PC = 0xBEEF;
    m_Saved.m_SP = 16;
    m_Saved.m_Stack[15] = 0x0FED;
    m_Saved.SaveState();
    const std::vector<uint8_t> file = m_File.Read();
    ASSERT_EQ(file.size(), FILE_SIZE);
    using namespace StateLayout;
    EXPECT_EQ(file[At(PROGRAM_SIZE)], 0x00);
    EXPECT_EQ(file[At(PROGRAM_SIZE, 1)], 0x0E);
    EXPECT_EQ(file[At(HALTED)], 1);
    EXPECT_EQ(file[At(INDEX)], 0x34);
    EXPECT_EQ(file[At(INDEX, 1)], 0x12);
    EXPECT_EQ(file[At(V, 15)], 0xAB);
    EXPECT_EQ(file[At(DISPLAY, 5 * 128 + 7)], 1);
    EXPECT_EQ(file[At(MEMORY, 0xFFF)], 0xCD);
    EXPECT_EQ(file[At(KEY_REGISTER)], 0x0E);
    EXPECT_EQ(file[At(KEYS, 15)], 1);
    EXPECT_EQ(file[At(PC)], 0xEF);
    EXPECT_EQ(file[At(PC, 1)], 0xBE);
    EXPECT_EQ(file[At(SP)], 16);
    EXPECT_EQ(file[At(STACK, 2 * 15)], 0xED);
    EXPECT_EQ(file[At(STACK, 2 * 15 + 1)], 0x0F);
}

// A file made from the layout table, not by SaveState: each field comes from its own offset.
TEST_F(SaveStateTest, LoadReadsEveryFieldFromItsOffset)
{
    PrepareTarget();
    LoadBytes(SavedFile());
    EXPECT_TRUE(g_Host.warnings.empty());
    CMachine expected = m_Saved;
    expected.m_Paused = 1;
    EXPECT_EQ(DifferingFields(m_Target, expected), "");
}

TEST_F(SaveStateTest, RoundTripRestoresEveryFieldButThePauseFlag)
{
    m_Saved = ScrambledMachine(SAVED_SEED);
    m_Saved.m_Paused = 0;
    m_Saved.SaveState();
    PrepareTarget();
    m_Target.LoadState();
    EXPECT_TRUE(g_Host.warnings.empty());
    CMachine expected = m_Saved;
    expected.m_Paused = 1;
    EXPECT_EQ(DifferingFields(m_Target, expected), "");
    ASSERT_EQ(m_Before.m_Keys[6], 0);
    EXPECT_EQ(m_Target.m_Keys[6], 1) << "keys held when saving are down again";
}

TEST_F(SaveStateTest, SaveToAnUncreatableFileWarns)
{
    UseStatePath(::testing::TempDir() + "quorix-no-such-directory/state.qxs");
    m_Saved = ScrambledMachine(SAVED_SEED);
    const CMachine before = m_Saved;
    m_Saved.SaveState();
    EXPECT_EQ(g_Host.warnings, std::vector<std::string>{"Konnte Datei nicht erzeugen!"});
    EXPECT_EQ(DifferingFields(m_Saved, before), "");
}

#ifndef _WIN32
// Saves the machine in a child process under a file size limit, and returns
// the warnings the save gave, each ended by a line feed.
std::string SaveUnderFileSizeLimit(const CMachine& machine, rlim_t bytes)
{
    const LimitedChild child = RunUnderFileSizeLimit(bytes, [&machine] {
        CMachine saved = machine;
        saved.SaveState();
        for (const std::string& warning : g_Host.warnings) {
            printf("%s\n", warning.c_str());
        }
        return fflush(stdout) == 0 ? 0 : 3;
    });
    EXPECT_EQ(child.status, 0) << "the saving child ended with status " << child.status;
    return child.out;
}

// A device that refuses every write (the full device's numbers): nothing
// reaches it, and the save neither replaces nor removes it.
TEST_F(SaveStateTest, ShortWriteWarnsWithTheByteCount)
{
    TempFolder folder("quorix_states");
    const std::string device = folder.Path("full");
    if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
        GTEST_SKIP() << "cannot make a device node here: " << strerror(errno);
    }
    UseStatePath(device);
    m_Saved.SaveState();
    EXPECT_EQ(g_Host.warnings, std::vector<std::string>{"Konnte Datei nicht schreiben! (checksum = 0)"});
    struct stat status;
    ASSERT_EQ(stat(device.c_str(), &status), 0) << "the device is gone";
    EXPECT_TRUE(S_ISCHR(status.st_mode));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"full"});
}

// A device written with success stays the device it was.
TEST_F(SaveStateTest, SaveOntoADeviceWritesIntoIt)
{
    TempFolder folder("quorix_states");
    const std::string device = folder.Path("null");
    if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        GTEST_SKIP() << "cannot make a device node here: " << strerror(errno);
    }
    UseStatePath(device);
    m_Saved.SaveState();
    EXPECT_EQ(g_Host.warnings, std::vector<std::string>{});
    struct stat status;
    ASSERT_EQ(stat(device.c_str(), &status), 0) << "the device is gone";
    EXPECT_TRUE(S_ISCHR(status.st_mode));
}

TEST_F(SaveStateTest, SaveReplacesAnEarlierStateAndLeavesNoOtherFile)
{
    TempFolder folder("quorix_states");
    const std::string path = folder.Path("state.qxs");
    WriteFileBytes(path, std::vector<uint8_t>(20000, 0xEE));
    UseStatePath(path);
    m_Saved = ScrambledMachine(SAVED_SEED);
    m_Saved.SaveState();
    EXPECT_EQ(g_Host.warnings, std::vector<std::string>{});
    EXPECT_EQ(FileBytes(path), ExpectedStateFile(m_Saved));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"state.qxs"});
}

// A link is written through: the file it names holds the new state, and the
// link stays a link.
TEST_F(SaveStateTest, SaveThroughALinkReplacesTheFileItNames)
{
    TempFolder folder("quorix_states");
    const std::string file = folder.Path("state.qxs");
    const std::string link = folder.Path("link.qxs");
    WriteFileBytes(file, {1, 2, 3});
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0) << strerror(errno);
    UseStatePath(link);
    m_Saved = ScrambledMachine(SAVED_SEED);
    m_Saved.SaveState();
    EXPECT_EQ(g_Host.warnings, std::vector<std::string>{});
    EXPECT_EQ(FileBytes(file), ExpectedStateFile(m_Saved));
    struct stat status;
    ASSERT_EQ(lstat(link.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode)) << "the link was replaced";
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"link.qxs", "state.qxs"}));
}

// A link into a folder that does not exist cannot be written: no file is
// created beside it, and the link stays.
TEST_F(SaveStateTest, SaveThroughALinkIntoAMissingFolderWarns)
{
    TempFolder folder("quorix_states");
    const std::string link = folder.Path("link.qxs");
    ASSERT_EQ(symlink(folder.Path("no-such-folder/state.qxs").c_str(), link.c_str()), 0) << strerror(errno);
    UseStatePath(link);
    m_Saved.SaveState();
    EXPECT_EQ(g_Host.warnings, std::vector<std::string>{"Konnte Datei nicht erzeugen!"});
    struct stat status;
    ASSERT_EQ(lstat(link.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode)) << "the link was replaced";
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"link.qxs"});
}

// Every byte reached the file, but the close failed: the save is not to be
// trusted, and the state saved before stays.
TEST_F(SaveStateTest, SaveWhoseCloseFailsWarnsWithTheByteCount)
{
    TempFolder folder("quorix_states");
    const std::string path = folder.Path("state.qxs");
    m_Saved = ScrambledMachine(TARGET_SEED);
    const std::vector<uint8_t> earlier = ExpectedStateFile(m_Saved);
    WriteFileBytes(path, earlier);
    UseStatePath(path);
    m_Saved = ScrambledMachine(SAVED_SEED);
    g_FailNextClose = true;
    m_Saved.SaveState();
    EXPECT_FALSE(g_FailNextClose) << "SaveState closed no file";
    g_FailNextClose = false;
    EXPECT_EQ(g_Host.warnings, std::vector<std::string>{"Konnte Datei nicht schreiben! (checksum = " +
                                                        std::to_string(FILE_SIZE) + ")"});
    EXPECT_EQ(FileBytes(path), earlier);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"state.qxs"});
}

class FullDiskTest : public SaveStateTest, public ::testing::WithParamInterface<size_t> {};

// The warning counts the bytes that reached the file, the last buffered ones
// included; the state saved before stays as it was, a save where there was
// none leaves no file, and no temporary file is left either way.
TEST_P(FullDiskTest, SaveWarnsWithTheBytesThatReachedTheFile)
{
    const size_t limit = GetParam();
    const std::string warning = "Konnte Datei nicht schreiben! (checksum = " + std::to_string(limit) + ")\n";
    m_Saved = ScrambledMachine(SAVED_SEED);
    const CMachine before = m_Saved;
    const CMachine earlierMachine = ScrambledMachine(TARGET_SEED);
    const std::vector<uint8_t> earlier = ExpectedStateFile(earlierMachine);
    {
        TempFolder folder("quorix_states");
        const std::string path = folder.Path("state.qxs");
        WriteFileBytes(path, earlier);
        UseStatePath(path);
        EXPECT_EQ(SaveUnderFileSizeLimit(m_Saved, limit), warning);
        EXPECT_EQ(FileBytes(path), earlier);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"state.qxs"});
    }
    {
        TempFolder folder("quorix_states");
        UseStatePath(folder.Path("state.qxs"));
        EXPECT_EQ(SaveUnderFileSizeLimit(m_Saved, limit), warning);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{});
    }
    EXPECT_EQ(DifferingFields(m_Saved, before), "");
}

// In the magic, in the small fields, at the start of memory, inside memory
// and one byte short of the end.
INSTANTIATE_TEST_SUITE_P(Limits, FullDiskTest,
                         ::testing::Values(0, 2, 40, At(StateLayout::MEMORY), 12288, FILE_SIZE - 1));

// A folder where no file can be made, though the state in it may be written:
// the temporary file cannot be created, so nothing is saved.
TEST_F(SaveStateTest, SaveIntoAFolderWithoutWriteAccessWarnsAndLeavesTheState)
{
    TempFolder folder("quorix_states");
    const std::string path = folder.Path("state.qxs");
    WriteFileBytes(path, {1, 2, 3});
    const std::string parent = path.substr(0, path.rfind('/'));
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    ASSERT_EQ(chmod(parent.c_str(), 0555), 0);
    UseStatePath(path);
    // Root passes every mode; the child saves as another user.
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && setuid(65534) != 0) {
            _exit(2);
        }
        m_Saved.SaveState();
        _exit(g_Host.warnings == std::vector<std::string>{"Konnte Datei nicht erzeugen!"} ? 0 : 1);
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    chmod(parent.c_str(), 0755);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(FileBytes(path), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"state.qxs"});
}
#endif

TEST_F(SaveStateTest, LoadOfAMissingFileStopsTheMachine)
{
    UseStatePath(::testing::TempDir() + "quorix-no-such-state.qxs");
    PrepareTarget();
    m_Target.LoadState();
    EXPECT_EQ(g_Host.warnings, std::vector<std::string>{OPEN_FAILED});
    EXPECT_EQ(DifferingFields(m_Target, Stopped(m_Before)), "");
}

class ShortStateFileTest : public SaveStateTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(ShortStateFileTest, LoadWarnsAndStopsTheMachine)
{
    std::vector<uint8_t> file = SavedFile();
    file.resize(GetParam());
    PrepareTarget();
    LoadBytes(file);
    EXPECT_EQ(g_Host.warnings, std::vector<std::string>{READ_FAILED});
    EXPECT_EQ(DifferingFields(m_Target, Stopped(m_Before)), "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShortStateFileTest, ::testing::Values(0, 1, MAGIC_SIZE - 1));

TEST_F(SaveStateTest, LoadWithWrongMagicStopsTheMachine)
{
    std::vector<uint8_t> file = SavedFile();
    file[0] = '?';
    PrepareTarget();
    LoadBytes(file);
    EXPECT_EQ(g_Host.warnings, std::vector<std::string>{UNKNOWN_FILE});
    EXPECT_EQ(DifferingFields(m_Target, Stopped(m_Before)), "");
}

TEST_F(SaveStateTest, LoadOfOnlyTheMagicCountsZero)
{
    PrepareTarget();
    LoadBytes(std::vector<uint8_t>(StateLayout::MAGIC, StateLayout::MAGIC + MAGIC_SIZE));
    EXPECT_EQ(g_Host.warnings, std::vector<std::string>{"Konnte nicht aus der Datei lesen! (checksum = 0)"});
    EXPECT_EQ(DifferingFields(m_Target, Stopped(m_Before)), "");
}

// The fields up to the cut come from the file, the one at the cut partly.
TEST_F(SaveStateTest, LoadCutAt12000LoadsUpToTheCut)
{
    const size_t cut = 12000;
    std::vector<uint8_t> file = SavedFile();
    file.resize(cut);
    PrepareTarget();
    LoadBytes(file);
    EXPECT_EQ(g_Host.warnings, std::vector<std::string>{"Konnte nicht aus der Datei lesen! (checksum = 11996)"});

    CMachine expected = Stopped(m_Before);
    expected.m_ProgramSize = m_Saved.m_ProgramSize;
    expected.m_Halted = m_Saved.m_Halted;
    expected.m_ExtendedMode = m_Saved.m_ExtendedMode;
    expected.m_Redraw = m_Saved.m_Redraw;
    expected.m_DelayTimer = m_Saved.m_DelayTimer;
    expected.m_SoundTimer = m_Saved.m_SoundTimer;
    expected.m_I = m_Saved.m_I;
    memcpy(expected.m_V, m_Saved.m_V, sizeof(expected.m_V));
    memcpy(expected.m_HpFlags, m_Saved.m_HpFlags, sizeof(expected.m_HpFlags));
    memcpy(expected.m_Display, m_Saved.m_Display, sizeof(expected.m_Display));
    const size_t memoryLoaded = cut - At(StateLayout::MEMORY);
    memcpy(expected.m_Memory, m_Saved.m_Memory, memoryLoaded);
    EXPECT_EQ(DifferingFields(m_Target, expected), "");
    EXPECT_NE(m_Target.m_Memory[memoryLoaded], m_Saved.m_Memory[memoryLoaded]);
}

// One byte of m_ProgramSize is no program size: the machine stays stopped.
TEST_F(SaveStateTest, LoadCutInsideTheProgramSizeLeavesNoProgram)
{
    std::vector<uint8_t> file = SavedFile();
    file.resize(At(StateLayout::PROGRAM_SIZE, 1));
    PrepareTarget();
    m_Target.m_Paused = 0;
    m_Before.m_Paused = 0;
    LoadBytes(file);
    EXPECT_EQ(g_Host.warnings, std::vector<std::string>{"Konnte nicht aus der Datei lesen! (checksum = 1)"});
    EXPECT_EQ(DifferingFields(m_Target, Stopped(m_Before)), "");
    const CMachine loaded = m_Target;
    EXPECT_FALSE(m_Target.Step());
    EXPECT_EQ(DifferingFields(m_Target, loaded), "");
}

TEST_F(SaveStateTest, LoadIgnoresBytesAfterTheState)
{
    std::vector<uint8_t> file = SavedFile();
    file.insert(file.end(), 100, 0xFF);
    PrepareTarget();
    LoadBytes(file);
    EXPECT_TRUE(g_Host.warnings.empty());
    CMachine expected = m_Saved;
    expected.m_Paused = 1;
    EXPECT_EQ(DifferingFields(m_Target, expected), "");
}

struct RangeCase {
    const char* name;
    StateLayout::FieldIndex field;
    std::vector<uint8_t> bytes;
    bool accepted;
};

void PrintTo(const RangeCase& c, std::ostream* out)
{
    *out << c.name;
}

class StateRangeTest : public SaveStateTest, public ::testing::WithParamInterface<RangeCase> {};

// Out-of-range values refuse the whole file before any field changes.
TEST_P(StateRangeTest, LoadChecksTheLimits)
{
    const RangeCase& c = GetParam();
    std::vector<uint8_t> file = SavedFile();
    for (size_t i = 0; i < c.bytes.size(); ++i) {
        file[At(c.field, i)] = c.bytes[i];
    }
    PrepareTarget();
    LoadBytes(file);
    if (c.accepted) {
        EXPECT_TRUE(g_Host.warnings.empty());
        EXPECT_EQ(ExpectedStateFile(m_Target), file);
    } else {
        EXPECT_EQ(g_Host.warnings, std::vector<std::string>{INVALID_STATE});
        EXPECT_EQ(DifferingFields(m_Target, Stopped(m_Before)), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Limits, StateRangeTest,
    ::testing::Values(RangeCase{"ProgramSize3584", StateLayout::PROGRAM_SIZE, {0x00, 0x0E}, true},
                      RangeCase{"ProgramSize3585", StateLayout::PROGRAM_SIZE, {0x01, 0x0E}, false},
                      RangeCase{"ProgramSize65535", StateLayout::PROGRAM_SIZE, {0xFF, 0xFF}, false},
                      RangeCase{"KeyRegister15", StateLayout::KEY_REGISTER, {15}, true},
                      RangeCase{"KeyRegister16", StateLayout::KEY_REGISTER, {16}, false},
                      RangeCase{"StackPointer16", StateLayout::SP, {16}, true},
                      RangeCase{"StackPointer17", StateLayout::SP, {17}, false},
                      RangeCase{"StackPointer255", StateLayout::SP, {255}, false}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

TEST_F(SaveStateTest, TruncatedFileWithAnInvalidArrivedFieldIsRefused)
{
    std::vector<uint8_t> file = SavedFile();
    file[At(StateLayout::SP)] = 17;
    file.resize(At(StateLayout::SP, 1));
    PrepareTarget();
    LoadBytes(file);
    EXPECT_EQ(g_Host.warnings, std::vector<std::string>{INVALID_STATE});
    EXPECT_EQ(DifferingFields(m_Target, Stopped(m_Before)), "");
}

// A value after the cut never arrives, so it cannot be out of range.
TEST_F(SaveStateTest, TruncatedFileCutBeforeTheInvalidFieldLoads)
{
    std::vector<uint8_t> file = SavedFile();
    file[At(StateLayout::SP)] = 17;
    file.resize(At(StateLayout::SP));
    PrepareTarget();
    LoadBytes(file);
    EXPECT_EQ(g_Host.warnings, std::vector<std::string>{std::string(READ_FAILED) + " (checksum = " +
                                                         std::to_string(At(StateLayout::SP) - MAGIC_SIZE) + ")"});
    EXPECT_EQ(m_Target.m_SP, m_Before.m_SP);
    EXPECT_EQ(m_Target.m_PC, m_Saved.m_PC);
}

// Every load seeds the generator of CXNN with the host's time first, also one
// that fails.
TEST_F(SaveStateTest, LoadSeedsTheGeneratorWithTheHostTimeWhateverTheOutcome)
{
    std::vector<uint8_t> wrongMagic = SavedFile();
    wrongMagic[0] = '?';
    std::vector<uint8_t> outOfRange = SavedFile();
    outOfRange[At(StateLayout::SP)] = 17;
    std::vector<uint8_t> cut = SavedFile();
    cut.resize(12000);
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        bool missing;
        size_t warnings;
    } cases[] = {
        {"a whole state", SavedFile(), false, 0},
        {"a missing file", {}, true, 1},
        {"a file of 3 bytes", {'!', 'S', 'X'}, false, 1},
        {"a wrong magic", wrongMagic, false, 1},
        {"a value out of range", outOfRange, false, 1},
        {"a cut file", cut, false, 1},
    };
    std::time_t seed = 5000;
    for (const auto& c : cases) {
        ResetHost();
        if (c.missing) {
            UseStatePath(::testing::TempDir() + "quorix-no-such-state.qxs");
        } else {
            UseStatePath(m_File.Path());
            m_File.Write(c.file);
        }
        srand(1);
        g_Host.seedTime = ++seed;
        m_Target.LoadState();
        EXPECT_EQ(g_Host.warnings.size(), c.warnings) << c.what;
        EXPECT_EQ(g_Host.seedReads, 1) << c.what;
        const std::vector<int> drawn = NextRandomNumbers();
        EXPECT_EQ(drawn, RandomNumbersAfterSeed(static_cast<unsigned>(seed))) << c.what;
    }
}

// A state that points past memory loads and runs within the 4096 bytes.
TEST_F(SaveStateTest, LoadedAddressesBeyondMemoryStayInBounds)
{
    CMachine saved;
    LoadWords(saved, {0xFF65}, 0xFFF);
    saved.m_PC = 0xFFFF;
    saved.m_I = 0xFFF8;
    saved.m_SP = 16;
    saved.SaveState();
    PrepareTarget();
    m_Target.m_Paused = 0;
    m_Target.LoadState();
    ASSERT_TRUE(g_Host.warnings.empty());
    m_Target.Step();
    EXPECT_EQ(m_Target.m_PC, 0x0001);
    EXPECT_EQ(m_Target.m_V[0], saved.m_Memory[0xFF8]);
    EXPECT_EQ(m_Target.m_V[15], saved.m_Memory[0x007]);
}

// The machine block after the 12386 bytes: written where the machine is not
// the default one, read back as the machine the state was saved on.

using StateLayout::BlockBytes;
using StateLayout::MachineBlock;

// Stores 7 into the last byte of its own image, as programs keep their
// variables beside their code: the image in memory is no longer the known one.
const std::vector<uint8_t> WRITER_IMAGE = ImageOf({0x6007, 0xA208, 0xF055, 0x1206, 0x0000});
const std::vector<uint8_t> OTHER_IMAGE = ImageOf({0x6002, 0x1202});
const std::vector<uint8_t> DEFAULT_RULES_IMAGE = ImageOf({0x6003, 0x1202});
const std::vector<uint8_t> UNKNOWN_IMAGE = ImageOf({0x6004, 0x1202});

constexpr uint32_t WRITER_SPEED = 200;
constexpr int32_t SETTINGS_SPEED = 15;

// The rules with one of them set to a value.
Quirks With(Quirks rules, uint8_t Quirks::*rule, uint8_t value)
{
    rules.*rule = value;
    return rules;
}

const Quirks& SetRules(const char* name)
{
    const QuirkPlatform* platform = FindQuirkPlatform(name);
    EXPECT_NE(platform, nullptr) << name;
    return platform != nullptr ? platform->quirks : DEFAULT_QUIRKS;
}

// The rules, speed and name of the machine as a block shows them.
MachineBlock InForce(const CMachine& machine)
{
    return {machine.m_Quirks, static_cast<uint8_t>(machine.RulesByHand() ? 1 : 0),
            static_cast<uint32_t>(machine.OpcodesPerTick(g_Settings.opcodesPerTick)), machine.RulesName()};
}

std::string Describe(const MachineBlock& block)
{
    return DescribeQuirks(block.rules) + "byHand=" + std::to_string(block.flags) +
           " speed=" + std::to_string(block.speed) + " name=" + block.name;
}

enum class Image { WRITER, OTHER, DEFAULT_RULES, UNKNOWN };

class MachineBlockTest : public SaveStateTest {
protected:
    void SetUp() override
    {
        SaveStateTest::SetUp();
        g_Settings.opcodesPerTick = SETTINGS_SPEED;
        m_Roms[0].Write(WRITER_IMAGE);
        m_Roms[1].Write(OTHER_IMAGE);
        m_Roms[2].Write(DEFAULT_RULES_IMAGE);
        m_Roms[3].Write(UNKNOWN_IMAGE);
    }

    const char* Rom(Image image) const { return m_Roms[static_cast<int>(image)].Path().c_str(); }

    // A machine as the shell starts it with this [Platform] choice, the image
    // loaded and a few instructions run.
    CMachine Ran(const QuirkChoice& choice, Image image) const
    {
        CMachine machine = Started(choice);
        machine.LoadRom(Rom(image));
        machine.Run(3);
        return machine;
    }

    static CMachine Started(const QuirkChoice& choice)
    {
        CMachine machine;
        machine.m_QuirkChoice = choice;
        machine.m_Quirks = ResolveQuirks(choice);
        return machine;
    }

    // The state of the writer run under the table's rules and speed.
    std::vector<uint8_t> WriterState()
    {
        CMachine saver = Ran(NO_QUIRK_CHOICE, Image::WRITER);
        saver.SaveState();
        return m_File.Read();
    }

    TempFile m_Roms[4] = {TempFile(".ch8"), TempFile(".ch8"), TempFile(".ch8"), TempFile(".ch8")};
    TestProgramTable m_Table{{EntryOf(WRITER_IMAGE, OTHER_QUIRKS, WRITER_SPEED, KnownSource::Quorix),
                              EntryOf(OTHER_IMAGE, MIXED_QUIRKS, 30, KnownSource::Archive),
                              EntryOf(DEFAULT_RULES_IMAGE, DEFAULT_QUIRKS, 100, KnownSource::Database)}};
};

// The premise: the writer changes its own image, and so is not recognised
// from a state's memory; only the block can bring its machine back.
TEST_F(MachineBlockTest, TheWriterIsNoLongerTheKnownImageOnceItRan)
{
    CMachine machine = Ran(NO_QUIRK_CHOICE, Image::WRITER);
    ASSERT_NE(machine.m_KnownProgram, nullptr);
    EXPECT_EQ(machine.m_Memory[0x208], 7);
    EXPECT_EQ(RecognizeProgram(machine.m_Memory + PROGRAM_START, machine.m_ProgramSize), nullptr);
}

struct SaveCase {
    const char* name;
    std::vector<const char*> settings;  // [Platform] of the saving machine
    Image image;
    int32_t speedChosen;  // in Optionen before the save, 0: none
    bool block;
    MachineBlock expected;
};

void PrintTo(const SaveCase& c, std::ostream* out)
{
    *out << c.name;
}

class SaveBlockTest : public MachineBlockTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveBlockTest, BlockOnlyWhereTheMachineIsNotTheDefaultOne)
{
    const SaveCase& c = GetParam();
    QuirkChoice choice = NO_QUIRK_CHOICE;
    for (const char* setting : c.settings) {
        ASSERT_EQ(ParseQuirkSetting(setting, choice), QuirkSettingResult::Ok) << setting;
    }
    CMachine saver = Ran(choice, c.image);
    if (c.speedChosen > 0) {
        g_Settings.opcodesPerTick = c.speedChosen;
        saver.ChooseOpcodesPerTick(SETTINGS_SPEED, c.speedChosen);
    }
    const CMachine before = saver;
    saver.SaveState();
    EXPECT_TRUE(g_Host.warnings.empty());
    EXPECT_EQ(DifferingFields(saver, before), "");
    std::vector<uint8_t> expected = ExpectedStateFile(saver);
    if (c.block) {
        const std::vector<uint8_t> block = BlockBytes(c.expected);
        expected.insert(expected.end(), block.begin(), block.end());
    }
    const std::vector<uint8_t> file = m_File.Read();
    EXPECT_EQ(file.size(), expected.size());
    EXPECT_TRUE(file == expected);
}

INSTANTIATE_TEST_SUITE_P(
    Machines, SaveBlockTest,
    ::testing::Values(
        SaveCase{"DefaultMachine", {}, Image::UNKNOWN, 0, false, {}},
        SaveCase{"KnownProgram", {}, Image::WRITER, 0, true, {OTHER_QUIRKS, 0, WRITER_SPEED, "quorix"}},
        SaveCase{"KnownProgramWithARuleByHand",
                 {"logic=0"},
                 Image::WRITER,
                 0,
                 true,
                 {With(OTHER_QUIRKS, &Quirks::logic, 0), 1, WRITER_SPEED, "quorix"}},
        SaveCase{"ASetOverAKnownProgram", {"platform=default"}, Image::WRITER, 0, true,
                 {DEFAULT_QUIRKS, 0, WRITER_SPEED, "default"}},
        SaveCase{"ASetByHand", {"platform=chip48"}, Image::UNKNOWN, 0, true, {SetRules("chip48"), 0, 0, "chip48"}},
        SaveCase{"RulesByHand", {"wrap=0", "vblank=1"}, Image::UNKNOWN, 0, true,
                 {With(With(DEFAULT_QUIRKS, &Quirks::wrap, 0), &Quirks::vblank, 1), 1, 0, "default"}},
        SaveCase{"ARuleByHandAtQuorixOwnValue", {"shift=1"}, Image::UNKNOWN, 0, false, {}},
        SaveCase{"KnownSpeedOverriddenByHand", {}, Image::WRITER, 40, true, {OTHER_QUIRKS, 0, 0, "quorix"}},
        SaveCase{"KnownSpeedUnderQuorixOwnRules", {}, Image::DEFAULT_RULES, 0, true,
                 {DEFAULT_QUIRKS, 0, 100, "database"}},
        SaveCase{"KnownSpeedUnderQuorixOwnRulesOverriddenByHand", {}, Image::DEFAULT_RULES, 40, false, {}},
        SaveCase{"RecognitionOff", {"recognize=0"}, Image::WRITER, 0, false, {}}),
    [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

// A few bytes of the block read straight from the file, against the layout.
TEST_F(MachineBlockTest, SaveWritesTheBlockAtItsOffsets)
{
    const std::vector<uint8_t> file = WriterState();
    ASSERT_EQ(file.size(), FILE_SIZE + 37);
    const uint8_t* block = file.data() + FILE_SIZE;
    EXPECT_EQ(std::string(block, block + 4), "!BXQ");
    EXPECT_EQ(std::vector<uint8_t>(block + 4, block + 10), (std::vector<uint8_t>{29, 0, 0, 0, 1, 0}));
    EXPECT_EQ(std::string(block + 10, block + 14), "RULE");
    EXPECT_EQ(std::vector<uint8_t>(block + 14, block + 18), (std::vector<uint8_t>{19, 0, 0, 0}));
    // OTHER_QUIRKS in the order of the rule table, no flags, 200, the name.
    EXPECT_EQ(std::vector<uint8_t>(block + 18, block + 31),
              (std::vector<uint8_t>{0, 0, 1, 0, 1, 1, 1, 0, 200, 0, 0, 0, 6}));
    EXPECT_EQ(std::string(block + 31, block + 37), "quorix");
}

struct LoadCase {
    const char* name;
    std::vector<const char*> settings;  // [Platform] of the loading machine
    int image;                          // loaded before the state: an Image, or -1 for none
    MachineBlock expected;              // as InForce shows it
};

void PrintTo(const LoadCase& c, std::ostream* out)
{
    *out << c.name;
}

class LoadBlockTest : public MachineBlockTest, public ::testing::WithParamInterface<LoadCase> {};

// The writer's state resumes on its machine wherever it is loaded; what the
// user set by hand at the load wins as over a known image's entry.
TEST_P(LoadBlockTest, StateResumesOnTheMachineItWasSavedOn)
{
    const LoadCase& c = GetParam();
    CMachine saver = Ran(NO_QUIRK_CHOICE, Image::WRITER);
    saver.SaveState();
    QuirkChoice choice = NO_QUIRK_CHOICE;
    for (const char* setting : c.settings) {
        ASSERT_EQ(ParseQuirkSetting(setting, choice), QuirkSettingResult::Ok) << setting;
    }
    CMachine loaded = Started(choice);
    if (c.image >= 0) {
        loaded.LoadRom(Rom(static_cast<Image>(c.image)));
    }
    EXPECT_EQ(loaded.LoadState(), StateLoadResult::Loaded);
    EXPECT_TRUE(g_Host.warnings.empty());
    EXPECT_EQ(DifferingFields(loaded, saver), "");
    EXPECT_EQ(loaded.m_KnownProgram, nullptr);
    EXPECT_EQ(Describe(InForce(loaded)), Describe(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Loads, LoadBlockTest,
    ::testing::Values(
        LoadCase{"Alone", {}, -1, {OTHER_QUIRKS, 0, WRITER_SPEED, "quorix"}},
        LoadCase{"OverTheSameRom", {}, static_cast<int>(Image::WRITER), {OTHER_QUIRKS, 0, WRITER_SPEED, "quorix"}},
        LoadCase{"OverAnotherKnownRom", {}, static_cast<int>(Image::OTHER), {OTHER_QUIRKS, 0, WRITER_SPEED, "quorix"}},
        LoadCase{"OverAnUnknownRom", {}, static_cast<int>(Image::UNKNOWN), {OTHER_QUIRKS, 0, WRITER_SPEED, "quorix"}},
        LoadCase{"WithRecognitionOff", {"recognize=0"}, -1, {OTHER_QUIRKS, 0, WRITER_SPEED, "quorix"}},
        LoadCase{"UnderARuleByHand", {"logic=0"}, -1,
                 {With(OTHER_QUIRKS, &Quirks::logic, 0), 1, WRITER_SPEED, "quorix"}},
        LoadCase{"UnderASetByHand", {"platform=superchip"}, -1, {SetRules("superchip"), 0, WRITER_SPEED, "superchip"}},
        LoadCase{"UnderASetAndARuleByHand",
                 {"platform=superchip", "vblank=1"},
                 static_cast<int>(Image::OTHER),
                 {With(SetRules("superchip"), &Quirks::vblank, 1), 1, WRITER_SPEED, "superchip"}}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

// A speed chosen in Optionen after the load replaces the state's, until the
// next load; the rules stay.
TEST_F(MachineBlockTest, ASpeedChosenAfterTheLoadWinsUntilTheNextLoad)
{
    WriterState();
    CMachine loaded = Started(NO_QUIRK_CHOICE);
    loaded.LoadState();
    g_Settings.opcodesPerTick = 40;
    loaded.ChooseOpcodesPerTick(SETTINGS_SPEED, 40);
    EXPECT_EQ(Describe(InForce(loaded)), Describe({OTHER_QUIRKS, 0, 40, "quorix"}));
    loaded.Reset();
    EXPECT_EQ(loaded.OpcodesPerTick(g_Settings.opcodesPerTick), 40);
    loaded.LoadState();
    EXPECT_EQ(loaded.OpcodesPerTick(g_Settings.opcodesPerTick), static_cast<int32_t>(WRITER_SPEED));
}

// The rules set by hand when the state was saved come back as such, its "+";
// a set named at the load replaces them, and its + with them.
TEST_F(MachineBlockTest, RulesSetByHandWhenSavedAreSoAfterTheLoad)
{
    CMachine saver = Ran(ChoiceOf({"platform=chip48", "wrap=1"}), Image::UNKNOWN);
    saver.SaveState();
    const MachineBlock saved = {With(SetRules("chip48"), &Quirks::wrap, 1), 1, SETTINGS_SPEED, "chip48"};
    ASSERT_EQ(Describe(InForce(saver)), Describe(saved));
    CMachine alone = Started(NO_QUIRK_CHOICE);
    alone.LoadState();
    EXPECT_EQ(Describe(InForce(alone)), Describe(saved));
    CMachine underASet = Started(ChoiceOf({"platform=modernChip8"}));
    underASet.LoadState();
    EXPECT_EQ(Describe(InForce(underASet)), Describe({SetRules("modernChip8"), 0, SETTINGS_SPEED, "modernChip8"}));
}

// The block's rules belong to the state's program: the next load that
// brings none gives the user's rules back, as after a recognised image.
TEST_F(MachineBlockTest, TheNextLoadWithoutRulesOfItsOwnGivesTheUserRulesBack)
{
    const std::vector<uint8_t> withBlock = WriterState();
    CMachine defaultMachine = Ran(NO_QUIRK_CHOICE, Image::UNKNOWN);
    defaultMachine.SaveState();
    const std::vector<uint8_t> withoutBlock = m_File.Read();
    ASSERT_EQ(withoutBlock.size(), FILE_SIZE);

    const QuirkChoice choice = ChoiceOf({"jump=1"});
    const MachineBlock user = {ResolveQuirks(choice), 1, SETTINGS_SPEED, "default"};
    struct {
        const char* name;
        std::function<void(CMachine&)> load;
    } const nexts[] = {
        {"an unknown image", [this](CMachine& m) { m.LoadRom(Rom(Image::UNKNOWN)); }},
        {"a state without a block", [this, &withoutBlock](CMachine& m) { m_File.Write(withoutBlock); m.LoadState(); }},
        {"a state that cannot be opened", [](CMachine& m) {
             UseStatePath(::testing::TempDir() + "quorix-no-such-state.qxs");
             m.LoadState();
         }},
    };
    for (const auto& next : nexts) {
        UseStatePath(m_File.Path());
        m_File.Write(withBlock);
        CMachine machine = Started(choice);
        machine.LoadState();
        ASSERT_EQ(machine.m_Quirks.jump, 1);
        ASSERT_EQ(machine.m_Quirks.shift, 0) << "the block's rules under the choice";
        next.load(machine);
        EXPECT_EQ(Describe(InForce(machine)), Describe(user)) << next.name;
    }
}

// Every name that a block may give survives a save and a load into a
// machine that recognises nothing: the named sets and the three sources.
TEST_F(MachineBlockTest, EveryNameOfTheRulesSurvivesASaveAndALoad)
{
    for (int index = 0; index < QUIRK_PLATFORM_COUNT; ++index) {
        const QuirkPlatform& platform = QUIRK_PLATFORMS[index];
        const std::string setting = std::string("platform=") + platform.name;
        // The writer's speed makes a block of every set, Quorix's own too.
        CMachine saver = Ran(ChoiceOf({setting.c_str()}), Image::WRITER);
        saver.SaveState();
        CMachine loaded = Started(ChoiceOf({"recognize=0"}));
        loaded.LoadState();
        EXPECT_EQ(Describe(InForce(loaded)), Describe({platform.quirks, 0, WRITER_SPEED, platform.name}));
    }
    const struct {
        Image image;
        MachineBlock expected;
    } sources[] = {
        {Image::WRITER, {OTHER_QUIRKS, 0, WRITER_SPEED, "quorix"}},
        {Image::OTHER, {MIXED_QUIRKS, 0, 30, "archive"}},
        {Image::DEFAULT_RULES, {DEFAULT_QUIRKS, 0, 100, "database"}},
    };
    for (const auto& source : sources) {
        Ran(NO_QUIRK_CHOICE, source.image).SaveState();
        CMachine loaded = Started(ChoiceOf({"recognize=0"}));
        loaded.LoadState();
        EXPECT_EQ(Describe(InForce(loaded)), Describe(source.expected));
    }
}

struct DamageCase {
    const char* name;
    std::function<void(std::vector<uint8_t>& block)> damage;
};

void PrintTo(const DamageCase& c, std::ostream* out)
{
    *out << c.name;
}

class DamagedBlockTest : public MachineBlockTest, public ::testing::WithParamInterface<DamageCase> {};

// A damaged block refuses the whole file as a short read does, before any
// field is taken from it: the keys released, the machine stopped, its rules
// as they were.
TEST_P(DamagedBlockTest, LoadWarnsAndStopsTheMachine)
{
    std::vector<uint8_t> file = WriterState();
    std::vector<uint8_t> block(file.begin() + FILE_SIZE, file.end());
    file.resize(FILE_SIZE);
    GetParam().damage(block);
    file.insert(file.end(), block.begin(), block.end());
    PrepareTarget();
    m_Target.m_Quirks = MIXED_QUIRKS;
    m_Before = m_Target;
    m_File.Write(file);
    EXPECT_EQ(m_Target.LoadState(), StateLoadResult::DamagedBlock);
    // The count of the bytes read after the magic: the fields, and the block
    // up to one byte past the longest.
    const size_t read = FILE_SIZE - MAGIC_SIZE + std::min(block.size(), StateLayout::BLOCK_MAX_SIZE + 1);
    EXPECT_EQ(g_Host.warnings,
              std::vector<std::string>{"Konnte nicht aus der Datei lesen! (checksum = " + std::to_string(read) + ")"});
    EXPECT_EQ(DifferingFields(m_Target, Stopped(m_Before)), "");
    EXPECT_EQ(Describe(InForce(m_Target)), Describe({MIXED_QUIRKS, 0, SETTINGS_SPEED, "default"}));
    EXPECT_FALSE(m_Target.Step());
}

// A uint32 into the block.
void Put32(std::vector<uint8_t>& block, size_t at, uint32_t value)
{
    StateLayout::PutLittleEndian(block, at, value, 4);
}

// The block's length and the RULE part's, after bytes were added or taken.
void FixLengths(std::vector<uint8_t>& block)
{
    Put32(block, StateLayout::BLOCK_LENGTH_AT, static_cast<uint32_t>(block.size() - StateLayout::BLOCK_VERSION_AT));
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedBlockTest,
    ::testing::Values(
        DamageCase{"CutByOneByte", [](std::vector<uint8_t>& b) { b.pop_back(); }},
        DamageCase{"CutAfterTheMagic", [](std::vector<uint8_t>& b) { b.resize(4); }},
        DamageCase{"OneByteTooLong", [](std::vector<uint8_t>& b) { b.push_back(0); }},
        DamageCase{"FarTooLong", [](std::vector<uint8_t>& b) { b.resize(5000, 0x55); }},
        DamageCase{"LengthOfAllOnes",
                   [](std::vector<uint8_t>& b) { Put32(b, StateLayout::BLOCK_LENGTH_AT, 0xFFFFFFFF); }},
        DamageCase{"UnknownVersion", [](std::vector<uint8_t>& b) { b[StateLayout::BLOCK_VERSION_AT] = 2; }},
        DamageCase{"VersionZero", [](std::vector<uint8_t>& b) { b[StateLayout::BLOCK_VERSION_AT] = 0; }},
        DamageCase{"RuleValue2", [](std::vector<uint8_t>& b) { b[StateLayout::RULE_RULES_AT + 3] = 2; }},
        DamageCase{"OtherFlagBit", [](std::vector<uint8_t>& b) { b[StateLayout::RULE_FLAGS_AT] = 2; }},
        DamageCase{"SpeedPastTheSignedRange",
                   [](std::vector<uint8_t>& b) { Put32(b, StateLayout::RULE_SPEED_AT, 0x80000000); }},
        DamageCase{"UnknownName", [](std::vector<uint8_t>& b) { b[StateLayout::RULE_NAME_AT] = 'Q'; }},
        DamageCase{"NameEndingEarly", [](std::vector<uint8_t>& b) { b.back() = '\0'; }},
        DamageCase{"ForeignPlatformName",
                   [](std::vector<uint8_t>& b) { memcpy(&b[StateLayout::RULE_NAME_AT], "chip8x", 6); }},
        DamageCase{"NameLengthBeyondThePart", [](std::vector<uint8_t>& b) { b[StateLayout::RULE_NAME_SIZE_AT] = 7; }},
        DamageCase{"EmptyName",
                   [](std::vector<uint8_t>& b) {
                       b.resize(StateLayout::RULE_NAME_AT);
                       b[StateLayout::RULE_NAME_SIZE_AT] = 0;
                       Put32(b, StateLayout::RULE_LENGTH_AT, 13);
                       FixLengths(b);
                   }},
        DamageCase{"NameOf32Bytes",
                   [](std::vector<uint8_t>& b) {
                       b.resize(StateLayout::RULE_NAME_AT);
                       b.insert(b.end(), 32, 'a');
                       b[StateLayout::RULE_NAME_SIZE_AT] = 32;
                       Put32(b, StateLayout::RULE_LENGTH_AT, 13 + 32);
                       FixLengths(b);
                   }},
        DamageCase{"PartLengthOneShort", [](std::vector<uint8_t>& b) { --b[StateLayout::RULE_LENGTH_AT]; }},
        DamageCase{"PartLengthOneLong", [](std::vector<uint8_t>& b) { ++b[StateLayout::RULE_LENGTH_AT]; }},
        DamageCase{"UnknownPart", [](std::vector<uint8_t>& b) { b[StateLayout::RULE_TAG_AT + 3] = 'F'; }},
        DamageCase{"RulePartTwice",
                   [](std::vector<uint8_t>& b) {
                       const std::vector<uint8_t> part(b.begin() + StateLayout::RULE_TAG_AT, b.end());
                       b.insert(b.end(), part.begin(), part.end());
                       FixLengths(b);
                   }},
        DamageCase{"UnknownPartAfterTheRules",
                   [](std::vector<uint8_t>& b) {
                       b.insert(b.end(), {'X', 'O', 'C', 'H', 0, 0, 0, 0});
                       FixLengths(b);
                   }},
        DamageCase{"NoPart",
                   [](std::vector<uint8_t>& b) {
                       b.resize(StateLayout::RULE_TAG_AT);
                       FixLengths(b);
                   }},
        DamageCase{"PartHeaderCut",
                   [](std::vector<uint8_t>& b) {
                       b.resize(StateLayout::RULE_TAG_AT + 6);
                       FixLengths(b);
                   }}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// Bytes after the 12386 that do not begin with the block's magic load as
// ever: the state as saved, its memory recognised as today.
TEST_F(MachineBlockTest, BytesWithoutTheMagicAfterTheStateAreIgnored)
{
    const std::vector<uint8_t> tails[] = {
        {0x00},
        {'!', 'B', 'X'},
        {'!', 'B', 'X', 'q', 29, 0, 0, 0, 1, 0},
        {'X', 'Y', 'Z', 'W', 1, 2, 3},
        std::vector<uint8_t>(100, 0xFF),
    };
    for (const std::vector<uint8_t>& tail : tails) {
        ResetHost();
        g_Settings.opcodesPerTick = SETTINGS_SPEED;
        UseStatePath(m_File.Path());
        std::vector<uint8_t> file = SavedFile();
        file.insert(file.end(), tail.begin(), tail.end());
        PrepareTarget();
        m_Target.m_Quirks = MIXED_QUIRKS;
        m_File.Write(file);
        EXPECT_EQ(m_Target.LoadState(), StateLoadResult::Loaded) << tail.size();
        EXPECT_TRUE(g_Host.warnings.empty()) << tail.size();
        CMachine expected = m_Saved;
        expected.m_Paused = 1;
        EXPECT_EQ(DifferingFields(m_Target, expected), "") << tail.size();
        EXPECT_EQ(Describe(InForce(m_Target)), Describe({MIXED_QUIRKS, 0, SETTINGS_SPEED, "default"}));
    }

    // The default machine's state of a known image: recognised from its memory.
    CMachine saver = Started(NO_QUIRK_CHOICE);
    saver.m_QuirkChoice.recognize = 0;
    saver.LoadRom(Rom(Image::OTHER));
    saver.SaveState();
    std::vector<uint8_t> file = m_File.Read();
    ASSERT_EQ(file.size(), FILE_SIZE);
    file.insert(file.end(), {'!', 'B', 'X'});
    m_File.Write(file);
    CMachine loaded = Started(NO_QUIRK_CHOICE);
    loaded.LoadState();
    EXPECT_EQ(Describe(InForce(loaded)), Describe({MIXED_QUIRKS, 0, 30, "archive"}));
}

#ifndef _WIN32
// A disk that fills inside the block: the warning counts the bytes that
// reached the file, the block's too.
TEST_F(MachineBlockTest, SaveWarnsWithTheBytesOfTheBlockThatReachedTheFile)
{
    const CMachine saver = Ran(NO_QUIRK_CHOICE, Image::WRITER);
    TempFolder folder("quorix_states");
    UseStatePath(folder.Path("state.qxs"));
    EXPECT_EQ(SaveUnderFileSizeLimit(saver, FILE_SIZE + 10),
              "Konnte Datei nicht schreiben! (checksum = " + std::to_string(FILE_SIZE + 10) + ")\n");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{});
}
#endif

} // namespace
