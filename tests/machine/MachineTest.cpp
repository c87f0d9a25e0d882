// Construction, fonts, Reset, LoadRom, the keypad, the timers and the word
// helpers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "Dwords.h"
#include "Machine.h"
#include "MachineTestSupport.h"
#include "Settings.h"
#include "MachineTestHost.h"

namespace {

// The bytes that memory must hold from 0x000 to 0x04F. They are written out here instead of being
// read from the machine, so that a changed glyph makes a test fail.
const uint8_t SMALL_FONT[80] = {
    0xF0, 0x90, 0x90, 0x90, 0xF0, 0x20, 0x60, 0x20, 0x20, 0x70, 0x60, 0x90, 0x20, 0x40, 0xF0, 0xF0,
    0x10, 0x70, 0x10, 0xF0, 0x80, 0xA0, 0xF0, 0x20, 0x20, 0xF0, 0x80, 0xF0, 0x10, 0xF0, 0xF0, 0x80,
    0xF0, 0x90, 0xF0, 0xF0, 0x10, 0x10, 0x10, 0x10, 0x60, 0x90, 0x60, 0x90, 0x60, 0xF0, 0x90, 0xF0,
    0x10, 0xF0, 0xF0, 0x90, 0xF0, 0x90, 0x90, 0xE0, 0x90, 0xE0, 0x90, 0xE0, 0x70, 0x80, 0x80, 0x80,
    0x70, 0xE0, 0x90, 0x90, 0x90, 0xE0, 0xF0, 0x80, 0xE0, 0x80, 0xF0, 0xF0, 0x80, 0xE0, 0x80, 0x80,
};

// Ten bytes a glyph, expected from 0x050 to 0x0EF right behind the small font. Glyph n starts at
// 0x050 + 10 * n, so A (n = 10) starts at 0x0B4.
const uint8_t LARGE_FONT[160] = {
    0x7E, 0xFF, 0xE7, 0xC3, 0xC3, 0xC3, 0xC3, 0xE7, 0xFF, 0x7E, // 0
    0x0C, 0x1C, 0x3C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x1E, 0x1E, // 1
    0x3E, 0x7F, 0xC3, 0x06, 0x0C, 0x18, 0x30, 0x60, 0xFF, 0xFF, // 2
    0x7E, 0xFF, 0xC3, 0x03, 0x0E, 0x0E, 0x03, 0xC3, 0xFF, 0x7E, // 3
    0xC0, 0xC0, 0xC0, 0xCC, 0xCC, 0xFF, 0xFF, 0x0C, 0x0C, 0x0C, // 4
    0xFF, 0xFF, 0xC0, 0xC0, 0xFE, 0xFF, 0x03, 0x03, 0xFF, 0xFE, // 5
    0x7E, 0xFF, 0xC0, 0xC0, 0xFE, 0xFF, 0xC3, 0xC3, 0xFF, 0x7E, // 6
    0xFF, 0xFF, 0x03, 0x06, 0x0C, 0x18, 0x30, 0x60, 0xC0, 0xC0, // 7
    0x7E, 0xFF, 0xC3, 0xC3, 0x7E, 0x7E, 0xC3, 0xC3, 0xFF, 0x7E, // 8
    0x7E, 0xFF, 0xC3, 0xC3, 0xFF, 0x7F, 0x03, 0x03, 0xFF, 0x7E, // 9
    0x3C, 0x7E, 0xE7, 0xC3, 0xC3, 0xFF, 0xFF, 0xC3, 0xC3, 0xC3, // A
    0xFC, 0xFE, 0xC7, 0xC3, 0xFE, 0xFE, 0xC3, 0xC7, 0xFE, 0xFC, // B
    0x3F, 0x7F, 0xE0, 0xC0, 0xC0, 0xC0, 0xC0, 0xE0, 0x7F, 0x3F, // C
    0xFC, 0xFE, 0xC7, 0xC3, 0xC3, 0xC3, 0xC3, 0xC7, 0xFE, 0xFC, // D
    0xFF, 0xFF, 0xC0, 0xC0, 0xF8, 0xF8, 0xC0, 0xC0, 0xFF, 0xFF, // E
    0xFF, 0xFF, 0xC0, 0xC0, 0xF8, 0xF8, 0xC0, 0xC0, 0xC0, 0xC0, // F
};

// GoogleTest builds a new fixture object for each test, so every test starts with a newly
// constructed machine. The host record g_Host is global and outlives the fixture, which is why
// SetUp resets it.
class MachineTest : public ::testing::Test {
protected:
    // Runs after m_Machine is constructed, so the test sees only what the host records from here
    // on.
    void SetUp() override { ResetHost(); }

