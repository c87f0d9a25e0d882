#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

#include "ChildProcess.h"
#include "Disassembler.h"
#include "FileContents.h"
#include "MnemonicTable.h"
#include "Version.h"

namespace fs = std::filesystem;

namespace {

const std::string BANNER =
    "\n-- QUORIX-Disassembler --\n"
    "Quorix " QUORIX_VERSION_TEXT ": one mnemonic line for every opcode of a program image\n";
const std::string USAGE = "\nUSAGE: Quorixdisasm.exe inputname outputname\n";

// The build passes Unix paths; the Windows test runs under Wine, whose drive Z: is /.
std::string HostPath(const char* path)
{
    std::string host = path;
#ifdef _WIN32
    if (!host.empty() && host[0] == '/') {
        host = "Z:" + host;
        for (char& c : host) {
            if (c == '/') {
                c = '\\';
            }
        }
    }
#endif
    return host;
}

std::string ReadFile(const fs::path& path, FileMode mode = FileMode::Binary)
{
    const std::optional<std::string> bytes = FileContents(path, mode);
    if (!bytes) {
        ADD_FAILURE() << "cannot read " << path.string();
    }
    return bytes.value_or("");
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    FILE* file = fopen(path.string().c_str(), "wb");
    ASSERT_NE(file, nullptr) << path.string();
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    fclose(file);
}

// The opcodes first..last-1 as a big-endian image.
std::string EveryOpcode(unsigned first, unsigned last)
{
    std::string image;
    for (unsigned opcode = first; opcode < last; ++opcode) {
        image += static_cast<char>(opcode >> 8);
        image += static_cast<char>(opcode);
    }
    return image;
}

// The lines the program should write for an even-length image: the emulator
// form's text, or the console text of an unrecognised opcode, and CR LF.
std::string EmulatorFormLines(const std::string& image)
{
    std::string lines;
    for (size_t i = 0; i + 1 < image.size(); i += 2) {
        const unsigned opcode = static_cast<uint8_t>(image[i]) << 8 | static_cast<uint8_t>(image[i + 1]);
        DisassembleOpcode(static_cast<uint16_t>(opcode));
        if (std::string(g_OpcodeText) == "????") {
            char line[32];
            snprintf(line, sizeof line, "???? (0x%04x)", opcode);
            lines += line;
        } else {
            lines += g_OpcodeText;
        }
        lines += "\r\n";
    }
    return lines;
}

// The first line in which the output differs from the expected text, with
// its number and place; empty when they are equal.
std::string FirstDifferingLine(const std::string& written, const std::string& expected)
{
    const auto differ = std::mismatch(expected.begin(), expected.end(), written.begin(), written.end());
    if (differ.first == expected.end() && differ.second == written.end()) {
        return "";
    }
    const size_t at = static_cast<size_t>(differ.first - expected.begin());
    const size_t newline = at == 0 ? std::string::npos : expected.rfind('\n', at - 1);
    const size_t lineStart = newline == std::string::npos ? 0 : newline + 1;
    const auto lineOf = [lineStart](const std::string& text) {
        if (lineStart >= text.size()) {
            return std::string("(nothing)");
        }
        // A line end that went missing runs into the next lines: 40 characters tell.
        const size_t end = text.find('\n', lineStart);
        const size_t length = end == std::string::npos ? end : end + 1 - lineStart;
        return "\"" + text.substr(lineStart, std::min<size_t>(length, 40)) + "\"";
    };
    return "line " + std::to_string(std::count(expected.begin(), expected.begin() + lineStart, '\n')) +
        " at output byte " + std::to_string(lineStart) + ": expected " + lineOf(expected) + ", written " +
        lineOf(written) + " (" + std::to_string(written.size()) + " of " + std::to_string(expected.size()) +
        " bytes written)";
}

struct RunResult {
    int exitCode = -1;
    std::string output; // standard output, line ends as a text stream reads them
};

// Starts the program with the arguments, standard output going into a file.
RunResult RunProgram(const std::vector<std::string>& args, const fs::path& stdoutPath)
{
    RunResult result;
    ChildProcess program(HostPath(QUORIXDISASM_PATH), args, stdoutPath.string());
    if (!program.Started()) {
        ADD_FAILURE() << program.Error();
        return result;
    }
    program.Wait(-1);
    result.exitCode = program.ExitCode();
    result.output = ReadFile(stdoutPath, FileMode::Text);
    return result;
}

// Every test works in a directory of its own, removed afterwards.
class Quorixdisasm : public testing::Test {
protected:
    void SetUp() override
    {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("quorixdisasm-") + info->test_suite_name() + "-" + info->name() +
            "-" + std::to_string(getpid());
        for (char& c : name) {
            if (c == '/') {
                c = '_';
            }
        }
        m_Dir = fs::temp_directory_path() / name;
        fs::remove_all(m_Dir);
        fs::create_directories(m_Dir);
    }

    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_Dir, ignored);
    }

    std::string PathOf(const char* name) const { return (m_Dir / name).string(); }

    RunResult Run(const std::vector<std::string>& args) const { return RunProgram(args, m_Dir / "stdout.txt"); }

    fs::path m_Dir;
};

