// The files quorix-run writes whole (--png, --diff-png, --gif, --state,
// --trace): a write that fails keeps the file that was there and leaves no
// other file behind, a signal that ends the tool too; the file put in place
// keeps the mode and group of the one it replaces; a target that is no
// regular file is written directly and stays. The tool runs with SIGXFSZ at
// its default, as a shell starts it: it ignores the signal itself.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "FileBytes.h"
#include "FileSizeLimit.h"
#include "TempFolder.h"

namespace {

// Bytes that no output of quorix-run could be.
std::vector<uint8_t> EarlierBytes()
{
    std::vector<uint8_t> bytes(3000);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    }
    return bytes;
}

struct RunResult {
    int status = -1;
    int signal = 0;  // the signal that ended the tool
    std::string out;
    std::string err;
    std::string fifo;  // what arrived through the named pipe, when one was given
};

// Runs quorix-run with the arguments under a file size limit, after inChild
// in the child process. With a fifo, the bytes written into that named pipe
// are read while the program runs.
RunResult RunTool(const std::vector<std::string>& arguments, rlim_t fileSizeLimit,
                  const std::function<void()>& inChild = {}, const std::string& fifo = "")
{
    RunResult result;
    const auto run = [&arguments, &inChild] {
        if (inChild) {
            inChild();
        }
        std::vector<char*> argv;
        std::string program = QUORIX_RUN;
        argv.push_back(program.data());
        std::vector<std::string> copies = arguments;
        for (std::string& argument : copies) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        return 121;
    };
    const auto readFifo = [&fifo, &result] {
        const int descriptor = open(fifo.c_str(), O_RDONLY);
        if (descriptor >= 0) {
            result.fifo = ReadUntilEnd(descriptor);
        } else {
            ADD_FAILURE() << "cannot read " << fifo << ": " << strerror(errno);
        }
    };
    const LimitedChild child = RunUnderFileSizeLimit(
        fileSizeLimit, run, fifo.empty() ? std::function<void()>() : readFifo, FileSizeSignal::Default);
    result.status = child.status;
    result.signal = child.signal;
    result.out = child.out;
    result.err = child.err;
    return result;
}

// Writes a program into the folder that clears the screen, draws the glyph 0
// at 8, 4 and loops; returns its path.
std::string WriteGlyphRom(const TempFolder& folder)
{
    const std::string path = folder.Path("glyph.ch8");
    WriteFileBytes(path, {0x00, 0xE0, 0x6A, 0x08, 0x6B, 0x04, 0xD0, 0x05, 0xDA, 0xB5, 0x12, 0x0A});
    return path;
}

struct OutputCase {
    const char* name;
    const char* option;      // the option that names the output
    const char* file;        // the output's name in the folder
    // What the run prints on stderr when the output cannot be written; %s is
    // the output's path.
    const char* failure;
    // What it prints when the output cannot be made at all: the output's path,
    // then the reason, where the message gives one.
    const char* refused;
};

void PrintTo(const OutputCase& c, std::ostream* out)
{
    *out << c.name;
}

class QuorixRunOutputTest : public ::testing::TestWithParam<OutputCase> {
protected:
    void SetUp() override
    {
        m_Rom = WriteGlyphRom(m_Folder);
        m_Expected = m_Folder.Path("expected.png");
        // The picture that --diff-png compares with: the same run's own.
        const RunResult expected = RunTool({m_Rom, "--ticks", "2", "--png", m_Expected}, NO_FILE_SIZE_LIMIT);
        ASSERT_EQ(expected.status, 0) << expected.err;
    }

    std::vector<std::string> Arguments(const std::string& output) const
    {
        const OutputCase& c = GetParam();
        std::vector<std::string> arguments = {m_Rom, "--ticks", "2"};
        if (strcmp(c.option, "--diff-png") == 0) {
            arguments.insert(arguments.end(), {"--expect-png", m_Expected});
        }
        arguments.insert(arguments.end(), {c.option, output});
        return arguments;
    }

    std::string Failure(const std::string& output) const
    {
        char text[8192];
        snprintf(text, sizeof(text), GetParam().failure, output.c_str());
        return text;
    }

    std::string Refused(const std::string& output, const char* reason) const
    {
        char text[8192];
        snprintf(text, sizeof(text), GetParam().refused, output.c_str(), reason);
        return text;
    }

    // The output's bytes as a run writes them into a new file.
    std::vector<uint8_t> FreshBytes() const
    {
        const TempFolder folder("quorix_outputs_fresh");
        const std::string fresh = folder.Path(GetParam().file);
        const RunResult result = RunTool(Arguments(fresh), NO_FILE_SIZE_LIMIT);
        EXPECT_EQ(result.status, 0) << result.err;
        return FileBytes(fresh);
    }

