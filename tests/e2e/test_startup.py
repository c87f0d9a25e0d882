"""Start-up with and without a settings file, odd values in it, the fatal error of an empty value,
and the two normal ways out."""

import os
import unittest

import chip8
import harness
import quorix
from harness import CAPTION, WM_CLOSE
from quorix import BLACK, EXIT, PAUSE, SAVE_STATE, SOUND, settings


setUpModule = quorix.open_display
tearDownModule = quorix.close_display


class StartupTest(quorix.QuorixTestCase):
    def test_defaults_without_settings_file(self):
        self.start()
        self.assertEqual(self.title(), CAPTION)
        self.assertEqual(self.window.client()[2:], (640, 480))
        # Sound on; nothing loaded, so nothing to save; not paused.
        self.assertTrue(self.menu_item(SOUND).checked)
        self.assertTrue(self.menu_item(SAVE_STATE).grayed)
        self.assertFalse(self.menu_item(PAUSE).checked)
        # The empty display in the default background colour.
        harness.wait_until(lambda: self.session.client_colours() == {BLACK}, "a black client area")
        self.window.command(EXIT)
        self.assertEqual(self.session.exit_code(), 0)
        # Settings are written only when changed, never at start or exit.
        self.assertEqual(os.listdir(self.session.program_dir), ["Quorix.exe"])

    def test_settings_file_colours(self):
        ini = settings(backColorR="10", backColorG="20", backColorB="30", sound="0")
        self.start(ini)
        with open(self.session.ini_path, "rb") as file:
            written = file.read()
        harness.wait_until(lambda: self.session.client_colours() == {(10, 20, 30)}, "the background colour")
        self.assertFalse(self.menu_item(SOUND).checked)
        self.window.post(WM_CLOSE)
        self.assertEqual(self.session.exit_code(), 0)
        with open(self.session.ini_path, "rb") as file:
            self.assertEqual(file.read(), written)

    def test_odd_values(self):
        # Read with atoi after the value is cut to 127 characters: 300 is used by its low 8 bits,
        # text without digits reads 0, leading digits are taken, the 200-character value is cut
        # to 127 zeros before its 255 could count; an unmatched key binding does no harm.
        self.start(settings(backColorR="300", backColorG="abc", backColorB="0" * 197 + "255",
                            pixelColorR="12abc", pixelColorG="-1", pixelColorB="77",
                            sound="abc", opcodesPerTick="12abc", key8="99999", keyF="-5"))
        self.assertEqual(self.title(), CAPTION)
        self.assertFalse(self.menu_item(SOUND).checked)
        self.load_rom(self.rom("picture.ch8", chip8.PICTURE_64))
        self.session.wait_picture(chip8.EXPECTED_64, (12, 255, 77), (44, 0, 0))
        self.window.command(EXIT)
        self.assertEqual(self.session.exit_code(), 0)


class FatalErrorTest(quorix.QuorixTestCase):
    def test_empty_value(self):
        for key in ("sound", "keyF"):
            with self.subTest(key=key):
                self.new_session("empty_" + key)
                self.session.write_ini(settings(**{key: ""}))
                self.session.start()
                box = self.session.wait_box(CAPTION)
                self.assertEqual(box.text, b"Konnte Optionsdatei nicht lesen!")
                # The settings are read before the main window exists.
                self.assertEqual(self.session.driver.call("find", harness.hexed(b"Quorix"), "-"), ["0"])
                self.session.dismiss(box)
                self.assertEqual(self.session.exit_code(), 255)


if __name__ == "__main__":
    unittest.main()
