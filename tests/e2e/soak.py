"""Soak of the real Quorix.exe under Wine: a drawing program at 100 instructions per tick, with
Reset, a save and a load of a state, and the options and debugger dialogs opened and closed
over and over, for a given time (10 minutes by default). At the start, after the first round of
those actions (the system's caches are filled then) and every minute it reads the process's GDI
and USER object counts and its private bytes, and the open file descriptors of its Linux process.
They must stay flat, the program must keep drawing, and Beenden must end it with exit code 0.

    python3 -B tests/e2e/soak.py BUILD_DIR [MINUTES]

BUILD_DIR is a Windows build tree with the end-to-end targets built. Not a test of the normal
run: it prints one line of figures per reading and ends with exit code 0 when all held.
"""

import os
import sys
import time
import unittest

import chip8
import harness
import quorix
from harness import IDCANCEL, IDOK, wait_until
from quorix import DEBUGGER, EXIT, OPTIONS, RESET, settings

# Draws the small-font glyphs 0-F one after another across the screen while it scrolls down
# and left, in the 128 x 64 mode; after every 256 glyphs it clears the screen, beeps and
# switches between the two display modes in a subroutine. It never stops and shows no box.
DRAWING = chip8.image([
    0x00FF,  # 200: 128 x 64 mode
    0x640F,  # 202: V4 = 0x0F, the glyph mask
    0x6000,  # 204: V0 = 0, the column
    0x6100,  # 206: V1 = 0, the row
    0x6200,  # 208: V2 = 0, the glyph counter
    0x8520,  # 20A: V5 = V2
    0x8542,  # 20C: V5 &= 0x0F
    0xF529,  # 20E: I = small-font glyph of V5
    0xD015,  # 210: draw it at (V0, V1)
    0x7005,  # 212: V0 += 5
    0x7103,  # 214: V1 += 3
    0x7201,  # 216: V2 += 1
    0x00C1,  # 218: scroll down one row
    0x00FC,  # 21A: scroll left four columns
    0x3200,  # 21C: skip the next word when V2 has wrapped to 0
    0x120A,  # 21E: next glyph
    0x00E0,  # 220: clear the screen
    0x6603,  # 222: V6 = 3
    0xF618,  # 224: sound timer = 3: a beep
    0x2230,  # 226: call the mode switch
    0x120A,  # 228: next glyph
    0x0000,  # 22A: (unused)
    0x0000,  # 22C: (unused)
    0x0000,  # 22E: (unused)
    0x4700,  # 230: skip the next word when V7 is not 0
    0x123A,  # 232: V7 = 0: to the 64 x 32 mode
    0x00FF,  # 234: 128 x 64 mode
    0x6700,  # 236: V7 = 0
    0x00EE,  # 238: return
    0x00FE,  # 23A: 64 x 32 mode
    0x6701,  # 23C: V7 = 1
    0x00EE,  # 23E: return
])

# Growth of the private bytes over the first round's reading that still counts as flat (heap
# fragmentation moves it a little).
PRIVATE_SLACK = 1 << 20

MINUTES = 10


class Reading:
    FIELDS = ("gdi", "user", "windows", "menus", "icons", "accelerators", "private")

    def __init__(self, session, window, label, rounds):
        values = [int(v) for v in session.driver.call("resources", window.handle)]
        for name, value in zip(self.FIELDS, values):
            setattr(self, name, value)
        self.label = label
        self.rounds = rounds
        self.fds = len(os.listdir("/proc/%d/fd" % session.process.pid))

    def __str__(self):
        return ("%-10s rounds %4d  GDI %4d  USER %4d (windows %3d, menus %2d, icons %2d, accelerators %d)"
                "  private %9d bytes (%7.1f KiB)  fds %3d"
                % (self.label, self.rounds, self.gdi, self.user, self.windows, self.menus, self.icons,
                   self.accelerators, self.private, self.private / 1024, self.fds))


class SoakTest(quorix.QuorixTestCase):
    minutes = MINUTES

    def one_round(self, state):
        self.window.command(RESET)
        self.save_state(state)
        self.load_state(state)
        self.window.command(OPTIONS)
        self.session.dismiss(self.session.wait_dialog(b"Optionen"), IDCANCEL)
        self.window.command(DEBUGGER)
        self.session.dismiss(self.session.wait_dialog(b"Disassembler"), IDOK)
        wait_until(self.window.enabled, "the main window enabled again")

    def drawing(self):
        """Whether the screen changes: the program runs."""
        first = self.session.screenshot()
        x, y, width, height = self.window.client()

        def changed():
            shot = self.session.screenshot()
            return any(shot.pixel(px, py) != first.pixel(px, py)
                       for py in range(y, y + height, 4) for px in range(x, x + width, 4))
        wait_until(changed, "the program to draw")

    def test_soak(self):
        self.start(settings(opcodesPerTick="100"))
        self.load_rom(self.rom("drawing.ch8", DRAWING))
        state = os.path.join(self.session.files, "soak.qxs")
        readings = [Reading(self.session, self.window, "start", 0)]
        print(readings[-1], flush=True)
        self.one_round(state)
        rounds = 1
        readings.append(Reading(self.session, self.window, "1st round", rounds))
        print(readings[-1], flush=True)

        started = time.monotonic()
        for minute in range(1, self.minutes + 1):
            while time.monotonic() < started + 60 * minute:
                self.one_round(state)
                rounds += 1
            self.drawing()
            readings.append(Reading(self.session, self.window, "minute %d" % minute, rounds))
            print(readings[-1], flush=True)

        self.window.command(EXIT)
        code = self.session.exit_code()
        print("exit code %d after %d rounds in %.1f minutes" % (code, rounds, (time.monotonic() - started) / 60))
        self.assertEqual(code, 0)

        warm = readings[1]
        for reading in readings[2:]:
            with self.subTest(reading.label):
                for name in ("gdi", "windows", "menus", "icons", "fds"):
                    self.assertLessEqual(getattr(reading, name), getattr(warm, name), "%s: %s" % (name, reading))
                # Wine's file dialog loads an accelerator table of its shell view at every opening
                # and never frees it (the harness's stand-in program shows the same): one for
                # each of the two file dialogs of a round, and no other.
                self.assertEqual(reading.accelerators, warm.accelerators + 2 * (reading.rounds - warm.rounds),
                                 str(reading))
                self.assertLessEqual(reading.private, warm.private + PRIVATE_SLACK, str(reading))


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    harness.use_build_tree(argv[1])
    # Through the module's own name, so that the session's directory is work/soak/test_soak.
    import soak
    if len(argv) == 3:
        soak.SoakTest.minutes = int(argv[2])
    quorix.open_display()
    try:
        result = unittest.TextTestRunner(verbosity=2).run(
            unittest.defaultTestLoader.loadTestsFromTestCase(soak.SoakTest))
    finally:
        quorix.close_display()
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