TEST_F(Quorixdisasm, WritesOneCrLfLinePerOpcode)
{
    const std::string input = PathOf("prog.ch8");
    const std::string output = PathOf("prog.txt");
    WriteFile(input, std::string("\x00\xE0\x12\x00", 4));
    const RunResult run = Run({input, output});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, BANNER);
    const std::string written = ReadFile(output);
    EXPECT_EQ(written, "cls\r\njmp 0x0200\r\n");
    EXPECT_EQ(written.size(), 17u);
}

// Naming one file twice works: the image is read and closed before the output
// truncates it. The image is larger than a stream buffer, so that none of it
// survives an early truncation in a buffer.
TEST_F(Quorixdisasm, SameFileAsInputAndOutputHoldsItsOwnDisassembly)
{
    const std::string file = PathOf("self.ch8");
    const std::string rest = EveryOpcode(0, 0x4000);
    WriteFile(file, std::string("\x00\xE0\x12\x00", 4) + rest);
    const RunResult run = Run({file, file});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, BANNER);
    EXPECT_TRUE(ReadFile(file) == "cls\r\njmp 0x0200\r\n" + EmulatorFormLines(rest));
}

TEST_F(Quorixdisasm, ReplacesAnExistingOutput)
{
    const std::string input = PathOf("prog.ch8");
    const std::string output = PathOf("prog.txt");
    WriteFile(input, "\x12\x34");
    WriteFile(output, std::string(1000, 'x'));
    EXPECT_EQ(Run({input, output}).exitCode, 0);
    EXPECT_EQ(ReadFile(output), "jmp 0x0234\r\n");
}

TEST_F(Quorixdisasm, MissingInputCreatesNoOutput)
{
    const std::string output = PathOf("out.txt");
    const RunResult run = Run({PathOf("missing.ch8"), output});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, BANNER);
    EXPECT_FALSE(fs::exists(output));
}

// Sparse inputs of 2 GiB + 1 and 4 GiB + 16 bytes (whose low 32 bits would
// pass as a 16-byte image): refused like an unreadable file.
TEST_F(Quorixdisasm, HugeInputIsSilentAndCreatesNoOutput)
{
    for (const uintmax_t size : {uintmax_t{0x80000001}, uintmax_t{0x100000010}}) {
        const std::string input = PathOf("huge.ch8");
        const std::string output = PathOf("huge.txt");
        WriteFile(input, "\x12\x34");
        fs::resize_file(input, size);
        const RunResult run = Run({input, output});
        EXPECT_EQ(run.exitCode, 0) << size;
        EXPECT_EQ(run.output, BANNER) << size;
        EXPECT_FALSE(fs::exists(output)) << size;
        fs::remove(input);
    }
}

TEST_F(Quorixdisasm, UncreatableOutputIsSilentAndLeavesTheInput)
{
    const std::string input = PathOf("prog.ch8");
    WriteFile(input, std::string("\x00\xE0", 2));
    const std::string output = (m_Dir / "no-such-dir" / "out.txt").string();
    const RunResult run = Run({input, output});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, BANNER);
    EXPECT_FALSE(fs::exists(output));
    EXPECT_EQ(ReadFile(input), std::string("\x00\xE0", 2));
}

