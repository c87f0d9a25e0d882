#pragma once

#include <cstddef>
#include <cstdint>

#include "QuirkChoice.h"
#include "Sha1.h"

// Program images known by their SHA-1, with the rules and the speed they were
// made for. The machine looks an image up when it loads it (LoadRom) and when
// it loads a save state (on the program the state holds), so that every
// program that runs it, Quorix and quorix-run, does the same; what the user
// set reaches it as CMachine::m_QuirkChoice.

// Where an entry comes from, first the one that wins where an image is in more.
enum class KnownSource : uint8_t {
    Archive,   // the CHIP-8 archive's own settings
    Database,  // the CHIP-8 database
    Quorix,    // images of Quorix's own
};

// The source's name as the table's data and quorix-run's summary give it:
// "archive", "database" or "quorix".
const char* KnownSourceName(KnownSource source);
// The source of exactly that name; false for any other name.
bool FindKnownSource(const char* name, KnownSource& source);

struct KnownProgram {
    uint8_t digest[SHA1_SIZE];
    Quirks quirks;
    uint32_t tickrate;  // instructions per tick it was made for; 0: none given
    KnownSource source;
    InstructionSet instructionSet;  // of the platform its rules come from
};

// The table made at build time from data/, sorted by digest.
extern const KnownProgram KNOWN_PROGRAMS[];
extern const int KNOWN_PROGRAM_COUNT;

struct KnownProgramTable {
    const KnownProgram* programs;  // sorted by digest
    int count;
};

// The table the machine looks images up in: the built one; tests put one of
// their own in its place.
extern KnownProgramTable g_KnownProgramTable;

// The entry of the digest in the table, or nullptr.
const KnownProgram* FindKnownProgram(const KnownProgramTable& table, const uint8_t (&digest)[SHA1_SIZE]);
// The entry of the size bytes of image in g_KnownProgramTable, or nullptr.
const KnownProgram* RecognizeProgram(const uint8_t* image, size_t size);
