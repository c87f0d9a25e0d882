// quorix-run under --platform xochip: the summary, the trace of F000 NNNN,
// key releases from the key file, --compat, and a state of the XO-CHIP machine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuorixRunSupport.h"
#include "XoChipTestImage.h"

namespace {

// The trace's OP of F000 NNNN holds all four bytes; every other line is as
// under the classic machine, the skipped F000 NNNN included.
TEST_F(QuorixRunTest, TraceShowsTheLongLoadAsOneInstruction)
{
    TempFile trace(".trace");
    const RunResult result = RunTool({Rom({0xF000, 0xABCD, 0x3000, 0xF000, 0x1234, 0x120A}), "--ticks", "1",
                                      "--opcodes-per-tick", "4", "--platform", "xochip", "--trace", trace.Path()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, Summary(1, 4, 0, 0, "lo", 0, BLANK_DISPLAY, "rules=xochip:0001000 speed=4"));
    const std::vector<std::string> lines = Lines(Text(trace.Read()));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "PC:0200 OP:F000ABCD V0:00 V1:00 V2:00 V3:00 V4:00 V5:00 V6:00 V7:00 V8:00 V9:00 VA:00 "
                        "VB:00 VC:00 VD:00 VE:00 VF:00 I:0000 SP:00 DT:00 ST:00");
    EXPECT_EQ(lines[1].substr(0, 15), "PC:0204 OP:3000");
    EXPECT_EQ(lines[1].substr(lines[1].size() - 24), "I:ABCD SP:00 DT:00 ST:00");
    EXPECT_EQ(lines[2].substr(0, 15), "PC:020A OP:120A") << "3000 skipped all four bytes";
    // The classic machine traces F000 as the unknown opcode it is there.
    const RunResult classic = RunTool({m_Rom.Path(), "--ticks", "1", "--opcodes-per-tick", "1", "--trace", trace.Path()});
    EXPECT_EQ(Lines(Text(trace.Read()))[0].substr(0, 16), "PC:0200 OP:F000 ");
    EXPECT_EQ(classic.status, 0);
}

// The key file's releases reach the machine: the XO-CHIP key wait ends on the
// tick of the release, not of the press.
TEST_F(QuorixRunTest, KeyWaitEndsOnTheReleaseOfTheKeyFile)
{
    m_Keys.WriteText("2:7:down\n5:7:up\n");
    // FX0A into V3, then the glyph of V3 and stay.
    const std::vector<uint16_t> program = {0xF30A, 0xF329, 0xD005, 0x1206};
    TempFile trace(".trace");
    const RunResult result = RunTool({Rom(program), "--ticks", "8", "--platform", "xochip", "--keys", m_Keys.Path(),
                                      "--trace", trace.Path()});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string text = Text(trace.Read());
    const std::vector<std::string> lines = Lines(text);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1].substr(0, 15), "PC:0202 OP:F329");
    EXPECT_EQ(lines[1].substr(lines[1].size() - 5), "ST:00");
    // 1 line in tick 0, then none until tick 5: 15 a tick from there.
    EXPECT_EQ(lines.size(), 1u + 3 * 15);
    const RunResult pressOnly = RunTool({m_Rom.Path(), "--ticks", "8", "--platform", "default", "--keys",
                                         m_Keys.Path(), "--trace", trace.Path()});
    EXPECT_EQ(Lines(Text(trace.Read())).size(), 1u + 6 * 15) << "the classic machine ends it on the press";
    EXPECT_EQ(pressOnly.status, 0);
}

// --compat counts under xochip as under any set: 8XY6 with VX != VY.
TEST_F(QuorixRunTest, CompatUnderXoChip)
{
    const RunResult result =
        RunTool({Rom({0x6001, 0x6104, 0x8016, 0xF301, 0x1208}), "--ticks", "2", "--platform", "xochip", "--compat"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = Lines(result.out);
    ASSERT_EQ(lines.size(), 2u) << result.out;
    EXPECT_EQ(lines[1], "compat shift count=1 first=0x0204 differs-at-tick=never");
}

// The large known image from a plain start, and its state loaded alone.
TEST_F(QuorixRunTest, LargeKnownImageAndItsState)
{
    m_Rom.Write(XoChipTestImage());
    const RunResult run = RunTool({m_Rom.Path(), "--ticks", "2", "--state", m_State.Path()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(" mode=hi "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("rules=quorix:0001000 speed=100"), std::string::npos) << run.out;
    const RunResult loaded = RunTool({"--load", m_State.Path(), "--ticks", "0"});
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    EXPECT_EQ(loaded.out.substr(loaded.out.find(" display=")), run.out.substr(run.out.find(" display=")));
    const RunResult refused = RunTool({m_Rom.Path(), "--platform", "superchip"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("program too large to fit into memory!"), std::string::npos) << refused.err;
}

} // namespace
