"""Self-test of the harness against the stand-in program probe/Probe.cpp: when these fail, the
harness or the machine's Wine/X set-up is at fault, not the emulator."""

import os
import subprocess
import threading
import unittest

import harness
import quorix
from harness import CAPTION, IDOK, IDYES, Picture, WM_CLOSE

PIXEL = (200, 100, 50)
BACK = (16, 32, 48)


def probe_picture(columns, rows):
    picture = Picture(columns, rows)
    for r in range(rows):
        for c in range(columns):
            if (c + 2 * r) % 7 == 0:
                picture.cells[r][c] = "#"
    return picture


setUpModule = quorix.open_display
tearDownModule = quorix.close_display


class ProbeSession(unittest.TestCase):
    extended = 0

    def setUp(self):
        self.session = harness.Session(quorix.QuorixTestCase.display, "harness", self.id().split(".")[-1],
                                       executable=harness.env_path("QUORIX_E2E_PROBE"),
                                       window_class=b"QuorixProbe")
        with open(os.path.join(self.session.program_dir, "probe.ini"), "wb") as file:
            file.write(b"[Probe]\r\nbackColor=0x102030\r\npixelColor=0xc86432\r\nextended=%d\r\n" % self.extended)
        self.addCleanup(self.session.close)
        self.session.start()
        self.window = self.session.main_window()


class ProbeTest(ProbeSession):
    def test_grid_colours_and_keys(self):
        self.assertEqual(self.window.client()[2:], (640, 480))
        self.session.wait_picture(probe_picture(64, 32), PIXEL, BACK)
        self.assertEqual(self.session.client_colours(), {PIXEL, BACK})
        # Up and the numeric keypad's 8 share scan code 72; Return is 28.
        for key, scan_code in (("Up", 72), ("KP_8", 72), ("Return", 28), ("a", 30)):
            self.window.set_text(b"-")
            self.session.x_keys(key)
            harness.wait_until(lambda: self.window.caption() == b"key %d" % scan_code, "key %s" % key)
        self.window.key(75)
        harness.wait_until(lambda: self.window.caption() == b"key 75", "posted key")

    def test_painted_picture_waits_for_the_covered_cells(self):
        # An X window over part of the client area stands for what a closed dialog leaves on the
        # screen until the program repaints there: its cells are in neither colour.
        expected = probe_picture(64, 32)
        self.session.wait_picture(expected, PIXEL, BACK)
        x, y = self.window.client()[:2]
        cover = subprocess.Popen(["xlogo", "-geometry", "100x100+%d+%d" % (x + 200, y + 150)],
                                 env=dict(os.environ, DISPLAY=self.session.display.name),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(cover.wait)
        self.addCleanup(cover.kill)
        harness.wait_until(lambda: self.session.picture(64, 32, PIXEL, BACK).foreign(), "the cover on the grid")
        with self.assertRaisesRegex(harness.HarnessError, "neither colour"):
            self.session.painted_picture(64, 32, PIXEL, BACK, timeout=1.0)
        uncover = threading.Timer(1.0, cover.terminate)
        uncover.start()
        self.addCleanup(uncover.cancel)
        self.assertEqual(self.session.painted_picture(64, 32, PIXEL, BACK), expected)

    def test_menu_state(self):
        menu = self.window.menu()
        self.assertEqual(menu.popups, [b"&Datei"])
        self.assertFalse(menu.item(5).checked)
        self.assertFalse(menu.item(6).grayed)
        self.window.command(5)
        harness.wait_until(lambda: self.window.menu().item(5).checked, "the check mark")
        self.assertTrue(self.window.menu().item(6).grayed)

    def test_file_dialog(self):
        path = self.session.file("prog.ch8", b"\x12\x00")
        self.window.command(1)
        self.session.choose_file(b"Rom \xf6ffnen", path)
        expected = b"open " + harness.windows_path(path).encode()
        harness.wait_until(lambda: self.window.caption() == expected, "the chosen path in the title")
        missing = os.path.join(self.session.files, "missing.qxs")
        self.window.command(1)
        self.session.choose_file(b"Rom \xf6ffnen", missing, confirm=IDYES)
        expected = b"open " + harness.windows_path(missing).encode()
        harness.wait_until(lambda: self.window.caption() == expected, "the confirmed path in the title")

    def test_box_and_beep(self):
        self.window.command(2)
        box = self.session.wait_box()
        self.assertEqual(box.caption, CAPTION)
        self.assertEqual(box.text, b"Konnte Datei nicht \xf6ffnen!")
        self.session.dismiss(box)
        self.window.command(3)
        harness.wait_until(lambda: self.window.caption() == b"beep", "the beep command")
        before = self.session.sound_bytes()
        harness.wait_until(lambda: self.session.sound_bytes() > before + harness.SOUND_SETTLE, "more sound")
        bursts = self.session.sound().bursts()
        self.assertEqual(len(bursts), 1, bursts)
        start, length = bursts[0]
        self.assertAlmostEqual(length, 2292 / 22050, delta=0.01)
        self.assertAlmostEqual(self.session.sound().frequency(start, length), 928, delta=30)

    def test_resource_counts(self):
        # Counted inside the program: a box adds its windows while it is shown, and they go with it.
        def counts():
            gdi, user, windows, menus, icons, accelerators, private = (
                int(v) for v in self.session.driver.call("resources", self.window.handle))
            self.assertEqual(user, windows + menus + icons + accelerators)
            self.assertGreater(gdi, 0)
            self.assertGreater(private, 0)
            return windows, menus
        windows, menus = counts()
        self.assertGreaterEqual(windows, 1)
        self.assertGreaterEqual(menus, 2)  # the menu bar and its popup
        self.window.command(2)
        box = self.session.wait_box()
        self.assertGreater(counts()[0], windows)
        self.session.dismiss(box)
        self.assertEqual(counts(), (windows, menus))

    def test_fatal_error_exit_code(self):
        self.window.command(4)
        box = self.session.wait_box()
        self.assertEqual(box.text, b"Konnte Optionsdatei nicht lesen!")
        self.session.dismiss(box, IDOK)
        self.assertEqual(self.session.exit_code(), 255)

    def test_close_exit_code(self):
        self.window.post(WM_CLOSE)
        self.assertEqual(self.session.exit_code(), 0)


class ExtendedProbeTest(ProbeSession):
    extended = 1

    def test_grid_colours(self):
        self.session.wait_picture(probe_picture(128, 64), PIXEL, BACK)
        self.assertEqual(self.session.client_colours(), {PIXEL, BACK})


if __name__ == "__main__":
    unittest.main()
