"""The debugger dialog: its buttons, its three lists (in a font of fixed pitch) for programs of
every size, and Schritt and Reset on a machine that runs, is paused, waits for a key, is halted or
has no program; Enter closes it, Escape does not."""

import unittest

import chip8
import quorix
from harness import CAPTION, IDNO, IDOK, IDYES, WM_KEYDOWN, wait_until
from quorix import DEBUGGER, PAUSE, register_lines, titled

LB_SETCURSEL = 0x0186
LB_GETCURSEL = 0x0188
LB_GETCOUNT = 0x018B

DISASSEMBLY = 1001
MEMORY_LIST = 1002
REGISTER_LIST = 1003
RESET = 1004
STEP = 1005

VK_ESCAPE = 0x1B

MEMORY = [b"Adresse: 0x%04x = 0x00" % address for address in range(0x200, 0x1000)]

# A Schritt takes milliseconds; it took seconds while the list drew itself after every line.
STEP_LIMIT = 5.0


def memory_lines(first, values=()):
    """The memory list from address first to 0xFFF; values maps addresses to nonzero bytes."""
    values = dict(values)
    return [b"Adresse: 0x%04x = 0x%02x" % (a, values.get(a, 0)) for a in range(first, 0x1000)]


def register_value(lines, number):
    return int(lines[number].split(b"= 0x")[1], 16)


def save_state(memory, pc, v, index):
    """A save-state file of a 5-byte program: memory is the 4096 bytes, v the 16 registers; the
    other fields are 0."""
    return (b"!SXQ" + (5).to_bytes(2, "little") + bytes(5) + index.to_bytes(2, "little") + bytes(v)
            + bytes(16) + bytes(8192) + bytes(memory) + bytes(18) + pc.to_bytes(2, "little") + bytes(33))


setUpModule = quorix.open_display
tearDownModule = quorix.close_display


class DebuggerCase(quorix.QuorixTestCase):
    def pause(self):
        self.window.command(PAUSE)
        wait_until(lambda: self.menu_item(PAUSE).checked, "the pause")

    def open_debugger(self):
        self.window.command(DEBUGGER)
        return self.session.wait_dialog(b"Disassembler")

    def shown(self, dialog):
        """The disassembly selection and the register lines."""
        return dialog.list_box(DISASSEMBLY)[1], dialog.list_box(REGISTER_LIST)[0]

    def step(self, dialog, press=None):
        """Presses Schritt (or does press()) and waits for its refill, which selects line 0 of the
        memory and register lists again: other lines are selected beforehand. Returns what
        shown() gives."""
        memory, registers = dialog.control(MEMORY_LIST), dialog.control(REGISTER_LIST)
        memory.send(LB_SETCURSEL, memory.send(LB_GETCOUNT) - 1)
        registers.send(LB_SETCURSEL, 16)
        (press or (lambda: dialog.click(STEP)))()
        wait_until(lambda: (memory.send(LB_GETCURSEL), registers.send(LB_GETCURSEL)) == (0, 0),
                   "the lists refilled by Schritt")
        return self.shown(dialog)


class DebuggerWithoutProgramTest(DebuggerCase):
    def test_step_refills_all_memory(self):
        self.start()
        dialog = self.open_debugger()
        self.assertEqual(dialog.list_box(DISASSEMBLY), ([], -1))
        self.assertEqual(dialog.list_box(MEMORY_LIST), (MEMORY, 0))
        self.assertEqual(dialog.list_box(REGISTER_LIST), (register_lines(), 0))

        # Lines chosen elsewhere show that the lists were filled again.
        memory, registers = dialog.control(MEMORY_LIST), dialog.control(REGISTER_LIST)
        memory.send(LB_SETCURSEL, 100)
        registers.send(LB_SETCURSEL, 16)
        dialog.click(STEP)
        wait_until(lambda: (memory.send(LB_GETCURSEL), registers.send(LB_GETCURSEL)) == (0, 0),
                   "the lists refilled", STEP_LIMIT)
        self.assertEqual(dialog.list_box(MEMORY_LIST), (MEMORY, 0))
        self.assertEqual(dialog.list_box(REGISTER_LIST), (register_lines(), 0))
        self.assertEqual(dialog.list_box(DISASSEMBLY), ([], -1))
        self.session.dismiss(dialog, IDOK)


