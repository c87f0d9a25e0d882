// The mnemonic table's emulator form and its bounded formatting. Both forms
// against each other, for every opcode: tests/disassembler/ConsoleFormTest.cpp.
#include <gtest/gtest.h>

#include <cstring>

#include "Disassembler.h"

namespace {

TEST(EmulatorForm, EachCallReplacesTheWholeText)
{
    DisassembleOpcode(0xD12F);
    ASSERT_STREQ(g_OpcodeText, "sprite v1,v2,0x0f");
    DisassembleOpcode(0x00E0);
    EXPECT_STREQ(g_OpcodeText, "cls");
    DisassembleOpcode(0x8AB8);
    EXPECT_STREQ(g_OpcodeText, "????");
}

TEST(FormatOpcode, StaysWithinTheGivenSize)
{
    char text[12];
    memset(text, '#', sizeof text);
    EXPECT_EQ(FormatOpcode(0xD12F, FORM_EMULATOR, text, 8), 7u);
    EXPECT_STREQ(text, "sprite ");
    EXPECT_EQ(text[8], '#');

    memset(text, '#', sizeof text);
    EXPECT_EQ(FormatOpcode(0x8AB8, FORM_CONSOLE, text, 10), 9u);
    EXPECT_STREQ(text, "???? (0x8");
    EXPECT_EQ(text[10], '#');

    memset(text, '#', sizeof text);
    EXPECT_EQ(FormatOpcode(0x00E0, FORM_EMULATOR, text, 0), 0u);
    EXPECT_EQ(text[0], '#');
}

} // namespace
