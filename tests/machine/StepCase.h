#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "Machine.h"

// The part of a table case of one Step that the machine's tables share: the
// rules and the mode, the program, registers, I, memory and lit cells before
// the step, and what the step changes. Every field that a case does not name
// stays as it was.
struct StepFields {
    using Values = std::vector<std::pair<int, int>>;

    std::string name;
    std::vector<std::pair<uint8_t Quirks::*, uint8_t>> rules;  // those other than DEFAULT_QUIRKS'
    uint8_t extended = 0;
    std::vector<uint16_t> program;
    int at = PROGRAM_START;
    Values start;
    Values expect;
    int pc = -1;
    int i = 0;
    int expectI = -1;
    Values memory;
    Values expectMemory;
    Values lit;
    Values expectLit;
    bool draws = false;
};

// The builders of the shared fields, each returning the table's own case, so
// that its builders can follow on.
template <typename Case>
struct StepCase : StepFields {
    Case& With(uint8_t Quirks::*rule, uint8_t value)
    {
        rules.emplace_back(rule, value);
        return Self();
    }
    Case& Extended()
    {
        extended = 1;
        return Self();
    }
    Case& Program(std::vector<uint16_t> words, int address = PROGRAM_START)
    {
        program = std::move(words);
        at = address;
        return Self();
    }
    // Registers before the step.
    Case& Start(Values registers)
    {
        start = std::move(registers);
        return Self();
    }
    // Registers that the step changes.
    Case& Expect(Values registers)
    {
        expect = std::move(registers);
        return Self();
    }
    Case& PC(int value)
    {
        pc = value;
        return Self();
    }
    Case& I(int before, int after = -1)
    {
        i = before;
        expectI = after;
        return Self();
    }
    Case& Memory(Values before, Values after = {})
    {
        memory = std::move(before);
        expectMemory = std::move(after);
        return Self();
    }
    // Lit cells (column, row) of the buffer before the step, and every lit cell after it.
    Case& Display(Values before, Values after)
    {
        lit = std::move(before);
        expectLit = std::move(after);
        draws = true;
        return Self();
    }

    // The case's name in a failure message.
    friend void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

private:
    Case& Self() { return static_cast<Case&>(*this); }
};

// The name of a case as the name of its test, for INSTANTIATE_TEST_SUITE_P.
inline constexpr auto CaseName = [](const auto& info) { return std::string(info.param.name); };

// Puts the rules and the mode of the case into the machine, the program at its
// address, the program counter on it, and the registers, I, memory and lit
// cells of the case.
void ArrangeStep(CMachine& machine, const StepFields& c);

// The machine expected after the step from the one before it: the registers,
// I, memory and display that the case names changed, the program counter on
// the case's target or the next instruction.
CMachine ExpectedAfterStep(const CMachine& before, const StepFields& c);

// Empty when the machine after the step equals the expected one; otherwise
// the fields that differ, the program and the state before and after.
std::string StepReport(const CMachine& before, const CMachine& after, const CMachine& expected,
                       const std::vector<uint16_t>& program);

// The words in hexadecimal, each after a space.
std::string Words(const std::vector<uint16_t>& words);
