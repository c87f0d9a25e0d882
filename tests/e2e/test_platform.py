"""The [Platform] section of quorix.ini: a named set and rules by hand change what a program draws,
the options dialog's OK and Standardeinstellungen leave the section as the user wrote it, and a bad
entry ends the start with its message and leaves the file as it was."""

import unittest

import chip8
import quorix
from harness import CAPTION, IDOK, IDYES, Picture, wait_until
from quorix import OPTIONS, settings, with_platform
from test_options import DEFAULTS, SPEED, as_bytes

# A box drawn across the right edge, and a dot that shows whether OR set VF to 0.
EDGE_AND_LOGIC = chip8.image([
    0xA21C,  # 200: I = 0x21C, the box sprite
    0x603C,  # 202: V0 = 60
    0x610A,  # 204: V1 = 10
    0xD014,  # 206: draw the 8 x 4 box at (60, 10): columns 60-63, and 0-3 where sprites wrap
    0x6F01,  # 208: VF = 1
    0x6200,  # 20A: V2 = 0
    0x8221,  # 20C: V2 |= V2: VF = 0 where logic sets it so, else VF stays 1
    0xA220,  # 20E: I = 0x220, the dot sprite
    0x6300,  # 210: V3 = 0
    0x6414,  # 212: V4 = 20
    0x4F00,  # 214: skip the next word if VF != 0
    0xD341,  # 216: draw one dot at (0, 20)
    0x1218,  # 218: jump to itself: stay
    0x0000,  # 21A: (unused)
    0xFF81,  # 21C: box rows ######## #......#
    0x81FF,  # 21E:           #......# ########
    0x8000,  # 220: dot row #.......
])

BOX_LEFT_HALF = """
####
#...
#...
####
"""

BOX_RIGHT_HALF = """
####
...#
...#
####
"""


def edge_picture(wrapped, dot):
    picture = Picture(64, 32).paint(60, 10, BOX_LEFT_HALF)
    if wrapped:
        picture.paint(0, 10, BOX_RIGHT_HALF)
    if dot:
        picture.paint(0, 20, "#")
    return picture



setUpModule = quorix.open_display
tearDownModule = quorix.close_display


class PlatformRulesTest(quorix.QuorixTestCase):
    def test_the_section_sets_the_rules_the_program_runs_under(self):
        cases = [
            # name, [Platform] entries (None: no section), picture
            ("no section", None, edge_picture(wrapped=True, dot=False)),
            ("default", [("platform", "default")], edge_picture(wrapped=True, dot=False)),
            ("original machine", [("platform", "originalChip8")], edge_picture(wrapped=False, dot=True)),
            ("original machine, wrapping", [("platform", "originalChip8"), ("wrap", "1")],
             edge_picture(wrapped=True, dot=True)),
            ("default, clipped by hand", [("WRAP", "0")], edge_picture(wrapped=False, dot=False)),
        ]
        for name, entries, picture in cases:
            with self.subTest(name):
                self.new_session(name)
                self.start(settings() if entries is None else with_platform(entries))
                self.load_rom(self.rom("edge.ch8", EDGE_AND_LOGIC))
                self.wait_picture(picture)



class PlatformSectionTest(quorix.QuorixTestCase):
    def test_options_leave_the_section_as_written(self):
        platform = [("platform", "originalChip8"), ("Wrap", "1"), ("logic", "0")]
        self.start(with_platform(platform))
        # OK writes the settings of the dialog, and only those.
        self.window.command(OPTIONS)
        dialog = self.session.wait_dialog(b"Optionen")
        dialog.control(SPEED).set_text(b"20")
        self.session.dismiss(dialog, IDOK, "the options dialog")
        wait_until(lambda: self.session.read_ini() == as_bytes(with_platform(platform, opcodesPerTick="20")),
                   "the speed written beside the section (now %r)" % (self.session.read_ini(),))
        # Standardeinstellungen writes every default at once: the section stays.
        self.window.command(OPTIONS)
        dialog = self.session.wait_dialog(b"Optionen")
        dialog.click(DEFAULTS)
        self.session.dismiss(self.session.wait_box(CAPTION).window, IDYES)
        wait_until(lambda: self.session.read_ini() == as_bytes(with_platform(platform)),
                   "the defaults written beside the section (now %r)" % (self.session.read_ini(),))
        self.session.dismiss(dialog, IDOK, "the options dialog")
        self.assertEqual(self.session.read_ini(), as_bytes(with_platform(platform)))

    def test_a_bad_entry_ends_the_start_and_leaves_the_file(self):
        cases = [
            ("foreign platform", [("platform", "chip8x")],
             b"Quorix f\xfchrt die Befehle dieser Plattform nicht aus: [Platform] platform=chip8x"),
            ("unknown platform", [("platform", "chip-8")],
             b"Unbekannte Plattform in der Optionsdatei: [Platform] platform=chip-8"),
            ("rule of two", [("platform", "originalChip8"), ("wrap", "2")],
             b"Ung\xfcltiger Wert in der Optionsdatei: [Platform] wrap=2 (erlaubt sind 0 und 1)"),
        ]
        for name, entries, message in cases:
            with self.subTest(name):
                self.new_session(name)
                self.session.write_ini(with_platform(entries, opcodesPerTick="30"))
                with open(self.session.ini_path, "rb") as file:
                    written = file.read()
                self.session.start()
                box = self.session.wait_box(CAPTION)
                self.assertEqual(box.text, message, box)
                self.session.dismiss(box)
                self.assertEqual(self.session.exit_code(), 255)
                with open(self.session.ini_path, "rb") as file:
                    self.assertEqual(file.read(), written)


if __name__ == "__main__":
    unittest.main()
