#include "FuzzMachine.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "FuzzHost.h"
#include "MachineHost.h"
#include "Settings.h"

CMachine& GuardedMachine()
{
    static CMachine* s_Machine = [] {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        const size_t used = (sizeof(CMachine) + page - 1) / page * page;
        // More than the 64 KiB that a 16-bit address reaches past m_Memory.
        const size_t guard = 32 * page > 0x11000 ? 32 * page : 0x11000;
        void* region = mmap(nullptr, used + guard, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (region == MAP_FAILED || mprotect(static_cast<char*>(region) + used, guard, PROT_NONE) != 0) {
            FuzzFail("cannot map the guarded machine");
        }
        void* at = static_cast<char*>(region) + used - sizeof(CMachine);
        // The machine's alignment holds at an offset that is a multiple of it.
        at = static_cast<char*>(at) - reinterpret_cast<uintptr_t>(at) % alignof(CMachine);
        return new (at) CMachine();
    }();
    return *s_Machine;
}

void CheckMachineLimits(const CMachine& machine)
{
    if (machine.m_SP > STACK_SIZE) {
        FuzzFail("m_SP %d", machine.m_SP);
    }
    if (machine.m_KeyRegister >= REGISTER_COUNT) {
        FuzzFail("m_KeyRegister %d", machine.m_KeyRegister);
    }
    if (machine.m_ProgramSize > MAX_PROGRAM_SIZE) {
        FuzzFail("m_ProgramSize %d", machine.m_ProgramSize);
    }
}

void CheckDisplayCells(const CMachine& machine)
{
    for (int i = 0; i < DISPLAY_SIZE; ++i) {
        if (machine.m_Display[i] > 1) {
            FuzzFail("display cell %d holds %d", i, machine.m_Display[i]);
        }
    }
}

void CheckRunWarnings()
{
    for (const std::string& warning : g_Fuzz.warnings) {
        unsigned opcode = 0;
        char end[3] = {};
        const bool unknown = sscanf(warning.c_str(), "Opcode unknown (0x%4x%2s", &opcode, end) == 2 &&
                             strcmp(end, ")!") == 0 && warning.size() == strlen("Opcode unknown (0x0000)!");
        if (!unknown && warning != "stack underflow!") {
            FuzzFail("unexpected warning while running: %s", warning.c_str());
        }
    }
}

namespace {

bool IsScroll(uint16_t opcode)
{
    return (opcode & 0xF0F0) == 0x00C0 || opcode == 0x00FB || opcode == 0x00FC;
}

// The display after a scroll, from the one before: the rows of the area move
// by the distance, the cells moved in are dark, and nothing outside the area
// changes. 00CN moves the whole buffer down; 00FB and 00FC move the area of
// the mode by 4 cells. Row by row, so that the check costs little beside the
// scroll itself.
void CheckScroll(const uint8_t* before, const CMachine& machine, uint16_t opcode, bool extended)
{
    static uint8_t s_Expected[DISPLAY_SIZE];
    memcpy(s_Expected, before, DISPLAY_SIZE);
    if ((opcode & 0xF0) == 0xC0) {
        const int down = opcode & 0xF;
        for (int row = 0; row < DISPLAY_HEIGHT; ++row) {
            uint8_t* cells = s_Expected + row * DISPLAY_WIDTH;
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
            uint8_t* cells = s_Expected + row * DISPLAY_WIDTH;
            const uint8_t* old = before + row * DISPLAY_WIDTH;
            if (opcode == 0x00FB) {
                memset(cells, 0, 4);
                memcpy(cells + 4, old, static_cast<size_t>(width - 4));
            } else {
                memcpy(cells, old + 4, static_cast<size_t>(width - 4));
                memset(cells + width - 4, 0, 4);
            }
        }
    }
    if (memcmp(machine.m_Display, s_Expected, DISPLAY_SIZE) != 0) {
        int cell = 0;
        while (machine.m_Display[cell] == s_Expected[cell]) {
            ++cell;
        }
        FuzzFail("scroll 0x%04x (extended %d): cell %d,%d is %d, not %d", opcode, extended,
                 cell % DISPLAY_WIDTH, cell / DISPLAY_WIDTH, machine.m_Display[cell], s_Expected[cell]);
    }
    if (!machine.m_Redraw) {
        FuzzFail("scroll 0x%04x requested no redraw", opcode);
    }
}

} // namespace

bool RunChecked(CMachine& machine, int steps)
{
    static uint8_t s_DisplayBefore[DISPLAY_SIZE];
    for (int i = 0; i < steps; ++i) {
        const uint8_t spBefore = machine.m_SP;
        uint16_t stackBefore[STACK_SIZE];
        memcpy(stackBefore, machine.m_Stack, sizeof(stackBefore));
        // The word a step would fetch.
        const uint16_t next = machine.WordAt(machine.m_PC);
        const bool scroll = IsScroll(next);
        const bool extended = machine.m_ExtendedMode != 0;
        if (scroll) {
            memcpy(s_DisplayBefore, machine.m_Display, DISPLAY_SIZE);
        }
        try {
            if (machine.Step() && scroll) {
                CheckScroll(s_DisplayBefore, machine, next, extended);
            }
        } catch (const FatalErrorThrown& error) {
            if (strcmp(error.what(), "stack overflow!") != 0) {
                FuzzFail("unexpected fatal error: %s", error.what());
            }
            if (spBefore != STACK_SIZE || machine.m_SP != STACK_SIZE ||
                memcmp(stackBefore, machine.m_Stack, sizeof(stackBefore)) != 0) {
                FuzzFail("stack overflow with m_SP %d, now %d, or a changed stack", spBefore, machine.m_SP);
            }
            return false;
        }
        if (machine.m_SP > STACK_SIZE || machine.m_KeyRegister >= REGISTER_COUNT) {
            FuzzFail("m_SP %d, m_KeyRegister %d after a step", machine.m_SP, machine.m_KeyRegister);
        }
    }
    CheckMachineLimits(machine);
    return true;
}

namespace {

FolderFile s_ImageFile("state-image.qxs");

} // namespace

std::vector<uint8_t> StateImage(const CMachine& machine)
{
    char savedPath[sizeof(g_StatePath)];
    memcpy(savedPath, g_StatePath, sizeof(savedPath));
    const int warnings = g_Fuzz.warningCount;
    snprintf(g_StatePath, sizeof(g_StatePath), "%s", s_ImageFile.Path());
    CMachine copy = machine;
    copy.SaveState();
    memcpy(g_StatePath, savedPath, sizeof(savedPath));
    if (g_Fuzz.warningCount != warnings) {
        FuzzFail("SaveState into memory warned");
    }
    std::vector<uint8_t> image = s_ImageFile.Read();
    if (image.size() != STATE_FILE_SIZE) {
        FuzzFail("SaveState wrote %zu bytes", image.size());
    }
    return image;
}
