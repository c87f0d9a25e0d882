/*
 * Drives a CHIP-8 machine and tests it against independent models, ending the run through FuzzFail
 * at the first difference. The central path is RunTickChecked: it copies the machine, steps the
 * copy one instruction at a time through StepTick, runs the original in one go from the same
 * random seed, and compares the two. Around a scroll or sprite, StepTick saves or predicts the
 * planes before the step and checks them after it. The remaining helpers place a machine against
 * inaccessible memory, check its limits and warnings, and turn it into save-file bytes. Several of
 * them keep large buffers in statics and use the global record and state path, so they are not
 * reentrant.
 */
#include "FuzzMachine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "FuzzHost.h"
#include "MachineHost.h"
#include "StateFileLayout.h"

// The static local is initialised by the lambda on the first call; later calls return the same
// machine with whatever state the previous user left in it, so callers assign a full state first.
CMachine& GuardedMachine()
{
    static CMachine* s_Machine = [] {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        // Rounded up to whole pages, because mprotect needs the guard to begin on a page boundary.
        // With 4096-byte pages, a size of 70000 becomes 18 pages, or 73728 bytes.
        const size_t used = (sizeof(CMachine) + page - 1) / page * page;
        // More than the 64 KiB that a 16-bit address reaches past m_Memory.
        const size_t guard = 32 * page > 0x11000 ? 32 * page : 0x11000;
        // Machine and guard come from one mapping, so nothing else can be mapped where the guard
        // lies. With 4096-byte pages the guard is 131072 bytes.
        void* region = mmap(nullptr, used + guard, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (region == MAP_FAILED || mprotect(static_cast<char*>(region) + used, guard, PROT_NONE) != 0) {
            FuzzFail("cannot map the guarded machine");
        }
        // Placed at the end of the writable pages rather than at their start, so that the slack
        // from rounding lies before the machine and the first byte after it faults.
        void* at = static_cast<char*>(region) + used - sizeof(CMachine);
        // The machine's alignment holds at an offset that is a multiple of it.
        at = static_cast<char*>(at) - reinterpret_cast<uintptr_t>(at) % alignof(CMachine);
        return new (at) CMachine();
    }();
    return *s_Machine;
}

// m_SP may equal STACK_SIZE, which is a full stack, whereas m_KeyRegister is an index and must
// stay below its count. For m_ReleasedKey only the upper bound is tested, so the -1 that stands
// for no key passes.
void CheckMachineLimits(const CMachine& machine)
{
    if (machine.m_SP > STACK_SIZE) {
        FuzzFail("m_SP %d", machine.m_SP);
    }
    if (machine.m_KeyRegister >= REGISTER_COUNT) {
        FuzzFail("m_KeyRegister %d", machine.m_KeyRegister);
    }
    if (machine.m_ProgramSize > machine.MaxProgramSize()) {
        FuzzFail("m_ProgramSize %d", machine.m_ProgramSize);
    }
    if (machine.m_PlaneMask > 3 || machine.m_SoundPosition >= SOUND_POSITION_END || machine.m_ReleasedKey >= KEY_COUNT) {
        FuzzFail("m_PlaneMask %d, m_SoundPosition %u, m_ReleasedKey %d", machine.m_PlaneMask,
                 static_cast<unsigned>(machine.m_SoundPosition), machine.m_ReleasedKey);
    }
}

// Covers both planes on either instruction set. It is separate from CheckMachineLimits because a
// loaded state may break this rule without breaking a limit.
void CheckDisplayCells(const CMachine& machine)
{
    for (int i = 0; i < DISPLAY_SIZE; ++i) {
        if (machine.m_Display[i] > 1 || machine.m_Plane2[i] > 1) {
            FuzzFail("display cell %d holds %d and %d", i, machine.m_Display[i], machine.m_Plane2[i]);
        }
    }
}

// The instruction set is compared first, so that a mismatch there is reported by name and not as
// differing XO-CHIP state. Callers pass releasedKey as false after a load, since the save file
// does not carry that key.
void CheckXoChipState(const CMachine& machine, const CMachine& expected, const char* what, bool releasedKey)
{
    if (machine.m_InstructionSet != expected.m_InstructionSet) {
        FuzzFail("%s: the instruction set differs", what);
    }
    if (StateLayout::XoChipPartOf(machine) != StateLayout::XoChipPartOf(expected)) {
        FuzzFail("%s: the XO-CHIP state (memory above 0xFFF, plane 2, mask, sound) differs", what);
    }
    if (releasedKey && machine.m_ReleasedKey != expected.m_ReleasedKey) {
        FuzzFail("%s: the released key differs", what);
    }
}

// Sees only the texts that the record kept; warnings beyond MAX_RECORDED_WARNINGS are counted
// there but not examined here.
void CheckRunWarnings()
{
    for (const std::string& warning : g_Fuzz.warnings) {
        unsigned opcode = 0;
        char end[3] = {};
        // sscanf alone is too lenient: it takes fewer than four digits and ignores text after the
        // match. The length test closes both gaps: "Opcode unknown (0x12)!" converts both items
        // but has 22 characters, not 24.
        const bool unknown = sscanf(warning.c_str(), "Opcode unknown (0x%4x%2s", &opcode, end) == 2 &&
                             strcmp(end, ")!") == 0 && warning.size() == strlen("Opcode unknown (0x0000)!");
        if (!unknown && warning != "stack underflow!") {
            FuzzFail("unexpected warning while running: %s", warning.c_str());
        }
    }
}

namespace {

constexpr int PLANES = 2;

bool IsXoChip(const CMachine& machine)
{
    return machine.m_InstructionSet == InstructionSet::XoChip;
}

// The 00CN test ignores the second hex digit, so 0x05C3 counts just as 0x00C3 does. 00DN must
// match in its upper three digits and counts only under XO-CHIP.
bool IsScroll(uint16_t opcode, bool xoChip)
{
    return (opcode & 0xF0F0) == 0x00C0 || opcode == 0x00FB || opcode == 0x00FC ||
           (xoChip && (opcode & 0xFFF0) == 0x00D0);
}

// The planes that the display instructions act on: plane 1 on the classic
// machine, the mask's under XO-CHIP.
int SelectedPlanes(const CMachine& machine)
{
    // The result is a bit mask, not a count: bit 0 selects m_Display and bit 1 m_Plane2. Under
    // XO-CHIP it may be 0, which selects neither.
    return IsXoChip(machine) ? machine.m_PlaneMask : 1;
}

const uint8_t* PlaneOf(const CMachine& machine, int plane)
{
    return plane == 0 ? machine.m_Display : machine.m_Plane2;
}

// A plane after a scroll, from the one before: the rows of the area move by
// the distance, the cells moved in are dark, and nothing outside the area
// changes. 00CN moves the whole buffer down; XO-CHIP's 00DN moves the mode's
// rows up; 00FB and 00FC move the area of the mode by 4 cells. Row by row,
// so that the check costs little beside the scroll itself.
void ScrolledPlane(const uint8_t* before, uint8_t* expected, uint16_t opcode, bool extended)
{
    // The full copy supplies the cells outside the scrolled area; the branches below then
    // overwrite the rest. They read from before, so the two buffers must not overlap.
    memcpy(expected, before, DISPLAY_SIZE);
    if ((opcode & 0xF0F0) == 0x00D0) {
        const int up = opcode & 0xF;
        const int height = extended ? DISPLAY_HEIGHT : DISPLAY_HEIGHT / 2;
        for (int row = 0; row < height; ++row) {
            uint8_t* cells = expected + row * DISPLAY_WIDTH;
            // With N = 3, row 0 takes old row 3 and the last three rows of the area go dark. N = 0
            // leaves every row as it was.
            if (row >= height - up) {
                memset(cells, 0, DISPLAY_WIDTH);
            } else {
                memcpy(cells, before + (row + up) * DISPLAY_WIDTH, DISPLAY_WIDTH);
            }
        }
    } else if ((opcode & 0xF0) == 0xC0) {
        const int down = opcode & 0xF;
        for (int row = 0; row < DISPLAY_HEIGHT; ++row) {
            uint8_t* cells = expected + row * DISPLAY_WIDTH;
            if (row < down) {
                memset(cells, 0, DISPLAY_WIDTH);
            } else {
                memcpy(cells, before + (row - down) * DISPLAY_WIDTH, DISPLAY_WIDTH);
            }
        }
    } else {
        const int width = extended ? DISPLAY_WIDTH : DISPLAY_WIDTH / 2;
        const int height = extended ? DISPLAY_HEIGHT : DISPLAY_HEIGHT / 2;
        for (int row = 0; row < height; ++row) {
            uint8_t* cells = expected + row * DISPLAY_WIDTH;
            const uint8_t* old = before + row * DISPLAY_WIDTH;
            // 00FB moves right: old cell 0 lands in cell 4, and the last four cells of the area
            // drop out. 00FC is the mirror image.
            if (opcode == 0x00FB) {
                memset(cells, 0, 4);
                memcpy(cells + 4, old, static_cast<size_t>(width - 4));
            } else {
                memcpy(cells, old + 4, static_cast<size_t>(width - 4));
                memset(cells + width - 4, 0, 4);
            }
        }
    }
}

// Each plane after a scroll: a selected one scrolled, the other as it was.
void CheckScroll(const uint8_t (&before)[PLANES][DISPLAY_SIZE], const CMachine& machine, uint16_t opcode,
                 bool extended, int selected)
{
    static uint8_t s_Expected[DISPLAY_SIZE];
    for (int plane = 0; plane < PLANES; ++plane) {
        if (selected & (1 << plane)) {
            ScrolledPlane(before[plane], s_Expected, opcode, extended);
        } else {
            memcpy(s_Expected, before[plane], DISPLAY_SIZE);
        }
        const uint8_t* cells = PlaneOf(machine, plane);
        if (memcmp(cells, s_Expected, DISPLAY_SIZE) != 0) {
            int cell = 0;
            // Needs no bound, because memcmp has just found a difference.
            while (cells[cell] == s_Expected[cell]) {
                ++cell;
            }
            FuzzFail("scroll 0x%04x (extended %d, planes %d): plane %d cell %d,%d is %d, not %d", opcode, extended,
                     selected, plane + 1, cell % DISPLAY_WIDTH, cell / DISPLAY_WIDTH, cells[cell], s_Expected[cell]);
        }
    }
    // Required even when the scroll changed no cell, as with N = 0 or an empty plane mask.
    if (!machine.m_Redraw) {
        FuzzFail("scroll 0x%04x requested no redraw", opcode);
    }
}

} // namespace

Quirks QuirksOfBits(uint8_t bits)
{
    Quirks quirks = DEFAULT_QUIRKS;
    for (int i = 0; i < QUIRK_COUNT; ++i) {
        // Every rule in the table is overwritten, zeros included: bits 0x05 turn on rules 0 and 2
        // and turn off the others, whatever their defaults.
        quirks.*QUIRK_RULES[i].field = static_cast<uint8_t>((bits >> i) & 1);
    }
    return quirks;
}

namespace {

bool IsSprite(uint16_t opcode)
{
    return (opcode & 0xF000) == 0xD000;
}

// The planes and VF that DXYN must leave, drawn cell by cell: every lit bit
// of the sprite toggles the cell at its place modulo the mode's area, or,
// under wrap = 0, only where that place lies inside the area unwrapped. Under
// XO-CHIP each selected plane, 1 before 2, takes its rows from memory after
// the previous one's, and DXY0 is 16 x 16 in both modes.
void ExpectSprite(const CMachine& machine, uint16_t opcode, uint8_t (&planes)[PLANES][DISPLAY_SIZE], uint8_t& vf)
{
    const int width = DisplayAreaWidth(machine.m_ExtendedMode);
    const int height = DisplayAreaHeight(machine.m_ExtendedMode);
    // The start position is reduced modulo the area under either wrap rule; wrap only decides
    // about cells that run over the edge from there. In an area 64 wide, a register holding 70
    // starts at column 6.
    const int column = machine.m_V[(opcode >> 8) & 0xF] % width;
    const int row = machine.m_V[(opcode >> 4) & 0xF] % height;
    const SpriteShape shape = SpriteShapeOf(machine.m_ExtendedMode, opcode & 0xF, machine.m_InstructionSet);
    vf = 0;
    int address = machine.m_I;
    for (int plane = 0; plane < PLANES; ++plane) {
        uint8_t* display = planes[plane];
        // Copied before the selection test, so that an unselected plane also has an expected
        // content, namely its old one.
        memcpy(display, PlaneOf(machine, plane), DISPLAY_SIZE);
        if (!(SelectedPlanes(machine) & (1 << plane))) {
            continue;
        }
        for (int i = 0; i < shape.rows; ++i) {
            const int bits = machine.SpriteRowBits(address, shape, i);
            for (int k = 0; k < shape.bitsPerRow; ++k) {
                // The highest bit of a row is its leftmost cell, so k = 0 tests bit bitsPerRow -
                // 1.
                if (!((bits >> (shape.bitsPerRow - 1 - k)) & 1)) {
                    continue;
                }
                int x = column + k;
                int y = row + i;
                // From column 62 in an area 64 wide, the sixth bit falls at x = 67: skipped under
                // wrap = 0, otherwise drawn at column 3.
                if (!machine.m_Quirks.wrap && (x >= width || y >= height)) {
                    continue;
                }
                x %= width;
                y %= height;
                // A loaded state may hold any byte in a cell: every one but 0 is lit.
                uint8_t& cell = display[y * DISPLAY_WIDTH + x];
                if (cell != 0) {
                    vf = 1;
                }
                cell ^= 1;
            }
        }
        // A 16 x 16 sprite advances by 32 bytes. An unselected plane leaves the loop body earlier
        // and uses up no bytes, so with mask 2 the second plane reads from m_I itself.
        address += shape.rows * shape.bitsPerRow / 8;
    }
}

void CheckSprite(const uint8_t (&expected)[PLANES][DISPLAY_SIZE], uint8_t vf, const CMachine& machine,
                 uint16_t opcode)
{
    for (int plane = 0; plane < PLANES; ++plane) {
        const uint8_t* cells = PlaneOf(machine, plane);
        if (memcmp(cells, expected[plane], DISPLAY_SIZE) != 0) {
            int cell = 0;
            while (cells[cell] == expected[plane][cell]) {
                ++cell;
            }
            FuzzFail("sprite 0x%04x (extended %d, wrap %d, planes %d): plane %d cell %d,%d is %d, not %d", opcode,
                     machine.m_ExtendedMode, machine.m_Quirks.wrap, SelectedPlanes(machine), plane + 1,
                     cell % DISPLAY_WIDTH, cell / DISPLAY_WIDTH, cells[cell], expected[plane][cell]);
        }
    }
    // One flag covers both planes: a collision in either sets it, and without one VF must be 0
    // whatever it held before.
    if (machine.m_V[15] != vf) {
        FuzzFail("sprite 0x%04x (wrap %d): VF %d, not %d", opcode, machine.m_Quirks.wrap, machine.m_V[15], vf);
    }
    if (!machine.m_Redraw) {
        FuzzFail("sprite 0x%04x requested no redraw", opcode);
    }
}

// The steps one at a time of RunTickChecked. Returns the instructions
// executed, or -1 after a fatal error.
int StepTick(CMachine& machine, int count)
{
    static uint8_t s_DisplayBefore[PLANES][DISPLAY_SIZE];
    static uint8_t s_SpriteDisplay[PLANES][DISPLAY_SIZE];
    int executed = 0;
    for (int i = 0; i < count; ++i) {
        const uint8_t spBefore = machine.m_SP;
        uint16_t stackBefore[STACK_SIZE];
        memcpy(stackBefore, machine.m_Stack, sizeof(stackBefore));
        // The word a step would fetch.
        const uint16_t next = machine.WordAt(machine.m_PC);
        // Mode and mask are noted before the step, as the state that the instruction acts on. The
        // prediction is used only if the step really fetches; a waiting machine may not.
        const bool scroll = IsScroll(next, IsXoChip(machine));
        const bool sprite = IsSprite(next);
        const bool extended = machine.m_ExtendedMode != 0;
        const int selected = SelectedPlanes(machine);
        uint8_t spriteVf = 0;
        if (scroll) {
            memcpy(s_DisplayBefore[0], machine.m_Display, DISPLAY_SIZE);
            memcpy(s_DisplayBefore[1], machine.m_Plane2, DISPLAY_SIZE);
        }
        if (sprite) {
            // A step that ends a key wait stores the key before the sprite
            // reads its position.
            static CMachine s_Drawing;
            // The pending key goes into a copy, so the prediction leaves the stepped machine
            // untouched. It matters when m_KeyRegister is also the register holding the sprite's
            // column or row.
            s_Drawing = machine;
            if (s_Drawing.m_WaitingForKey && s_Drawing.KeyEndingWait() >= 0) {
                s_Drawing.m_V[s_Drawing.m_KeyRegister] = static_cast<uint8_t>(s_Drawing.KeyEndingWait());
            }
            ExpectSprite(s_Drawing, next, s_SpriteDisplay, spriteVf);
        }
        bool fetched = false;
        try {
            fetched = machine.Step();
        } catch (const FatalErrorThrown& error) {
            if (strcmp(error.what(), "stack overflow!") != 0) {
                FuzzFail("unexpected fatal error: %s", error.what());
            }
            // The only accepted overflow starts from a full stack and leaves both m_SP and the
            // entries unchanged.
            if (spBefore != STACK_SIZE || machine.m_SP != STACK_SIZE ||
                memcmp(stackBefore, machine.m_Stack, sizeof(stackBefore)) != 0) {
                FuzzFail("stack overflow with m_SP %d, now %d, or a changed stack", spBefore, machine.m_SP);
            }
            // Distinct from 0, which is a tick that executed nothing without an error.
            return -1;
        }
        if (fetched) {
            ++executed;
            if (scroll) {
                CheckScroll(s_DisplayBefore, machine, next, extended, selected);
            }
            if (sprite) {
                CheckSprite(s_SpriteDisplay, spriteVf, machine, next);
            }
        }
        // These two are tested after every step, even one that fetched nothing; the other limits
        // follow once after the loop.
        if (machine.m_SP > STACK_SIZE || machine.m_KeyRegister >= REGISTER_COUNT) {
            FuzzFail("m_SP %d, m_KeyRegister %d after a step", machine.m_SP, machine.m_KeyRegister);
        }
        if (!fetched || (sprite && machine.m_Quirks.vblank)) {
            break;
        }
    }
    CheckMachineLimits(machine);
    return executed;
}

} // namespace

bool RunTickChecked(CMachine& machine, int count)
{
    static CMachine s_Stepped;
    s_Stepped = machine;
    // The generator is set to the same seed before each of the two runs; without the second srand
    // they would draw different numbers and differ without cause.
    const unsigned seed = static_cast<unsigned>(rand());
    srand(seed);
    const int stepped = StepTick(s_Stepped, count);
    srand(seed);
    // Stays -1 if Run throws, matching StepTick's result for a fatal error, so an error in only
    // one of the runs shows up as a differing count.
    int executed = -1;
    try {
        executed = machine.Run(count);
    } catch (const FatalErrorThrown&) {
        // The stepped run has checked the text and the stack.
    }
    if (executed != stepped) {
        FuzzFail("Run(%d) executed %d instructions, one at a time %d (vblank %d)", count, executed, stepped,
                 machine.m_Quirks.vblank);
    }
    // Comparing field by field through the file layout lets a finding name the field that differs.
    const std::vector<uint8_t> run = StateLayout::FileOf(machine);
    const std::vector<uint8_t> one = StateLayout::FileOf(s_Stepped);
    for (const StateLayout::Field& field : StateLayout::FIELDS) {
        if (memcmp(run.data() + field.offset, one.data() + field.offset, field.size) != 0) {
            FuzzFail("Run(%d) and the steps one at a time differ in %s", count, field.name);
        }
    }
    CheckXoChipState(machine, s_Stepped, "Run and the steps one at a time", true);
    if (memcmp(&machine.m_Quirks, &s_Stepped.m_Quirks, sizeof(Quirks)) != 0) {
        FuzzFail("a run changed the rules");
    }
    CheckMachineLimits(machine);
    return executed >= 0;
}

namespace {

FolderFile s_ImageFile("state-image.qxs");

} // namespace

std::vector<uint8_t> StateImage(const CMachine& machine)
{
    // SaveState writes to the global g_StatePath, so the caller's path is put aside and restored
    // before any check.
    char savedPath[sizeof(g_StatePath)];
    memcpy(savedPath, g_StatePath, sizeof(savedPath));
    // The count is compared rather than the recorded texts, because the texts stop growing at
    // MAX_RECORDED_WARNINGS.
    const int warnings = g_Fuzz.warningCount;
    snprintf(g_StatePath, sizeof(g_StatePath), "%s", s_ImageFile.Path());
    CMachine copy = machine;
    copy.SaveState();
    memcpy(g_StatePath, savedPath, sizeof(savedPath));
    if (g_Fuzz.warningCount != warnings) {
        FuzzFail("SaveState into memory warned");
    }
    std::vector<uint8_t> image = s_ImageFile.Read();
    // Only a lower bound, since a machine block may follow the fixed part.
    if (image.size() < STATE_FILE_SIZE) {
        FuzzFail("SaveState wrote %zu bytes", image.size());
    }
    return image;
}
