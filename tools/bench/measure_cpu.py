#!/usr/bin/env python3
"""The CPU time of Quorix.exe's main thread under Wine on a private Xvfb, while its window is
active (the loop ticks and paces) and while it is not (the loop waits for messages).

    python3 tools/bench/measure_cpu.py BUILD_DIR [SECONDS]

BUILD_DIR is a Windows build tree with the end-to-end targets built. There is no window
manager: the window is made active by giving it the X input focus, inactive by giving the focus
to another X client (xlogo). Not a test: it prints the
share of one core that the main thread used over SECONDS (default 5) in each state.
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))

import harness  # noqa: E402

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def main_thread_seconds(pid):
    """User and system time of the process's first thread, which runs WinMain under Wine."""
    with open("/proc/%d/task/%d/stat" % (pid, pid)) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def x_window(display, *search):
    return display.run("xdotool", "search", "--sync", "--onlyvisible", *search).split()[0].decode()


def share(pid, seconds):
    start, used = time.monotonic(), main_thread_seconds(pid)
    time.sleep(seconds)
    return (main_thread_seconds(pid) - used) / (time.monotonic() - start)


def main():
    harness.use_build_tree(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 5.0
    display = harness.Display()
    session = harness.Session(display, "measure_cpu", "cpu")
    try:
        session.start()
        x, y, width, height = session.main_window().client()
        # wine execs its loader in the same process: the Popen's pid is the program's.
        pid = session.process.pid
        display.xdotool("mousemove", str(x + width // 2), str(y + height // 2))
        display.xdotool("windowfocus", "--sync", x_window(display, "--name", "Quorix"))
        time.sleep(1)
        active = share(pid, seconds)
        other = subprocess.Popen(["xlogo", "-geometry", "100x100+1150+900"], env=dict(os.environ, DISPLAY=display.name),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            display.xdotool("mousemove", "1200", "950")
            display.xdotool("windowfocus", "--sync", x_window(display, "--class", "xlogo"))
            time.sleep(1)
            inactive = share(pid, seconds)
        finally:
            other.terminate()
            other.wait()
        print("main thread CPU: active %.1f %% of a core, inactive %.1f %% (over %.0f s each)"
              % (100 * active, 100 * inactive, seconds))
    finally:
        session.close()
        display.close()


if __name__ == "__main__":
    main()
