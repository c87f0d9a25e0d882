#include "PatternStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int64_t RING = static_cast<int64_t>(STREAM_SAMPLES);
constexpr int64_t LEAD = static_cast<int64_t>(STREAM_LEAD);

size_t RingOffset(int64_t at)
{
    return static_cast<size_t>(((at % RING) + RING) % RING);
}

} // namespace

CPatternStream::CPatternStream()
    : m_Sounding(false), m_Looping(false), m_Play(0), m_End(0), m_Written(0), m_Silent(0), m_TimerSet(false),
      m_FromFirstBit(false), m_Pattern(), m_Pitch(0), m_SegmentStart(0), m_SegmentPosition(0)
{
}

void CPatternStream::TimerSet(bool fromFirstBit)
{
    m_TimerSet = true;
    m_FromFirstBit = m_FromFirstBit || fromFirstBit;
}

void CPatternStream::Update(const PatternSound& sound, CSampleRing& ring)
{
    const bool set = m_TimerSet;
    const bool fromFirstBit = m_FromFirstBit;
    m_TimerSet = false;
    m_FromFirstBit = false;
    if (!sound.audible || sound.timer == 0) {
        if (m_Sounding) {
            ring.Stop();
            m_Sounding = false;
        }
        return;
    }
    const int64_t length = std::llround((sound.timer + STREAM_SLACK_TICKS) * TICK_SAMPLES);
    if (!m_Sounding) {
        Begin(sound, length, ring);
        return;
    }
    if (!ring.Playing()) {
        // The device took the whole burst before the timer ran out, or the
        // ticks stopped until the ring's end: silent until the timer is set.
        if (set) {
            Begin(sound, length, ring);
        }
        return;
    }

    size_t playOffset = 0;
    size_t writeOffset = 0;
    // Without the cursors nothing is known of the lap: this tick writes nothing.
    if (!ring.Cursors(playOffset, writeOffset)) {
        return;
    }
    int64_t play = static_cast<int64_t>(playOffset);
    if (play < m_Play) {
        // Wrapped: the lap starts again at the ring's start.
        m_End -= RING;
        m_Written -= RING;
        m_Silent -= RING;
        m_SegmentStart -= RING;
    }
    const int64_t write = play + static_cast<int64_t>(RingOffset(static_cast<int64_t>(writeOffset) - play));

    // The lap behind the play cursor becomes the next lap's: silence, unless
    // the pattern is written there.
    WriteSilence(m_Silent, play + RING, ring);
    m_Silent = std::max(m_Silent, play + RING);

    const bool changed = fromFirstBit || memcmp(sound.pattern, m_Pattern, PATTERN_BYTES) != 0 || sound.pitch != m_Pitch;
    if (changed) {
        StartSegment(sound, write);
    }
    if (set) {
        m_End = write + length;
    }
    const int64_t written = std::max(write, std::min(m_End, write + LEAD));
    WriteSilence(written, m_Written, ring);
    WritePattern(changed ? write : std::max(write, m_Written), written, ring);
    m_Written = written;
    m_Play = play;

    // Only while the burst's samples run on into the next lap: stopped at the
    // ring's end, a buffer left alone by stopped ticks stays silent.
    const bool looping = m_End > RING && m_Written > RING;
    if (looping != m_Looping) {
        ring.SetLooping(looping);
        m_Looping = looping;
    }
}

// From the ring's start, all silence but the burst's first samples.
void CPatternStream::Begin(const PatternSound& sound, int64_t length, CSampleRing& ring)
{
    m_Play = 0;
    m_End = length;
    m_Written = std::min(length, LEAD);
    m_Silent = RING;
    StartSegment(sound, 0);
    WriteSilence(m_Written, RING, ring);
    WritePattern(0, m_Written, ring);
    ring.Start();
    m_Looping = false;
    m_Sounding = true;
}

// One place of truth for where the pattern is: the machine's position, at
// each start of the burst and each change of the pattern or the pitch; the
// samples after it follow from the pitch.
void CPatternStream::StartSegment(const PatternSound& sound, int64_t at)
{
    memcpy(m_Pattern, sound.pattern, PATTERN_BYTES);
    m_Pitch = sound.pitch;
    m_SegmentStart = at;
    m_SegmentPosition = sound.position;
}

void CPatternStream::WritePattern(int64_t from, int64_t to, CSampleRing& ring)
{
    RingSpan span = {};
    if (to <= from || !ring.Lock(RingOffset(from), static_cast<size_t>(to - from), span)) {
        return;
    }
    const double bits = static_cast<double>(from - m_SegmentStart) * PatternBitRate(m_Pitch) / PATTERN_SAMPLE_RATE;
    m_Wave.m_Position = std::fmod(m_SegmentPosition + bits, PATTERN_BITS);
    m_Wave.Fill(m_Pattern, m_Pitch, span.first, span.firstCount);
    if (span.second != nullptr) {
        m_Wave.Fill(m_Pattern, m_Pitch, span.second, span.secondCount);
    }
    ring.Unlock(span);
}

void CPatternStream::WriteSilence(int64_t from, int64_t to, CSampleRing& ring)
{
    RingSpan span = {};
    if (to <= from || !ring.Lock(RingOffset(from), static_cast<size_t>(std::min(to - from, RING)), span)) {
        return;
    }
    memset(span.first, PATTERN_LOW, span.firstCount);
    if (span.second != nullptr) {
        memset(span.second, PATTERN_LOW, span.secondCount);
    }
    ring.Unlock(span);
}