    // Both ends are included, hence the + 1: Memory(0x200, 0x209) gives ten bytes. The last valid
    // address is 0xFFF.
    std::vector<uint8_t> Memory(int from, int to) const
    {
        return std::vector<uint8_t>(m_Machine.m_Memory + from, m_Machine.m_Memory + to + 1);
    }

    // A program image of size bytes, none of them 0.
    static std::vector<uint8_t> Image(size_t size, uint8_t seed = 1)
    {
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i) {
            // The remainder is 0 to 254, so adding 1 gives 1 to 255 and a loaded byte can't be
            // mistaken for cleared memory. Seed 9 gives 10, 17, 24, 31 and so on.
            bytes[i] = static_cast<uint8_t>(1 + (i * 7 + seed) % 255);
        }
        return bytes;
    }

    // LoadRom takes a path, so the bytes pass through a temporary file. Warnings aren't checked
    // here, because the tests of refused images load through this helper too.
    void LoadImage(const std::vector<uint8_t>& bytes)
    {
        TempFile file(".ch8");
        file.Write(bytes);
        m_Machine.LoadRom(file.Path().c_str());
    }

    CMachine m_Machine;
};

// The three ranges adjoin and cover all 4096 bytes: 80 + 160 + 3856.
TEST_F(MachineTest, ConstructionPacksBothFontsAndZeroesTheRest)
{
    EXPECT_EQ(Memory(0x000, 0x04F), std::vector<uint8_t>(SMALL_FONT, SMALL_FONT + 80));
    EXPECT_EQ(Memory(0x050, 0x0EF), std::vector<uint8_t>(LARGE_FONT, LARGE_FONT + 160));
    EXPECT_EQ(Memory(0x0F0, 0xFFF), std::vector<uint8_t>(0x1000 - 0xF0, 0));
}

TEST_F(MachineTest, ConstructionLeavesAStoppedCleanMachine)
{
    // Starts as a copy, so a field that isn't assigned below, such as m_Memory, is compared with
    // its own value and can't fail this test. A new field with a defined starting value needs its
    // own line here.
    CMachine expected = m_Machine;
    expected.m_Paused = 0;
    expected.m_Halted = 0;
    expected.m_ExtendedMode = 0;
    expected.m_Redraw = 0;
    expected.m_ProgramSize = 0;
    expected.m_DelayTimer = 0;
    expected.m_SoundTimer = 0;
    expected.m_I = 0;
    for (int i = 0; i < 16; ++i) {
        expected.m_V[i] = 0;
        expected.m_HpFlags[i] = 0;
        expected.m_Keys[i] = 0;
        expected.m_Stack[i] = 0;
    }
    for (uint8_t& cell : expected.m_Display) {
        cell = 0;
    }
    expected.m_WaitingForKey = 0;
    expected.m_KeyRegister = 0;
    expected.m_PC = 0x200;
    expected.m_SP = 0;
    EXPECT_EQ(DifferingFields(m_Machine, expected), "");
}

// Two samples are enough to show that the constructor ran on the global object: the program
// counter, and the first byte of the large font, which zeroed storage would not hold.
TEST_F(MachineTest, GlobalMachineIsConstructed)
{
    EXPECT_EQ(g_Machine.m_PC, 0x200);
    EXPECT_EQ(g_Machine.m_Memory[0x050], 0x7E);
}

