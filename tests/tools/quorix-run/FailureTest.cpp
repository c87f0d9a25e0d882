// The tool's failures on files: one line after "quorix-run: ", exit 1, and
// nothing on standard output.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "QuorixRunSupport.h"
#include "TempFolder.h"

namespace {

struct Unwritable {
    const char* name;
    std::vector<std::string> arguments;  // after the ROM; OUT is a path in a missing folder
    const char* message;                 // the start of the one line on standard error
};

void PrintTo(const Unwritable& c, std::ostream* out)
{
    *out << c.name;
}

class QuorixRunUnwritableTest : public QuorixRunTest, public ::testing::WithParamInterface<Unwritable> {};

TEST_P(QuorixRunUnwritableTest, OutputThatCannotBeWrittenFailsWith1)
{
    const Unwritable& c = GetParam();
    const std::string out = ::testing::TempDir() + "quorix-no-such-directory/out";
    TempFile expected(".png");
    ASSERT_EQ(RunTool({Rom({0x1200}), "--ticks", "1", "--png", expected.Path()}).status, 0);
    std::vector<std::string> arguments = {Rom({0x1200}), "--ticks", "1"};
    for (const std::string& argument : c.arguments) {
        arguments.push_back(argument == "OUT" ? out : argument == "EXPECTED" ? expected.Path() : argument);
    }
    const RunResult result = RunTool(arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err.rfind(c.message + out, 0), 0u) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, QuorixRunUnwritableTest,
    ::testing::Values(Unwritable{"Png", {"--png", "OUT"}, "quorix-run: could not write "},
                      Unwritable{"Trace", {"--trace", "OUT"}, "quorix-run: cannot write the trace file "},
                      Unwritable{"Gif", {"--gif", "OUT"}, "quorix-run: cannot write "},
                      Unwritable{"DiffPicture", {"--expect-png", "EXPECTED", "--diff-png", "OUT"},
                                 "quorix-run: could not write "}),
    [](const ::testing::TestParamInfo<Unwritable>& info) { return std::string(info.param.name); });

enum class Input { ROM, LOAD, KEYS };

struct UnreadableInput {
    const char* name;
    Input input;
    bool fifo;             // a named pipe, else a directory
    const char* message;   // before the path
    const char* reason;    // after it
};

void PrintTo(const UnreadableInput& c, std::ostream* out)
{
    *out << c.name;
}

// A named pipe that any reader finds empty and closed at once, while the test
// runs: a tool that opens it to read does not wait forever for a writer.
class EmptyPipe {
public:
    explicit EmptyPipe(const std::string& path) : m_Path(path)
    {
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0) << path << ": " << strerror(errno);
        m_Writer = std::thread([this] {
            while (!m_Done) {
                // Opens only while a reader has the pipe open; closing it ends the reader's read.
                const int descriptor = open(m_Path.c_str(), O_WRONLY | O_NONBLOCK);
                if (descriptor >= 0) {
                    close(descriptor);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~EmptyPipe()
    {
        m_Done = true;
        m_Writer.join();
    }
    EmptyPipe(const EmptyPipe&) = delete;
    EmptyPipe& operator=(const EmptyPipe&) = delete;

private:
    std::string m_Path;
    std::atomic<bool> m_Done{false};
    std::thread m_Writer;
};

class QuorixRunUnreadableTest : public QuorixRunTest, public ::testing::WithParamInterface<UnreadableInput> {};

// The ROM, the state and the key script are read as files: a directory or a
// pipe given for one is refused with its reason, before the machine or the
// script reader sees it.
TEST_P(QuorixRunUnreadableTest, InputThatIsNoRegularFileFailsWith1)
{
    const UnreadableInput& c = GetParam();
    const TempFolder folder("quorix_inputs_");
    const std::string path = folder.Path(c.name);
    std::unique_ptr<EmptyPipe> pipe;
    if (c.fifo) {
        pipe = std::make_unique<EmptyPipe>(path);
    } else {
        ASSERT_TRUE(std::filesystem::create_directory(path)) << path;
    }
    std::vector<std::string> arguments;
    switch (c.input) {
    case Input::ROM:
        arguments = {path};
        break;
    case Input::LOAD:
        arguments = {"--load", path};
        break;
    case Input::KEYS:
        arguments = {Rom({0x1200}), "--keys", path};
        break;
    }
    arguments.insert(arguments.end(), {"--ticks", "1"});
    const RunResult result = RunTool(arguments);
    pipe.reset();
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, c.message + path + ": " + c.reason + "\n");
    EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, QuorixRunUnreadableTest,
    ::testing::Values(
        UnreadableInput{"RomDirectory", Input::ROM, false, "quorix-run: cannot read the ROM ", "Is a directory"},
        UnreadableInput{"RomPipe", Input::ROM, true, "quorix-run: cannot read the ROM ", "Not a regular file"},
        UnreadableInput{"LoadDirectory", Input::LOAD, false, "quorix-run: cannot read the state ", "Is a directory"},
        UnreadableInput{"LoadPipe", Input::LOAD, true, "quorix-run: cannot read the state ", "Not a regular file"},
        UnreadableInput{"KeysDirectory", Input::KEYS, false, "quorix-run: cannot read the key file ",
                        "Is a directory"},
        UnreadableInput{"KeysPipe", Input::KEYS, true, "quorix-run: cannot read the key file ",
                        "Not a regular file"}),
    [](const ::testing::TestParamInfo<UnreadableInput>& info) { return std::string(info.param.name); });

} // namespace
