"""The options dialog as a user works it: its buttons and labels, keys captured through the
keyboard (names, keys that are not captured, two keypad keys on one PC key), the speed field empty
and above 100, Standardeinstellungen answered No and Yes and then Abbrechen, colours chosen in the
colour dialog and shown at once, and Abbrechen after a capture."""

import unittest

import chip8
import harness
import quorix
from harness import CAPTION, IDCANCEL, IDNO, IDOK, IDYES, Picture, wait_until
from quorix import BLACK, DEFAULT_KEY_LABELS, OPTIONS, SOUND, WHITE, settings

STM_GETICON = 0x0171

BACK_COLOUR = 1006
PIXEL_COLOUR = 1007
DEFAULTS = 1008
FIRST_KEY = 1009
SPEED = 1025

# The red, green and blue fields of the colour dialog (CC_FULLOPEN shows them).
COLOUR_FIELDS = (706, 707, 708)

DEFAULTS_QUESTION = b"Sind Sie sicher, dass Sie die Standardeinstellungen wiederherstellen m\xf6chten?"

# Draws the glyph of every keypad key pressed at column 4 * key, row 2, and keeps it: a glyph
# drawn over itself (collision) is drawn once more. So the picture is the set of keys that were
# ever pressed, however often and however long each was held.
KEY_SET = chip8.image([
    0xF00A,  # 200: V0 = the next keypad key pressed (waits)
    0xF029,  # 202: I = small-font glyph of V0
    0x6100,  # 204: V1 = 0
    0x8104,  # 206: V1 += V0
    0x8104,  # 208: V1 += V0
    0x8104,  # 20A: V1 += V0
    0x8104,  # 20C: V1 += V0: the column, 4 * V0
    0x6202,  # 20E: V2 = 2
    0xD125,  # 210: draw the 4 x 5 glyph at (V1, 2)
    0x3F00,  # 212: skip the next word if VF = 0 (the glyph was not there yet)
    0xD125,  # 214: it was there and is now erased: draw it back
    0x1200,  # 216: wait for the next key
])


def key_set_picture(*keys):
    picture = Picture(64, 32)
    for key in keys:
        picture.paint(4 * key, 2, chip8.SMALL_FONT[key])
    return picture


def as_bytes(sections):
    return [(name.encode(), [(key.encode(), value.encode()) for key, value in entries])
            for name, entries in sections]


setUpModule = quorix.open_display
tearDownModule = quorix.close_display


