#pragma once

#include <cstdint>
#include <cstdio>

class CMachine;

// What a run did that machines of other makers do differently, by kind: how
// often, and the address of the first instruction that did it.
class CCompatReport {
public:
    // Looks at the instruction at PC before a Step executes it.
    void BeforeStep(const CMachine& machine);
    // Counts it once the Step fetched it; unknownOpcode: the machine warned
    // during the Step that it does not know the opcode.
    void AfterStep(bool fetched, bool unknownOpcode);
    // One line per kind that happened, none when nothing did.
    void Print(FILE* out) const;

    enum Kind { SPRITE_WRAP, LOAD_STORE, SHIFT, JUMP_V0, UNKNOWN_OPCODE, KIND_COUNT };

private:
    struct Count {
        long count;
        uint16_t first;
    };
    void Add(int kind);

    Count m_Counts[KIND_COUNT] = {};
    int m_Seen = KIND_COUNT;  // the kind BeforeStep saw, KIND_COUNT for none
    uint16_t m_Address = 0;
};

// Whether a warning of the machine (its format text) is the one about an
// unknown opcode.
bool IsUnknownOpcodeWarning(const char* format);
