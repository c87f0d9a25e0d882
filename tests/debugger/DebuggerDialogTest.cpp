/*
 * Checks the debugger dialog against a machine whose memory and registers the tests set by hand. A
 * table first covers the rule that maps a pc to a line; the fixture then opens the real dialog
 * modeless, presses its buttons through the dialog procedure and reads the list boxes back as
 * text. Machine and host are globals shared with the dialog, so state is set before Open, which
 * fills the lists, and a step's effect is supplied as the host's onTick. The last test runs the
 * modal command instead, driven by a script that acts while the call blocks.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "Debugger.h"
#include "DialogHost.h"
#include "DialogScript.h"
#include "DialogTestHost.h"
#include "Machine.h"
#include "resource.h"

namespace {

// One case of the rule: a pc, the number of two-byte lines listed from 0x200, and the expected
// line, -1 for none.
struct Selection {
    int pc;
    int lineCount;
    int line;
};

// googletest finds this overload by argument-dependent lookup and uses it to print the parameter
// instead of its raw bytes. The switch back to std::dec keeps the line count from coming out in
// hexadecimal.
void PrintTo(const Selection& selection, std::ostream* out)
{
    *out << "pc 0x" << std::hex << selection.pc << std::dec << " with " << selection.lineCount << " lines";
}

class DisassemblySelectionRule : public testing::TestWithParam<Selection> {};

TEST_P(DisassemblySelectionRule, SelectsTheLineHoldingThePcOrNone)
{
    EXPECT_EQ(DisassemblySelection(GetParam().pc, GetParam().lineCount), GetParam().line)
        << std::hex << "pc 0x" << GetParam().pc;
}

// The line is (pc - 0x200) / 2 where that lies within the list: 0xFFE gives 0xDFE / 2 = 1791, the
// last of 1792. 0x206 gives 3, one past the last of three lines. 0x1FF needs a check of its own,
// since -1 / 2 truncates to 0 in C++ and would select the first line.
INSTANTIATE_TEST_SUITE_P(Pcs, DisassemblySelectionRule, testing::Values(
    Selection{0x200, 3, 0},
    Selection{0x201, 3, 0},     // odd: the line that starts one byte earlier
    Selection{0x203, 3, 1},
    Selection{0x205, 3, 2},
    Selection{0xFFE, 1792, 1791},
    Selection{0x206, 3, -1},    // the first pair after the listed ones
    Selection{0x1FF, 3, -1},    // below the program
    Selection{0x000, 3, -1},
    Selection{0x200, 0, -1},    // no program: nothing to select
    Selection{0xFFFF, 1792, -1}));

std::vector<std::string> ListLines(HWND dialog, int id)
{
    HWND list = GetDlgItem(dialog, id);
    std::vector<std::string> lines;
    int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char line[256] = {};
        // The length excludes the terminating NUL, so it must be strictly below the buffer size. A
        // longer line is left as an empty string, which keeps the indexes of the result equal to
        // those of the list.
        if (SendMessageA(list, LB_GETTEXTLEN, i, 0) < static_cast<LRESULT>(sizeof line)) {
            SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line));
        }
        lines.push_back(line);
    }
    return lines;
}

int Selected(HWND dialog, int id)
{
    // LB_GETCURSEL answers LB_ERR, which is -1, when nothing is selected: the same value
    // DisassemblySelection uses for no line.
    return static_cast<int>(SendMessageA(GetDlgItem(dialog, id), LB_GETCURSEL, 0, 0));
}

// A machine with a program of the given bytes; memory after it is zero.
void LoadProgram(const std::vector<uint8_t>& program, InstructionSet set = InstructionSet::Chip8)
{
    g_Machine.m_InstructionSet = set;
    // Reset keeps the bytes that count as program and clears those after them, so the size goes to
    // zero first; otherwise the previous test's program would survive in memory.
    g_Machine.m_ProgramSize = 0;
    g_Machine.Reset();
    memcpy(g_Machine.m_Memory + PROGRAM_START, program.data(), program.size());
    // The largest image, 0x10000 - 0x200 = 0xFE00 bytes, still fits in 16 bits.
    g_Machine.m_ProgramSize = static_cast<uint16_t>(program.size());
    g_Machine.m_Paused = 0;
}

// Each test starts from a reset host and a machine without a program, and the dialog it opened is
// destroyed afterwards.
class DebuggerDialog : public testing::Test {
protected:
    void SetUp() override
    {
        ResetHost();
        LoadProgram({});
    }

    void TearDown() override
    {
        // Null in a test that never calls Open, such as the one for the modal command.
        if (m_Dialog) {
            DestroyWindow(m_Dialog);
        }
    }

    // The dialog as the debugger command opens it, but modeless, so the test
    // can look at it and press its buttons.
    HWND Open()
    {
        // WM_INITDIALOG is handled before this call returns, so the lists show the machine as it
        // is now; later changes appear only through a button.
        m_Dialog = CreateDialogParamA(DialogInstance(), MAKEINTRESOURCEA(IDD_DEBUGGER), DialogOwner(),
                                      DebuggerDialogProc, 0);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has
        // to return one.
        EXPECT_NE(m_Dialog, nullptr);
        return m_Dialog;
    }

    // Returns what the dialog procedure reports: handled or not.
    INT_PTR Press(int id, int notification = BN_CLICKED)
    {
        // The procedure is called directly because SendMessage would go through the dialog
        // manager, which doesn't simply pass on the procedure's own TRUE or FALSE.
        return DebuggerDialogProc(m_Dialog, WM_COMMAND, MAKEWPARAM(id, notification),
                                  reinterpret_cast<LPARAM>(GetDlgItem(m_Dialog, id)));
    }

    HWND m_Dialog = nullptr;
};

TEST_F(DebuggerDialog, WithoutProgramListsNoCodeAndAllMemoryFrom0x200)
{
    g_Machine.m_Memory[0xFFF] = 0x5A;
    Open();
    EXPECT_TRUE(ListLines(m_Dialog, IDC_DISASSEMBLY).empty());
    EXPECT_EQ(Selected(m_Dialog, IDC_DISASSEMBLY), -1);
    std::vector<std::string> memory = ListLines(m_Dialog, IDC_MEMORY);
    // 0x1000 - 0x200 = 3584, one line for each byte.
    ASSERT_EQ(memory.size(), 3584u);
    EXPECT_EQ(memory.front(), "Adresse: 0x0200 = 0x00");
    EXPECT_EQ(memory.back(), "Adresse: 0x0fff = 0x5a");
    EXPECT_EQ(Selected(m_Dialog, IDC_MEMORY), 0);
}

TEST_F(DebuggerDialog, OddProgramSizeBuildsTheLastLineFromTheFirstByteAfterIt)
{
    // Five bytes make three lines. The last pairs 0x60 at 0x204 with the 0xAB at 0x205, which
    // belongs to no program byte and therefore also heads the memory list.
    LoadProgram({0x1A, 0xBC, 0x8A, 0xB8, 0x60});
    g_Machine.m_Memory[0x205] = 0xAB;
    Open();
    EXPECT_EQ(ListLines(m_Dialog, IDC_DISASSEMBLY), (std::vector<std::string>{
        "Adresse: 0x0200 = 0x1abc, jmp 0x0abc",
        "Adresse: 0x0202 = 0x8ab8, ????",
        "Adresse: 0x0204 = 0x60ab, mov v0,0xab",
    }));
    EXPECT_EQ(Selected(m_Dialog, IDC_DISASSEMBLY), 0);
    std::vector<std::string> memory = ListLines(m_Dialog, IDC_MEMORY);
    ASSERT_EQ(memory.size(), 0x1000u - 0x205u);
    EXPECT_EQ(memory[0], "Adresse: 0x0205 = 0xab");
    EXPECT_EQ(memory[1], "Adresse: 0x0206 = 0x00");
}

TEST_F(DebuggerDialog, FullProgramFillsTheDisassemblyAndLeavesNoMemoryLines)
{
    std::vector<uint8_t> program(MAX_PROGRAM_SIZE);
    for (size_t i = 0; i < program.size(); i += 2) {
        program[i] = 0xA0 | ((i >> 8) & 0x0F);
        program[i + 1] = static_cast<uint8_t>(i);
    }
    LoadProgram(program);
    Open();
    std::vector<std::string> code = ListLines(m_Dialog, IDC_DISASSEMBLY);
    ASSERT_EQ(code.size(), 1792u);
    EXPECT_EQ(code[0], "Adresse: 0x0200 = 0xa000, mvi 0x0000");
    EXPECT_EQ(code[8], "Adresse: 0x0210 = 0xa010, mvi 0x0010");
    EXPECT_EQ(code.back(), "Adresse: 0x0ffe = 0xadfe, mvi 0x0dfe");
    EXPECT_TRUE(ListLines(m_Dialog, IDC_MEMORY).empty());
}

TEST_F(DebuggerDialog, RegistersShowTwoDigitsAndIndexStaysTheLastOfSeventeenLines)
{
    g_Machine.m_V[0] = 0x05;
    g_Machine.m_V[10] = 0xAB;
    g_Machine.m_V[15] = 0xFF;
    g_Machine.m_I = 0x0FED;
    Open();
    std::vector<std::string> registers = ListLines(m_Dialog, IDC_REGISTERS);
    ASSERT_EQ(registers.size(), 17u);
    EXPECT_EQ(registers[0], "v0    = 0x05");
    EXPECT_EQ(registers[1], "v1    = 0x00");
    EXPECT_EQ(registers[10], "va    = 0xab");
    EXPECT_EQ(registers[15], "vf    = 0xff");
    EXPECT_EQ(registers[16], "index = 0x0fed");
    EXPECT_EQ(Selected(m_Dialog, IDC_REGISTERS), 0);
}

TEST_F(DebuggerDialog, OpeningSelectsTheLineOfThePc)
{
    LoadProgram({0x00, 0xE0, 0x00, 0xEE, 0x00, 0xFB});
    g_Machine.m_PC = 0x203;
    Open();
    EXPECT_EQ(Selected(m_Dialog, IDC_DISASSEMBLY), 1);
}

TEST_F(DebuggerDialog, StepTicksOnceAndRefreshesMemoryAndRegistersButNotTheCode)
{
    LoadProgram({0x00, 0xE0, 0x00, 0xEE, 0x00, 0xFB});
    Open();
    // Stands in for the instruction that the step would execute.
    g_Host.onTick = [] {
        g_Machine.m_PC = 0x204;
        g_Machine.m_V[3] = 0x42;
        g_Machine.m_Memory[0x200] = 0x12;   // the program rewrites its own code
        g_Machine.m_Memory[0x206] = 0x99;
    };
    SendMessageA(GetDlgItem(m_Dialog, IDC_MEMORY), LB_SETCURSEL, 5, 0);
    EXPECT_EQ(Press(IDC_DEBUG_STEP), TRUE);

    EXPECT_EQ(g_Host.ticks, std::vector<bool>{true});
    EXPECT_EQ(Selected(m_Dialog, IDC_DISASSEMBLY), 2);
    // Memory at 0x200 now begins with 0x12, but the line still has the text from opening: a step
    // moves only the selection in this list.
    EXPECT_EQ(ListLines(m_Dialog, IDC_DISASSEMBLY)[0], "Adresse: 0x0200 = 0x00e0, cls");
    EXPECT_EQ(ListLines(m_Dialog, IDC_REGISTERS)[3], "v3    = 0x42");
    EXPECT_EQ(ListLines(m_Dialog, IDC_MEMORY)[0], "Adresse: 0x0206 = 0x99");
    EXPECT_EQ(Selected(m_Dialog, IDC_MEMORY), 0);
    EXPECT_EQ(Selected(m_Dialog, IDC_REGISTERS), 0);
}

TEST_F(DebuggerDialog, StepToAPcOutsideTheProgramClearsTheSelection)
{
    LoadProgram({0x00, 0xE0, 0x00, 0xEE});
    g_Machine.m_PC = 0x202;
    Open();
    // A line has to be selected beforehand, or the -1 after the step would prove nothing.
    ASSERT_EQ(Selected(m_Dialog, IDC_DISASSEMBLY), 1);
    g_Host.onTick = [] { g_Machine.m_PC = 0x300; };
    Press(IDC_DEBUG_STEP);
    EXPECT_EQ(Selected(m_Dialog, IDC_DISASSEMBLY), -1);

    // The first step went above the program, this one goes below it.
    g_Host.onTick = [] { g_Machine.m_PC = 0x100; };
    Press(IDC_DEBUG_STEP);
    EXPECT_EQ(Selected(m_Dialog, IDC_DISASSEMBLY), -1);
}

// Whether the list shows the line as selected: its row, right of the text,
// in the highlight colour.
bool DrawnSelected(HWND list, int line)
{
    RECT item = {};
    SendMessageA(list, LB_GETITEMRECT, line, reinterpret_cast<LPARAM>(&item));
    HDC dc = GetDC(list);
    // Two pixels in from the right edge, at half height, where the short texts don't reach. The
    // pixel can be read only while the list is visible on screen.
    const COLORREF colour = GetPixel(dc, item.right - 2, (item.top + item.bottom) / 2);
    ReleaseDC(list, dc);
    return colour == GetSysColor(COLOR_HIGHLIGHT);
}

// The lists are filled with their drawing switched off; once full, each must
// be painted and must draw its changes again.
TEST_F(DebuggerDialog, FilledListsOnTheShownDialogArePaintedAndRedrawAgain)
{
    LoadProgram({0x00, 0xE0, 0x00, 0xEE});
    Open();
    ShowWindow(m_Dialog, SW_SHOW);
    auto expectPaintedAndRedrawing = [this](const char* when) {
        // Without RDW_INVALIDATE this paints only what is already marked as outdated. A list that
        // was not invalidated after filling stays unpainted and is caught.
        RedrawWindow(m_Dialog, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        for (int id : {IDC_DISASSEMBLY, IDC_MEMORY, IDC_REGISTERS}) {
            HWND list = GetDlgItem(m_Dialog, id);
            EXPECT_TRUE(DrawnSelected(list, 0)) << id << " after " << when << ": the filled list is not painted";
            EXPECT_FALSE(DrawnSelected(list, 1)) << id << " after " << when;
            SendMessageA(list, LB_SETCURSEL, 1, 0);
            RedrawWindow(list, nullptr, nullptr, RDW_UPDATENOW);
            EXPECT_TRUE(DrawnSelected(list, 1)) << id << " after " << when << ": a new selection is not drawn";
            EXPECT_FALSE(DrawnSelected(list, 0)) << id << " after " << when;
        }
    };
    expectPaintedAndRedrawing("opening");
    Press(IDC_DEBUG_RESET);
    expectPaintedAndRedrawing("Reset");
}

TEST_F(DebuggerDialog, ResetRestartsTheMachineAndRefillsAllLists)
{
    LoadProgram({0x00, 0xE0, 0x00, 0xEE});
    g_Machine.m_PC = 0x202;
    Open();
    g_Machine.m_Memory[0x200] = 0x12;   // written by the program since the dialog opened
    // Past the four program bytes, so Reset clears it, while the changed byte at 0x200 stays and
    // is disassembled anew.
    g_Machine.m_Memory[0x210] = 0x77;
    g_Machine.m_V[1] = 9;

    EXPECT_EQ(Press(IDC_DEBUG_RESET), TRUE);

    EXPECT_EQ(g_Machine.m_PC, 0x200);
    EXPECT_TRUE(g_Host.ticks.empty());
    EXPECT_EQ(ListLines(m_Dialog, IDC_DISASSEMBLY)[0], "Adresse: 0x0200 = 0x12e0, jmp 0x02e0");
    EXPECT_EQ(Selected(m_Dialog, IDC_DISASSEMBLY), 0);
    EXPECT_EQ(ListLines(m_Dialog, IDC_REGISTERS)[1], "v1    = 0x00");
    // The memory list starts at 0x204, and 0x210 - 0x204 = 12.
    EXPECT_EQ(ListLines(m_Dialog, IDC_MEMORY)[12], "Adresse: 0x0210 = 0x00");
}

// Under XO-CHIP: its mnemonics, F000 NNNN as one line of four bytes (also the
// last one, whose operand lies after the program), memory up to 0xFFFF and I
// with all its 16 bits.
TEST_F(DebuggerDialog, XoChipListsItsInstructionsAndAllItsMemory)
{
    // Twelve bytes end at 0x20B. The final F000 at 0x20A takes its operand from 0x20C and 0x20D,
    // which are also the first two memory lines.
    LoadProgram({0xF0, 0x00, 0xE0, 0x00, 0xF2, 0x01, 0x5A, 0xB3, 0x00, 0xE0, 0xF0, 0x00}, InstructionSet::XoChip);
    g_Machine.m_Memory[0x20C] = 0x12;
    g_Machine.m_Memory[0x20D] = 0x34;
    g_Machine.m_Memory[0xFFFF] = 0xA5;
    g_Machine.m_I = 0xFEDC;
    Open();
    EXPECT_EQ(ListLines(m_Dialog, IDC_DISASSEMBLY), (std::vector<std::string>{
        "Adresse: 0x0200 = 0xf000e000, mvi 0xe000",
        "Adresse: 0x0204 = 0xf201, plane 0x2",
        "Adresse: 0x0206 = 0x5ab3, load va-vb",
        "Adresse: 0x0208 = 0x00e0, cls",
        "Adresse: 0x020a = 0xf0001234, mvi 0x1234",
    }));
    const std::vector<std::string> memory = ListLines(m_Dialog, IDC_MEMORY);
    ASSERT_EQ(memory.size(), 0x10000u - 0x20Cu);
    EXPECT_EQ(memory.front(), "Adresse: 0x020c = 0x12");
    EXPECT_EQ(memory.back(), "Adresse: 0xffff = 0xa5");
    EXPECT_EQ(ListLines(m_Dialog, IDC_REGISTERS).back(), "index = 0xfedc");
}

// The selected line is the one whose bytes hold the pc, the two words of
// F000 NNNN alike; none where the pc lies outside the lines.
TEST_F(DebuggerDialog, XoChipSelectsTheInstructionHoldingThePc)
{
    LoadProgram({0x00, 0xE0, 0xF0, 0x00, 0x12, 0x34, 0x00, 0xE0, 0xF0, 0x00}, InstructionSet::XoChip);
    Open();
    const struct {
        int pc;
        int line;
    } cases[] = {{0x200, 0}, {0x201, 0}, {0x202, 1}, {0x204, 1}, {0x205, 1}, {0x206, 2}, {0x208, 3},
                 {0x20B, 3}, {0x20C, -1}, {0x1FE, -1}, {0xFFFF, -1}};
    for (const auto& c : cases) {
        // Capturing by reference works because the step runs within the same pass of the loop.
        g_Host.onTick = [&c] { g_Machine.m_PC = static_cast<uint16_t>(c.pc); };
        Press(IDC_DEBUG_STEP);
        EXPECT_EQ(Selected(m_Dialog, IDC_DISASSEMBLY), c.line) << std::hex << "pc 0x" << c.pc;
    }
}

// The largest image: one line per instruction up to the last address.
TEST_F(DebuggerDialog, XoChipFullImageEndsAtTheLastAddress)
{
    std::vector<uint8_t> program(0x10000 - PROGRAM_START);
    // Each four-byte group is F000 followed by its own offset; the last, at 0xFDFC, lies at
    // address 0xFFFC.
    for (size_t i = 0; i < program.size(); i += 4) {
        program[i] = 0xF0;
        program[i + 2] = static_cast<uint8_t>(i >> 8);
        program[i + 3] = static_cast<uint8_t>(i);
    }
    LoadProgram(program, InstructionSet::XoChip);
    // The second word of the last instruction. It is set after LoadProgram, whose Reset puts the
    // pc back to the start.
    g_Machine.m_PC = 0xFFFE;
    Open();
    const std::vector<std::string> code = ListLines(m_Dialog, IDC_DISASSEMBLY);
    ASSERT_EQ(code.size(), program.size() / 4);
    EXPECT_EQ(code.back(), "Adresse: 0xfffc = 0xf000fdfc, mvi 0xfdfc");
    EXPECT_EQ(Selected(m_Dialog, IDC_DISASSEMBLY), static_cast<int>(code.size()) - 1);
    EXPECT_TRUE(ListLines(m_Dialog, IDC_MEMORY).empty());
}

TEST_F(DebuggerDialog, CancelAndListNotificationsAreNotHandled)
{
    Open();
    // Escape reaches a dialog as IDCANCEL, so leaving it unhandled is what keeps the dialog open.
    EXPECT_EQ(Press(IDCANCEL), FALSE);
    EXPECT_EQ(Press(IDC_MEMORY, LBN_SELCHANGE), FALSE);
    EXPECT_EQ(Press(IDC_DISASSEMBLY, LBN_DBLCLK), FALSE);
    EXPECT_EQ(DebuggerDialogProc(m_Dialog, WM_TIMER, 0, 0), FALSE);
    EXPECT_TRUE(g_Host.ticks.empty());
}

// The whole command: modal, owned by the main window at its client origin;
// Escape leaves it open, Enter closes it through OK.
TEST_F(DebuggerDialog, ShowDebuggerClosesOnEnterButNotOnEscape)
{
    LoadProgram({0x00, 0xE0});
    HWND owner = DialogOwner();
    HWND dialog = nullptr;
    bool stillOpenAfterEscape = false;
    // Posted, not sent, so that the key passes through the modal loop, which turns Escape and
    // Enter into dialog commands.
    auto key = [](HWND target, WPARAM virtualKey) {
        HWND focus = GetFocus();
        PostMessageA(focus ? focus : target, WM_KEYDOWN, virtualKey, 1);
    };
    DialogScript script({
        [&] {
            dialog = FindThreadWindow("#32770", owner);
            if (!dialog) {
                // False makes the script try this step again until the dialog has appeared.
                return false;
            }
            EXPECT_EQ(WindowText(dialog), "Disassembler");
            EXPECT_FALSE(IsWindowEnabled(owner));
            EXPECT_EQ(ListLines(dialog, IDC_DISASSEMBLY),
                      std::vector<std::string>{"Adresse: 0x0200 = 0x00e0, cls"});
            // The template's position places the dialog's client area.
            POINT dialogOrigin = {0, 0};
            ClientToScreen(dialog, &dialogOrigin);
            POINT ownerOrigin = {0, 0};
            ClientToScreen(owner, &ownerOrigin);
            EXPECT_EQ(dialogOrigin.x, ownerOrigin.x);
            EXPECT_EQ(dialogOrigin.y, ownerOrigin.y);
            key(dialog, VK_ESCAPE);
            return true;
        },
        [&] {
            // Only recorded here; the check follows once the modal call has returned.
            stillOpenAfterEscape = IsWindow(dialog) && IsWindowVisible(dialog);
            key(dialog, VK_RETURN);
            return true;
        },
    });
    // Blocks until the dialog ends, so the script has to exist before this call.
    EXPECT_EQ(ShowDebugger(), IDOK);
    EXPECT_EQ(script.Failure(), "");
    EXPECT_TRUE(stillOpenAfterEscape);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

} // namespace