class OptionsDialogTest(quorix.QuorixTestCase):
    # -- the dialog and its windows

    def aside(self, window, top):
        """Moves a window of the program off the main window, so that closing it exposes nothing
        there: whatever the main window shows then, the program drew of its own accord."""
        window.move(self.window.rect()[2] + 20, top)
        return window

    def open_options(self):
        self.window.command(OPTIONS)
        return self.aside(self.session.wait_dialog(b"Optionen"), 0)

    def question(self):
        return self.aside(self.session.wait_box(CAPTION).window, 440)

    def labels(self, dialog):
        controls = {c.id: c.label for c in dialog.controls()}
        return [controls[FIRST_KEY + i] for i in range(16)]

    def speed(self, dialog):
        return dialog.control(SPEED).text()

    def owned_by(self, owner, kind):
        """The visible top-level window of this class owned by the given window, or None."""
        _, lines = self.session.driver.records("top")
        for line in lines:
            handle, _, visible, _, owned, class_name, _ = line.split(" ")
            if owned == owner.handle and visible == "1" and harness.unhexed(class_name) == kind:
                return harness.Window(self.session, handle)
        return None

    def wait_owned(self, owner, kind, what):
        return wait_until(lambda: self.owned_by(owner, kind), what)

    def capture(self, dialog, keypad_key, *keys):
        """Presses a key button and types the keys through the X server into the capture window;
        returns the button's label once the window has taken a key and closed."""
        dialog.click(FIRST_KEY + keypad_key)
        window = self.wait_owned(dialog, b"keyclass", "the capture window")
        self.assertFalse(dialog.enabled(), "the options dialog takes input while a key is captured")
        x, y, width, height = window.client()
        self.session.display.xdotool("mousemove", str(x + width // 2), str(y + height // 2))
        for key in keys:
            self.session.display.xdotool("key", key)
        wait_until(lambda: not window.alive(), "the capture window to close after %s" % " ".join(keys))
        wait_until(dialog.enabled, "the options dialog enabled again")
        return self.labels(dialog)[keypad_key]

    def close_options(self, dialog, button):
        """Closes the dialog with OK or Abbrechen, which must not show a box on the way."""
        dialog.click(button)

        def no_box():
            box = self.session.find_dialog(CAPTION)
            if box is not None:
                raise AssertionError("a box: %r" % harness.Box(box))
        self.session.wait_gone(dialog, "the options dialog", no_box)

    def colour_dialog(self, dialog, button):
        """Opens the colour dialog of a colour button: it belongs to the options dialog and starts
        from the colour in force. Returns it and that colour as shown in its fields."""
        dialog.click(button)
        chooser = self.aside(self.wait_owned(dialog, b"#32770", "the colour dialog"), 440)
        wait_until(lambda: all(any(c.id == i for c in chooser.controls()) for i in COLOUR_FIELDS),
                   "the colour fields")
        return chooser, tuple(int(chooser.control(i, b"Edit").text()) for i in COLOUR_FIELDS)

    def choose_colour(self, dialog, button, colour, confirm=IDOK):
        chooser, initial = self.colour_dialog(dialog, button)
        for field, value in zip(COLOUR_FIELDS, colour):
            chooser.control(field, b"Edit").set_text(b"%d" % value)
        self.session.dismiss(chooser, confirm)
        # The options dialog answers only once the colour button's command has run to its end.
        dialog.controls()
        return initial

    # -- the screen

    def visible_colours(self):
        """Colours of the client area where no other window of the program covers it."""
        x, y, width, height = self.window.client()
        covers = [window.rect() for window, _, _, shown, _ in self.session.top_windows()
                  if shown and window.handle != self.window.handle]
        shot = self.session.screenshot()
        found = set()
        for py in range(y + 2, y + height, 5):
            for px in range(x + 2, x + width, 5):
                if not any(left <= px < right and top <= py < bottom for left, top, right, bottom in covers):
                    found.add(shot.pixel(px, py))
        return found

    def wait_colours(self, expected):
        seen = [None]

        def shows():
            seen[0] = self.visible_colours()
            return seen[0] == expected
        try:
            wait_until(shows, "the colours %r" % (expected,))
        except harness.HarnessError:
            raise AssertionError("the main window shows %r, not %r" % (seen[0], expected))

    # -- the cases

    def test_keys_captured_through_the_keyboard_and_an_empty_speed(self):
        self.start()
        self.load_rom(self.rom("keys.ch8", chip8.KEY_DIGIT))
        dialog = self.open_options()
        buttons = {c.id: c.label for c in dialog.controls() if c.kind == b"Button"}
        self.assertEqual([buttons[i] for i in (IDOK, IDCANCEL, BACK_COLOUR, PIXEL_COLOUR, DEFAULTS)],
                         [b"OK", b"Abbrechen", b"Hintergrundfarbe...", b"Pixelfarbe...", b"Standardeinstellungen"])
        self.assertEqual(self.labels(dialog), DEFAULT_KEY_LABELS)
        self.assertEqual(self.speed(dialog), b"15")
        # The template's "MS Shell Dlg" is Tahoma (Wine's substitute, in the prefix by wine-fonts.sh).
        self.assertEqual(dialog.control(IDOK).font().family, b"Tahoma")
        # The arrow key shares its scan code (72) with keypad 8 and is named after both.
        self.assertEqual(self.capture(dialog, 2, "Up"), b"Taste 2: Hoch / Keypad 8")
        # A key without a name (F11, scan code 87): the label ends after the colon and its blank.
        self.assertEqual(self.capture(dialog, 8, "F11"), b"Taste 8: ")
        # Escape is bound like any other key and does not close the options dialog.
        self.assertEqual(self.capture(dialog, 15, "Escape"), b"Taste F: Escape")
        self.assertTrue(dialog.visible())
        # F10 and Alt combinations send no WM_KEYDOWN: the capture window waits for the next key.
        # Alt+F4 does not close it either.
        self.assertEqual(self.capture(dialog, 13, "F10", "alt+x", "alt+F4", "b"), b"Taste D: b")

        dialog.control(SPEED).set_text(b"")
        self.close_options(dialog, IDOK)
        self.assertEqual(self.session.read_ini(),
                         as_bytes(settings(opcodesPerTick="0", key2="72", key8="87", keyD="48",
                                           keyF="1")))
        # The new bindings drive the keypad at unlimited speed.
        for key, digit in (("Escape", 0xF), ("Up", 0x2), ("b", 0xD)):
            self.session.x_keys(key)
            self.wait_picture(chip8.key_digit_picture(digit))

    def test_defaults_answered_no_then_yes_then_cancel(self):
        red = (255, 0, 0)
        ini = settings(sound="0", opcodesPerTick="40", backColorR="255", pixelColorB="0", key0="30")
        self.start(ini)
        with open(self.session.ini_path, "rb") as file:
            written = file.read()
        self.load_rom(self.rom("keys.ch8", chip8.KEY_DIGIT))
        self.wait_colours({red})
        self.assertFalse(self.menu_item(SOUND).checked)
        dialog = self.open_options()
        self.assertEqual(self.labels(dialog)[0], b"Taste 0: a")
        self.assertEqual(self.speed(dialog), b"40")

        # No changes nothing.
        dialog.click(DEFAULTS)
        box = harness.Box(self.question())
        self.assertEqual(box.text, DEFAULTS_QUESTION)
        buttons = {c.id for c in box.controls if c.kind == b"Button" and c.shown}
        self.assertEqual(buttons, {IDYES, IDNO})
        icons = [c for c in box.controls if c.kind == b"Static" and c.style & 0x1F == 3]
        self.assertTrue(all(icon.send(STM_GETICON) == 0 for icon in icons), "the question has an icon")
        self.session.dismiss(box, IDNO)
        self.assertEqual((self.labels(dialog)[0], self.speed(dialog)), (b"Taste 0: a", b"40"))
        with open(self.session.ini_path, "rb") as file:
            self.assertEqual(file.read(), written)
        # Where the box was, its pixels stay until the program repaints there.
        self.wait_colours({red})

        # Yes: the defaults in the dialog, in the file and on the screen at once.
        dialog.click(DEFAULTS)
        self.session.dismiss(self.question(), IDYES)
        wait_until(lambda: self.labels(dialog) == DEFAULT_KEY_LABELS and self.speed(dialog) == b"15",
                   "the default labels and speed")
        self.assertEqual(self.session.read_ini(), as_bytes(quorix.DEFAULT_SETTINGS))
        self.wait_colours({BLACK})
        # Sound is on again in the settings, but the menu's check mark is left as it was.
        self.assertFalse(self.menu_item(SOUND).checked)

        # Abbrechen: the old settings in memory and on the screen; the file keeps the defaults.
        self.close_options(dialog, IDCANCEL)
        self.wait_colours({red})
        self.assertEqual(self.session.read_ini(), as_bytes(quorix.DEFAULT_SETTINGS))
        self.assertFalse(self.menu_item(SOUND).checked)
        self.window.press(30)
        self.wait_picture(chip8.key_digit_picture(0x0), pixel=(255, 255, 0), back=red)

    def test_colours_shown_at_once_cancelled_and_saved(self):
        back = (10, 20, 30)
        ini = settings(backColorR="10", backColorG="20", backColorB="30")
        self.start(ini)
        with open(self.session.ini_path, "rb") as file:
            written = file.read()
        self.load_rom(self.rom("picture.ch8", chip8.PICTURE_64))
        self.session.wait_picture(chip8.EXPECTED_64, WHITE, back)

        # A colour chosen shows in the main window while the options dialog is still open; a
        # cancelled colour dialog changes nothing.
        dialog = self.open_options()
        self.assertEqual(self.choose_colour(dialog, BACK_COLOUR, (200, 100, 50)), back)
        self.wait_colours({(200, 100, 50), WHITE})
        self.assertEqual(self.choose_colour(dialog, PIXEL_COLOUR, (0, 0, 255), IDCANCEL), WHITE)
        self.wait_colours({(200, 100, 50), WHITE})
        # Abbrechen draws the old colours and writes nothing.
        self.close_options(dialog, IDCANCEL)
        self.session.wait_picture(chip8.EXPECTED_64, WHITE, back)
        with open(self.session.ini_path, "rb") as file:
            self.assertEqual(file.read(), written)

        # OK keeps both colours and writes them.
        dialog = self.open_options()
        self.assertEqual(self.choose_colour(dialog, BACK_COLOUR, (40, 0, 80)), back)
        self.assertEqual(self.choose_colour(dialog, PIXEL_COLOUR, (0, 200, 0)), WHITE)
        self.wait_colours({(40, 0, 80), (0, 200, 0)})
        self.close_options(dialog, IDOK)
        self.session.wait_picture(chip8.EXPECTED_64, (0, 200, 0), (40, 0, 80))
        self.assertEqual(self.session.read_ini(),
                         as_bytes(settings(backColorR="40", backColorG="0", backColorB="80", pixelColorR="0",
                                           pixelColorG="200", pixelColorB="0")))

    def test_two_keys_on_one_pc_key_warn_once_and_save(self):
        self.start()
        dialog = self.open_options()
        self.assertEqual(self.capture(dialog, 9, "Up"), b"Taste 9: Hoch / Keypad 8")
        # A speed above 100 is stored as 100.
        dialog.control(SPEED).set_text(b"150")
        dialog.click(IDOK)
        box = self.session.wait_box(CAPTION)
        self.assertEqual(box.text, b"Multiple Tastenbelegungen gefunden.")
        self.session.dismiss(box)
        wait_until(lambda: not dialog.alive(), "the options dialog to close")
        self.assertIsNone(self.session.find_dialog(CAPTION), "a second warning")
        self.assertEqual(self.session.read_ini(), as_bytes(settings(opcodesPerTick="100", key9="72")))

    def test_cancel_after_a_capture_keeps_the_old_binding(self):
        self.start()
        self.load_rom(self.rom("keys.ch8", KEY_SET))
        dialog = self.open_options()
        self.assertEqual(self.capture(dialog, 5, "a"), b"Taste 5: a")
        self.close_options(dialog, IDCANCEL)
        self.assertIsNone(self.session.read_ini())
        # Opened again, the dialog shows the bindings in force.
        dialog = self.open_options()
        self.assertEqual(self.labels(dialog), DEFAULT_KEY_LABELS)
        self.close_options(dialog, IDCANCEL)
        # Key messages are taken one per tick, in order: the A key, were it still bound to keypad
        # key 5, would light the 5 before the 1 appears.
        self.window.press(30)
        self.window.press(79)
        self.wait_picture(key_set_picture(0x1))
        self.window.press(76)
        self.wait_picture(key_set_picture(0x1, 0x5))


if __name__ == "__main__":
    unittest.main()
