"""Known program images with the real Quorix.exe: an image of the shipped table runs under its own
rules and at its own speed with nothing set, keys set by hand win rule by rule, recognize=0 runs it
as any other; the options dialog shows and saves the settings' speed, never the table's, and a speed
chosen there applies from then on."""

import hashlib
import json
import os
import unittest

import chip8
import quorix
from harness import IDOK, wait_until
from quorix import OPTIONS, RESET, settings, with_platform
from test_options import SPEED, as_bytes

# Our own image's entry in the table, as the data gives it.
OWN_PROGRAMS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../emulator/rules/data/quorix/programs.json")
SPEED_OF_THE_TABLE = 200
SPEED_OF_THE_SETTINGS = 15



setUpModule = quorix.open_display
tearDownModule = quorix.close_display


class KnownProgramTest(quorix.QuorixTestCase):
    def start_program(self, ini):
        self.start(ini)
        self.load_rom(self.rom("rules.ch8", chip8.RULES_AND_SPEED))

    def test_the_image_is_in_the_shipped_data_with_its_rules_and_speed(self):
        with open(OWN_PROGRAMS, encoding="utf-8") as file:
            programs = json.load(file)
        entry = programs[0]["roms"][hashlib.sha1(chip8.RULES_AND_SPEED).hexdigest()]
        self.assertEqual(SPEED_OF_THE_TABLE, entry["tickrate"])
        rules = entry["quirkyPlatforms"]["modernChip8"]
        self.assertEqual((False, True), (rules["shift"], rules["logic"]))

    def test_rules_and_speed_under_the_platform_section(self):
        cases = [
            # name, [Platform] entries (None: no section), speed, shift, logic
            ("nothing set", None, SPEED_OF_THE_TABLE, 0, 1),
            ("a rule by hand", [("logic", "0")], SPEED_OF_THE_TABLE, 0, 0),
            ("a set by hand", [("platform", "default")], SPEED_OF_THE_TABLE, 1, 0),
            ("a set and a rule by hand", [("platform", "chip48"), ("logic", "1")], SPEED_OF_THE_TABLE, 1, 1),
            ("recognition off", [("recognize", "0")], SPEED_OF_THE_SETTINGS, 1, 0),
            ("recognition off, a rule by hand", [("recognize", "0"), ("shift", "0")], SPEED_OF_THE_SETTINGS, 0, 0),
        ]
        for name, entries, speed, shift, logic in cases:
            with self.subTest(name):
                self.new_session(name)
                self.start_program(settings() if entries is None else with_platform(entries))
                self.wait_picture(chip8.rules_and_speed_picture(speed, shift=shift, logic=logic))

    def test_the_options_show_and_save_the_settings_speed(self):
        self.start_program(settings())
        self.wait_picture(chip8.rules_and_speed_picture(SPEED_OF_THE_TABLE, shift=0, logic=1))

        # OK with the speed shown: the settings' speed written, the table's still running.
        self.window.command(OPTIONS)
        dialog = self.session.wait_dialog(b"Optionen")
        self.assertEqual(b"%d" % SPEED_OF_THE_SETTINGS, dialog.control(SPEED).text())
        self.session.dismiss(dialog, IDOK, "the options dialog")
        self.assertEqual(as_bytes(settings()), self.session.read_ini())
        self.window.command(RESET)
        self.wait_picture(chip8.rules_and_speed_picture(SPEED_OF_THE_TABLE, shift=0, logic=1))

        # Another speed chosen: it runs from then on, under the same rules, and is the one saved.
        self.window.command(OPTIONS)
        dialog = self.session.wait_dialog(b"Optionen")
        dialog.control(SPEED).set_text(b"40")
        self.session.dismiss(dialog, IDOK, "the options dialog")
        wait_until(lambda: self.session.read_ini() == as_bytes(settings(opcodesPerTick="40")),
                   "the chosen speed written (now %r)" % (self.session.read_ini(),))
        self.window.command(RESET)
        self.wait_picture(chip8.rules_and_speed_picture(40, shift=0, logic=1))

        # Loaded again, the program runs at its own speed; the file keeps the user's.
        self.load_rom(self.rom("rules.ch8", chip8.RULES_AND_SPEED))
        self.wait_picture(chip8.rules_and_speed_picture(SPEED_OF_THE_TABLE, shift=0, logic=1))
        self.assertEqual(as_bytes(settings(opcodesPerTick="40")), self.session.read_ini())


if __name__ == "__main__":
    unittest.main()
