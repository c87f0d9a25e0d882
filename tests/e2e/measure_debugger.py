"""Times the debugger dialog of the real Quorix.exe under Wine: one Schritt with no program loaded
(3584 memory lines refilled), and the opening of the dialog and its Reset on a program of 3584
bytes (1792 disassembly lines).

    python3 tests/e2e/measure_debugger.py BUILD_DIR [REPEATS]

BUILD_DIR is a Windows build tree with the end-to-end targets built. Not a test: it prints
median, minimum and maximum in seconds, and the cost of the driver's round trips, which every
measurement carries.
"""

import os
import statistics
import sys
import time

import harness
from harness import BM_CLICK, IDOK, WM_COMMAND, WM_NULL, DriverError, HarnessError, wait_until
from quorix import DEBUGGER, OPEN_ROM, PAUSE, ROM_DIALOG

LB_GETCOUNT = 0x018B
MEMORY_LINES = 0x1000 - 0x200

# Jumps to itself, then 1791 lines of "mvi": the program never leaves its first instruction.
FULL_PROGRAM = bytes([0x12, 0x00]) + bytes([0xA1, 0x23]) * (MEMORY_LINES // 2 - 1)

# Fine polling, so the interval adds little to what is measured.
POLL = 0.005


def set_up_environment(build):
    build = os.path.abspath(build)
    e2e = os.path.join(build, "tests", "e2e")
    os.environ.setdefault("QUORIX_E2E_EXE", os.path.join(build, "emulator", "shell", "Quorix.exe"))
    os.environ.setdefault("QUORIX_E2E_DRIVER", os.path.join(e2e, "quorix_e2e_driver.exe"))
    os.environ.setdefault("QUORIX_E2E_BASE_PREFIX", os.path.join(e2e, "base-prefix"))
    os.environ.setdefault("QUORIX_E2E_WORK", os.path.join(e2e, "work"))
    harness.make_base_prefix(os.environ["QUORIX_E2E_BASE_PREFIX"], [os.path.basename(os.environ["QUORIX_E2E_EXE"])])


def count(dialog, identifier):
    return dialog.control(identifier).send(LB_GETCOUNT)


def poll(condition, what, timeout=120.0):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise HarnessError("timed out waiting for %s" % what)
        time.sleep(POLL)


def send_until_answered(window, message, wparam=0, lparam=0):
    """Sends a message; the driver gives up after 5 s, so a longer handler is waited out by empty
    messages, which the program answers once its thread takes messages again."""
    try:
        window.send(message, wparam, lparam)
    except DriverError:
        poll(lambda: answered(window), "the program to take messages again")


def answered(window):
    try:
        window.send(WM_NULL)
        return True
    except DriverError:
        return False


def round_trips(dialog, times=20):
    """Seconds of one driver round trip: an empty message, and a list count."""
    def timed(action):
        found = []
        for _ in range(times):
            start = time.monotonic()
            action()
            found.append(time.monotonic() - start)
        return statistics.median(found)
    list_box = dialog.control(1002)
    return timed(lambda: dialog.send(WM_NULL)), timed(lambda: list_box.send(LB_GETCOUNT))


def report(name, seconds):
    print("%-44s median %7.3f s  min %7.3f s  max %7.3f s  (%d runs)"
          % (name, statistics.median(seconds), min(seconds), max(seconds), len(seconds)))


def start(display, name):
    session = harness.Session(display, "measure_debugger", name)
    session.start()
    return session, session.main_window()


def measure_step(display, repeats):
    session, window = start(display, "step")
    try:
        window.command(DEBUGGER)
        dialog = session.wait_dialog(b"Disassembler")
        wait_until(lambda: count(dialog, 1002) == MEMORY_LINES, "the memory list")
        button = dialog.control(1005, b"Button")
        seconds = []
        for _ in range(repeats):
            started = time.monotonic()
            send_until_answered(button, BM_CLICK)
            seconds.append(time.monotonic() - started)
            if (count(dialog, 1002), count(dialog, 1003)) != (MEMORY_LINES, 17):
                raise HarnessError("the lists were not refilled")
        lines, selected = dialog.list_box(1002)
        if (lines[0], lines[-1], selected) != (b"Adresse: 0x0200 = 0x00", b"Adresse: 0x0fff = 0x00", 0):
            raise HarnessError("unexpected memory list: %r ... %r, %d" % (lines[0], lines[-1], selected))
        return seconds, round_trips(dialog)
    finally:
        session.close()


def measure_open(display, repeats):
    session, window = start(display, "open")
    try:
        window.command(PAUSE)
        path = session.file("full.ch8", FULL_PROGRAM)
        window.command(OPEN_ROM)
        session.choose_file(ROM_DIALOG, path)
        wait_until(lambda: window.caption().endswith(b"[full.ch8]"), "the program's title")
        full = (MEMORY_LINES // 2, 0, 17)
        opening, reset = [], []
        for _ in range(repeats):
            started = time.monotonic()
            window.post(WM_COMMAND, DEBUGGER, 0)
            dialog = poll(lambda: session.find_dialog(b"Disassembler"), "the debugger")
            poll(lambda: (count(dialog, 1001), count(dialog, 1002), count(dialog, 1003)) == full, "the three lists")
            opening.append(time.monotonic() - started)

            started = time.monotonic()
            send_until_answered(dialog.control(1004, b"Button"), BM_CLICK)
            reset.append(time.monotonic() - started)
            if (count(dialog, 1001), count(dialog, 1002), count(dialog, 1003)) != full:
                raise HarnessError("the lists were not refilled")
            session.dismiss(dialog, IDOK)
            wait_until(window.enabled, "the main window")
        return opening, reset
    finally:
        session.close()


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    set_up_environment(argv[1])
    repeats = int(argv[2]) if len(argv) == 3 else 5
    display = harness.Display()
    try:
        step, (empty, list_count) = measure_step(display, repeats)
        report("Schritt, no program (3584 memory lines)", step)
        opening, reset = measure_open(display, repeats)
        report("opening, 3584-byte program (1792 lines)", opening)
        report("Reset, 3584-byte program (1792 lines)", reset)
        print("driver round trip: empty message %.4f s, LB_GETCOUNT %.4f s" % (empty, list_count))
    finally:
        display.close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
