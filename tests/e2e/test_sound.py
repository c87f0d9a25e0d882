"""The beep of FX18 in the sound that Wine mixes into the session's file device, with the sound
setting on and off, and the Sound command that switches it and writes the settings file; and an
XO-CHIP program's audio pattern, at two pitches and with the Sound command off."""

import unittest

import chip8
import harness
import quorix
from harness import Picture
from quorix import SOUND, settings, with_platform

BEEP_SECONDS = 2292 / 22050
DOT = Picture(64, 32).paint(0, 0, "#")
# XO_SOUND waits for a key with this dot, and shows DOT alone after its two bursts.
READY = Picture(64, 32).paint(1, 0, "#")
KEYPAD_5 = 76
# A sound timer of 30 is half a second.
PATTERN_SECONDS = 30 / 60


setUpModule = quorix.open_display
tearDownModule = quorix.close_display


class SoundTest(quorix.QuorixTestCase):
    def run_beep_program(self, value):
        """Runs the program that sets the sound timer to value and returns the bursts of sound
        that the mix holds well after it got past that instruction."""
        self.load_rom(self.rom("beep.ch8", chip8.beep(value)))
        self.wait_picture(DOT)
        written = self.session.sound_bytes()
        harness.wait_until(lambda: self.session.sound_bytes() > written + harness.SOUND_SETTLE,
                           "the mix to go on after the beep")
        return self.session.sound()

    def assert_one_beep(self, sound):
        bursts = sound.bursts()
        self.assertEqual(len(bursts), 1, "bursts of sound (start, seconds): %s" % bursts)
        start, length = bursts[0]
        # Its fixed length, whatever the timer holds.
        self.assertAlmostEqual(length, BEEP_SECONDS, delta=0.01)
        self.assertAlmostEqual(sound.frequency(start, length), 928, delta=40)

    def test_beep_with_sound_on(self):
        # A timer of half a second and one of 0 both give one beep of the same length.
        for value in (30, 0):
            with self.subTest(timer=value):
                self.new_session("timer_%d" % value)
                self.start(settings(sound="1"))
                self.assert_one_beep(self.run_beep_program(value))

    def test_no_beep_with_sound_off(self):
        self.start(settings(sound="0"))
        self.assertFalse(self.menu_item(SOUND).checked)
        self.assertEqual(self.run_beep_program(30).bursts(), [])

    def test_sound_command_switches_and_saves(self):
        self.start()
        self.assertTrue(self.menu_item(SOUND).checked)
        self.window.command(SOUND)
        harness.wait_until(lambda: not self.menu_item(SOUND).checked, "the check mark to go")
        # The save writes all 24 settings, in order, with the current values.
        harness.wait_until(lambda: self.session.read_ini() == self.expected_ini(sound="0"), "sound=0 saved")
        self.assertEqual(self.run_beep_program(30).bursts(), [])
        self.window.command(SOUND)
        harness.wait_until(lambda: self.menu_item(SOUND).checked, "the check mark to come back")
        harness.wait_until(lambda: self.session.read_ini() == self.expected_ini(sound="1"), "sound=1 saved")
        # Reset runs the program again from its start: now it beeps.
        self.window.command(quorix.RESET)
        harness.wait_until(lambda: len(self.session.sound().bursts()) == 1, "the beep after the reset")
        self.assert_one_beep(self.session.sound())

    def expected_ini(self, **changes):
        return [(name.encode(), [(key.encode(), value.encode()) for key, value in entries])
                for name, entries in settings(**changes)]


class XoChipSoundTest(quorix.QuorixTestCase):
    """The audio pattern of XO_SOUND. Wine's file device takes the mix faster than real time: a
    burst's length is counted in its samples, as long as the timer's ticks whatever the speed."""

    def run_bursts(self):
        """Lets XO_SOUND go on from its key wait and returns the mix once it went on after the
        program's end."""
        self.wait_picture(READY)
        self.window.press(KEYPAD_5)
        self.wait_picture(DOT)
        written = self.session.sound_bytes()
        harness.wait_until(lambda: self.session.sound_bytes() > written + harness.SOUND_SETTLE,
                           "the mix to go on after the bursts")
        return self.session.sound()

    def test_pattern_sounds_at_its_pitch_for_the_timer_and_not_with_sound_off(self):
        self.start(with_platform([("platform", "xochip")]))
        self.load_rom(self.rom("xosound.ch8", chip8.XO_SOUND))
        sound = self.run_bursts()
        bursts = sound.bursts()
        self.assertEqual(len(bursts), 2, "bursts of sound (start, seconds): %s" % bursts)
        for (start, length), fundamental in zip(bursts, (500, 250)):
            with self.subTest(fundamental=fundamental):
                self.assertAlmostEqual(length, PATTERN_SECONDS, delta=0.06)
                self.assertAlmostEqual(sound.fundamental(start + 0.1, 0.25), fundamental, delta=10)
        # FX18 under XO-CHIP does not beep: no 928 Hz where the beep would sound.
        start = bursts[0][0]
        self.assertLess(sound.amplitude(start, 0.1, 928), 0.1 * sound.amplitude(start, 0.1, 500))

        self.window.command(SOUND)
        harness.wait_until(lambda: not self.menu_item(SOUND).checked, "the check mark to go")
        self.window.command(quorix.RESET)
        self.assertEqual(self.run_bursts().bursts(), bursts)


if __name__ == "__main__":
    unittest.main()
