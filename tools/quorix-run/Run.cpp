#include "Run.h"

#include <cstdlib>
#include <cstring>

#include "MachineHost.h"
#include "RunHost.h"

namespace {

// The state of a run in force, else nullptr; and the library's own, which
// was in force before the first of a run's.
const char* g_RunStateInForce = nullptr;
char* g_LibraryState = nullptr;

void InForce(const char* state, char* previous)
{
    if (!g_RunStateInForce) {
        g_LibraryState = previous;
    }
    g_RunStateInForce = state;
}

RunRecord AnswersOf(const RunStart& start, const RunSettings& settings)
{
    RunRecord record;
    record.silent = settings.silent;
    record.restartAnswer = start.restartAnswer;
    record.seeded = start.seeded;
    record.seed = start.seed;
    return record;
}

// The machine's numbers were seeded when the start was loaded; each run
// seeds its own as the load did.
unsigned SeedOf(const RunRecord& record)
{
    const RunRecord outer = g_Run;
    g_Run = record;
    const std::time_t seed = SeedTime();
    g_Run = outer;
    return static_cast<unsigned>(seed);
}

} // namespace

// glibc's rand draws from the state of random, which initstate and setstate
// choose.
CRun::CRandomState::CRandomState(unsigned seed)
{
    InForce(m_State, initstate(seed, m_State, sizeof(m_State)));
}

CRun::CRandomState::CRandomState(const CRandomState& other)
{
    other.Leave();
    memcpy(m_State, other.m_State, sizeof(m_State));
}

CRun::CRandomState& CRun::CRandomState::operator=(const CRandomState& other)
{
    Leave();
    other.Leave();
    memcpy(m_State, other.m_State, sizeof(m_State));
    return *this;
}

CRun::CRandomState::~CRandomState()
{
    Leave();
}

void CRun::CRandomState::PutInForce()
{
    if (g_RunStateInForce != m_State) {
        InForce(m_State, setstate(m_State));
    }
}

void CRun::CRandomState::Leave() const
{
    if (g_RunStateInForce == m_State) {
        setstate(g_LibraryState);
        g_RunStateInForce = nullptr;
    }
}

CRun::CRun(const RunStart& start, const RunSettings& settings)
    : m_Record(AnswersOf(start, settings)),
      m_Random(SeedOf(m_Record)),
      m_Machine(start.machine),
      m_Key(start.keys.data()),
      m_LastKey(start.keys.data() + start.keys.size()),
      m_StepsPerTick(StepsPerTick(settings.opcodesPerTick))
{
    SetRules(settings.quirks);
}

bool CRun::RunTo(long ticks, CStepObserver* steps, CTickObserver* tickObserver)
{
    if (m_End.fatal) {
        return false;
    }
    const RunRecord outer = g_Run;
    g_Run = m_Record;
    CMachine& machine = m_Machine;
    try {
        for (; m_End.ticks < ticks; ++m_End.ticks) {
            if (tickObserver) {
                tickObserver->BeforeTick(*this);
            }
            for (; m_Key != m_LastKey && m_Key->tick == m_End.ticks; ++m_Key) {
                machine.SetKeypadKey(m_Key->key, m_Key->down);
            }
            // Again each tick: the observers may have run others.
            m_Random.PutInForce();
            m_End.instructions += static_cast<uint64_t>(machine.Run(m_StepsPerTick, steps));
            if (tickObserver) {
                tickObserver->AfterTick(machine, m_End.ticks);
            }
            machine.UpdateTimers();
            machine.m_Redraw = 0;
        }
    } catch (const MachineFatalError&) {
        m_End.fatal = true;
    }
    m_Record = g_Run;
    g_Run = outer;
    return !m_End.fatal;
}

RunEnd RunTicks(const RunStart& start, const RunSettings& settings, long ticks, CStepObserver* steps,
                CTickObserver* tickObserver)
{
    CRun run(start, settings);
    run.RunTo(ticks, steps, tickObserver);
    g_Machine = run.Machine();
    g_Run = run.Record();
    return run.End();
}