class DebuggerListsTest(DebuggerCase):
    def test_lists_by_program_size(self):
        self.start()
        # Paused: the programs stay at their first instruction.
        self.pause()
        self.load_rom(self.rom("five.ch8", chip8.ODD_FIVE))
        dialog = self.open_debugger()
        # The template's Fixedsys, every character as wide as the next, so that "v0    = 0x00"
        # lines up under "index = 0x0000".
        for identifier in (DISASSEMBLY, MEMORY_LIST, REGISTER_LIST):
            font = dialog.control(identifier).font()
            self.assertEqual(font.face, b"Fixedsys", font)
            self.assertTrue(font.monospaced, font)
        self.assertEqual(dialog.list_box(DISASSEMBLY), ([b"Adresse: 0x0200 = 0x6005, mov v0,0x05",
                                                         b"Adresse: 0x0202 = 0x7003, add v0,0x03",
                                                         b"Adresse: 0x0204 = 0xa100, mvi 0x0100"], 0))
        # The memory list is read back below, with bytes to show (3579 lines take seconds).
        memory = dialog.control(MEMORY_LIST)
        self.assertEqual((memory.send(LB_GETCOUNT), memory.send(LB_GETCURSEL)), (3579, 0))
        self.assertEqual(dialog.list_box(REGISTER_LIST), (register_lines(), 0))
        # Enter, with the keyboard focus on OK as the dialog opened, closes it.
        self.session.x_keys("Return")
        self.session.wait_gone(dialog, "the debugger")

        # The same program in a save state with a byte after it, a last memory byte, registers
        # of all hexadecimal digits (shown in lower case) and m_PC at the odd address inside the
        # last line: every list shows them.
        memory = bytearray(0x1000)
        memory[0x200:0x206] = chip8.ODD_FIVE + b"\x42"
        memory[0xFFF] = 0x9C
        v = [0x10 * i + 15 - i for i in range(16)]
        state = self.session.file("five.qxs", save_state(memory, 0x205, v, 0x0ABC))
        self.load_state(state)
        self.wait_title(titled(b"five.qxs"))
        dialog = self.open_debugger()
        self.assertEqual(dialog.list_box(DISASSEMBLY), ([b"Adresse: 0x0200 = 0x6005, mov v0,0x05",
                                                         b"Adresse: 0x0202 = 0x7003, add v0,0x03",
                                                         b"Adresse: 0x0204 = 0xa142, mvi 0x0142"], 2))
        self.assertEqual(dialog.list_box(MEMORY_LIST), (memory_lines(0x205, {0x205: 0x42, 0xFFF: 0x9C}), 0))
        self.assertEqual(dialog.list_box(REGISTER_LIST), (register_lines(enumerate(v), 0x0ABC), 0))
        self.session.dismiss(dialog, IDOK)

        # All of memory in the program: no memory list.
        self.load_rom(self.rom("full.ch8", chip8.FULL_MEMORY))
        dialog = self.open_debugger()
        lines, selected = dialog.list_box(DISASSEMBLY)
        self.assertEqual((len(lines), selected), (1792, 0))
        self.assertEqual(lines[:2], [b"Adresse: 0x0200 = 0x1200, jmp 0x0200",
                                     b"Adresse: 0x0202 = 0xa123, mvi 0x0123"])
        self.assertEqual(lines[8], b"Adresse: 0x0210 = 0x8ab8, ????")
        self.assertEqual(lines[-1], b"Adresse: 0x0ffe = 0x6fff, mov vf,0xff")
        self.assertEqual(lines[2:8] + lines[9:-1],
                         [b"Adresse: 0x%04x = 0xa123, mvi 0x0123" % a for a in range(0x204, 0xFFE, 2) if a != 0x210])
        self.assertEqual(dialog.list_box(MEMORY_LIST), ([], -1))
        self.assertEqual(dialog.list_box(REGISTER_LIST), (register_lines(), 0))
        self.session.dismiss(dialog, IDOK)


