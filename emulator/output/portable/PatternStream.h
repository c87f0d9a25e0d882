#pragma once

#include <cstddef>
#include <cstdint>

#include "PatternWave.h"

// XO-CHIP's sound through a streaming buffer, refilled once a tick: while the
// sound timer runs, the samples of the pattern stand in the buffer ahead of
// the device's write cursor, and silence after them.
//
// A burst's length is counted in samples when the timer is set, not by the
// device's cursor: the timer's ticks and STREAM_SLACK_TICKS more from the write
// cursor on. When the timer reaches 0 the buffer stops. So on a device that
// plays in real time the sound ends with the timer, and one that takes its
// samples faster (a file device) still gets a burst as long as the timer.

// The samples of a tick, 1/60 s.
constexpr double TICK_SAMPLES = PATTERN_SAMPLE_RATE / 60.0;

// The ring: a burst of the longest timer (255 ticks) fits in it from its start,
// so only a sound that goes on for longer wraps.
constexpr size_t STREAM_SAMPLES = 131072;
// The pattern is written this far ahead of the write cursor, 8 ticks: a tick
// may take that long before the sound runs dry, and a device that takes 3.6
// ticks of samples a tick still finds them. A change of the pattern or the
// pitch is written from the write cursor on, so it sounds within a tick
// whatever the lead. When the ticks stop (a modal box), the sound stops at
// the lead's end.
constexpr size_t STREAM_LEAD = 2940;
// A timer set anew every tick sounds on without a gap as long as a tick is no
// longer than this many ticks more than the timer holds.
constexpr int STREAM_SLACK_TICKS = 2;

// Where a locked range of the ring lies: up to two parts, the second from the
// ring's start.
struct RingSpan {
    uint8_t* first;
    size_t firstCount;
    uint8_t* second;
    size_t secondCount;
};

// The device's buffer of STREAM_SAMPLES samples in PATTERN_SAMPLE_RATE's
// format that the stream writes to.
class CSampleRing {
public:
    virtual bool Playing() = 0;
    // The play and write cursors: the device may take the samples between them.
    // False when the device could not tell them.
    virtual bool Cursors(size_t& play, size_t& write) = 0;
    virtual bool Lock(size_t offset, size_t count, RingSpan& span) = 0;
    virtual void Unlock(const RingSpan& span) = 0;
    // Plays from the ring's first sample, once through.
    virtual void Start() = 0;
    // While playing: on at the ring's end back to its start, or stop there.
    virtual void SetLooping(bool looping) = 0;
    virtual void Stop() = 0;

protected:
    ~CSampleRing() = default;
};

// The machine's sound after a tick.
struct PatternSound {
    bool audible; // the pattern may sound: XO-CHIP, with the sound setting on
    uint8_t timer;
    const uint8_t* pattern; // PATTERN_BYTES
    uint8_t pitch;
    double position; // the machine's place in the pattern, in bits
};

class CPatternStream {
public:
    CPatternStream();

    // FX18: the burst is counted again from the next Update on. fromFirstBit
    // when the machine's position is back at the pattern's start.
    void TimerSet(bool fromFirstBit);

    // After each tick's timers.
    void Update(const PatternSound& sound, CSampleRing& ring);

    // Positions in samples from the ring's start in this lap: a wrap of the
    // ring takes STREAM_SAMPLES off all of them.
    bool m_Sounding; // a burst is on, from its start until the timer reaches 0
    bool m_Looping;
    int64_t m_Play;
    int64_t m_End;     // where the burst ends
    int64_t m_Written; // the pattern stands in the ring up to here, silence after
    int64_t m_Silent;  // up to here, a lap on from the play cursor
    bool m_TimerSet;
    bool m_FromFirstBit;

    // The pattern and pitch written from m_SegmentStart on, with its position there.
    uint8_t m_Pattern[PATTERN_BYTES];
    uint8_t m_Pitch;
    int64_t m_SegmentStart;
    double m_SegmentPosition;
    CPatternWave m_Wave;

private:
    void Begin(const PatternSound& sound, int64_t length, CSampleRing& ring);
    void StartSegment(const PatternSound& sound, int64_t at);
    void WritePattern(int64_t from, int64_t to, CSampleRing& ring);
    void WriteSilence(int64_t from, int64_t to, CSampleRing& ring);
};