    // The names in the folder with the output's own.
    std::vector<std::string> NamesWithTheOutput() const
    {
        std::vector<std::string> names = {"expected.png", "glyph.ch8", GetParam().file};
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder m_Folder{"quorix_outputs"};
    std::string m_Rom;
    std::string m_Expected;
};

// Each output takes more than 200 bytes.
constexpr rlim_t SMALL_LIMIT = 200;

TEST_P(QuorixRunOutputTest, FailedWriteKeepsTheEarlierFile)
{
    const std::string output = m_Folder.Path(GetParam().file);
    WriteFileBytes(output, EarlierBytes());
    const RunResult result = RunTool(Arguments(output), SMALL_LIMIT);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, Failure(output));
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(FileBytes(output), EarlierBytes());
    std::vector<std::string> names = {"expected.png", "glyph.ch8", GetParam().file};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(m_Folder.Names(), names) << "a temporary file is left";
}

TEST_P(QuorixRunOutputTest, FailedWriteWhereThereWasNoFileLeavesNone)
{
    const std::string output = m_Folder.Path(GetParam().file);
    const RunResult result = RunTool(Arguments(output), SMALL_LIMIT);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, Failure(output));
    EXPECT_EQ(m_Folder.Names(), (std::vector<std::string>{"expected.png", "glyph.ch8"}));
}

// A finished output replaces the earlier file, with the bytes it writes where
// there was none, and leaves no other file.
TEST_P(QuorixRunOutputTest, FinishedWriteReplacesTheEarlierFile)
{
    const std::string fresh = m_Folder.Path(std::string("fresh-") + GetParam().file);
    ASSERT_EQ(RunTool(Arguments(fresh), NO_FILE_SIZE_LIMIT).status, 0);
    const std::vector<uint8_t> written = FileBytes(fresh);
    ASSERT_GT(written.size(), SMALL_LIMIT);

    const std::string output = m_Folder.Path(GetParam().file);
    WriteFileBytes(output, EarlierBytes());
    const RunResult result = RunTool(Arguments(output), NO_FILE_SIZE_LIMIT);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(FileBytes(output), written);
    std::vector<std::string> names = {"expected.png", "glyph.ch8", GetParam().file,
                                      "fresh-" + std::string(GetParam().file)};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(m_Folder.Names(), names);
}

// A group that the test's files do not have, which root may give them.
constexpr gid_t OTHER_GROUP = 65534;

mode_t ModeOf(const std::string& path)
{
    struct stat status;
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

TEST_P(QuorixRunOutputTest, TheFilePutInPlaceHasTheModeAndGroupOfTheOneItReplaces)
{
    const std::vector<uint8_t> fresh = FreshBytes();
    const std::string output = m_Folder.Path(GetParam().file);
    for (const mode_t mode : {0600, 0640}) {
        WriteFileBytes(output, EarlierBytes());
        ASSERT_EQ(chmod(output.c_str(), mode), 0);
        const bool otherGroup = chown(output.c_str(), static_cast<uid_t>(-1), OTHER_GROUP) == 0;
        const RunResult result = RunTool(Arguments(output), NO_FILE_SIZE_LIMIT);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(FileBytes(output), fresh);
        EXPECT_EQ(ModeOf(output), mode) << std::oct << mode;
        struct stat status;
        ASSERT_EQ(stat(output.c_str(), &status), 0);
        if (otherGroup) {
            EXPECT_EQ(status.st_gid, OTHER_GROUP) << std::oct << mode;
        }
    }
    EXPECT_EQ(m_Folder.Names(), NamesWithTheOutput());
}

// Not the temporary file's own mode, which keeps others out while it is
// written.
TEST_P(QuorixRunOutputTest, ANewFileHasTheModeThatTheUmaskGives)
{
    const std::string output = m_Folder.Path(GetParam().file);
    const RunResult result = RunTool(Arguments(output), NO_FILE_SIZE_LIMIT, [] { umask(027); });
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ModeOf(output), 0640u);
}

// The tests run as root, whom the system lets write any file: a file whose
// mode lets no one write it is refused all the same.
TEST_P(QuorixRunOutputTest, AReadOnlyFileIsRefusedAndKept)
{
    const std::string output = m_Folder.Path(GetParam().file);
    WriteFileBytes(output, EarlierBytes());
    ASSERT_EQ(chmod(output.c_str(), 0444), 0);
    const RunResult result = RunTool(Arguments(output), NO_FILE_SIZE_LIMIT);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, Refused(output, "Permission denied"));
    EXPECT_EQ(FileBytes(output), EarlierBytes());
    EXPECT_EQ(ModeOf(output), 0444u);
    EXPECT_EQ(m_Folder.Names(), NamesWithTheOutput());
}

