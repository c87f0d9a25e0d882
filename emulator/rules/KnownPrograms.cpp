/*
 * Recognises program images by content: the SHA-1 of the whole image is the key of a binary search
 * in one of two tables, so an image that differs in a single byte is not found. Both lookups go
 * through replaceable table globals and share one search template. Source names are mapped both
 * ways from a single switch.
 */
#include "KnownPrograms.h"

#include <cstring>
#include <initializer_list>

KnownProgramTable g_KnownProgramTable = {KNOWN_PROGRAMS, KNOWN_PROGRAM_COUNT};
ForeignProgramTable g_ForeignProgramTable = {FOREIGN_PROGRAMS, FOREIGN_PROGRAM_COUNT};

const char* KnownSourceName(KnownSource source)
{
    switch (source) {
    case KnownSource::Archive:
        return "archive";
    case KnownSource::Database:
        return "database";
    case KnownSource::Quorix:
        return "quorix";
    }
    return "?";
}

// Compares against KnownSourceName's own results, so a new source needs its case there and a place
// in this list. On failure source is left untouched.
bool FindKnownSource(const char* name, KnownSource& source)
{
    for (KnownSource candidate : {KnownSource::Archive, KnownSource::Database, KnownSource::Quorix}) {
        if (strcmp(KnownSourceName(candidate), name) == 0) {
            source = candidate;
            return true;
        }
    }
    return false;
}

namespace {

// The entry of the digest among count entries sorted by digest, or nullptr.
template <class Entry>
const Entry* FindByDigest(const Entry* entries, int count, const uint8_t (&digest)[SHA1_SIZE])
{
    int low = 0;
    int high = count;
    // The match, if there is one, lies in [low, high). With 5 entries the first probe is 2, then 1
    // or 4. An empty table skips the loop.
    while (low < high) {
        const int middle = low + (high - low) / 2;
        // The tables must be sorted in memcmp's order, by unsigned bytes from the first.
        const int order = memcmp(entries[middle].digest, digest, SHA1_SIZE);
        if (order == 0) {
            return &entries[middle];
        }
        if (order < 0) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return nullptr;
}

} // namespace

const KnownProgram* FindKnownProgram(const KnownProgramTable& table, const uint8_t (&digest)[SHA1_SIZE])
{
    return FindByDigest(table.programs, table.count, digest);
}

const KnownProgram* RecognizeProgram(const uint8_t* image, size_t size)
{
    uint8_t digest[SHA1_SIZE];
    Sha1(image, size, digest);
    return FindKnownProgram(g_KnownProgramTable, digest);
}

const ForeignProgram* RecognizeForeignProgram(const uint8_t* image, size_t size)
{
    uint8_t digest[SHA1_SIZE];
    Sha1(image, size, digest);
    return FindByDigest(g_ForeignProgramTable.programs, g_ForeignProgramTable.count, digest);
}
