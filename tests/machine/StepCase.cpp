/*
 * Turns a table case into the machine before a step, the machine expected after it, and a failure
 * text. The expectation starts as a copy of the arranged machine, so it must be taken before
 * stepping. The report then compares both results.
 */
#include "StepCase.h"

#include <cstdio>
#include <cstring>

#include "MachineTestSupport.h"

void ArrangeStep(CMachine& machine, const StepFields& c)
{
    for (const auto& rule : c.rules) {
        machine.m_Quirks.*rule.first = rule.second;
    }
    machine.m_ExtendedMode = c.extended;
    LoadWords(machine, c.program, c.at);
    machine.m_PC = static_cast<uint16_t>(c.at);
    for (const auto& r : c.start) {
        machine.m_V[r.first] = static_cast<uint8_t>(r.second);
    }
    machine.m_I = static_cast<uint16_t>(c.i);
    // Written after the program, so a byte named here wins where the two overlap.
    for (const auto& m : c.memory) {
        machine.m_Memory[m.first] = static_cast<uint8_t>(m.second);
    }
    for (const auto& cell : c.lit) {
        machine.m_Display[cell.second * DISPLAY_WIDTH + cell.first] = 1;
    }
}

CMachine ExpectedAfterStep(const CMachine& before, const StepFields& c)
{
    CMachine expected = before;
    for (const auto& r : c.expect) {
        expected.m_V[r.first] = static_cast<uint8_t>(r.second);
    }
    // Without a target, the next instruction: 0x200 gives 0x202, and 0xFFFE wraps to 0 in the
    // cast.
    expected.m_PC = static_cast<uint16_t>(c.pc >= 0 ? c.pc : c.at + 2);
    if (c.expectI >= 0) {
        expected.m_I = static_cast<uint16_t>(c.expectI);
    }
    for (const auto& m : c.expectMemory) {
        expected.m_Memory[m.first] = static_cast<uint8_t>(m.second);
    }
    if (c.draws) {
        // Cleared first because expectLit names all lit cells, not just the changed ones.
        memset(expected.m_Display, 0, sizeof(expected.m_Display));
        for (const auto& cell : c.expectLit) {
            expected.m_Display[cell.second * DISPLAY_WIDTH + cell.first] = 1;
        }
        expected.m_Redraw = 1;
    }
    return expected;
}

std::string StepReport(const CMachine& before, const CMachine& after, const CMachine& expected,
                       const std::vector<uint16_t>& program)
{
    const std::string differences = DifferingFields(after, expected);
    if (differences.empty()) {
        return differences;
    }
    return differences + "program:" + Words(program) + "\nbefore:\n" + DescribeState(before) + "after:\n" +
           DescribeState(after);
}

std::string Words(const std::vector<uint16_t>& words)
{
    std::string text;
    for (uint16_t word : words) {
        // Holds a space, four digits and the terminator: 0xA becomes " 000a".
        char hex[8];
        snprintf(hex, sizeof(hex), " %04x", word);
        text += hex;
    }
    return text;
}
