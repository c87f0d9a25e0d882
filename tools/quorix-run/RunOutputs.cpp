#include "RunOutputs.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "Failure.h"

void CRunOutputs::Open(const Options& options, const CellPalette& palette)
{
    if (options.trace) {
        m_TracePath = options.trace;
        m_Trace = m_TraceOutput.Open(options.trace);
        if (!m_Trace) {
            FileFailure("cannot write the trace file %s: %s", options.trace, strerror(errno));
        }
    }
    if (options.gif) {
        const std::string failure = m_Gif.Open(options.gif, palette);
        if (!failure.empty()) {
            FileFailure("cannot write %s: %s", options.gif, failure.c_str());
        }
        m_GifPath = options.gif;
    }
    m_Reporting = options.compat;
}

void CRunOutputs::SetRun(const RunStart& start, const RunSettings& settings, long ticks)
{
    m_Compat.Begin(start, settings, ticks);
}

CStepObserver* CRunOutputs::StepObserver()
{
    return m_Trace || m_Reporting ? this : nullptr;
}

CTickObserver* CRunOutputs::TickObserver()
{
    return m_GifPath || m_Reporting ? this : nullptr;
}

// The trace line is made before the step: a key that ends a key wait is
// stored in its register by the step, after the line shows the register.
void CRunOutputs::BeforeStep(const CMachine& machine)
{
    if (m_Trace) {
        FormatTraceLine(machine, m_Line);
        m_LinePending = true;
    }
}

void CRunOutputs::AfterStep(const CMachine& machine, const StepRecord& step)
{
    if (m_Reporting) {
        m_Compat.AfterStep(machine, step);
    }
    if (m_Trace && step.fetched) {
        fputs(m_Line, m_Trace);
    }
    m_LinePending = false;
}

void CRunOutputs::AfterTick(const CMachine& machine, long tick)
{
    if (m_GifPath) {
        m_Gif.AddTick(machine, tick);
    }
    if (m_Reporting) {
        m_Compat.AfterTick(machine, tick);
    }
}

void CRunOutputs::Finish()
{
    if (m_Trace) {
        m_Trace = nullptr;
        if (!m_TraceOutput.Commit()) {
            FileFailure("could not write the trace file %s", m_TracePath);
        }
    }
    if (m_GifPath) {
        const std::string failure = m_Gif.Finish();
        if (!failure.empty()) {
            FileFailure("could not write %s: %s", m_GifPath, failure.c_str());
        }
    }
}

void CRunOutputs::FinishAfterFatalError(const CMachine& machine, long tick)
{
    if (m_Trace) {
        if (m_LinePending) {
            fputs(m_Line, m_Trace);
        }
        // The run ends with 255 all the same: a trace that cannot be put in
        // place leaves the earlier file, as a GIF does.
        m_Trace = nullptr;
        m_TraceOutput.Commit();
    }
    if (m_GifPath) {
        m_Gif.AddTick(machine, tick);
        m_Gif.Finish();
    }
    if (m_Reporting) {
        m_Compat.EndFatally(machine);
    }
    PrintCompat();
}

void CRunOutputs::PrintCompat()
{
    if (m_Reporting) {
        m_Compat.Print(stdout);
    }
}