// Every opcode, four times over so that the output passes the stream's
// buffer several times.
TEST_F(Quorixdisasm, EveryOpcodeGivesTheEmulatorFormsText)
{
    const std::string image = EveryOpcode(0, 0x10000) + EveryOpcode(0, 0x10000) +
        EveryOpcode(0, 0x10000) + EveryOpcode(0, 0x10000);
    const std::string input = PathOf("all.ch8");
    const std::string output = PathOf("all.txt");
    WriteFile(input, image);
    ASSERT_EQ(Run({input, output}).exitCode, 0);
    const std::string written = ReadFile(output);
    const std::string expected = EmulatorFormLines(image);
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected);
}

// The program collects its lines in an output buffer of 1 MiB and composes
// each line in place in OPCODE_LINE_SIZE bytes: a line starts in the buffer
// only where that many bytes are left, or the buffer is written out first.
constexpr size_t OUTPUT_BUFFER_SIZE = 1 << 20;

size_t LineLength(uint16_t opcode)
{
    DisassembleOpcode(opcode);
    const size_t length = strlen(g_OpcodeText);
    return (length == 4 && strcmp(g_OpcodeText, "????") == 0 ? strlen("???? (0x0000)") : length) + 2;
}

// Builds an image line by line, following where each line lands in the
// output buffer.
class BufferPlan {
public:
    // Lines whose lengths add up to make the next line start at `start` in
    // the buffer, then that line, of the opcode given. The lines on the way
    // all fit the buffer.
    void LineAt(size_t start, uint16_t opcode)
    {
        const uint16_t fillers[] = {0xD123, 0x0123, 0x3123, 0x6123, 0x1123, 0x8120, 0x8121, 0xF129, 0x00E0};
        ASSERT_GE(start, m_Used + 27) << "a line start too close to the one before";
        while (start - m_Used > 45) {
            Append(0xD123);
        }
        // The rest, 27 to 45 bytes, in three lines of the fillers.
        for (const uint16_t a : fillers) {
            for (const uint16_t b : fillers) {
                for (const uint16_t c : fillers) {
                    if (LineLength(a) + LineLength(b) + LineLength(c) == start - m_Used) {
                        Append(a);
                        Append(b);
                        Append(c);
                        Append(opcode);
                        return;
                    }
                }
            }
        }
        ADD_FAILURE() << "no lines of " << start - m_Used << " bytes";
    }

    void Append(uint16_t opcode)
    {
        const size_t length = LineLength(opcode);
        if (m_Used > OUTPUT_BUFFER_SIZE - OPCODE_LINE_SIZE) {
            m_Used = 0;
            ++m_Flushes;
        }
        m_Used += length;
        m_Image += static_cast<char>(opcode >> 8);
        m_Image += static_cast<char>(opcode);
    }

    const std::string& Image() const { return m_Image; }
    int Flushes() const { return m_Flushes; }

private:
    std::string m_Image;
    size_t m_Used = 0;
    int m_Flushes = 0;
};

// The output passes the buffer's end three times: once with a line that ends
// one byte short of it, the fullest the buffer gets, then where a 19-byte
// line composed in place would end exactly at the end, and one byte past it.
// A bound off by one lets a line be composed past the buffer's end there: the
// sanitizer build stops the program, and the output differs.
TEST_F(Quorixdisasm, OutputPassesTheBufferEndAtEveryEdge)
{
    constexpr uint16_t LONGEST = 0xDFFF; // "sprite vf,vf,0x0f": the 19 bytes of a line
    ASSERT_EQ(LineLength(LONGEST), OPCODE_LINE_SIZE - 1);
    BufferPlan plan;
    plan.LineAt(OUTPUT_BUFFER_SIZE - OPCODE_LINE_SIZE, LONGEST);
    plan.Append(LONGEST);
    plan.LineAt(OUTPUT_BUFFER_SIZE - OPCODE_LINE_SIZE + 1, LONGEST);
    plan.LineAt(OUTPUT_BUFFER_SIZE - OPCODE_LINE_SIZE + 2, LONGEST);
    for (unsigned opcode = 0; opcode < 0x100; ++opcode) {
        plan.Append(static_cast<uint16_t>(opcode * 0x101));
    }
    ASSERT_EQ(plan.Flushes(), 3);

    const std::string input = PathOf("large.ch8");
    const std::string output = PathOf("large.txt");
    WriteFile(input, plan.Image());
    const RunResult run = Run({input, output});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, BANNER);
    EXPECT_EQ(FirstDifferingLine(ReadFile(output), EmulatorFormLines(plan.Image())), "");
}

