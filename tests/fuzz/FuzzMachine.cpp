#include "FuzzMachine.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "FuzzHost.h"
#include "MachineHost.h"
#include "Settings.h"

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

bool RunChecked(CMachine& machine, int steps)
{
    for (int i = 0; i < steps; ++i) {
        const uint8_t spBefore = machine.m_SP;
        uint16_t stackBefore[STACK_SIZE];
        memcpy(stackBefore, machine.m_Stack, sizeof(stackBefore));
        try {
            machine.Step();
        } catch (const FuzzFatalError& error) {
            if (error.text != "stack overflow!") {
                FuzzFail("unexpected fatal error: %s", error.text.c_str());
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

// Open from the start, so that the descriptor counts of the targets never see it come.
MemoryFile s_ImageFile("state-image");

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

void ApplyDefaultSettingsForFuzzing()
{
    for (const SettingEntry& entry : g_SettingsTable) {
        StoreSettingText(entry, entry.defaultValue);
    }
}
