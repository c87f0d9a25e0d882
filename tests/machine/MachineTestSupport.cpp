/*
 * Gives the machine tests their fixtures and their readable failures. One group renders a machine,
 * its rules or its display as text, so that gtest's string comparison shows where two of them
 * differ. Another writes programs and pixels straight into a machine's arrays, and a third
 * supplies files, rule choices, known-program entries and random numbers. TempFile and
 * TestProgramTable undo their effect in their destructors, so they must stay in scope as long as
 * the code under test uses the file or the table.
 */
#include "MachineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <utility>

#include "FileBytes.h"
#include "StateFileLayout.h"

#ifdef _WIN32
#include <process.h>
// The Windows C runtime declares this function as _getpid in process.h; the macro lets TempFile
// use one name on both platforms.
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace {

// The digits argument is a minimum width, filled with zeros: Hex(5, 2) gives "05", while
// Hex(0x1234, 2) gives "1234" uncut. A negative value prints as its unsigned 32-bit pattern, eight
// digits, which still fits the buffer.
std::string Hex(int value, int digits)
{
    char text[16];
    snprintf(text, sizeof(text), "%0*x", digits, value);
    return text;
}

// N is deduced from both arrays, so arrays of different lengths do not compile. The search ends at
// the first difference, which keeps a report on a large array such as m_Memory to one line.
template <typename T, size_t N>
void CompareArray(std::ostringstream& out, const char* name, const T (&actual)[N], const T (&expected)[N])
{
    for (size_t i = 0; i < N; ++i) {
        if (actual[i] != expected[i]) {
            // The index has no padding, so a wrong VF reads "m_V[0xf]: 0x01, expected 0x00".
            out << name << "[0x" << Hex(static_cast<int>(i), 1) << "]: 0x" << Hex(actual[i], 2) << ", expected 0x"
                << Hex(expected[i], 2) << "\n";
            return;
        }
    }
}

// Flags, timers and sizes all widen to int here, so a byte prints as a number and not as a
// character. Values are hexadecimal: a program size of 132 reads 0x84.
void CompareValue(std::ostringstream& out, const char* name, int actual, int expected)
{
    if (actual != expected) {
        out << name << ": 0x" << Hex(actual, 2) << ", expected 0x" << Hex(expected, 2) << "\n";
    }
}

// The wrap limits belong to the view, not to the storage: a row always starts DISPLAY_WIDTH cells
// after the one above it, even when the view wraps at half that width. Column and row must not be
// negative, since % would then yield a negative index.
std::string PictureOf(const CMachine& machine, int column, int row, int width, int height, int wrapColumns,
                      int wrapRows)
{
    std::string text;
    for (int y = 0; y < height; ++y) {
        if (y > 0) {
            text += '\n';
        }
        for (int x = 0; x < width; ++x) {
            // With limits 64 and 32, a view from (59, 28) reaches x = 5, y = 4 as column 64 % 64 =
            // 0 and row 32 % 32 = 0, which is cell 0.
            const int cell = ((row + y) % wrapRows) * DISPLAY_WIDTH + (column + x) % wrapColumns;
            text += machine.m_Display[cell] ? '#' : '.';
        }
    }
    return text;
}

} // namespace

// Each rule in QUIRK_RULES carries a pointer to its member, so a rule added to that table appears
// here without a change. The space after the last rule does no harm, as both sides of a comparison
// have it.
std::string DescribeQuirks(const Quirks& quirks)
{
    std::string text;
    for (const QuirkRule& rule : QUIRK_RULES) {
        text += std::string(rule.name) + "=" + std::to_string(quirks.*rule.field) + " ";
    }
    return text;
}

std::string DescribeState(const CMachine& machine)
{
    std::ostringstream out;
    // The int casts matter for byte-sized members, which a stream would otherwise write as
    // characters. Memory is left out, and the display appears only as its count of lit cells.
    out << "  PC=" << Hex(machine.m_PC, 4) << " I=" << Hex(machine.m_I, 4) << " SP=" << int(machine.m_SP)
        << " DT=" << Hex(machine.m_DelayTimer, 2) << " ST=" << Hex(machine.m_SoundTimer, 2)
        << " size=" << machine.m_ProgramSize << "\n  V:";
    for (int i = 0; i < REGISTER_COUNT; ++i) {
        out << " " << Hex(machine.m_V[i], 2);
    }
    out << "\n  HP:";
    for (int i = 0; i < REGISTER_COUNT; ++i) {
        out << " " << Hex(machine.m_HpFlags[i], 2);
    }
    out << "\n  stack:";
    for (int i = 0; i < STACK_SIZE; ++i) {
        out << " " << Hex(machine.m_Stack[i], 4);
    }
    out << "\n  keys:";
    for (int i = 0; i < KEY_COUNT; ++i) {
        out << (machine.m_Keys[i] ? " 1" : " 0");
    }
    out << "\n  paused=" << int(machine.m_Paused) << " halted=" << int(machine.m_Halted)
        << " extended=" << int(machine.m_ExtendedMode) << " redraw=" << int(machine.m_Redraw)
        << " waiting=" << int(machine.m_WaitingForKey) << " keyRegister=" << int(machine.m_KeyRegister)
        << " lit=" << LitCells(machine) << "\n";
    return out.str();
}