// Stored images and the output expected of them, byte for byte.
class Fixture : public Quorixdisasm, public testing::WithParamInterface<const char*> {};

TEST_P(Fixture, OutputMatchesTheStoredText)
{
    const fs::path fixtures = HostPath(QUORIX_FIXTURE_DIR);
    const std::string name = GetParam();
    const std::string output = PathOf("out.txt");
    const RunResult run = Run({(fixtures / (name + ".ch8")).string(), output});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, BANNER);
    ASSERT_TRUE(fs::exists(output));
    EXPECT_EQ(ReadFile(output), ReadFile(fixtures / (name + ".txt")));
}

INSTANTIATE_TEST_SUITE_P(Quorixdisasm, Fixture,
                         testing::Values("every_row", "odd_length_last_low_byte_zero", "empty"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Wrong argument counts and over-long paths: banner and usage, nothing read or written.
struct RejectedCase {
    const char* name;
    int argumentCount;
    size_t inputLength;  // 0: a real input file
    size_t outputLength; // 0: a path in the test's directory
};

void PrintTo(const RejectedCase& c, std::ostream* os)
{
    *os << c.name;
}

class Rejected : public Quorixdisasm, public testing::WithParamInterface<RejectedCase> {
protected:
    // A path of exactly `length` characters inside the test's directory.
    std::string LongPath(size_t length) const
    {
        std::string path = (m_Dir / "").string();
        path += std::string(length > path.size() ? length - path.size() : 0, 'p');
        return path;
    }
};

TEST_P(Rejected, PrintsTheUsageAndTouchesNoFile)
{
    const RejectedCase& c = GetParam();
    const std::string input = c.inputLength ? LongPath(c.inputLength) : PathOf("prog.ch8");
    const std::string output = c.outputLength ? LongPath(c.outputLength) : PathOf("out.txt");
    WriteFile(PathOf("prog.ch8"), std::string("\x00\xE0", 2));
    const std::vector<std::string> all = {input, output, PathOf("third.txt")};
    const RunResult run = Run(std::vector<std::string>(all.begin(), all.begin() + c.argumentCount));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, BANNER + USAGE);
    EXPECT_FALSE(fs::exists(PathOf("out.txt")));
    EXPECT_FALSE(fs::exists(PathOf("third.txt")));
    EXPECT_EQ(ReadFile(PathOf("prog.ch8")), std::string("\x00\xE0", 2));
}

INSTANTIATE_TEST_SUITE_P(Quorixdisasm, Rejected, testing::Values(
    RejectedCase{"no_arguments", 0, 0, 0},
    RejectedCase{"one_argument", 1, 0, 0},
    RejectedCase{"three_arguments", 3, 0, 0},
    RejectedCase{"input_of_1024", 2, 1024, 0},
    RejectedCase{"input_of_2000", 2, 2000, 0},
    RejectedCase{"output_of_2000", 2, 0, 2000}
), [](const testing::TestParamInfo<RejectedCase>& info) { return std::string(info.param.name); });

// 1023 characters still fit the path buffer: the run goes on to open the
// (missing) input and ends silently.
TEST_F(Quorixdisasm, PathOf1023CharactersIsAccepted)
{
    std::string input = (m_Dir / "").string();
    input += std::string(1023 - input.size(), 'p');
    ASSERT_EQ(input.size(), 1023u);
    const RunResult run = Run({input, PathOf("out.txt")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, BANNER);
    EXPECT_FALSE(fs::exists(PathOf("out.txt")));
}

} // namespace
