"""Pause, reset, saving and loading the machine state through the menu, the path that the save
dialog proposes, a save that fails, the accelerators of the file dialogs, and the window title and
menu state after each."""

import os
import time
import unittest

import chip8
import harness
import quorix
from harness import IDCANCEL, wait_until
from quorix import LOAD_DIALOG, PAUSE, RESET, ROM_DIALOG, SAVE_DIALOG, SAVE_STATE, titled

# The folder list of the explorer-style file dialog ("Save in").
FOLDER_BOX = 1137

WA_INACTIVE = 0
WA_ACTIVE = 1


setUpModule = quorix.open_display
tearDownModule = quorix.close_display


class CommandsTest(quorix.QuorixTestCase):
    def wait_lit(self, condition, what):
        return wait_until(lambda: (lambda n: n if condition(n) else None)(self.lit_cells()), what)

    def toggle_pause(self, paused):
        self.window.command(PAUSE)
        wait_until(lambda: self.menu_item(PAUSE).checked == paused, "the pause check mark %s" % paused)

    def test_pause_reset_save_and_load(self):
        self.start()
        self.assertTrue(self.menu_item(SAVE_STATE).grayed)
        rom = self.rom("dots.ch8", chip8.DOT_COUNTER)
        self.load_rom(rom)
        self.assertFalse(self.menu_item(SAVE_STATE).grayed)
        rom_title = titled(b"dots.ch8")
        self.wait_lit(lambda n: n >= 5, "the program to run")

        # Paused, the picture stands still (a running program adds ten dots a second).
        self.toggle_pause(True)
        stopped = self.lit_cells()
        # Standing still can only be seen over a while: half a second is five dots.
        time.sleep(0.5)
        self.assertEqual(self.lit_cells(), stopped)
        self.assertEqual(self.title(), rom_title)
        self.toggle_pause(False)
        self.wait_lit(lambda n: n > stopped, "the program to go on")

        # Reset starts the program again from its first instruction.
        before = self.wait_lit(lambda n: n >= stopped + 5, "more dots")
        self.window.command(RESET)
        self.wait_lit(lambda n: n < 3 < before, "the program to start again")
        self.assertEqual(self.title(), rom_title)

        # Saved while paused; the file is the whole machine.
        self.wait_lit(lambda n: n >= 5, "dots after the reset")
        self.toggle_pause(True)
        saved = self.lit_cells()
        state = os.path.join(self.session.files, "dots.qxs")
        self.save_state(state)
        self.assertEqual(self.title(), titled(b"dots.qxs"))
        with open(state, "rb") as file:
            content = file.read()
        self.assertEqual(len(content), quorix.STATE_FILE_SIZE)
        self.assertEqual(content[:4], b"!SXQ")
        self.toggle_pause(False)
        self.wait_lit(lambda n: n >= saved + 3, "the program to go on after the save")

        # Loading the program again starts it anew; loading the state goes back to the save.
        # Loaded while paused (the pause is not part of the state), the saved dots stand still
        # on the screen, repainted where the dialog was, instead of racing the next ones.
        self.load_rom(rom)
        self.wait_lit(lambda n: n < 3, "the program to start again")
        self.toggle_pause(True)
        self.load_state(state)
        self.wait_title(titled(b"dots.qxs"))
        self.wait_lit(lambda n: n == saved, "the saved dots")
        self.toggle_pause(False)
        self.wait_lit(lambda n: n >= saved + 3, "the program to go on from the saved state")
        self.assertFalse(self.menu_item(SAVE_STATE).grayed)

    def save_dialog_proposal(self):
        """Opens Spielstand speichern: the folder and the file name it proposes."""
        self.window.command(SAVE_STATE)
        dialog = self.session.wait_dialog(SAVE_DIALOG)
        wait_until(lambda: any(c.id == harness.FILE_NAME_BOX for c in dialog.controls()), "the file name box")
        return dialog, (dialog.control(FOLDER_BOX).text(), dialog.control(harness.FILE_NAME_BOX).text())

    def test_save_proposal_and_a_failed_save(self):
        self.start()
        self.load_rom(self.rom("dots.ch8", chip8.DOT_COUNTER))
        # The first save proposes the program image's path with .qxs.
        dialog, proposal = self.save_dialog_proposal()
        self.assertEqual(proposal, (b"files", b"dots.ch8.qxs"))
        # A file that cannot be created (a link into a directory that does not exist): the
        # warning, and the title names the file all the same.
        bad = os.path.join(self.session.files, "bad.qxs")
        os.symlink(os.path.join(self.session.files, "no-such-directory", "bad.qxs"), bad)
        dialog.control(harness.FILE_NAME_BOX).set_text(harness.windows_path(bad))
        dialog.click(harness.IDOK)
        self.wait_warning(b"Konnte Datei nicht erzeugen!")
        self.wait_title(titled(b"bad.qxs"))
        # The next save proposes the file chosen in this one.
        dialog, proposal = self.save_dialog_proposal()
        self.assertEqual(proposal, (b"files", b"bad.qxs"))
        self.session.dismiss(dialog, IDCANCEL)
        self.assertEqual(self.title(), titled(b"bad.qxs"))

    def processor_seconds_over(self, seconds):
        before = self.session.processor_seconds()
        time.sleep(seconds)
        return self.session.processor_seconds() - before

    def test_inactive_window_waits_without_processor_time(self):
        self.start()
        self.load_rom(self.rom("dots.ch8", chip8.DOT_COUNTER))
        self.wait_lit(lambda n: n >= 3, "the program to run")
        # Active, the ticks wait out their sixtieth of a second on the processor. On a loaded
        # machine the program gets its share only now and then: one second with it suffices.
        wait_until(lambda: self.processor_seconds_over(1.0) > 0.25, "a second on the processor")
        self.window.post(harness.WM_ACTIVATE, WA_INACTIVE)
        # Inactive, the program waits for its next message: no processor time, no tick.
        wait_until(lambda: self.processor_seconds_over(0.2) < 0.02, "the program to wait")
        stopped = self.lit_cells()
        self.assertLess(self.processor_seconds_over(1.0), 0.05)
        self.assertEqual(self.lit_cells(), stopped)
        self.window.post(harness.WM_ACTIVATE, WA_ACTIVE)
        self.wait_lit(lambda n: n > stopped, "the program to go on")

    def test_accelerators(self):
        self.start()
        # Ctrl+S does nothing while Spielstand speichern is grayed: the Ctrl+R after it opens the
        # program-image dialog (the first one of the two Ctrl+R entries) with no dialog before.
        self.session.x_keys("ctrl+s", "ctrl+r")
        dialog = self.session.wait_dialog()
        self.assertEqual(dialog.caption(), ROM_DIALOG)
        self.session.dismiss(dialog, IDCANCEL)
        self.assertEqual(self.title(), harness.CAPTION)
        self.load_rom(self.rom("dots.ch8", chip8.DOT_COUNTER))
        for keys, caption in (("ctrl+s", SAVE_DIALOG), ("ctrl+l", LOAD_DIALOG), ("ctrl+r", ROM_DIALOG)):
            with self.subTest(keys=keys):
                self.session.x_keys(keys)
                dialog = self.session.wait_dialog()
                self.assertEqual(dialog.caption(), caption)
                self.session.dismiss(dialog, IDCANCEL)
        # A cancelled dialog changes nothing.
        self.assertEqual(self.title(), titled(b"dots.ch8"))


if __name__ == "__main__":
    unittest.main()
