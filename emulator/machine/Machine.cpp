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
    m_InstructionSet = InstructionSet::Chip8;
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
    ResetXoChipState();
    if (m_ProgramSize < MaxProgramSize()) {
        memset(m_Memory + PROGRAM_START + m_ProgramSize, 0, static_cast<size_t>(MaxProgramSize() - m_ProgramSize));
    }
    m_WaitingForKey = 0;
    m_KeyRegister = 0;
    memset(m_Keys, 0, sizeof(m_Keys));
    m_PC = PROGRAM_START;
    m_SP = 0;
    memset(m_Stack, 0, sizeof(m_Stack));
    srand(static_cast<unsigned>(SeedTime()));
}

void CMachine::ResetXoChipState()
{
    ZeroDwords(m_Plane2, DISPLAY_SIZE / 4);
    m_PlaneMask = START_PLANE_MASK;
    memset(m_AudioPattern, 0, sizeof(m_AudioPattern));
    m_Pitch = START_PITCH;
    m_SoundPosition = 0;
    m_ReleasedKey = -1;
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

// The image is read and looked up before its size is judged: a known
// XO-CHIP image brings the memory it needs.
void CMachine::LoadRom(const char* path)
{
    ReadRom(path);
    Recognize();
    if (m_ProgramSize > MaxProgramSize()) {
        memset(m_Memory + PROGRAM_START, 0, m_ProgramSize);
        m_ProgramSize = 0;
        ShowWarning("program too large to fit into memory!");
        Recognize();
    }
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
    // m_ProgramSize is at most XO-CHIP's largest image here: LoadRom and the
    // state's range check see to it.
    m_KnownProgram = m_QuirkChoice.recognize && m_ProgramSize > 0
                         ? RecognizeProgram(m_Memory + PROGRAM_START, m_ProgramSize)
                         : nullptr;
    if (m_KnownProgram != nullptr) {
        UseProgramRules({m_KnownProgram->quirks, m_KnownProgram->tickrate, KnownSourceName(m_KnownProgram->source),
                         0, m_KnownProgram->instructionSet});
    } else {
        ForgetProgramRules();
    }
}

void CMachine::UseProgramRules(const ProgramRules& rules)
{
    m_InstructionSet = ResolveInstructionSet(m_QuirkChoice, rules.instructionSet);
    m_Quirks = ResolveQuirks(m_QuirkChoice, rules.quirks);
    m_KnownTickrate = rules.tickrate;
    m_ProgramRulesName = rules.name;
    m_ProgramRulesByHand = rules.byHand;
}

void CMachine::ForgetProgramRules()
{
    m_InstructionSet = ResolveInstructionSet(m_QuirkChoice, InstructionSet::Chip8);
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
    // The memory past the classic machine's, whatever the image will run on.
    memset(m_Memory + MEMORY_SIZE, 0, sizeof(m_Memory) - MEMORY_SIZE);
    if (!file) {
        ShowWarning("could not open file!");
        return;
    }

    const int64_t size = FileSize(file);
    if (size > XO_MAX_PROGRAM_SIZE) {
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
            SetKeypadKey(k, pressed);
            return;
        }
    }
}

// Under XO-CHIP, a key that goes up while the machine waits ends the wait,
// also one held since before it.
void CMachine::SetKeypadKey(int key, uint8_t pressed)
{
    if (m_InstructionSet == InstructionSet::XoChip && m_WaitingForKey && m_Keys[key] && !pressed) {
        m_ReleasedKey = static_cast<int8_t>(key);
    }
    m_Keys[key] = pressed;
}

// All keys up at once (the window lost the focus) ends no XO-CHIP key wait:
// no key was released by the player.
void CMachine::ClearKeys()
{
    memset(m_Keys, 0, sizeof(m_Keys));
}

namespace {

// 2^(k / 48) in 65536ths, k = 0..47: the pitch's steps within an octave.
constexpr uint32_t PITCH_STEPS[48] = {
    65536,  66489,  67456,  68438,  69433,  70443,  71468,  72507,  73562,  74632,  75717,  76819,
    77936,  79069,  80220,  81386,  82570,  83771,  84990,  86226,  87480,  88752,  90043,  91353,
    92682,  94030,  95398,  96785,  98193,  99621,  101070, 102540, 104032, 105545, 107080, 108638,
    110218, 111821, 113448, 115098, 116772, 118470, 120194, 121942, 123715, 125515, 127341, 129193,
};

constexpr uint32_t TICKS_PER_SECOND = 60;

// How far a tick moves the pattern's position: 4000 x 2^((pitch - 64) / 48)
// bits a second, in SOUND_POSITION_UNITs, from integers alone, so that every
// build counts alike. With e = pitch + 32, 2^((pitch - 64) / 48) is
// 2^(e / 48) / 4.
constexpr uint32_t SoundPositionPerTick(uint8_t pitch)
{
    const int e = pitch + 32;
    const uint64_t unitsPerSecond = (uint64_t{4000} * PITCH_STEPS[e % 48] << (e / 48)) / 4;
    return static_cast<uint32_t>(unitsPerSecond / TICKS_PER_SECOND);
}

static_assert(SOUND_POSITION_UNIT == 65536, "PITCH_STEPS count in the position's units");

static_assert(SoundPositionPerTick(64) == 4000 * SOUND_POSITION_UNIT / TICKS_PER_SECOND, "pitch 64 is 4000 bits a second");
static_assert(SoundPositionPerTick(112) == 8000 * SOUND_POSITION_UNIT / TICKS_PER_SECOND, "pitch 112 is 8000 bits a second");

} // namespace

// Under XO-CHIP the pattern plays on while the sound timer runs and starts
// again when it reaches 0.
void CMachine::UpdateTimers()
{
    if (m_DelayTimer) {
        --m_DelayTimer;
    }
    if (m_SoundTimer) {
        --m_SoundTimer;
        if (m_InstructionSet == InstructionSet::XoChip) {
            m_SoundPosition = m_SoundTimer == 0 ? 0 : (m_SoundPosition + SoundPositionPerTick(m_Pitch)) % SOUND_POSITION_END;
        }
    }
}
