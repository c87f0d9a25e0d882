/*
 * Finds the first tick at which a run under other rules shows another picture, by replaying from a
 * snapshot instead of keeping pictures. BeforeTick must see a tick before Diverges reports it,
 * since Diverges copies the snapshot; Compare then lets the tick's end start the replay and keep
 * both runs in step until one comparison decides.
 */
#include "TickPictures.h"

namespace {

// The cells of an area of width x height. Most ticks compare equal
// pictures: the differences of each column are gathered over all rows, with
// no branch, and looked at once.
template <int width, int height>
bool SameCells(const CMachine& a, const CMachine& b)
{
    uint8_t differs[width] = {};
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            // The OR keeps a difference that later rows would otherwise hide: cells 1 and 3 leave
            // 2 in the column, whatever follows.
            differs[column] =
                static_cast<uint8_t>(differs[column] | (a.DisplayCell(column, row) ^ b.DisplayCell(column, row)));
        }
    }
    uint8_t any = 0;
    for (uint8_t column : differs) {
        any = static_cast<uint8_t>(any | column);
    }
    return any == 0;
}

} // namespace

bool SamePicture(const CMachine& a, const CMachine& b)
{
    if ((a.m_ExtendedMode != 0) != (b.m_ExtendedMode != 0)) {
        return false;
    }
    return a.m_ExtendedMode ? SameCells<DisplayAreaWidth(1), DisplayAreaHeight(1)>(a, b)
                            : SameCells<DisplayAreaWidth(0), DisplayAreaHeight(0)>(a, b);
}

void CTickPictures::Begin(const Quirks* others, int count)
{
    m_Count = count;
    for (int i = 0; i < count; ++i) {
        m_Others[i] = Other();
        m_Others[i].quirks = others[i];
    }
    m_Snapshot.reset();
}

void CTickPictures::BeforeTick(const CRun& run)
{
    // Divergence in tick 1500 starts from the copy made at 1024, so catching up first replays 476
    // ticks.
    if (run.End().ticks % SNAPSHOT_TICKS == 0) {
        m_Snapshot = std::make_unique<CRun>(run);
        m_Snapshot->Silence();
    }
}

void CTickPictures::Diverges(int other, long tick)
{
    Other& diverging = m_Others[other];
    // Later calls must not move the start, because the two runs already differ in state from the
    // first such step on.
    if (diverging.from < 0) {
        diverging.from = tick;
        diverging.start = std::make_unique<CRun>(*m_Snapshot);
    }
}

void CTickPictures::Compare(int other)
{
    m_Others[other].compared = true;
}

void CTickPictures::AfterTick(const CMachine& machine, long tick)
{
    Tick(machine, tick, false);
}

void CTickPictures::EndFatally(const CMachine& machine, long tick)
{
    Tick(machine, tick, true);
}

void CTickPictures::Tick(const CMachine& machine, long tick, bool cut)
{
    for (int i = 0; i < m_Count; ++i) {
        Other& other = m_Others[i];
        // A decided entry has neither start nor run left, so it must not reach CatchUp again.
        if (!other.compared || other.decided) {
            continue;
        }
        if (!other.run && !CatchUp(other, tick)) {
            continue;
        }
        Decide(other, tick, machine, cut);
    }
}

bool CTickPictures::CatchUp(Other& other, long tick)
{
    CRun given = *other.start;
    other.start.reset();
    // Up to here both runs are alike, so one replay serves both; the copy changes rules only at
    // the beginning of the diverging tick.
    given.RunTo(other.from);
    other.run = std::make_unique<CRun>(given);
    other.run->SetRules(other.quirks);
    // With from 1500 and tick 1503 this compares 1500 to 1502; Tick then compares 1503 with the
    // live machine.
    for (long earlier = other.from; earlier < tick; ++earlier) {
        const bool givenCut = !given.RunTo(earlier + 1);
        if (Decide(other, earlier, given.Machine(), givenCut)) {
            return false;
        }
    }
    return true;
}

bool CTickPictures::Decide(Other& other, long tick, const CMachine& given, bool givenCut)
{
    // RunTo takes the tick to stop before, hence the 1 added; false means the run was cut short
    // within this tick.
    const bool otherCut = !other.run->RunTo(tick + 1);
    if (givenCut != otherCut || !SamePicture(given, other.run->Machine())) {
        other.difference = {tick, givenCut && !otherCut, otherCut && !givenCut};
        other.decided = true;
    } else {
        // Both cut short alike: neither goes on.
        other.decided = givenCut;
    }
    if (other.decided) {
        other.run.reset();
    }
    return other.decided;
}
