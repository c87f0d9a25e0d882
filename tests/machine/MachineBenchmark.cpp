// Step throughput: the emulator runs 900 instructions a second by default,
// so this shows the headroom. Not a test: ./bench.sh runs it.
//
// One program per instruction group, each a loop of a few of the group's
// instructions (most of them end in a jump of group 1, which counts too),
// and the mixed programs of the first measurements.
#include <benchmark/benchmark.h>

#include <vector>

#include "Machine.h"
#include "MachineTestSupport.h"
#include "MachineTestHost.h"

namespace {

void Run(benchmark::State& state, const std::vector<uint16_t>& program, uint8_t extendedMode)
{
    ResetHost();
    CMachine machine;
    LoadWords(machine, program);
    machine.m_ExtendedMode = extendedMode;
    for (auto _ : state) {
        machine.Step();
    }
    benchmark::DoNotOptimize(machine.m_V);
    if (!g_Host.warnings.empty()) {
        state.SkipWithError(g_Host.warnings[0].c_str());
    }
    state.SetItemsProcessed(state.iterations());
}

// Group 0: clear, scroll down by one row, right and left, in 64 x 32.
BENCHMARK_CAPTURE(Run, Group0_ClearAndScroll, {0x00E0, 0x00C1, 0x00FB, 0x00FC, 0x1200}, 0);
BENCHMARK_CAPTURE(Run, Group0_Scroll128x64, {0x00C1, 0x00FB, 0x00FC, 0x1200}, 1);
// Group 1: a jump to itself.
BENCHMARK_CAPTURE(Run, Group1_Jump, {0x1200}, 0);
// Groups 2 and 0: a call of a subroutine that returns at once, then a jump back.
BENCHMARK_CAPTURE(Run, Group2_CallReturn, {0x2204, 0x1200, 0x00EE}, 0);
// Groups 3, 4, 5 and 9: skips taken and not taken.
BENCHMARK_CAPTURE(Run, Group3459_Skips, {0x3000, 0x4000, 0x5010, 0x9010, 0x4001, 0x0000, 0x1200}, 0);
// Groups 6 and 7: loads and adds of constants.
BENCHMARK_CAPTURE(Run, Group67_Constants, {0x6005, 0x7103, 0x72FF, 0x1200}, 0);
// Group 8: the register arithmetic, VF included.
BENCHMARK_CAPTURE(Run, Group8_Arithmetic, {0x8010, 0x8121, 0x8014, 0x8125, 0x8016, 0x8127, 0x801E, 0x1200}, 0);
// Groups A and B: I set, and a jump through V0.
BENCHMARK_CAPTURE(Run, GroupAB_IndexAndJump, {0xA300, 0xB200}, 0);
// Group C: random numbers.
BENCHMARK_CAPTURE(Run, GroupC_Random, {0xC0FF, 0xC10F, 0x1200}, 0);
// Group D: 8 x 15 sprites in 64 x 32, 16 x 16 sprites in 128 x 64.
BENCHMARK_CAPTURE(Run, GroupD_Sprites64x32, {0xA000, 0xD01F, 0x7003, 0x7101, 0x1200}, 0);
BENCHMARK_CAPTURE(Run, GroupD_Sprites128x64, {0xA050, 0xD010, 0x7005, 0x7103, 0x1200}, 1);
// Group E: key tests, no key down (EXA1 skips the zero word).
BENCHMARK_CAPTURE(Run, GroupE_Keys, {0xE09E, 0xE1A1, 0x0000, 0x1200}, 0);
// Group F: timers, I, font, BCD and the register stores and loads.
BENCHMARK_CAPTURE(Run, GroupF_Misc,
                  {0xF015, 0xF107, 0xA300, 0xF11E, 0xF029, 0xF130, 0xA300, 0xF533, 0xFF55, 0xFF65, 0xFF75, 0xFF85,
                   0x1200},
                  0);
// Mixed programs.
BENCHMARK_CAPTURE(Run, Mixed_Arithmetic, {0x6001, 0x7105, 0x8014, 0x8125, 0x801E, 0xA300, 0xF01E, 0x3000, 0x1200, 0x1200},
                  0);
BENCHMARK_CAPTURE(Run, Mixed_Memory, {0xA300, 0xFF55, 0xFF65, 0xF533, 0xFF75, 0xFF85, 0x1200}, 0);

} // namespace

BENCHMARK_MAIN();
