"""Refused program images and save states: the warning box, the menu and the title afterwards.
Devices that fail: no sound device at start-up, a settings file that cannot be written."""

import os
import unittest

import chip8
import harness
import quorix
from harness import CAPTION, IDYES
from quorix import SAVE_DIALOG, SAVE_STATE, SOUND, titled


setUpModule = quorix.open_display
tearDownModule = quorix.close_display


class FailuresTestCase(quorix.QuorixTestCase):
    def load_dots(self):
        self.load_rom(self.rom("dots.ch8", chip8.DOT_COUNTER))
        self.assertFalse(self.menu_item(SAVE_STATE).grayed)


class ProgramImageTest(FailuresTestCase):
    def test_program_image_sizes(self):
        self.start()
        # 3584 bytes fill 0x200-0xFFF exactly and load.
        full = self.rom("full.ch8", chip8.DOT_COUNTER.ljust(3584, b"\0"))
        self.load_rom(full)
        self.assertFalse(self.menu_item(SAVE_STATE).grayed)
        harness.wait_until(lambda: self.lit_cells() >= 3, "the full-size program to run")
        # One byte more is refused; the title stays and there is nothing to save.
        self.load_rom(self.rom("large.ch8", b"\0" * 3585), title=False)
        self.wait_warning(b"program too large to fit into memory!")
        self.assertTrue(self.menu_item(SAVE_STATE).grayed)
        self.assertEqual(self.title(), titled(b"full.ch8"))
        # An empty image loads without a warning but leaves no program.
        self.load_dots()
        self.load_rom(self.rom("empty.ch8", b""), title=False)
        harness.wait_until(lambda: self.menu_item(SAVE_STATE).grayed, "Spielstand speichern grayed")
        self.assertEqual(self.title(), titled(b"dots.ch8"))
        self.assertIsNone(self.session.find_dialog(harness.CAPTION))



class SaveStateTest(FailuresTestCase):
    def test_unreadable_save_states(self):
        self.start()
        cases = [
            # name, content (None: no such file), warning
            ("missing.qxs", None, b"Konnte Datei nicht \xf6ffnen!"),
            ("other.qxs", b"XSQ!" + bytes(quorix.STATE_FILE_SIZE - quorix.STATE_MAGIC_SIZE), b"Unbekannte Datei! Ladevorgang wird abgebrochen."),
            ("short.qxs", b"!S", b"Konnte nicht aus der Datei lesen!"),
            ("magic.qxs", b"!SXQ", b"Konnte nicht aus der Datei lesen! (checksum = 0)"),
        ]
        for name, content, warning in cases:
            with self.subTest(name):
                self.load_dots()
                path = os.path.join(self.session.files, name)
                if content is not None:
                    self.session.file(name, content)
                # The open dialog asks before it accepts a file that does not exist.
                self.load_state(path, confirm=IDYES)
                self.wait_warning(warning)
                # The machine stops with no program: nothing to save, the title stays.
                harness.wait_until(lambda: self.menu_item(SAVE_STATE).grayed, "Spielstand speichern grayed")
                self.assertEqual(self.title(), titled(b"dots.ch8"))

    def test_save_on_a_full_disk_keeps_the_earlier_state(self):
        # A file size limit on the program stands in for a full disk. Its sound goes nowhere,
        # since the sound file would meet the limit too.
        with open(os.path.join(self.session.home, ".asoundrc"), "w") as file:
            file.write("pcm.!default { type null }\n")
        limit = 8000
        self.session.file_size_limit = limit
        self.start()
        self.load_dots()
        earlier = bytes(range(256)) * 60
        path = self.session.file("earlier.qxs", earlier)
        self.window.command(SAVE_STATE)
        self.session.choose_file(SAVE_DIALOG, path, confirm=IDYES)
        # Under Wine a write that crosses the limit reports no bytes at all: the count is that of
        # the fields before the display, in which the limit lies.
        self.wait_warning(b"Konnte Datei nicht schreiben! (checksum = 45)")
        with open(path, "rb") as file:
            self.assertEqual(file.read(), earlier)
        self.assertEqual(sorted(os.listdir(self.session.files)), ["dots.ch8", "earlier.qxs"])
        # The failed save changed nothing in the machine: there is still a program to save.
        self.assertFalse(self.menu_item(SAVE_STATE).grayed)


class DeviceFailureTest(quorix.QuorixTestCase):
    def wait_fatal(self, text):
        """A fatal error: its box, and exit code 255 once it is closed."""
        box = self.session.wait_box(CAPTION)
        self.assertEqual(box.text, text, box)
        self.session.dismiss(box)
        self.assertEqual(self.session.exit_code(), 255)

    def test_no_sound_device(self):
        # The default ALSA device is a card that does not exist, and there is no other.
        with open(os.path.join(self.session.home, ".asoundrc"), "w") as file:
            file.write("pcm.!default { type hw; card 99 }\nctl.!default { type hw; card 99 }\n")
        self.session.start()
        self.wait_fatal(b"Konnte DirectSound nicht initialisieren!")

    def test_settings_file_that_cannot_be_written(self):
        # A directory in the place of the settings file reads as no file: the defaults.
        os.mkdir(self.session.ini_path)
        self.start()
        self.assertTrue(self.menu_item(SOUND).checked)
        self.window.command(SOUND)
        self.wait_fatal(b"Konnte Optionsdatei nicht schreiben!")


if __name__ == "__main__":
    unittest.main()
