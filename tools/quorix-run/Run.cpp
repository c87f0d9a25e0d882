/*
 * Runs a program from a prepared start for a given number of ticks. The record in g_Run and the
 * random generator are reset first, then g_Machine becomes a copy of the start's machine. Each
 * tick applies its key events, runs its instructions, shows the display to the observer and
 * updates the timers.
 */
#include "Run.h"

#include <cstdlib>

#include "MachineHost.h"
#include "RunHost.h"

namespace {

void AnswerAsTheStart(const RunStart& start, const RunSettings& settings)
{
    g_Run = RunRecord();
    g_Run.silent = settings.silent;
    g_Run.restartAnswer = start.restartAnswer;
    g_Run.seeded = start.seeded;
    g_Run.seed = start.seed;
    // The machine draws its numbers from the C library's generator, seeded
    // when the start was loaded; each run starts it again as the load did.
    srand(static_cast<unsigned>(SeedTime()));
}

} // namespace

RunEnd RunTicks(const RunStart& start, const RunSettings& settings, long ticks, CStepObserver* steps,
                CTickObserver* tickObserver)
{
    AnswerAsTheStart(start, settings);
    CMachine& machine = g_Machine;
    machine = start.machine;
    machine.m_Quirks = settings.quirks;
    const int32_t stepsPerTick = StepsPerTick(settings.opcodesPerTick);
    RunEnd end;
    const KeyEvent* key = start.keys.data();
    const KeyEvent* const lastKey = key + start.keys.size();
    long tick = 0;
    try {
        for (; tick < ticks; ++tick) {
            // The events must be sorted by tick: one whose tick has passed would hold up those
            // behind it.
            for (; key != lastKey && key->tick == tick; ++key) {
                machine.SetKeypadKey(key->key, key->down);
            }
            end.instructions += static_cast<uint64_t>(machine.Run(stepsPerTick, steps));
            if (tickObserver) {
                tickObserver->AfterTick(machine, tick);
            }
            machine.UpdateTimers();
            machine.m_Redraw = 0;
        }
    } catch (const MachineFatalError&) {
        end.fatal = true;
    }
    // A fatal error in tick 5 skips the increment and leaves 5 here; a full run of 600 gives 600.
    end.ticks = tick;
    return end;
}
