#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "KnownPrograms.h"
#include "Machine.h"

// Every rule at the value that is not Quorix's own.
constexpr Quirks OTHER_QUIRKS = {0, 0, 1, 0, 1, 1, 1};
// A mix of Quorix's own rules and the others.
constexpr Quirks MIXED_QUIRKS = {0, 1, 1, 1, 0, 1, 0};

// The rules as "NAME=VALUE " in the order of QUIRK_RULES, so that two sets
// compare, and show where they differ, as text.
std::string DescribeQuirks(const Quirks& quirks);
#define EXPECT_QUIRKS(expected, actual) EXPECT_EQ(DescribeQuirks(expected), DescribeQuirks(actual))

// Registers, timers, flags, stack and keys on a few lines, for failure messages.
std::string DescribeState(const CMachine& machine);

// One line per field in which the machines differ (arrays: the first index);
// empty when they are equal.
std::string DifferingFields(const CMachine& actual, const CMachine& expected);

// Stores the words big-endian from address on (wrapping at the end of the
// memory of the machine's instruction set: 0xFFF, or 0xFFFF) and gives
// the machine a nonzero program size so that Step runs.
void LoadWords(CMachine& machine, const std::vector<uint16_t>& words, int address = PROGRAM_START);

// Rows of '#' (lit) and '.' (dark), joined by '\n'. ScreenPicture wraps its
// coordinates like sprites in the current mode; BufferPicture shows the raw
// 128 x 64 buffer, hidden cells of the 64 x 32 mode included.
std::string ScreenPicture(const CMachine& machine, int column, int row, int width, int height);
std::string BufferPicture(const CMachine& machine, int column, int row, int width, int height);
std::string Rows(std::initializer_list<const char*> rows);

// Lights the '#' cells of the rows at a buffer position, clears the '.' ones.
void Paint(CMachine& machine, int column, int row, std::initializer_list<const char*> rows);
int LitCells(const CMachine& machine);

// The save-state file of a machine, written from the tests' own table of the
// file layout (StateFileLayout.h).
std::vector<uint8_t> ExpectedStateFile(const CMachine& machine);

uint64_t Fnv1a64(const uint8_t* data, size_t size);

// A file in the test's temporary directory, removed at the end of its scope.
class TempFile {
public:
    explicit TempFile(const char* suffix);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& Path() const { return m_Path; }
    void Write(const std::vector<uint8_t>& bytes) const;
    void WriteText(const std::string& text) const;
    std::vector<uint8_t> Read() const;

private:
    std::string m_Path;
};

// The choice of these [Platform] settings, each "KEY=VALUE", over none.
QuirkChoice ChoiceOf(std::initializer_list<const char*> settings);

// An entry of the tests' own for an image.
KnownProgram EntryOf(const std::vector<uint8_t>& image, const Quirks& quirks, uint32_t tickrate,
                     KnownSource source = KnownSource::Quorix);

// Puts a table of these entries (sorted here) in the place of the built one
// while it lives.
class TestProgramTable {
public:
    explicit TestProgramTable(std::vector<KnownProgram> entries);
    ~TestProgramTable();
    TestProgramTable(const TestProgramTable&) = delete;
    TestProgramTable& operator=(const TestProgramTable&) = delete;

private:
    std::vector<KnownProgram> m_Entries;
    KnownProgramTable m_Saved;
};

// Program words as the bytes of a program image.
std::vector<uint8_t> ImageOf(const std::vector<uint16_t>& words);

// The next numbers of the C library's generator (rand), and the first ones
// after srand(seed): equal when the generator was just seeded with seed.
std::vector<int> NextRandomNumbers();
std::vector<int> RandomNumbersAfterSeed(unsigned seed);
