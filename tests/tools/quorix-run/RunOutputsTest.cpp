// What a run writes as it goes, finished when the fatal error ends it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "QuorixRunSupport.h"

namespace {

TEST_F(QuorixRunTest, FatalErrorFinishesTheGifAndTheReport)
{
    TempFile gif(".gif");
    const RunResult result = RunTool({Rom({0x0123, 0x2202}), "--gif", gif.Path(), "--compat"});
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.out.rfind("compat unknown-opcode count=1 first=0x0200 (", 0), 0u) << result.out;
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1) << result.out;
    const Animation animation = ReadGif(gif.Path());
    EXPECT_EQ(animation.delays, std::vector<int>{4}) << "tick 0 and the part of tick 1";
}

// Every output of a run that the fatal error ends: the trace up to the line of
// the call that overflows, the GIF of the ticks so far, the report; no
// summary, and none of the outputs made only at the end of a run.
TEST_F(QuorixRunTest, FatalErrorFinishesEveryOutputAndNoOther)
{
    TempFile trace(".trace");
    TempFile gif(".gif");
    const std::string png = ::testing::TempDir() + "quorix-fatal-run.png";
    const std::string state = ::testing::TempDir() + "quorix-fatal-run.qxs";
    std::remove(png.c_str());
    std::remove(state.c_str());
    const RunResult result = RunTool({Rom({0x6001, 0x8016, 0x2204}), "--trace", trace.Path(), "--gif", gif.Path(),
                                      "--compat", "--png", png, "--state", state});
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.err, "quorix-run: fatal: stack overflow!\n");
    EXPECT_EQ(result.out, "compat shift count=1 first=0x0202 differs-at-tick=never\n")
        << "the run with shift=0 ends alike";
    const std::vector<std::string> lines = Lines(Text(trace.Read()));
    ASSERT_EQ(lines.size(), 19u) << "6001, 8016 and 17 calls";
    EXPECT_EQ(lines[18].substr(0, 15), "PC:0204 OP:2204");
    EXPECT_EQ(lines[18].substr(lines[18].size() - 17), "SP:10 DT:00 ST:00");
    EXPECT_EQ(ReadGif(gif.Path()).delays, std::vector<int>{4}) << "tick 0 and the part of tick 1";
    for (const std::string& path : {png, state}) {
        FILE* written = fopen(path.c_str(), "rb");
        EXPECT_EQ(written, nullptr) << path << " is written only at the end of a run";
        if (written) {
            fclose(written);
            std::remove(path.c_str());
        }
    }
}

} // namespace
