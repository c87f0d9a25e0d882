#pragma once

#include <cstdint>
#include <vector>

#include "Run.h"

// The pictures of a run, a hash of each tick's: the cells of the mode's area
// and the mode, at the end of the tick. A run that the fatal error ends has
// the picture of the tick it cut short last, marked as such.
class CTickPictures : public CTickObserver {
public:
    void AfterTick(const CMachine& machine, long tick) override;
    // The display where the fatal error stopped the run, in the tick after
    // the last one seen.
    void EndFatally(const CMachine& machine);

    long Ticks() const { return static_cast<long>(m_Hashes.size()); }
    bool Fatal() const { return m_Fatal; }

    // The first tick whose picture differs between the two runs, or -1. A
    // tick that the fatal error ends in one run and not in the other differs.
    friend long FirstDifference(const CTickPictures& a, const CTickPictures& b);

private:
    std::vector<uint64_t> m_Hashes;
    bool m_Fatal = false;  // the last hash is of the tick cut short
};

long FirstDifference(const CTickPictures& a, const CTickPictures& b);

// The hash of what the window shows of the display: the mode and the cells of
// its area; the cells that the 64 x 32 mode hides do not count.
uint64_t PictureHash(const CMachine& machine);
