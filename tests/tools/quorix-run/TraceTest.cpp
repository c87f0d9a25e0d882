// --trace: one line per executed instruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuorixRunSupport.h"

namespace {

// One line per executed instruction with the state before it runs; the run
// itself is the one without --trace.
TEST_F(QuorixRunTest, TraceHasALinePerInstruction)
{
    TempFile trace(".trace");
    const std::string rom = Rom(GLYPH_PROGRAM);
    const RunResult traced = RunTool({rom, "--ticks", "2", "--trace", trace.Path()});
    ASSERT_EQ(traced.status, 0) << traced.err;
    EXPECT_EQ(traced.out, RunTool({rom, "--ticks", "2"}).out);

    const std::string text = Text(trace.Read());
    const std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(lines.size(), 30u);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(lines[0], "PC:0200 OP:00E0 V0:00 V1:00 V2:00 V3:00 V4:00 V5:00 V6:00 V7:00 V8:00 V9:00 VA:00 VB:00 "
                        "VC:00 VD:00 VE:00 VF:00 I:0000 SP:00 DT:00 ST:00");
    EXPECT_EQ(lines[5], "PC:020A OP:DAB5 V0:00 V1:00 V2:00 V3:00 V4:00 V5:00 V6:00 V7:00 V8:00 V9:00 VA:08 VB:04 "
                        "VC:05 VD:00 VE:00 VF:00 I:0019 SP:00 DT:00 ST:00");
    // Tick 1 starts after the timers counted down once.
    EXPECT_EQ(lines[15], "PC:0210 OP:1210 V0:00 V1:00 V2:00 V3:42 V4:00 V5:00 V6:00 V7:00 V8:00 V9:00 VA:08 VB:04 "
                         "VC:05 VD:00 VE:00 VF:00 I:0019 SP:00 DT:41 ST:00");
}

// Nothing is written while the machine waits for a key; SP counts the return
// addresses; the sound timer shows as ST.
TEST_F(QuorixRunTest, TraceSkipsStepsThatFetchNothing)
{
    m_Keys.WriteText("3:b:down\n");
    TempFile trace(".trace");
    const RunResult result = RunTool({Rom({0xF30A, 0x2206, 0x1204, 0x6420, 0xF418, 0x00EE}), "--ticks", "4",
                                      "--opcodes-per-tick", "4", "--keys", m_Keys.Path(), "--trace", trace.Path()});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = Lines(Text(trace.Read()));
    ASSERT_EQ(lines.size(), 5u) << Text(trace.Read());
    EXPECT_EQ(lines[0].substr(0, 15), "PC:0200 OP:F30A");
    EXPECT_EQ(lines[1].substr(0, 15), "PC:0202 OP:2206");
    EXPECT_EQ(lines[2].substr(0, 15), "PC:0206 OP:6420");
    EXPECT_EQ(lines[3].substr(lines[3].size() - 17), "SP:01 DT:00 ST:00") << lines[3];
    EXPECT_EQ(lines[4].substr(0, 15), "PC:020A OP:00EE");
    EXPECT_EQ(lines[4].substr(lines[4].size() - 17), "SP:01 DT:00 ST:20") << lines[4];
}

// The call that overflows the stack ends the run; its line is the last one.
TEST_F(QuorixRunTest, TraceEndsWithTheInstructionOfAFatalError)
{
    TempFile trace(".trace");
    const RunResult result = RunTool({Rom({0x2200}), "--trace", trace.Path()});
    EXPECT_EQ(result.status, 255);
    const std::vector<std::string> lines = Lines(Text(trace.Read()));
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[15].substr(lines[15].size() - 17), "SP:0F DT:00 ST:00");
    EXPECT_EQ(lines[16].substr(0, 15), "PC:0200 OP:2200");
    EXPECT_EQ(lines[16].substr(lines[16].size() - 17), "SP:10 DT:00 ST:00");
}

// The fetch at 0xFFF takes its second byte from 0x000, and so does the trace:
// its OP is the opcode that runs (here the jump to 0x202), not the byte
// after the memory.
TEST_F(QuorixRunTest, TraceAtTheLastAddressShowsTheWrappedOpcode)
{
    std::vector<uint8_t> image(MAX_PROGRAM_SIZE, 0);
    image[0] = 0x1F;  // 0x200: 1FFF
    image[1] = 0xFF;
    image[2] = 0x12;  // 0x202: 1202
    image[3] = 0x02;
    image[MAX_PROGRAM_SIZE - 1] = 0x12;  // 0xFFF, and 0x02 at 0x000
    m_Rom.Write(image);
    TempFile trace(".trace");
    const RunResult result = RunTool({m_Rom.Path(), "--ticks", "1", "--opcodes-per-tick", "3", "--poke", "0=2",
                                      "--trace", trace.Path()});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = Lines(Text(trace.Read()));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(0, 15), "PC:0200 OP:1FFF");
    EXPECT_EQ(lines[1].substr(0, 15), "PC:0FFF OP:1202");
    EXPECT_EQ(lines[2].substr(0, 15), "PC:0202 OP:1202");
}

} // namespace