// Damages the last byte of the first small glyph and the very last byte of the large font, then
// expects a second LoadFonts on a used machine to write both fonts in full.
TEST_F(MachineTest, LoadFontsRestoresChangedGlyphs)
{
    m_Machine.m_Memory[0x004] = 0x00;
    m_Machine.m_Memory[0x0EF] = 0x00;
    m_Machine.LoadFonts();
    EXPECT_EQ(Memory(0x000, 0x04F), std::vector<uint8_t>(SMALL_FONT, SMALL_FONT + 80));
    EXPECT_EQ(Memory(0x050, 0x0EF), std::vector<uint8_t>(LARGE_FONT, LARGE_FONT + 160));
}

TEST_F(MachineTest, ResetKeepsProgramAndLowMemoryAndClearsTheRest)
{
    const std::vector<uint8_t> image = Image(100);
    LoadImage(image);
    ASSERT_EQ(m_Machine.m_ProgramSize, 100);
    // This address lies inside the small font, where 0x20 belongs. The changed byte is expected to
    // survive, so Reset must not load the fonts again.
    m_Machine.m_Memory[0x005] = 0x3C;
    m_Machine.m_Memory[0x1FF] = 0x77;
    // The first byte behind the 100-byte program (0x200 + 100 = 0x264). Together with 0xFFF it
    // marks both ends of the range that Reset must clear, while 0x1FF is the last byte below the
    // program and must stay.
    m_Machine.m_Memory[0x264] = 0x11;
    m_Machine.m_Memory[0xFFF] = 0x22;
    m_Machine.m_Paused = 1;
    m_Machine.m_Halted = 1;
    m_Machine.m_ExtendedMode = 1;
    m_Machine.m_Redraw = 1;
    m_Machine.m_DelayTimer = 4;
    m_Machine.m_SoundTimer = 5;
    m_Machine.m_I = 0x123;
    m_Machine.m_V[3] = 9;
    m_Machine.m_HpFlags[4] = 8;
    m_Machine.m_Display[77] = 1;
    m_Machine.m_WaitingForKey = 1;
    m_Machine.m_KeyRegister = 6;
    m_Machine.m_Keys[2] = 1;
    m_Machine.m_PC = 0x456;
    m_Machine.m_SP = 3;
    m_Machine.m_Stack[2] = 0x222;

    m_Machine.Reset();

    // A new machine plus the things that survive a Reset: the pause, the program with its size,
    // and the two low bytes. All else that was set above, m_Halted included, must be back at its
    // constructed value.
    CMachine fresh;
    fresh.m_Paused = 1;
    fresh.m_ProgramSize = 100;
    for (size_t i = 0; i < image.size(); ++i) {
        fresh.m_Memory[0x200 + i] = image[i];
    }
    fresh.m_Memory[0x005] = 0x3C;
    fresh.m_Memory[0x1FF] = 0x77;
    EXPECT_EQ(DifferingFields(m_Machine, fresh), "");
}

// 3584 is 0x1000 - 0x200, the room from the program start to the end of memory. One byte more is
// refused, as the TooLarge case shows.
TEST_F(MachineTest, LoadRomOfTheLargestSizeFillsMemory)
{
    const std::vector<uint8_t> image = Image(3584);
    LoadImage(image);
    EXPECT_TRUE(g_Host.warnings.empty());
    EXPECT_EQ(m_Machine.m_ProgramSize, 3584);
    EXPECT_EQ(Memory(0x200, 0xFFF), image);
    EXPECT_EQ(m_Machine.m_PC, 0x200);
}

