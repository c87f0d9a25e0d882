#pragma once

#include <memory>

#include "Run.h"

// Whether two machines show the same picture at the end of a tick: the mode
// and the cells of its area; the cells that the 64 x 32 mode hides do not
// count.
bool SamePicture(const CMachine& a, const CMachine& b);

// The first tick at which a run under other rules shows another picture than
// the run as given, or -1. A tick that the fatal error cuts short in one run
// and not in the other differs.
struct PictureDifference {
    long tick = -1;
    bool fatalHere = false;   // the fatal error cut the tick short in the run as given only
    bool fatalThere = false;  // in the run under the other rules only
};

// Runs under other rules, each in step with the run as given, and the first
// tick at which each shows another picture. Until the run as given has a
// step that a run under other rules would have done otherwise, the two go
// alike; a run that is to be compared begins there, from a copy of the run
// as given, and goes on in step until it differs. No picture is kept: a copy
// of the run as given every SNAPSHOT_TICKS ticks, and two runs of each other
// set of rules at the most.
class CTickPictures {
public:
    static constexpr int MAX_OTHERS = QUIRK_COUNT;
    static constexpr long SNAPSHOT_TICKS = 1024;

    // The rules of the other runs, count at the most MAX_OTHERS.
    void Begin(const Quirks* others, int count);

    // The run as given, as it begins a tick.
    void BeforeTick(const CRun& run);
    // The run as given had a step in that tick that the one under the other
    // rules would have done otherwise; only the first call counts.
    void Diverges(int other, long tick);
    // The run under the other rules is to be compared (its Diverges came
    // first): from the end of the tick at hand on.
    void Compare(int other);
    void AfterTick(const CMachine& machine, long tick);
    // The machine where the fatal error cut that tick short.
    void EndFatally(const CMachine& machine, long tick);

    const PictureDifference& Difference(int other) const { return m_Others[other].difference; }

private:
    struct Other {
        Quirks quirks;
        long from = -1;               // the tick it diverged in, or -1
        std::unique_ptr<CRun> start;  // the run as given at a tick up to from, until compared
        std::unique_ptr<CRun> run;    // under quirks, in step, while compared
        bool compared = false;
        bool decided = false;
        PictureDifference difference;
    };

    // The runs in step for the tick of the run as given.
    void Tick(const CMachine& machine, long tick, bool cut);
    // Other's run from its start to the beginning of that tick, comparing
    // with a copy of the run as given; false when it differed before.
    bool CatchUp(Other& other, long tick);
    // Compares the tick of other's run with the run as given; true when that
    // decides it.
    bool Decide(Other& other, long tick, const CMachine& given, bool givenCut);

    Other m_Others[MAX_OTHERS];
    int m_Count = 0;
    std::unique_ptr<CRun> m_Snapshot;
};
