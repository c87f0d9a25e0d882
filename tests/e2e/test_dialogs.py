"""The debugger dialog (lists, Reset, Schritt) and the options dialog (key buttons, key capture,
speed, OK and Abbrechen) as a user works them."""

import unittest

import chip8
import harness
import quorix
from harness import CAPTION, IDCANCEL, IDOK, WM_KEYDOWN, wait_until
from quorix import DEBUGGER, OPTIONS, PAUSE, settings

VK_ESCAPE = 0x1B

# Two instructions, an unrecognised word, and a last odd byte whose line takes the first byte
# after the program.
ODD_PROGRAM = bytes([0x60, 0x05, 0x70, 0x03, 0x00, 0x00, 0xA1])

DEFAULT_KEY_LABELS = [
    b"Taste 0: Einfg. / Keypad 0", b"Taste 1: Ende / Keypad 1", b"Taste 2: Runter / Keypad 2",
    b"Taste 3: Bild runter / Keypad 3", b"Taste 4: Links / Keypad 4", b"Taste 5: Keypad 5",
    b"Taste 6: Rechts / Keypad 6", b"Taste 7: Pos1 / Keypad 7", b"Taste 8: Hoch / Keypad 8",
    b"Taste 9: Bild hoch / Keypad 9", b"Taste A: - / Keypad /", b"Taste B: Keypad *", b"Taste C: Keypad -",
    b"Taste D: Keypad +", b"Taste E: Enter", b"Taste F: Entfernen",
]


def registers(v0=0, index=0):
    return [b"v%x    = 0x%02x" % (i, v0 if i == 0 else 0) for i in range(16)] + [b"index = 0x%04x" % index]


def setUpModule():
    quorix.QuorixTestCase.use_display(harness.Display())


def tearDownModule():
    quorix.QuorixTestCase.display.close()


class DebuggerTest(quorix.QuorixTestCase):
    def test_lists_step_and_reset(self):
        self.start()
        # Paused before the load, the program stays at its first instruction.
        self.window.command(PAUSE)
        wait_until(lambda: self.menu_item(PAUSE).checked, "the pause")
        self.load_rom(self.rom("odd.ch8", ODD_PROGRAM))
        self.window.command(DEBUGGER)
        dialog = self.session.wait_dialog(b"Disassembler")
        buttons = {c.id: c.label for c in dialog.controls() if c.kind == b"Button"}
        self.assertEqual((buttons[IDOK], buttons[1004], buttons[1005]), (b"OK", b"Reset", b"Schritt"))
        self.assertEqual(dialog.list_box(1001), ([b"Adresse: 0x0200 = 0x6005, mov v0,0x05",
                                                  b"Adresse: 0x0202 = 0x7003, add v0,0x03",
                                                  b"Adresse: 0x0204 = 0x0000, ????",
                                                  b"Adresse: 0x0206 = 0xa100, mvi 0x0100"], 0))
        self.assertEqual(dialog.list_box(1002), ([b"Adresse: 0x%04x = 0x00" % a for a in range(0x207, 0x1000)], 0))
        self.assertEqual(dialog.list_box(1003), (registers(), 0))

        # Schritt runs one instruction although the machine is paused.
        for v0, line in ((5, 1), (8, 2)):
            dialog.click(1005)
            wait_until(lambda: dialog.list_box(1003)[0] == registers(v0), "v0 = %d" % v0)
            self.assertEqual(dialog.list_box(1001)[1], line)
        dialog.click(1004)
        wait_until(lambda: dialog.list_box(1003)[0] == registers(), "the registers reset")
        self.assertEqual(dialog.list_box(1001)[1], 0)

        # Escape does not close it; OK does, and the pause is still in force.
        dialog.control(IDOK).post(WM_KEYDOWN, VK_ESCAPE, 0x00010001)
        dialog.click(1005)
        wait_until(lambda: dialog.list_box(1003)[0] == registers(5), "a step after Escape")
        self.session.dismiss(dialog, IDOK)
        self.assertTrue(self.menu_item(PAUSE).checked)


class OptionsTest(quorix.QuorixTestCase):
    def open_options(self):
        self.window.command(OPTIONS)
        return self.session.wait_dialog(b"Optionen")

    def key_labels(self, dialog):
        controls = {c.id: c.label for c in dialog.controls()}
        return [controls[1009 + i] for i in range(16)]

    def capture(self, dialog, keypad_key, scan_code):
        """Presses a key button and then the key, which the capture window takes."""
        dialog.click(1009 + keypad_key)
        window = wait_until(lambda: next((w for w, kind, _, shown, _ in self.session.top_windows()
                                          if kind == b"keyclass" and shown), None), "the capture window")
        window.key(scan_code)
        wait_until(lambda: not window.alive(), "the capture window to close")

    def test_labels_capture_and_ok(self):
        self.start()
        self.load_rom(self.rom("keys.ch8", chip8.KEY_DIGIT))
        dialog = self.open_options()
        labels = {c.id: c.label for c in dialog.controls() if c.kind == b"Button"}
        self.assertEqual([labels[i] for i in (IDOK, IDCANCEL, 1006, 1007, 1008)],
                         [b"OK", b"Abbrechen", b"Hintergrundfarbe...", b"Pixelfarbe...", b"Standardeinstellungen"])
        self.assertEqual(self.key_labels(dialog), DEFAULT_KEY_LABELS)
        self.assertEqual(dialog.control(1025).text(), b"15")

        # Keypad key 8 to the A key (scan code 30); the speed above 100 is stored as 100.
        self.capture(dialog, 8, 30)
        self.assertEqual(self.key_labels(dialog)[8], b"Taste 8: a")
        dialog.control(1025).set_text(b"150")
        self.session.dismiss(dialog, IDOK)
        expected = settings(opcodesPerTick="100", key8="30")
        self.assertEqual(self.session.read_ini(),
                         [(n.encode(), [(k.encode(), v.encode()) for k, v in e]) for n, e in expected])
        # The new binding is in force.
        self.window.press(30)
        self.wait_picture(chip8.key_digit_picture(0x8))

    def test_duplicate_binding_and_cancel(self):
        self.start()
        dialog = self.open_options()
        self.capture(dialog, 9, 72)
        self.assertEqual(self.key_labels(dialog)[9], b"Taste 9: Hoch / Keypad 8")
        # Abbrechen keeps the file as it was (none).
        self.session.dismiss(dialog, IDCANCEL)
        self.assertIsNone(self.session.read_ini())
        dialog = self.open_options()
        self.assertEqual(self.key_labels(dialog), DEFAULT_KEY_LABELS)
        # Two keypad keys on one PC key: one warning, then the dialog saves and closes.
        self.capture(dialog, 9, 72)
        dialog.click(IDOK)
        box = self.session.wait_box(CAPTION)
        self.assertEqual(box.text, b"Multiple Tastenbelegungen gefunden.")
        self.session.dismiss(box)
        wait_until(lambda: not dialog.alive(), "the options dialog to close")
        self.assertEqual(dict(self.session.read_ini()[1][1])[b"key9"], b"72")


if __name__ == "__main__":
    unittest.main()
