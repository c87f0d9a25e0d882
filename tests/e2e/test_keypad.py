"""Keys reach the machine's keypad by scan code: through the X server with the default bindings,
and as key messages with bindings from the settings file."""

import unittest

import chip8
import harness
import quorix
from quorix import settings


def setUpModule():
    quorix.QuorixTestCase.use_display(harness.Display())


def tearDownModule():
    quorix.QuorixTestCase.display.close()


class KeypadTest(quorix.QuorixTestCase):
    def test_default_bindings_through_the_keyboard(self):
        self.start()
        self.load_rom(self.rom("keys.ch8", chip8.KEY_DIGIT))
        # Each arrow or editing key shares its scan code with a numeric-keypad key, so both act as
        # the same keypad key. Neighbours differ, so every press shows on the screen.
        presses = [("Up", 0x8), ("Down", 0x2), ("KP_8", 0x8), ("KP_2", 0x2), ("Left", 0x4), ("Right", 0x6),
                   ("KP_4", 0x4), ("KP_Enter", 0xE), ("KP_1", 0x1), ("Return", 0xE), ("Delete", 0xF),
                   ("KP_0", 0x0), ("KP_5", 0x5), ("KP_Add", 0xD)]
        for key, digit in presses:
            with self.subTest(key=key):
                self.session.x_keys(key)
                self.wait_picture(chip8.key_digit_picture(digit))

    def test_bindings_from_the_settings_file(self):
        # Scan code 30 (the A key) is bound to keypad keys 5 and 9; 72 only to key 3.
        self.start(settings(key5="30", key9="30", key3="72", key8="300"))
        self.load_rom(self.rom("keys.ch8", chip8.KEY_DIGIT))
        self.window.press(30)
        # Of two keypad keys with the same scan code the lower-numbered one follows it.
        self.wait_picture(chip8.key_digit_picture(0x5))
        # The extended-key flag (bit 24, as the arrow keys send it) is ignored.
        self.window.key(72 | 0x100)
        self.window.key(72 | 0x100, down=False)
        self.wait_picture(chip8.key_digit_picture(0x3))


if __name__ == "__main__":
    unittest.main()