class DebuggerStepTest(DebuggerCase):
    def test_step_on_a_running_machine(self):
        self.start()
        self.load_rom(self.rom("dots.ch8", chip8.DOT_COUNTER))
        wait_until(lambda: self.lit_cells() >= 5, "the program to run")
        dialog = self.open_debugger()
        # The dots drawn so far: V1 rows of 64 and V0 in the current row, one more while the
        # step after the drawing is still ahead.
        registers = dialog.list_box(REGISTER_LIST)[0]
        drawn = 64 * register_value(registers, 1) + register_value(registers, 0) + 1
        self.assertEqual(registers[16], b"index = 0x0220")

        dialog.click(RESET)
        wait_until(lambda: self.shown(dialog) == (0, register_lines()), "the reset")
        # I = 0x220, two rows and columns of 0, a dot, V0 + 1: the main loop does not run.
        for line, values in ((1, ()), (2, ()), (3, ()), (4, ()), (5, {0: 1})):
            self.assertEqual(self.step(dialog), (line, register_lines(values, 0x220)))
        self.assertFalse(self.menu_item(PAUSE).checked)
        self.session.dismiss(dialog, IDOK)
        self.assertFalse(self.menu_item(PAUSE).checked)
        # The program goes on from its single steps: more dots than before the reset.
        wait_until(lambda: self.lit_cells() >= drawn + 2, "more than %d dots" % (drawn + 1))

    def test_step_on_a_paused_machine_counts_the_timers(self):
        self.start()
        self.pause()
        self.load_rom(self.rom("timer.ch8", chip8.TIMER_STEPS))
        dialog = self.open_debugger()
        buttons = {c.id: c.label for c in dialog.controls() if c.kind == b"Button"}
        self.assertEqual((buttons[IDOK], buttons[RESET], buttons[STEP]), (b"OK", b"Reset", b"Schritt"))
        self.assertEqual(self.shown(dialog), (0, register_lines()))
        # Escape does not close it: the steps below go on in it.
        dialog.control(IDOK).post(WM_KEYDOWN, VK_ESCAPE, 0x00010001)
        # Each press runs one instruction and then counts the delay timer down once: set to 60
        # by the second press, it reads 59 at the third and 58 at the fourth. The fifth waits
        # for a key, and the sixth runs nothing: the key wait goes on (V3 stays 0).
        timers = {0xA: 0x3C, 0: 0x3B, 1: 0x3A}
        for line, values in ((1, {0xA: 0x3C}), (2, {0xA: 0x3C}), (3, {0xA: 0x3C, 0: 0x3B}), (4, timers),
                             (5, timers), (5, timers)):
            self.assertEqual(self.step(dialog), (line, register_lines(values)))
        self.assertTrue(dialog.visible())
        self.assertTrue(self.menu_item(PAUSE).checked)
        self.session.dismiss(dialog, IDOK)
        self.assertTrue(self.menu_item(PAUSE).checked)

    def test_step_on_a_halted_machine(self):
        self.start()
        self.load_rom(self.rom("over.ch8", chip8.GAME_OVER))
        box = self.session.wait_box(CAPTION)
        self.assertEqual(box.text, b"Game Over! Neustart?")
        self.assertEqual({c.id for c in box.controls if c.kind == b"Button" and c.shown}, {IDYES, IDNO})
        # The box is modal to the main window, its owner.
        self.assertFalse(self.window.enabled())
        self.session.dismiss(box, IDNO)
        dialog = self.open_debugger()
        halted = (2, register_lines({0: 5}))
        self.assertEqual(self.shown(dialog), halted)
        for _ in range(2):
            self.assertEqual(self.step(dialog), halted)
        self.session.dismiss(dialog, IDOK)


if __name__ == "__main__":
    unittest.main()