TEST_F(MachineTest, LoadRomResetsTheMachine)
{
    LoadImage(Image(10));
    m_Machine.m_V[1] = 5;
    m_Machine.m_PC = 0x300;
    m_Machine.m_Halted = 1;
    m_Machine.m_Paused = 1;
    // Shorter than the first image on purpose: bytes 5 to 10 of the old program would remain at
    // 0x204 to 0x209 if loading only overwrote memory.
    LoadImage(Image(4, 9));
    EXPECT_EQ(m_Machine.m_ProgramSize, 4);
    EXPECT_EQ(m_Machine.m_V[1], 0);
    EXPECT_EQ(m_Machine.m_PC, 0x200);
    EXPECT_EQ(m_Machine.m_Halted, 0);
    // The pause outlasts a load, unlike m_Halted, so a paused machine stays paused with the new
    // program.
    EXPECT_EQ(m_Machine.m_Paused, 1);
    EXPECT_EQ(Memory(0x200, 0x209), (std::vector<uint8_t>{10, 17, 24, 31, 0, 0, 0, 0, 0, 0}));
}

struct RefusedImageCase {
    const char* name;
    size_t size;  // of the file written; 0 with missing
    bool missing;
    // The exact list expected from the host, in order; empty means that no warning may appear.
    std::vector<std::string> warnings;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RefusedImageCase. Without it a failure would print the case as raw bytes.
void PrintTo(const RefusedImageCase& c, std::ostream* out)
{
    *out << c.name;
}

class RefusedImage : public MachineTest, public ::testing::WithParamInterface<RefusedImageCase> {};

// Each leaves the machine reset without a program, the old one gone, and
// Step does nothing.
TEST_P(RefusedImage, LeavesTheMachineResetWithoutAProgram)
{
    const RefusedImageCase& c = GetParam();
    // Gives the refused load something to remove: program bytes, a size and a register value. The
    // warnings compared below cover this load as well, so it must raise none.
    LoadImage(Image(50));
    m_Machine.m_V[2] = 1;
    if (c.missing) {
        const std::string missing = ::testing::TempDir() + "quorix-no-such-file.ch8";
        m_Machine.LoadRom(missing.c_str());
    } else {
        LoadImage(Image(c.size));
    }
    EXPECT_EQ(g_Host.warnings, c.warnings);
    EXPECT_EQ(m_Machine.m_ProgramSize, 0);
    EXPECT_EQ(m_Machine.m_V[2], 0);
    EXPECT_EQ(Memory(0x200, 0xFFF), std::vector<uint8_t>(3584, 0));

    // Compares the state and not just the program counter, so a Step that changes a timer or
    // register without a program is noticed too.
    const CMachine stopped = m_Machine;
    m_Machine.Step();
    EXPECT_EQ(DifferingFields(m_Machine, stopped), "");
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores
// and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedImage,
    ::testing::Values(RefusedImageCase{"TooLarge", 3585, false, {"program too large to fit into memory!"}},
                      RefusedImageCase{"Missing", 0, true, {"could not open file!"}},
                      RefusedImageCase{"EmptyLoadsNothingWithoutAWarning", 0, false, {}}),
    [](const ::testing::TestParamInfo<RefusedImageCase>& info) { return std::string(info.param.name); });

// Sparse files: the sizes of 2 GiB and more do not fit a 32-bit long.
class LargeRomTest : public MachineTest, public ::testing::WithParamInterface<int64_t> {};

TEST_P(LargeRomTest, LoadRomOfAHugeFileIsTooLarge)
{
    TempFile file(".ch8");
    // resize_file needs an existing file, so one byte is written first; the rest of the length
    // reads as zeros.
    file.Write({0x12});
    // As a signed 32-bit number 0x80000001 is negative and would slip under a plain upper limit,
    // whereas 0x100000010 would shrink to 16. The size has to be compared in full width.
    std::filesystem::resize_file(file.Path(), static_cast<uintmax_t>(GetParam()));

    LoadImage(Image(50));
    m_Machine.LoadRom(file.Path().c_str());
    EXPECT_EQ(g_Host.warnings, std::vector<std::string>{"program too large to fit into memory!"});
    EXPECT_EQ(m_Machine.m_ProgramSize, 0);
    EXPECT_EQ(Memory(0x200, 0xFFF), std::vector<uint8_t>(3584, 0));
}

// 2 GiB + 1, and 4 GiB + 16, whose low 32 bits would pass as a small image.
INSTANTIATE_TEST_SUITE_P(Sizes, LargeRomTest, ::testing::Values(int64_t{0x80000001}, int64_t{0x100000010}));

#ifndef _WIN32
// A FIFO opens but has no size: the image cannot be read.
TEST_F(MachineTest, LoadRomOfAFileWithoutASizeCannotBeRead)
{
    // The process id keeps test runs at the same time from colliding on one name.
    const std::string path = ::testing::TempDir() + "quorix_fifo_" + std::to_string(getpid());
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // A writer of our own, so that opening the FIFO for reading does not block.
    const int writer = open(path.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    // Puts data in the pipe, so that a read would find bytes and not wait for them: the writer is
    // still open, so there is no end of file.
    ASSERT_EQ(write(writer, "\x12\x34", 2), 2);

    LoadImage(Image(50));
    m_Machine.LoadRom(path.c_str());
    // Closed only after LoadRom returns, because the open writer is what lets the FIFO be opened
    // for reading without blocking.
    close(writer);
    unlink(path.c_str());
    EXPECT_EQ(g_Host.warnings, std::vector<std::string>{"could not read program into memory!"});
    EXPECT_EQ(m_Machine.m_ProgramSize, 0);
    EXPECT_EQ(Memory(0x200, 0xFFF), std::vector<uint8_t>(3584, 0));
    const CMachine stopped = m_Machine;
    EXPECT_FALSE(m_Machine.Step());
    EXPECT_EQ(DifferingFields(m_Machine, stopped), "");
}
#endif

// Reset and LoadRom, which resets whether or not the file opens, seed the
// generator of CXNN with the host's time.
TEST_F(MachineTest, ResetAndLoadRomSeedTheGeneratorWithTheHostTime)
{
    TempFile image(".ch8");
    image.Write(Image(10));
    const std::string missing = ::testing::TempDir() + "quorix-no-such-file.ch8";
    const struct {
        const char* what;
        std::time_t seed;
        const char* rom;  // nullptr: Reset
    } cases[] = {
        {"Reset", 4711, nullptr},
        {"LoadRom", 99, image.Path().c_str()},
        {"LoadRom of a missing file", 1234567, missing.c_str()},
    };
    for (const auto& c : cases) {
        ResetHost();
        // Puts the generator in a known state with another seed, so a call that fails to seed it
        // can't pass on numbers left by the previous case.
        srand(1);
        // Set after ResetHost, which starts the host record afresh for each case; seedReads is
        // therefore expected to be 1 every time and not to add up.
        g_Host.seedTime = c.seed;
        if (c.rom) {
            m_Machine.LoadRom(c.rom);
        } else {
            m_Machine.Reset();
        }
        EXPECT_EQ(g_Host.seedReads, 1) << c.what;
        // Drawn in a statement of its own, before RandomNumbersAfterSeed seeds the generator
        // again. Inside one EXPECT_EQ the order of the two calls would not be fixed.
        const std::vector<int> drawn = NextRandomNumbers();
        EXPECT_EQ(drawn, RandomNumbersAfterSeed(static_cast<unsigned>(c.seed))) << c.what;
    }
}

// Keys 0 to 15 get the codes 100 to 115, then keys 9 and 4 share code 30. Key 4 must win as the
// lower index, although key 9 was bound first, and pressing or releasing 30 never touches key 9.
// Code 115 reaches key 15, the last entry.
TEST_F(MachineTest, SetKeyFollowsTheFirstBinding)
{
    for (int k = 0; k < 16; ++k) {
        g_Settings.key[k] = 100 + k;
    }
    g_Settings.key[9] = 30;
    g_Settings.key[4] = 30;
    m_Machine.SetKey(30, 1, g_Settings.key);
    EXPECT_EQ(m_Machine.m_Keys[4], 1);
    EXPECT_EQ(m_Machine.m_Keys[9], 0);
    m_Machine.SetKey(115, 1, g_Settings.key);
    EXPECT_EQ(m_Machine.m_Keys[15], 1);
    m_Machine.SetKey(30, 0, g_Settings.key);
    EXPECT_EQ(m_Machine.m_Keys[4], 0);
    EXPECT_EQ(m_Machine.m_Keys[15], 1);
}

TEST_F(MachineTest, SetKeyIgnoresUnboundScanCodes)
{
    for (int k = 0; k < 16; ++k) {
        g_Settings.key[k] = 100 + k;
    }
    // One key is held down so that a wrong release would show as well as a wrong press. The codes
    // tried are 99, just below the lowest binding, and -1 and 256, just outside the range of a
    // byte.
    m_Machine.m_Keys[3] = 1;
    const CMachine before = m_Machine;
    m_Machine.SetKey(99, 1, g_Settings.key);
    m_Machine.SetKey(-1, 1, g_Settings.key);
    m_Machine.SetKey(256, 0, g_Settings.key);
    EXPECT_EQ(DifferingFields(m_Machine, before), "");
}

TEST_F(MachineTest, ClearKeysReleasesAll)
{
    for (uint8_t& key : m_Machine.m_Keys) {
        key = 1;
    }
    m_Machine.ClearKeys();
    EXPECT_EQ(std::vector<uint8_t>(m_Machine.m_Keys, m_Machine.m_Keys + 16), std::vector<uint8_t>(16, 0));
}

struct TimersCase {
    uint8_t delay;
    uint8_t sound;
    bool stopped;  // paused, halted and waiting for a key
    uint8_t delayAfter;
    uint8_t soundAfter;
};

// Each timer counts down on its own and stops at 0, also while the machine
// runs no instruction (the tick counts them); the sound timer plays no beep.
TEST_F(MachineTest, UpdateTimersCountsEachTimerDownToZero)
{
    // A timer at 0 must stay there and not wrap to 255. The pairs with one timer at 0 or 1 show
    // that one running out doesn't hold up the other, and 255 tests the largest value.
    const TimersCase cases[] = {
        {0, 0, false, 0, 0},     {1, 5, false, 0, 4}, {0, 5, false, 0, 4}, {5, 0, false, 4, 0},
        {255, 1, false, 254, 0}, {2, 2, true, 1, 1},  {0, 3, true, 0, 2},
    };
    for (const TimersCase& c : cases) {
        CMachine machine;
        machine.m_DelayTimer = c.delay;
        machine.m_SoundTimer = c.sound;
        machine.m_Paused = machine.m_Halted = machine.m_WaitingForKey = c.stopped ? 1 : 0;
        machine.UpdateTimers();
        // The unary plus turns the uint8_t into an int, so the message shows a number and not a
        // character.
        EXPECT_EQ(machine.m_DelayTimer, c.delayAfter) << "delay " << +c.delay << ", sound " << +c.sound;
        EXPECT_EQ(machine.m_SoundTimer, c.soundAfter) << "delay " << +c.delay << ", sound " << +c.sound;
    }
    // Counts over all rows, since the host is reset only in SetUp. It includes the rows where the
    // sound timer falls from 1 to 0.
    EXPECT_EQ(g_Host.beeps, 0);
}

// The count is in words of four bytes: 2 words from offset 4 clear the bytes 4 to 11. The buffer
// starts without any 0, so the four bytes left on each side show a write too early or too far.
TEST(DwordsTest, ZeroTouchesExactlyCountWords)
{
    uint8_t buffer[16];
    for (int i = 0; i < 16; ++i) {
        buffer[i] = static_cast<uint8_t>(i + 1);
    }
    ZeroDwords(buffer + 4, 2);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 16),
              (std::vector<uint8_t>{1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 13, 14, 15, 16}));
}

} // namespace
