"""Quorix on the desktop a user has: a window manager (Debian's openbox, as it comes) with Wine's
managed windows, where focus, the close request and Alt+F4 take the window manager's way rather
than posted messages. A second X client (xlogo) is the other window that the user clicks.

The warning flood: a program that runs into unrecognised opcodes without end, one warning box
after another, at a speed set by hand far above the options dialog's limit. While a box is
open the user can still end Quorix, through the window manager's close request or Beenden."""

import os
import shutil
import subprocess
import time
import unittest

import chip8
import harness
import quorix
from harness import wait_until
from quorix import settings

# The screen position the second X client asks for: right of and below the Quorix window.
OTHER_WINDOW = (900, 700, 200, 200)

_processes = []


def _start(arguments, env):
    process = subprocess.Popen(arguments, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, preexec_fn=harness._die_with_parent)
    _processes.append(process)
    return process


def _start_until(arguments, env, ready, what):
    """Starts a program and waits until ready() holds, starting it again whenever it has ended:
    an X client that finds a loaded X server slow to answer gives up at once ("Can't open
    display")."""
    running = []

    def up():
        if not running or running[-1].poll() is not None:
            running.append(_start(arguments, env))
        return ready()
    wait_until(up, what)


def _succeeds(arguments, env):
    return subprocess.run(arguments, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          timeout=30).returncode == 0


def managed_windows(display):
    """The windows that the window manager manages: {X window: title}. wmctrl fails while there
    are none."""
    listed = subprocess.run(["wmctrl", "-l"], env=dict(os.environ, DISPLAY=display.name), stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, timeout=30).stdout
    found = {}
    for line in listed.splitlines():
        # The window, its desktop, the client's host and the title.
        fields = line.split(None, 3)
        found[int(fields[0], 16)] = fields[3] if len(fields) > 3 else b""
    return found


def setUpModule():
    display = quorix.open_display()
    # The window manager reads its configuration as installed (/etc/xdg/openbox), not a user's.
    home = os.path.join(harness.env_path("QUORIX_E2E_WORK"), __name__, "openbox-home")
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(home)
    env = dict(os.environ, DISPLAY=display.name, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_CACHE_HOME=os.path.join(home, "cache"), XDG_DATA_HOME=os.path.join(home, "data"))
    # The other window is shown before the window manager starts, which takes on the windows that
    # it finds: one mapped while openbox is starting may be left unmanaged.
    x, y, width, height = OTHER_WINDOW
    _start_until(["xlogo", "-geometry", "%dx%d+%d+%d" % (width, height, x, y)], env,
                 lambda: _succeeds(["xdotool", "search", "--onlyvisible", "--name", "^xlogo$"], env),
                 "the second X client's window")
    _start_until(["openbox"], env, lambda: b"xlogo" in managed_windows(display).values(), "the window manager")


def tearDownModule():
    for process in reversed(_processes):
        process.terminate()
        process.wait()
    quorix.close_display()


class DesktopTestCase(quorix.QuorixTestCase):
    def new_session(self, name):
        session = super().new_session(name)
        session.managed = True
        return session

    def x_window(self):
        """The X window of the main window (Wine keeps it in a window property)."""
        name = harness.hexed("__wine_x11_whole_window")
        return "0x" + self.session.driver.call("prop", self.window.handle, name)[0]

    def click(self, x, y):
        self.display.xdotool("mousemove", str(x), str(y), "click", "1")

    def click_into_quorix(self):
        """Clicks into the client area and waits until the window manager has given the main
        window the keyboard (it may still be with the other window after a dialog closed)."""
        x, y, width, height = self.window.client()
        self.click(x + width // 2, y + height // 2)
        wait_until(lambda: int(self.display.run("xdotool", "getwindowfocus")) == int(self.x_window(), 16),
                   "the keyboard focus in the main window")

    def wait_exit_code(self, expected):
        self.assertEqual(self.session.exit_code(), expected)


class FocusTest(DesktopTestCase):
    def processor_seconds_over(self, seconds):
        before = self.session.processor_seconds()
        time.sleep(seconds)
        return self.session.processor_seconds() - before

    def shows_block(self, picture):
        """Whether the program shows keypad key 5 held (the block lit; half of it is no picture
        of the program)."""
        x, y, width, height = chip8.HELD_BLOCK
        cells = {picture.cells[row][column] for row in range(y, y + height) for column in range(x, x + width)}
        if len(cells) != 1:
            raise harness.HarnessError("the block is half drawn:\n%s" % picture)
        return cells == {"#"}

    def dots(self, picture):
        return picture.lit() - (20 if self.shows_block(picture) else 0)

    def wait_state(self, condition, what):
        return wait_until(lambda: (lambda p: p if condition(p) else None)(self.picture()), what)

    def test_clicks_elsewhere_and_back_then_alt_f4(self):
        self.start()
        # The window manager manages the window (it lists only those).
        wait_until(lambda: managed_windows(self.display).get(int(self.x_window(), 16)) == harness.CAPTION,
                   "the window manager to manage the main window")
        self.load_rom(self.rom("held.ch8", chip8.HELD_KEY))
        running = self.wait_state(lambda p: self.dots(p) >= 2, "the program to run")
        self.assertFalse(self.shows_block(running))

        # A keypad key held down in the active window (and let go whatever happens next).
        self.click_into_quorix()
        self.display.xdotool("keydown", "KP_5")
        self.addCleanup(self.display.xdotool, "keyup", "KP_5")
        self.wait_state(self.shows_block, "keypad key 5 held")

        # A click into the other window: Quorix stops (no processor time, the picture stands still).
        x, y, width, height = OTHER_WINDOW
        self.click(x + width // 2, y + height // 2)
        wait_until(lambda: self.processor_seconds_over(0.2) < 0.02, "the program to wait")
        stopped = self.picture()
        self.assertLess(self.processor_seconds_over(0.5), 0.05)
        self.assertEqual(self.picture(), stopped)
        self.assertTrue(self.shows_block(stopped))
        # The key comes up while the other window has the keyboard: Quorix never sees it.
        self.display.xdotool("keyup", "KP_5")

        # A click back into the client area: the machine goes on, and the key is up, since the
        # deactivation released it.
        self.click_into_quorix()
        resumed = self.wait_state(lambda p: self.dots(p) >= self.dots(stopped) + 2, "the program to go on")
        self.assertFalse(self.shows_block(resumed), resumed)

        # Openbox takes Alt+F4 for itself (its Close key): the window manager's close request,
        # as from the close box.
        self.display.xdotool("key", "alt+F4")
        self.wait_exit_code(0)


class WarningFloodTest(DesktopTestCase):
    def start_flood(self):
        # Far above the dialog's 100: about 5000 warnings in one tick.
        self.start(settings(sound="0", opcodesPerTick="10000"))
        self.load_rom(self.rom("flood.ch8", chip8.UNKNOWN_FLOOD))
        # Each box that is closed is followed by the next.
        for _ in range(2):
            box = self.session.wait_box()
            self.assertEqual(box.text, b"Opcode unknown (0x0000)!", box)
            self.session.dismiss(box)
        box = self.session.wait_box()
        self.assertEqual(box.text, b"Opcode unknown (0x0000)!", box)
        return box

    def test_close_request_while_the_boxes_come(self):
        self.start_flood()
        self.display.run("wmctrl", "-i", "-c", self.x_window())
        self.wait_exit_code(0)

    def test_beenden_while_the_boxes_come(self):
        self.start_flood()
        self.window.command(quorix.EXIT)
        self.wait_exit_code(0)


if __name__ == "__main__":
    unittest.main()
