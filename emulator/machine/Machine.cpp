#include "Machine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Dwords.h"
#include "FileSize.h"
#include "Fonts.h"
#include "KnownPrograms.h"
#include "MachineHost.h"

CMachine g_Machine;

namespace {

// The rules of no set and no program: Quorix's own, the set of that name.
const char DEFAULT_RULES_NAME[] = "default";

} // namespace

CMachine::CMachine()
{
    m_Paused = 0;
    m_ProgramSize = 0;
    m_Quirks = DEFAULT_QUIRKS;
    // Recognition only where the program that runs the machine asks for it:
    // Quorix from its settings, not the tools that load images on their own.
    m_QuirkChoice = NO_QUIRK_CHOICE;
    m_QuirkChoice.recognize = 0;
    m_KnownProgram = nullptr;
    m_KnownTickrate = 0;
    m_ProgramRulesName = nullptr;
    m_ProgramRulesByHand = 0;
    m_SpriteEndsRun = 0;
    memset(m_Memory, 0, sizeof(m_Memory));
    Reset();
    LoadFonts();
}

CMachine::~CMachine()
{
}

void CMachine::Reset()
{
    m_Redraw = 0;
    m_ExtendedMode = 0;
    m_Halted = 0;
    m_SoundTimer = 0;
    m_DelayTimer = 0;
    m_I = 0;
    memset(m_V, 0, sizeof(m_V));
    memset(m_HpFlags, 0, sizeof(m_HpFlags));
    ZeroDwords(m_Display, DISPLAY_SIZE / 4);
    memset(m_Memory + PROGRAM_START + m_ProgramSize, 0, static_cast<size_t>(MaxProgramSize() - m_ProgramSize));
    m_WaitingForKey = 0;
    m_KeyRegister = 0;
    memset(m_Keys, 0, sizeof(m_Keys));
    m_PC = PROGRAM_START;
    m_SP = 0;
    memset(m_Stack, 0, sizeof(m_Stack));
    srand(static_cast<unsigned>(SeedTime()));
}

void CMachine::LoadFonts()
{
    for (int row = 0; row < FONT_GLYPHS * SMALL_FONT_ROWS; ++row) {
        uint8_t bits = 0;
        for (int k = 0; k < SMALL_FONT_WIDTH; ++k) {
            if (g_SmallFontPixels[row * SMALL_FONT_WIDTH + k]) {
                bits |= 0x80 >> k;
            }
        }
        m_Memory[SMALL_FONT_ADDRESS + row] = bits;
    }
    for (int row = 0; row < FONT_GLYPHS * LARGE_FONT_ROWS; ++row) {
        uint8_t bits = 0;
        for (int k = 0; k < LARGE_FONT_WIDTH; ++k) {
            if (g_LargeFontPixels[row * LARGE_FONT_WIDTH + k]) {
                bits |= 0x80 >> k;
            }
        }
        m_Memory[LARGE_FONT_ADDRESS + row] = bits;
    }
}

void CMachine::LoadRom(const char* path)
{
    ReadRom(path);
    Recognize();
}

int32_t CMachine::OpcodesPerTick(int32_t chosen) const
{
    return m_KnownTickrate > 0 ? static_cast<int32_t>(m_KnownTickrate) : chosen;
}

void CMachine::ChooseOpcodesPerTick(int32_t shown, int32_t chosen)
{
    if (chosen != shown) {
        m_KnownTickrate = 0;
    }
}

const char* CMachine::RulesName() const
{
    if (m_QuirkChoice.platform != nullptr) {
        return m_QuirkChoice.platform->name;
    }
    return m_ProgramRulesName != nullptr ? m_ProgramRulesName : DEFAULT_RULES_NAME;
}

bool CMachine::RulesByHand() const
{
    for (uint8_t given : m_QuirkChoice.given) {
        if (given) {
            return true;
        }
    }
    // A set named now replaces the state's rules, those set by hand with them.
    return m_QuirkChoice.platform == nullptr && m_ProgramRulesByHand;
}

void CMachine::Recognize()
{
    // m_ProgramSize is at most MaxProgramSize() here: LoadRom and the state's
    // range check see to it.
    m_KnownProgram = m_QuirkChoice.recognize && m_ProgramSize > 0
                         ? RecognizeProgram(m_Memory + PROGRAM_START, m_ProgramSize)
                         : nullptr;
    if (m_KnownProgram != nullptr) {
        UseProgramRules(
            {m_KnownProgram->quirks, m_KnownProgram->tickrate, KnownSourceName(m_KnownProgram->source), 0});
    } else {
        ForgetProgramRules();
    }
}

void CMachine::UseProgramRules(const ProgramRules& rules)
{
    m_Quirks = ResolveQuirks(m_QuirkChoice, rules.quirks);
    m_KnownTickrate = rules.tickrate;
    m_ProgramRulesName = rules.name;
    m_ProgramRulesByHand = rules.byHand;
}

void CMachine::ForgetProgramRules()
{
    if (m_ProgramRulesName != nullptr) {
        m_Quirks = ResolveQuirks(m_QuirkChoice);
    }
    m_KnownTickrate = 0;
    m_ProgramRulesName = nullptr;
    m_ProgramRulesByHand = 0;
}

void CMachine::ReadRom(const char* path)
{
    FILE* file = fopen(path, "rb");
    m_ProgramSize = 0;
    Reset();
    if (!file) {
        ShowWarning("could not open file!");
        return;
    }

    const int64_t size = FileSize(file);
    if (size > MaxProgramSize()) {
        fclose(file);
        ShowWarning("program too large to fit into memory!");
        return;
    }
    // A size that cannot be determined counts as an unreadable file.
    if (size < 0 || fread(m_Memory + m_PC, 1, static_cast<size_t>(size), file) < static_cast<size_t>(size)) {
        fclose(file);
        ShowWarning("could not read program into memory!");
        return;
    }
    fclose(file);
    m_ProgramSize = static_cast<uint16_t>(size);
}

void CMachine::SetKey(int scanCode, uint8_t pressed, const int32_t (&bindings)[KEY_COUNT])
{
    for (int k = 0; k < KEY_COUNT; ++k) {
        if (bindings[k] == scanCode) {
            m_Keys[k] = pressed;
            return;
        }
    }
}

void CMachine::ClearKeys()
{
    memset(m_Keys, 0, sizeof(m_Keys));
}

void CMachine::UpdateTimers()
{
    if (m_DelayTimer) {
        --m_DelayTimer;
    }
    if (m_SoundTimer) {
        --m_SoundTimer;
    }
}
