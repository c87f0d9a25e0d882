// The debugger's XO-CHIP texts: the new instructions, F000 NNNN as four bytes,
// the classic texts everywhere else, and the bounded copy.
#include <gtest/gtest.h>

#include <cstring>

#include "ReferenceMnemonics.h"
#include "XoChipDisassembler.h"

namespace {

// One call and its outcome: the opcode, the word that follows it, and the text and length in bytes
// expected back. Only the F000 rows expect 4 bytes, since there the following word belongs to the
// instruction.
struct Case {
    uint16_t opcode;
    uint16_t next;
    const char* text;
    unsigned bytes;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case;
// without it a failing parameter is shown as raw bytes.
void PrintTo(const Case& c, std::ostream* out)
{
    // Two words of four digits, a space and the terminator take 10 of the 16 bytes.
    char words[16];
    snprintf(words, sizeof words, "%04x %04x", c.opcode, c.next);
    *out << words;
}

class XoChipInstruction : public testing::TestWithParam<Case> {};

TEST_P(XoChipInstruction, HasItsTextAndLength)
{
    const Case& c = GetParam();
    char text[64];
    EXPECT_EQ(c.bytes, FormatXoChipInstruction(c.opcode, c.next, text, sizeof text));
    EXPECT_STREQ(c.text, text);
}

INSTANTIATE_TEST_SUITE_P(NewInstructions, XoChipInstruction, testing::Values(
    Case{0x00D0, 0x0000, "scup 0x0", 2},
    Case{0x00DF, 0x0000, "scup 0xf", 2},
    Case{0x5AB2, 0x0000, "save va-vb", 2},
    Case{0x5BA2, 0x0000, "save vb-va", 2},
    Case{0x5123, 0x0000, "load v1-v2", 2},
    Case{0x5F03, 0x0000, "load vf-v0", 2},
    Case{0xF001, 0x0000, "plane 0x0", 2},
    Case{0xFF01, 0x0000, "plane 0xf", 2},
    Case{0xF002, 0x0000, "audio", 2},
    Case{0xF702, 0x0000, "audio", 2},
    Case{0xF43A, 0x0000, "pitch v4", 2}));

// The next word is F000's operand whatever it holds, also an opcode of its own.
INSTANTIATE_TEST_SUITE_P(LongIndex, XoChipInstruction, testing::Values(
    Case{0xF000, 0x1234, "mvi 0x1234", 4},
    Case{0xF000, 0x0000, "mvi 0x0000", 4},
    Case{0xF000, 0xFFFF, "mvi 0xffff", 4},
    Case{0xF000, 0xF000, "mvi 0xf000", 4},
    Case{0xF100, 0x1234, "????", 2}));

// Next to the new rows: what stays classic.
INSTANTIATE_TEST_SUITE_P(ClassicNeighbours, XoChipInstruction, testing::Values(
    Case{0x01D3, 0x0000, "????", 2},
    Case{0x00C3, 0x0000, "scdown 0x3", 2},
    Case{0x01C5, 0x0000, "scdown 0x5", 2},
    Case{0x00E0, 0x0000, "cls", 2},
    Case{0x5AB0, 0x0000, "skeq va,vb", 2},
    Case{0x5AB1, 0x0000, "skeq va,vb", 2},
    Case{0x5AB4, 0x0000, "skeq va,vb", 2},
    Case{0xA123, 0xF000, "mvi 0x0123", 2},
    Case{0xD120, 0x0000, "sprite v1,v2,0x00", 2},
    Case{0xFA75, 0x0000, "strhp va", 2},
    Case{0xF03B, 0x0000, "????", 2},
    Case{0x8AB8, 0x0000, "????", 2}));

TEST(XoChipInstructions, EveryOpcodeAsTheReferenceHasIt)
{
    // The counter is wider than 16 bits on purpose: a uint16_t would wrap from 0xFFFF to 0 and the
    // loop would never end.
    for (unsigned opcode = 0; opcode <= 0xFFFF; ++opcode) {
        // An odd factor makes the low 16 bits run through every value once, so the following word
        // varies with the opcode: opcode 2 gets 0x3C6E, and F000 gets the operand 0x9000.
        const uint16_t next = static_cast<uint16_t>(opcode * 40503u);
        const Reference::XoChipInstruction expected = Reference::XoChipText(static_cast<uint16_t>(opcode), next);
        char text[64];
        const unsigned bytes = FormatXoChipInstruction(static_cast<uint16_t>(opcode), next, text, sizeof text);
        if (expected.text != text || expected.bytes != bytes) {
            ADD_FAILURE() << std::hex << opcode << " " << next << ": " << text << " (" << bytes << " bytes), expected "
                          << expected.text << " (" << expected.bytes << ")";
            // Stops at the first difference, as one wrong rule could otherwise report thousands of
            // opcodes.
            return;
        }
    }
}

TEST(XoChipInstructions, TextStaysWithinTheGivenSize)
{
    char text[12];
    memset(text, '#', sizeof text);
    // Size 5 leaves four characters and the terminator. The result is the instruction's length,
    // not that of the text, as the next two calls show: 2 for "sav" and for nothing written.
    EXPECT_EQ(4u, FormatXoChipInstruction(0xF000, 0x1234, text, 5));
    EXPECT_STREQ("mvi ", text);
    EXPECT_EQ('#', text[5]);

    memset(text, '#', sizeof text);
    EXPECT_EQ(2u, FormatXoChipInstruction(0x5AB2, 0, text, 4));
    EXPECT_STREQ("sav", text);
    EXPECT_EQ('#', text[4]);

    memset(text, '#', sizeof text);
    // With size 0 not even a terminator may be written, yet the length is still returned.
    EXPECT_EQ(2u, FormatXoChipInstruction(0x00E0, 0, text, 0));
    EXPECT_EQ('#', text[0]);
}

} // namespace
