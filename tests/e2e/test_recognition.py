"""Known program images with the real Quorix.exe: an image of the shipped table runs under its own
rules and at its own speed with nothing set, keys set by hand win rule by rule, recognize=0 runs it
as any other; the options dialog shows and saves the settings' speed, never the table's, and a speed
chosen there applies from then on. A save state of a known program that wrote into its own image
resumes on its machine in a Quorix started anew; one whose machine block is damaged is refused. A
known XO-CHIP image larger than the classic machine's memory loads and draws with nothing set."""

import hashlib
import json
import os
import time
import unittest

import chip8
import quorix
from harness import IDOK, wait_until
from quorix import OPTIONS, RESET, SAVE_STATE, settings, titled, with_platform
from test_options import SPEED, as_bytes

# Our own image's entry in the table, as the data gives it.
OWN_PROGRAMS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../emulator/rules/data/quorix/programs.json")
SPEED_OF_THE_TABLE = 200
SPEED_OF_THE_SETTINGS = 15
# MEASURE_AFTER_KEY's entry: 100 instructions a tick, shift 0 and logic 1.
SPEED_OF_THE_WRITER = 100
# The scan code of keypad key 5 in the default bindings.
KEY_5 = 76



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

    def test_a_known_xo_chip_image_larger_than_the_classic_memory_runs_from_a_plain_start(self):
        self.start(settings())
        self.load_rom(self.rom("large.ch8", chip8.XO_CHIP_LARGE))
        self.wait_picture(chip8.XO_CHIP_LARGE_PICTURE)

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


class SavedMachineTest(quorix.QuorixTestCase):
    def measure(self):
        """Holds a key until the program has drawn what it measured: its picture at the writer's
        speed and by its rules."""
        self.window.key(KEY_5)
        expected = chip8.measure_after_key_picture(1, (SPEED_OF_THE_WRITER, 0, 1))
        self.wait_picture(expected)
        self.window.key(KEY_5, down=False)

    def test_a_state_resumes_on_its_machine_after_a_restart(self):
        # Once started, the program has counted its start into its own image: the image in the
        # state's memory is no longer the one the table knows, so only the state can tell its
        # machine.
        self.start(settings())
        self.load_rom(self.rom("measure.ch8", chip8.MEASURE_AFTER_KEY))
        self.wait_picture(chip8.measure_after_key_picture(1))
        path = os.path.join(self.session.files, "measure.qxs")
        self.save_state(path)
        with open(path, "rb") as file:
            state = file.read()
        self.assertEqual(b"!BXQ", state[12386:12390])

        # Quorix closed, started again with the same settings, nothing loaded but the state.
        self.new_session("started again")
        self.start(settings())
        self.load_state(self.session.file("measure.qxs", state))
        self.wait_title(titled(b"measure.qxs"))
        self.wait_picture(chip8.measure_after_key_picture(1))

        # The block cut by a byte: the warning of a short read, and nothing of the file taken: the
        # machine stops (nothing to save), and a key does not make it measure.
        self.load_state(self.session.file("damaged.qxs", state[:-1]))
        self.wait_warning(b"Konnte nicht aus der Datei lesen! (checksum = %d)" % (len(state) - 1 - 4))
        wait_until(lambda: self.menu_item(SAVE_STATE).grayed, "Spielstand speichern grayed")
        self.window.key(KEY_5)
        # Standing still can only be seen over a while: half a second is thirty ticks.
        time.sleep(0.5)
        self.assertEqual(chip8.measure_after_key_picture(1), self.picture())
        self.window.key(KEY_5, down=False)

        # The state again: at the saved speed and by the saved rules, not Quorix's own.
        self.load_state(os.path.join(self.session.files, "measure.qxs"))
        self.wait_title(titled(b"measure.qxs"))
        self.measure()


if __name__ == "__main__":
    unittest.main()
