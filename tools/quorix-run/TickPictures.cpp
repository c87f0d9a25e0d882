#include "TickPictures.h"

#include <algorithm>

namespace {

// 64-bit FNV-1a.
constexpr uint64_t HASH_START = 0xcbf29ce484222325ull;
constexpr uint64_t HASH_PRIME = 0x100000001b3ull;

uint64_t HashByte(uint64_t hash, uint8_t byte)
{
    return (hash ^ byte) * HASH_PRIME;
}

} // namespace

uint64_t PictureHash(const CMachine& machine)
{
    const int width = DisplayAreaWidth(machine.m_ExtendedMode);
    const int height = DisplayAreaHeight(machine.m_ExtendedMode);
    uint64_t hash = HashByte(HASH_START, machine.m_ExtendedMode ? 1 : 0);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            hash = HashByte(hash, machine.DisplayCell(column, row));
        }
    }
    return hash;
}

void CTickPictures::AfterTick(const CMachine& machine, long)
{
    m_Hashes.push_back(PictureHash(machine));
}

void CTickPictures::EndFatally(const CMachine& machine)
{
    m_Hashes.push_back(PictureHash(machine));
    m_Fatal = true;
}

long FirstDifference(const CTickPictures& a, const CTickPictures& b)
{
    const size_t common = std::min(a.m_Hashes.size(), b.m_Hashes.size());
    for (size_t tick = 0; tick < common; ++tick) {
        const bool aCut = a.m_Fatal && tick + 1 == a.m_Hashes.size();
        const bool bCut = b.m_Fatal && tick + 1 == b.m_Hashes.size();
        if (a.m_Hashes[tick] != b.m_Hashes[tick] || aCut != bCut) {
            return static_cast<long>(tick);
        }
    }
    // Runs of the same ticks end at the same tick unless one ended fatally,
    // and that tick differs above.
    return -1;
}
