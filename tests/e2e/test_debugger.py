"""The debugger dialog with no program loaded: its longest memory list, refilled by Schritt."""

import unittest

import harness
import quorix
from harness import IDOK, wait_until
from quorix import DEBUGGER

LB_SETCURSEL = 0x0186
LB_GETCURSEL = 0x0188

MEMORY = [b"Adresse: 0x%04x = 0x00" % address for address in range(0x200, 0x1000)]
REGISTERS = [b"v%x    = 0x00" % i for i in range(16)] + [b"index = 0x0000"]

# A Schritt takes milliseconds; it took seconds while the list drew itself after every line.
STEP_LIMIT = 5.0


def setUpModule():
    quorix.QuorixTestCase.use_display(harness.Display())


def tearDownModule():
    quorix.QuorixTestCase.display.close()


class DebuggerWithoutProgramTest(quorix.QuorixTestCase):
    def test_step_refills_all_memory(self):
        self.start()
        self.window.command(DEBUGGER)
        dialog = self.session.wait_dialog(b"Disassembler")
        self.assertEqual(dialog.list_box(1001), ([], -1))
        self.assertEqual(dialog.list_box(1002), (MEMORY, 0))
        self.assertEqual(dialog.list_box(1003), (REGISTERS, 0))

        # Lines chosen elsewhere show that the lists were filled again.
        memory, registers = dialog.control(1002), dialog.control(1003)
        memory.send(LB_SETCURSEL, 100)
        registers.send(LB_SETCURSEL, 16)
        dialog.click(1005)
        wait_until(lambda: (memory.send(LB_GETCURSEL), registers.send(LB_GETCURSEL)) == (0, 0),
                   "the lists refilled", STEP_LIMIT)
        self.assertEqual(dialog.list_box(1002), (MEMORY, 0))
        self.assertEqual(dialog.list_box(1003), (REGISTERS, 0))
        self.assertEqual(dialog.list_box(1001), ([], -1))
        self.session.dismiss(dialog, IDOK)


if __name__ == "__main__":
    unittest.main()
