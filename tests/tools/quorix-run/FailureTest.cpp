// The tool's failures on files: one line after "quorix-run: ", exit 1, and
// nothing on standard output.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "QuorixRunSupport.h"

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

} // namespace
