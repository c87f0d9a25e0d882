// The files quorix-run writes whole (--png, --diff-png, --gif, --state,
// --trace): a
// write that fails keeps the file that was there and leaves no other file
// behind; a target that is no regular file is written directly and stays.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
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
    std::string out;
    std::string err;
    std::string fifo;  // what arrived through the named pipe, when one was given
};

// Runs quorix-run with the arguments under a file size limit. With a fifo,
// the bytes written into that named pipe are read while the program runs.
RunResult RunTool(const std::vector<std::string>& arguments, rlim_t fileSizeLimit, const std::string& fifo = "")
{
    RunResult result;
    const auto run = [&arguments] {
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
    const LimitedChild child = RunUnderFileSizeLimit(fileSizeLimit, run, fifo.empty() ? std::function<void()>() : readFifo);
    result.status = child.status;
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

INSTANTIATE_TEST_SUITE_P(
    Outputs, QuorixRunOutputTest,
    ::testing::Values(
        OutputCase{"Png", "--png", "out.png", "quorix-run: could not write %s: File too large\n"},
        OutputCase{"DiffPng", "--diff-png", "diff.png", "quorix-run: could not write %s: File too large\n"},
        OutputCase{"Gif", "--gif", "run.gif", "quorix-run: could not write %s: Failed to close given file\n"},
        OutputCase{"State", "--state", "out.qxs",
                   "quorix-run: warning: Konnte Datei nicht schreiben! (checksum = 200)\n"
                   "quorix-run: could not write the state %s (the machine's warning above)\n"},
        // Written during the run, put in place after it.
        OutputCase{"Trace", "--trace", "run.trace", "quorix-run: could not write the trace file %s\n"}),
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
    const RunResult result = RunTool({rom, "--ticks", "2", "--png", fifo}, NO_FILE_SIZE_LIMIT, fifo);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.fifo, std::string(picture.begin(), picture.end()));
    struct stat status;
    EXPECT_TRUE(stat(fifo.c_str(), &status) == 0 && S_ISFIFO(status.st_mode)) << "the pipe is gone";
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"glyph.ch8", "out.png", "pipe"}));
}

} // namespace
