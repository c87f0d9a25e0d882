/*
 * Measures elapsed time with the processor's time-stamp counter. The constructor calibrates first,
 * counting the ticks across a one-second sleep, and then takes the first reference reading. Update
 * divides the ticks since the reference by that rate and moves the reference forward, so it
 * depends on a finished calibration.
 */
#include "Timer.h"

#include <windows.h>

namespace {

void SerializeExecution()
{
    uint32_t a, b, c, d;
    asm volatile("cpuid" : "=a"(a), "=b"(b), "=c"(c), "=d"(d) : "a"(0));
}

} // namespace

CTimer::CTimer()
    : m_TicksPerMicrosecond(0), m_TicksPerSecond(0), m_Current(0), m_Last(0), m_Seconds(0), m_Milliseconds(0),
      m_Rate(0)
{
    Calibrate();
    // Read after Calibrate, so the first Update does not include the calibration's own sleeps.
    m_Last = ReadTicks();
}

CTimer::~CTimer() {}

uint64_t CTimer::ReadTicks()
{
    uint32_t low, high;
    asm volatile("cpuid\n\t"
                 "rdtsc"
                 : "=a"(low), "=d"(high)
                 : "a"(0)
                 : "ebx", "ecx");
    return static_cast<uint64_t>(high) << 32 | low;
}

void CTimer::Calibrate()
{
    HANDLE thread = GetCurrentThread();
    HANDLE process = GetCurrentProcess();
    const int threadPriority = GetThreadPriority(thread);
    const DWORD priorityClass = GetPriorityClass(process);

    SerializeExecution();
    SerializeExecution();
    SerializeExecution();

    // The raised priorities keep other threads from delaying the two readings; the saved values
    // return right after the second one.
    SetThreadPriority(thread, THREAD_PRIORITY_TIME_CRITICAL);
    SetPriorityClass(process, REALTIME_PRIORITY_CLASS);
    Sleep(10);
    const uint64_t first = ReadTicks();
    Sleep(1000);
    const uint64_t second = ReadTicks();
    SetThreadPriority(thread, threadPriority);
    SetPriorityClass(process, priorityClass);

    const double count = static_cast<double>(static_cast<int64_t>(second - first));
    m_TicksPerSecond = count;
    m_TicksPerMicrosecond = count * 0.000001;
}

void CTimer::Update()
{
    const uint64_t now = ReadTicks();
    m_Current = now;
    const double delta = static_cast<double>(static_cast<int64_t>(now - m_Last));
    m_Seconds = delta / m_TicksPerSecond;
    m_Milliseconds = m_Seconds * 1000;
    // No counter tick between two readings gives a rate of 0; a rate beyond 32 bits is capped.
    const double rate = m_Seconds > 0 ? 1.0 / m_Seconds : 0.0;
    // The cast drops the fraction: 0.016 s between readings gives 62.5, stored as 62.
    m_Rate = rate < 2147483647.0 ? static_cast<int32_t>(rate) : INT32_MAX;
    m_Last = now;
}