TEST_P(QuorixRunOutputTest, ALinkThatLeadsNowhereIsRefusedAndNothingIsMade)
{
    const std::string link = m_Folder.Path(GetParam().file);
    ASSERT_EQ(symlink(m_Folder.Path("missing").c_str(), link.c_str()), 0) << strerror(errno);
    const RunResult result = RunTool(Arguments(link), NO_FILE_SIZE_LIMIT);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, Refused(link, "No such file or directory"));
    struct stat status;
    ASSERT_EQ(lstat(link.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode)) << "the link was replaced";
    EXPECT_EQ(m_Folder.Names(), NamesWithTheOutput());
}

// Another user who may write in the folder plants links to a file of the
// user who runs the tool, at the names a temporary file could have that
// anyone can foresee: the target's with ".tmp", the tool's process id (the
// child's, which exec keeps) and a count. None of them is followed.
TEST_P(QuorixRunOutputTest, LinksPlantedAtForeseeableTemporaryNamesAreLeftAlone)
{
    const std::vector<uint8_t> fresh = FreshBytes();
    const TempFolder elsewhere("quorix_outputs_victim");
    const std::string victim = elsewhere.Path("secret");
    WriteFileBytes(victim, EarlierBytes());
    ASSERT_EQ(chmod(victim.c_str(), 0600), 0);
    const std::string output = m_Folder.Path(GetParam().file);
    constexpr int PLANTED = 8;
    const RunResult result = RunTool(Arguments(output), NO_FILE_SIZE_LIMIT, [&output, &victim] {
        for (int count = 0; count <= PLANTED; ++count) {
            const std::string name =
                output + ".tmp" + std::to_string(getpid()) + (count ? "-" + std::to_string(count) : "");
            if (symlink(victim.c_str(), name.c_str()) != 0) {
                _exit(122);
            }
        }
    });
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(FileBytes(victim), EarlierBytes());
    EXPECT_EQ(ModeOf(victim), 0600u);
    struct stat status;
    ASSERT_EQ(lstat(output.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(FileBytes(output), fresh);
    int links = 0;
    for (const std::string& name : m_Folder.Names()) {
        const std::string path = m_Folder.Path(name);
        if (lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
            char target[4096] = {};
            EXPECT_GT(readlink(path.c_str(), target, sizeof(target) - 1), 0);
            EXPECT_EQ(std::string(target), victim) << name;
            ++links;
        }
    }
    EXPECT_EQ(links, PLANTED + 1);
    EXPECT_EQ(m_Folder.Names().size(), NamesWithTheOutput().size() + PLANTED + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, QuorixRunOutputTest,
    ::testing::Values(
        OutputCase{"Png", "--png", "out.png", "quorix-run: could not write %s: File too large\n",
                   "quorix-run: could not write %s: %s\n"},
        OutputCase{"DiffPng", "--diff-png", "diff.png", "quorix-run: could not write %s: File too large\n",
                   "quorix-run: could not write %s: %s\n"},
        OutputCase{"Gif", "--gif", "run.gif", "quorix-run: could not write %s: Failed to close given file\n",
                   "quorix-run: cannot write %s: %s\n"},
        OutputCase{"State", "--state", "out.qxs",
                   "quorix-run: warning: Konnte Datei nicht schreiben! (checksum = 200)\n"
                   "quorix-run: could not write the state %s (the machine's warning above)\n",
                   "quorix-run: warning: Konnte Datei nicht erzeugen!\n"
                   "quorix-run: could not write the state %s (the machine's warning above)\n"},
        // Written during the run, put in place after it.
        OutputCase{"Trace", "--trace", "run.trace", "quorix-run: could not write the trace file %s\n",
                   "quorix-run: cannot write the trace file %s: %s\n"}),
    [](const ::testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

// A recording that the run does not finish (it ends when the trace, finished
// before the recording, fails) leaves the earlier recording and no temporary
// file; the trace that failed leaves no file where there was none.
TEST(QuorixRunOutputs, RecordingCutShortByAnotherFailureKeepsTheEarlierFile)
{
    TempFolder folder("quorix_outputs");
    const std::string rom = WriteGlyphRom(folder);
    const std::string gif = folder.Path("run.gif");
    WriteFileBytes(gif, EarlierBytes());
    const std::string trace = folder.Path("trace.txt");
    const RunResult result = RunTool({rom, "--ticks", "2", "--gif", gif, "--trace", trace}, SMALL_LIMIT);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "quorix-run: could not write the trace file " + trace + "\n");
    EXPECT_EQ(FileBytes(gif), EarlierBytes());
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"glyph.ch8", "run.gif"}));
}

// Two outputs of one path are two files until each is put in place: the
// trace is finished first, so the path ends with the GIF.
TEST(QuorixRunOutputs, TraceAndRecordingIntoOnePathEndWithTheRecording)
{
    TempFolder folder("quorix_outputs");
    const std::string rom = WriteGlyphRom(folder);
    const std::string alone = folder.Path("alone.gif");
    ASSERT_EQ(RunTool({rom, "--ticks", "2", "--gif", alone}, NO_FILE_SIZE_LIMIT).status, 0);
    const std::string both = folder.Path("both");
    const RunResult result = RunTool({rom, "--ticks", "2", "--trace", both, "--gif", both}, NO_FILE_SIZE_LIMIT);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(FileBytes(both), FileBytes(alone));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"alone.gif", "both", "glyph.ch8"}));
}