// A member without a line here can differ unnoticed, so a new member of the machine's state needs
// one. The rules in m_Quirks have none: tests compare machines that run under different rules, and
// check the rules by DescribeQuirks.
std::string DifferingFields(const CMachine& actual, const CMachine& expected)
{
    std::ostringstream out;
    CompareValue(out, "m_Paused", actual.m_Paused, expected.m_Paused);
    CompareValue(out, "m_Halted", actual.m_Halted, expected.m_Halted);
    CompareValue(out, "m_ExtendedMode", actual.m_ExtendedMode, expected.m_ExtendedMode);
    CompareValue(out, "m_Redraw", actual.m_Redraw, expected.m_Redraw);
    CompareValue(out, "m_ProgramSize", actual.m_ProgramSize, expected.m_ProgramSize);
    CompareValue(out, "m_DelayTimer", actual.m_DelayTimer, expected.m_DelayTimer);
    CompareValue(out, "m_SoundTimer", actual.m_SoundTimer, expected.m_SoundTimer);
    CompareValue(out, "m_I", actual.m_I, expected.m_I);
    CompareArray(out, "m_V", actual.m_V, expected.m_V);
    CompareArray(out, "m_HpFlags", actual.m_HpFlags, expected.m_HpFlags);
    CompareArray(out, "m_Display", actual.m_Display, expected.m_Display);
    CompareArray(out, "m_Memory", actual.m_Memory, expected.m_Memory);
    CompareValue(out, "m_WaitingForKey", actual.m_WaitingForKey, expected.m_WaitingForKey);
    CompareValue(out, "m_KeyRegister", actual.m_KeyRegister, expected.m_KeyRegister);
    CompareArray(out, "m_Keys", actual.m_Keys, expected.m_Keys);
    CompareValue(out, "m_PC", actual.m_PC, expected.m_PC);
    CompareValue(out, "m_SP", actual.m_SP, expected.m_SP);
    CompareArray(out, "m_Stack", actual.m_Stack, expected.m_Stack);
    CompareValue(out, "m_InstructionSet", static_cast<int>(actual.m_InstructionSet),
                 static_cast<int>(expected.m_InstructionSet));
    CompareArray(out, "m_Plane2", actual.m_Plane2, expected.m_Plane2);
    CompareValue(out, "m_PlaneMask", actual.m_PlaneMask, expected.m_PlaneMask);
    CompareArray(out, "m_AudioPattern", actual.m_AudioPattern, expected.m_AudioPattern);
    CompareValue(out, "m_Pitch", actual.m_Pitch, expected.m_Pitch);
    CompareValue(out, "m_SoundPosition", static_cast<int>(actual.m_SoundPosition),
                 static_cast<int>(expected.m_SoundPosition));
    CompareValue(out, "m_ReleasedKey", actual.m_ReleasedKey, expected.m_ReleasedKey);
    return out.str();
}

// The word 0xD011 at 0x202 becomes 0xD0 at 0x202 and 0x11 at 0x203. Each byte's address is wrapped
// on its own, so a word can straddle the end of memory. The PC is left alone; callers set it.
void LoadWords(CMachine& machine, const std::vector<uint16_t>& words, int address)
{
    for (size_t i = 0; i < words.size(); ++i) {
        machine.m_Memory[machine.MemoryAddress(static_cast<int>(address + 2 * i))] = static_cast<uint8_t>(words[i] >> 8);
        machine.m_Memory[machine.MemoryAddress(static_cast<int>(address + 2 * i + 1))] = static_cast<uint8_t>(words[i]);
    }
    // An empty list still counts as one word, because the size has to be nonzero for Step to run.
    machine.m_ProgramSize = static_cast<uint16_t>(2 * (words.empty() ? 1 : words.size()));
}

// The machine's mode sets the wrap limits: the whole buffer when extended, otherwise half of it
// each way.
std::string ScreenPicture(const CMachine& machine, int column, int row, int width, int height)
{
    const bool extended = machine.m_ExtendedMode != 0;
    return PictureOf(machine, column, row, width, height, extended ? DISPLAY_WIDTH : DISPLAY_WIDTH / 2,
                     extended ? DISPLAY_HEIGHT : DISPLAY_HEIGHT / 2);
}

