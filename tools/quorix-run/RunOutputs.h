#pragma once

#include <cstdio>

#include "CompatReport.h"
#include "DisplayPicture.h"
#include "GifRecording.h"
#include "Options.h"
#include "OutputFile.h"
#include "Run.h"
#include "Trace.h"

// The outputs that a run writes as it goes: the trace, the GIF and the
// compat report. Failures to write end the tool (FileFailure).
class CRunOutputs : public CStepObserver, public CTickObserver {
public:
    CRunOutputs() = default;
    CRunOutputs(const CRunOutputs&) = delete;
    CRunOutputs& operator=(const CRunOutputs&) = delete;

    void Open(const Options& options, const CellPalette& palette);
    // The run about to be watched, which the compat report repeats; start
    // must outlive the outputs.
    void SetRun(const RunStart& start, const RunSettings& settings, long ticks);
    // What RunTicks is to call: no step observer unless a step must be looked
    // at, so that the machine runs its fast path.
    CStepObserver* StepObserver();
    CTickObserver* TickObserver();

    void BeforeStep(const CMachine& machine) override;
    void AfterStep(const CMachine& machine, const StepRecord& step) override;
    void AfterTick(const CMachine& machine, long tick) override;

    // After a run to its end: the trace file and the GIF finished and put in
    // place of what was there.
    void Finish();
    // After the fatal error: the trace line of the instruction it ended on,
    // the GIF with the display of the tick it cut short, and the report.
    void FinishAfterFatalError(const CMachine& machine, long tick);
    // The compat lines, with --compat. Last of all: the report repeats the
    // run in g_Machine.
    void PrintCompat();

private:
    const char* m_TracePath = nullptr;
    COutputFile m_TraceOutput;
    FILE* m_Trace = nullptr;  // the stream of m_TraceOutput while it is open
    char m_Line[TRACE_LINE_SIZE] = {};  // of the instruction at hand
    bool m_LinePending = false;         // between BeforeStep and AfterStep
    const char* m_GifPath = nullptr;
    CGifRecording m_Gif;
    bool m_Reporting = false;
    CCompatReport m_Compat;
};