// A fatal error cuts the trace short and ends the run with 255 whatever the
// trace: one that cannot be written leaves the earlier file; one that can
// replaces it with the lines up to the call that overflows.
TEST(QuorixRunOutputs, TraceCutShortByTheFatalErrorReplacesTheEarlierFileOnlyWhole)
{
    TempFolder folder("quorix_outputs");
    const std::string rom = folder.Path("calls.ch8");
    WriteFileBytes(rom, {0x22, 0x00});  // 2200: calls itself until the stack overflows
    const std::string trace = folder.Path("run.trace");
    WriteFileBytes(trace, EarlierBytes());
    const RunResult failed = RunTool({rom, "--trace", trace}, SMALL_LIMIT);
    EXPECT_EQ(failed.status, 255);
    EXPECT_EQ(failed.err, "quorix-run: fatal: stack overflow!\n");
    EXPECT_EQ(FileBytes(trace), EarlierBytes());
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"calls.ch8", "run.trace"})) << "a temporary file is left";

    const RunResult written = RunTool({rom, "--trace", trace}, NO_FILE_SIZE_LIMIT);
    EXPECT_EQ(written.status, 255);
    const std::vector<uint8_t> lines = FileBytes(trace);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 17) << "the 17 calls";
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"calls.ch8", "run.trace"}));
}

// Starts quorix-run with the arguments and the signal at its default action,
// as a shell starts it in the foreground; its output goes nowhere. The
// child's id, which the test waits for.
pid_t StartTool(const std::vector<std::string>& arguments, int number)
{
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv = {const_cast<char*>(QUORIX_RUN)};
    for (std::string& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        signal(number, SIG_DFL);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[0], argv.data());
        _exit(121);
    }
    return child;
}

class QuorixRunSignalTest : public ::testing::TestWithParam<int> {};

// The bytes of the folder's temporary files (the names with ".tmp"), and
// how many there are.
struct TemporaryFiles {
    int count = 0;
    off_t bytes = 0;
};

TemporaryFiles TemporaryFilesIn(const TempFolder& folder)
{
    TemporaryFiles found;
    for (const std::string& name : folder.Names()) {
        struct stat status;
        if (name.find(".tmp") != std::string::npos && stat(folder.Path(name).c_str(), &status) == 0) {
            ++found.count;
            found.bytes += status.st_size;
        }
    }
    return found;
}

// A signal that ends the tool in the middle of a long run, the trace and the
// recording well under way: the earlier recording stays, the trace that had
// no file leaves none, and no temporary file is left; the tool ends by the
// signal.
TEST_P(QuorixRunSignalTest, ASignalInTheMiddleOfTheRunLeavesTheEarlierFilesAndNoOther)
{
    const int number = GetParam();
    TempFolder folder("quorix_outputs");
    // D015 1200: draws the glyph over itself at every step, so that every
    // tick of 15 steps ends with the other picture.
    const std::string rom = folder.Path("flip.ch8");
    WriteFileBytes(rom, {0xD0, 0x15, 0x12, 0x00});
    const std::string gif = folder.Path("run.gif");
    WriteFileBytes(gif, EarlierBytes());
    const std::string trace = folder.Path("run.trace");
    const pid_t child = StartTool({rom, "--ticks", "100000000", "--gif", gif, "--trace", trace}, number);
    ASSERT_GT(child, 0) << strerror(errno);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    TemporaryFiles found;
    while ((found = TemporaryFilesIn(folder)).count < 2 || found.bytes < 1000000) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the run made " << found.count << " temporary files of " << found.bytes << " bytes";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(child, number);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << "status " << status;
    EXPECT_EQ(FileBytes(gif), EarlierBytes());
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"flip.ch8", "run.gif"}));
}