std::string BufferPicture(const CMachine& machine, int column, int row, int width, int height)
{
    return PictureOf(machine, column, row, width, height, DISPLAY_WIDTH, DISPLAY_HEIGHT);
}

// The newline goes between rows only, as in PictureOf, so the two texts can be equal.
std::string Rows(std::initializer_list<const char*> rows)
{
    std::string text;
    for (const char* row : rows) {
        if (!text.empty()) {
            text += '\n';
        }
        text += row;
    }
    return text;
}

// Nothing wraps here: the caller keeps the rows inside the buffer. Each row ends at its own
// terminator, so rows may differ in length.
void Paint(CMachine& machine, int column, int row, std::initializer_list<const char*> rows)
{
    int y = row;
    for (const char* cells : rows) {
        for (int x = 0; cells[x]; ++x) {
            machine.m_Display[y * DISPLAY_WIDTH + column + x] = cells[x] == '#' ? 1 : 0;
        }
        ++y;
    }
}

// Counts the whole buffer, hidden cells too, so an exact count also shows that nothing was drawn
// outside a picture. m_Plane2 is not included.
int LitCells(const CMachine& machine)
{
    int lit = 0;
    for (uint8_t cell : machine.m_Display) {
        lit += cell != 0;
    }
    return lit;
}

std::vector<uint8_t> ExpectedStateFile(const CMachine& machine)
{
    return StateLayout::FileOf(machine);
}

// The XOR comes before the multiplication, which is what makes this the 1a variant. The product
// wraps modulo 2^64, and size 0 returns the starting value.
uint64_t Fnv1a64(const uint8_t* data, size_t size)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// Only the name is made here; the file appears with the first write. The process id separates test
// programs running side by side, and the counter separates files within one.
TempFile::TempFile(const char* suffix)
{
    static int s_Count = 0;
    m_Path = ::testing::TempDir() + "quorix_" + std::to_string(getpid()) + "_" + std::to_string(++s_Count) + suffix;
}

TempFile::~TempFile()
{
    // The result is ignored, so a path that was never written is no error.
    remove(m_Path.c_str());
}

void TempFile::Write(const std::vector<uint8_t>& bytes) const
{
    WriteFileBytes(m_Path, bytes);
}

void TempFile::WriteText(const std::string& text) const
{
    Write(std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> TempFile::Read() const
{
    return FileBytes(m_Path);
}

// The settings apply in order to one choice. EXPECT_EQ does not end the loop, so each rejected
// setting is reported by its own text.
QuirkChoice ChoiceOf(std::initializer_list<const char*> settings)
{
    QuirkChoice choice = NO_QUIRK_CHOICE;
    for (const char* setting : settings) {
        EXPECT_EQ(QuirkSettingResult::Ok, ParseQuirkSetting(setting, choice)) << setting;
    }
    return choice;
}

// The digest is computed from the image itself, so the entry belongs to exactly these bytes.
KnownProgram EntryOf(const std::vector<uint8_t>& image, const Quirks& quirks, uint32_t tickrate, KnownSource source)
{
    KnownProgram entry = {};
    Sha1(image.data(), image.size(), entry.digest);
    entry.quirks = quirks;
    entry.tickrate = tickrate;
    entry.source = source;
    return entry;
}

TestProgramTable::TestProgramTable(std::vector<KnownProgram> entries)
    : m_Entries(std::move(entries)), m_Saved(g_KnownProgramTable)
{
    std::sort(m_Entries.begin(), m_Entries.end(), [](const KnownProgram& a, const KnownProgram& b) {
        return memcmp(a.digest, b.digest, SHA1_SIZE) < 0;
    });
    // The global table points into m_Entries, so the vector must not change after this line, and
    // the sort has to come first.
    g_KnownProgramTable = {m_Entries.data(), static_cast<int>(m_Entries.size())};
}

TestProgramTable::~TestProgramTable()
{
    // Nested tables must end in reverse order of their creation, which scopes ensure, or an older
    // table would be put back too late.
    g_KnownProgramTable = m_Saved;
}

std::vector<uint8_t> ImageOf(const std::vector<uint16_t>& words)
{
    std::vector<uint8_t> bytes;
    for (uint16_t word : words) {
        bytes.push_back(static_cast<uint8_t>(word >> 8));
        bytes.push_back(static_cast<uint8_t>(word));
    }
    return bytes;
}

// Drawing the numbers advances the shared generator by eight.
std::vector<int> NextRandomNumbers()
{
    std::vector<int> numbers;
    for (int i = 0; i < 8; ++i) {
        numbers.push_back(rand());
    }
    return numbers;
}

// Seeding discards the generator's current state, so the numbers to be checked must be taken with
// NextRandomNumbers before this call.
std::vector<int> RandomNumbersAfterSeed(unsigned seed)
{
    srand(seed);
    return NextRandomNumbers();
}
