#pragma once

#include <cstdint>

// The frame clock: the processor's time-stamp counter, its rate measured once
// across a one-second sleep.
class CTimer {
public:
    CTimer();
    virtual ~CTimer();

    // CPUID as a serialising barrier, then RDTSC.
    static uint64_t ReadTicks();
    void Calibrate();

    // Seconds since the previous reference reading; now becomes the reference.
    void Update();

    double m_TicksPerMicrosecond;
    double m_TicksPerSecond;
    uint64_t m_Current;
    uint64_t m_Last;
    double m_Seconds;
    double m_Milliseconds;
    int32_t m_Rate;
};