// A named pipe without a reader holds the tool up until a signal ends it.
TEST(QuorixRunOutputs, ASignalEndsTheWaitForThePipesReader)
{
    TempFolder folder("quorix_outputs");
    const std::string rom = WriteGlyphRom(folder);
    const std::string fifo = folder.Path("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << strerror(errno);
    const pid_t child = StartTool({rom, "--ticks", "2", "--png", fifo}, SIGTERM);
    ASSERT_GT(child, 0) << strerror(errno);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(child, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    pid_t ended = 0;
    while ((ended = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (ended != child) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        ADD_FAILURE() << "SIGTERM did not end the tool";
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"glyph.ch8", "pipe"}));
}

INSTANTIATE_TEST_SUITE_P(Signals, QuorixRunSignalTest, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM ? "Term" : info.param == SIGHUP ? "Hup" : "Int");
                         });

bool IsCharacterDevice(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISCHR(status.st_mode);
}

struct DeviceCase {
    const char* name;
    const char* option;
    // What the run prints when the full device refuses the bytes; %s is its path.
    const char* full;
};

void PrintTo(const DeviceCase& c, std::ostream* out)
{
    *out << c.name;
}

class QuorixRunDeviceTest : public ::testing::TestWithParam<DeviceCase> {};

// Device nodes of the test's own, with the numbers of the null and the full
// device: the outputs write into them and never remove them.
TEST_P(QuorixRunDeviceTest, OutputOntoADeviceWritesIntoItAndKeepsIt)
{
    const DeviceCase& c = GetParam();
    TempFolder folder("quorix_outputs");
    const std::string rom = WriteGlyphRom(folder);
    const std::string null = folder.Path("null");
    const std::string full = folder.Path("full");
    if (mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
        mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
        GTEST_SKIP() << "cannot make device nodes here: " << strerror(errno);
    }
    const RunResult intoNull = RunTool({rom, "--ticks", "2", c.option, null}, NO_FILE_SIZE_LIMIT);
    EXPECT_EQ(intoNull.status, 0) << intoNull.err;
    EXPECT_EQ(intoNull.err, "");
    EXPECT_TRUE(IsCharacterDevice(null)) << "the null device node is gone";

    // The full device refuses the bytes: the message shows they went to it.
    const RunResult intoFull = RunTool({rom, "--ticks", "2", c.option, full}, NO_FILE_SIZE_LIMIT);
    EXPECT_EQ(intoFull.status, 1);
    char message[8192];
    snprintf(message, sizeof(message), c.full, full.c_str());
    EXPECT_EQ(intoFull.err, message);
    EXPECT_TRUE(IsCharacterDevice(full)) << "the full device node is gone";
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"full", "glyph.ch8", "null"}));
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, QuorixRunDeviceTest,
    ::testing::Values(DeviceCase{"Png", "--png", "quorix-run: could not write %s: No space left on device\n"},
                      DeviceCase{"Trace", "--trace", "quorix-run: could not write the trace file %s\n"},
                      DeviceCase{"State", "--state",
                                 "quorix-run: warning: Konnte Datei nicht schreiben! (checksum = 0)\n"
                                 "quorix-run: could not write the state %s (the machine's warning above)\n"}),
    [](const ::testing::TestParamInfo<DeviceCase>& info) { return std::string(info.param.name); });

// A named pipe receives exactly the picture a file would hold, and stays.
TEST(QuorixRunOutputs, PngIntoANamedPipeArrivesWhole)
{
    TempFolder folder("quorix_outputs");
    const std::string rom = WriteGlyphRom(folder);
    const std::string file = folder.Path("out.png");
    ASSERT_EQ(RunTool({rom, "--ticks", "2", "--png", file}, NO_FILE_SIZE_LIMIT).status, 0);
    const std::vector<uint8_t> picture = FileBytes(file);

    const std::string fifo = folder.Path("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << strerror(errno);
    const RunResult result = RunTool({rom, "--ticks", "2", "--png", fifo}, NO_FILE_SIZE_LIMIT, {}, fifo);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.fifo, std::string(picture.begin(), picture.end()));
    struct stat status;
    EXPECT_TRUE(stat(fifo.c_str(), &status) == 0 && S_ISFIFO(status.st_mode)) << "the pipe is gone";
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"glyph.ch8", "out.png", "pipe"}));
}

} // namespace
