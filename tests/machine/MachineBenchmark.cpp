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

// The machine's rules: the instructions that they touch, each program under
// Quorix's own rules and under the other value of every rule, one tick of 15
// instructions per iteration as the emulator runs them. Under vblank a tick
// ends at its first sprite. "instructions" counts what all ticks executed, for
// the host cost per instruction (callgrind with --toggle-collect on
// CMachine::Run: its instructions over this count); the iterations are fixed so
// that such a run measures one known stretch.
constexpr int RULE_TICKS = 20000;

void RunTicks(benchmark::State& state, const std::vector<uint16_t>& program, uint8_t extendedMode,
              const Quirks& quirks)
{
    ResetHost();
    CMachine machine;
    LoadWords(machine, program);
    machine.m_ExtendedMode = extendedMode;
    machine.m_Quirks = quirks;
    int64_t executed = 0;
    for (auto _ : state) {
        executed += machine.Run(15);
    }
    benchmark::DoNotOptimize(machine.m_V);
    if (!g_Host.warnings.empty()) {
        state.SkipWithError(g_Host.warnings[0].c_str());
    }
    state.SetItemsProcessed(executed);
    state.counters["instructions"] = static_cast<double>(executed);
}

#define RULE_BENCHMARKS(name, program, extendedMode)                                                              \
    BENCHMARK_CAPTURE(RunTicks, name##_Default, program, extendedMode, DEFAULT_QUIRKS)->Iterations(RULE_TICKS); \
    BENCHMARK_CAPTURE(RunTicks, name##_Other, program, extendedMode, OTHER_QUIRKS)->Iterations(RULE_TICKS)

// The shifts and the logic operations.
const std::vector<uint16_t> RULES_ARITHMETIC = {0x6137, 0x62C5, 0x8126, 0x8121, 0x812E, 0x8122, 0x8F26, 0x8123, 0x1200};
// The register stores and loads, I set again before each.
const std::vector<uint16_t> RULES_MEMORY = {0xA300, 0xF555, 0xF565, 0xA300, 0xFF55, 0xFF65, 0x1200};
// BNNN with V0 = V2 = 0: the same target under both rules.
const std::vector<uint16_t> RULES_JUMP = {0xB204, 0x0000, 0x1200};
// Sprites that move across the right and bottom edges.
const std::vector<uint16_t> RULES_SPRITES_64X32 = {0xA000, 0xD01F, 0x7003, 0x7101, 0x1200};
const std::vector<uint16_t> RULES_SPRITES_128X64 = {0xA050, 0xD010, 0x7005, 0x7103, 0x1200};
// All of them in one loop.
const std::vector<uint16_t> RULES_MIXED = {0x8126, 0x8121, 0x812E, 0xA300, 0xF355, 0xF365, 0xB210, 0x0000,
                                           0xA000, 0xD415, 0x7403, 0x7101, 0x8123, 0x1200};

RULE_BENCHMARKS(Rules_Arithmetic, RULES_ARITHMETIC, 0);
RULE_BENCHMARKS(Rules_Memory, RULES_MEMORY, 0);
RULE_BENCHMARKS(Rules_Jump, RULES_JUMP, 0);
RULE_BENCHMARKS(Rules_Sprites64x32, RULES_SPRITES_64X32, 0);
RULE_BENCHMARKS(Rules_Sprites128x64, RULES_SPRITES_128X64, 1);
RULE_BENCHMARKS(Rules_Mixed, RULES_MIXED, 0);

} // namespace

BENCHMARK_MAIN();
