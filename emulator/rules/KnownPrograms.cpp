#include "KnownPrograms.h"

#include <cstring>
#include <initializer_list>

KnownProgramTable g_KnownProgramTable = {KNOWN_PROGRAMS, KNOWN_PROGRAM_COUNT};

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

const KnownProgram* FindKnownProgram(const KnownProgramTable& table, const uint8_t (&digest)[SHA1_SIZE])
{
    int low = 0;
    int high = table.count;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        const int order = memcmp(table.programs[middle].digest, digest, SHA1_SIZE);
        if (order == 0) {
            return &table.programs[middle];
        }
        if (order < 0) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return nullptr;
}

const KnownProgram* RecognizeProgram(const uint8_t* image, size_t size)
{
    uint8_t digest[SHA1_SIZE];
    Sha1(image, size, digest);
    return FindKnownProgram(g_KnownProgramTable, digest);
}
