// Step throughput: the emulator runs 900 instructions a second by default,
// so this shows the headroom. Not a test; run it by hand.
#include <benchmark/benchmark.h>

#include <vector>

#include "Machine.h"
#include "MachineTestSupport.h"
#include "TestHost.h"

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

void StepArithmetic(benchmark::State& state)
{
    Run(state, {0x6001, 0x7105, 0x8014, 0x8125, 0x801E, 0xA300, 0xF01E, 0x3000, 0x1200, 0x1200}, 0);
}

void StepSprites64x32(benchmark::State& state)
{
    Run(state, {0xA000, 0xD01F, 0x7003, 0x7101, 0x1200}, 0);
}

void StepSprites128x64(benchmark::State& state)
{
    Run(state, {0xA050, 0xD010, 0x7005, 0x7103, 0x1200}, 1);
}

void StepMemory(benchmark::State& state)
{
    Run(state, {0xA300, 0xFF55, 0xFF65, 0xF533, 0xFF75, 0xFF85, 0x1200}, 0);
}

BENCHMARK(StepArithmetic);
BENCHMARK(StepSprites64x32);
BENCHMARK(StepSprites128x64);
BENCHMARK(StepMemory);

} // namespace

BENCHMARK_MAIN();
