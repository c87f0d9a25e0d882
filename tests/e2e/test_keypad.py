"""Keys reach the machine's keypad by scan code: through the X server with the default bindings,
as key messages with bindings from the settings file, and through the X server with the README's
block of bindings for the common assembler's games."""

import os
import unittest

import chip8
import quorix
from quorix import settings


README = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "README.md")


def common_layout_block():
    """The [Input] block of the README's section on the common assembler's keys, as a user copies
    it: the indented lines from "[Input]" on, without the indentation."""
    with open(README, encoding="utf-8") as file:
        text = file.read()
    section = text.split("\n### Keys for games made with the common assembler\n", 1)[1].split("\n#", 1)[0]
    lines = section.splitlines()
    block = []
    for line in lines[lines.index("    [Input]"):]:
        if not line.startswith("    "):
            break
        block.append(line[4:])
    return "".join(line + "\n" for line in block).encode()


setUpModule = quorix.open_display
tearDownModule = quorix.close_display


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


    def test_the_common_assemblers_layout_pasted_from_the_readme(self):
        # The settings file as Quorix writes it, with its [Input] section replaced by the README's
        # block as pasted in a Linux editor (LF line ends).
        self.session.write_ini([section for section in settings() if section[0] == "Config"])
        with open(self.session.ini_path, "ab") as file:
            file.write(common_layout_block())
        self.start()
        self.load_rom(self.rom("keys.ch8", chip8.KEY_DIGIT))
        # The layout row by row as on the keyboard: W, A, S, D are the keypad keys 5, 7, 8, 9.
        for key, digit in zip("1234qwerasdfzxcv", [0x1, 0x2, 0x3, 0xC, 0x4, 0x5, 0x6, 0xD,
                                                   0x7, 0x8, 0x9, 0xE, 0xA, 0x0, 0xB, 0xF]):
            with self.subTest(key=key):
                self.session.x_keys(key)
                self.wait_picture(chip8.key_digit_picture(digit))


if __name__ == "__main__":
    unittest.main()
