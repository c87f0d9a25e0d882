"""End-to-end harness: runs a Windows program under Wine on a virtual X server and drives and reads
it as a user would.

One `Display` (an Xvfb of its own) serves a test module; every `Session` gets a fresh directory
with its own Wine prefix (copied from a base prefix), its own copy of the executable, its own
settings file and an ALSA file device of its own, and ends everything it started.

Paths come from the environment that CTest sets: QUORIX_E2E_EXE, QUORIX_E2E_PROBE,
QUORIX_E2E_DRIVER, QUORIX_E2E_BASE_PREFIX, QUORIX_E2E_WORK.
"""

import array
import cmath
import ctypes
import math
import os
import re
import resource
import shutil
import signal
import struct
import subprocess
import sys
import time



def shown_version():
    """The version as the programs show it: major.minor of project(VERSION) in the top
    CMakeLists.txt, which the build hands to the programs."""
    top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "CMakeLists.txt")
    with open(top, encoding="utf-8") as file:
        match = re.search(r"^project\(\w+ VERSION (\d+)\.(\d+)", file.read(), re.MULTILINE)
    if match is None:
        raise RuntimeError("no project(VERSION) in %s" % top)
    return "%s.%s" % match.groups()


CAPTION = b"Quorix-Emulator v" + shown_version().encode()

WM_NULL = 0x0000
WM_SETTEXT = 0x000C
WM_CLOSE = 0x0010
WM_ACTIVATE = 0x0006
WM_KEYDOWN = 0x0100
WM_KEYUP = 0x0101
WM_COMMAND = 0x0111
BM_CLICK = 0x00F5

MF_GRAYED = 0x01
MF_DISABLED = 0x02
MF_CHECKED = 0x08

IDOK = 1
IDCANCEL = 2
IDYES = 6
IDNO = 7

# Control of the explorer-style file dialog that takes the file name.
FILE_NAME_BOX = 1148

# Conditions are polled at this interval until they hold or their time runs out. The limits are
# generous because a loaded two-core machine runs several Wine programs at once.
POLL = 0.05
TIMEOUT = 30.0

# Sound that is written after the program started a beep, before the file is searched for it: two
# seconds of the mix (48000 frames of 8 bytes a second). Wine writes the mix faster than real time
# into the file device, so this takes well under two seconds.
SOUND_SETTLE = 2 * 48000 * 8

WINE_ENV = {"WINEARCH": "win32", "WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d"}


class HarnessError(AssertionError):
    """A condition of the test did not come about (a failure, not an error of the harness)."""


def env_path(name):
    value = os.environ.get(name)
    if not value:
        raise RuntimeError("%s is not set (the end-to-end tests run through CTest)" % name)
    return value


def use_build_tree(build):
    """For a script run by hand: the paths that CTest would set, taken from a Windows build tree
    with the end-to-end targets built; makes the base prefix if there is none."""
    build = os.path.abspath(build)
    e2e = os.path.join(build, "tests", "e2e")
    os.environ.setdefault("QUORIX_E2E_EXE", os.path.join(build, "emulator", "shell", "Quorix.exe"))
    os.environ.setdefault("QUORIX_E2E_DRIVER", os.path.join(e2e, "quorix_e2e_driver.exe"))
    os.environ.setdefault("QUORIX_E2E_BASE_PREFIX", os.path.join(e2e, "base-prefix"))
    os.environ.setdefault("QUORIX_E2E_WORK", os.path.join(e2e, "work"))
    # The runtime folder that CTest gives the Windows tests: without one, Wine's sound client
    # makes a folder in /tmp at every start.
    if not os.environ.get("XDG_RUNTIME_DIR"):
        os.environ["XDG_RUNTIME_DIR"] = os.path.join(build, "runtime")
        os.makedirs(os.environ["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    make_base_prefix(os.environ["QUORIX_E2E_BASE_PREFIX"], [os.path.basename(os.environ["QUORIX_E2E_EXE"])])


def _die_with_parent():
    # A child started by the harness ends when the harness itself dies (CTest's timeout kill).
    libc = ctypes.CDLL(None, use_errno=True)
    PR_SET_PDEATHSIG = 1
    libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def wait_until(condition, what, timeout=TIMEOUT):
    """Polls condition() until it returns a true value, which is returned; fails after timeout."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = condition()
            if value:
                return value
        except HarnessError as error:
            last_error = error
        if time.monotonic() > deadline:
            detail = " (last: %s)" % last_error if last_error else ""
            raise HarnessError("timed out after %.0f s waiting for %s%s" % (timeout, what, detail))
        time.sleep(POLL)


def windows_path(path):
    """The Wine path of a Unix path (drive Z: is the Unix root)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


# ---------------------------------------------------------------------------------------------
# X server

class Display:
    """An Xvfb of its own on a free display number."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=_die_with_parent)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip().isdigit():
            self.close()
            raise RuntimeError("Xvfb did not report a display number")
        self.name = ":" + number.strip().decode()

    def run(self, *args):
        return subprocess.run(list(args), env=dict(os.environ, DISPLAY=self.name), check=True,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30).stdout

    def xdotool(self, *args):
        self.run("xdotool", *args)

    def screenshot(self):
        return Screenshot(self.run("xwd", "-root", "-silent"))

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


class Screenshot:
    """An XWD image (ZPixmap, 24 or 32 bits per pixel) of the whole screen."""

    def __init__(self, data):
        fields = struct.unpack(">25I", data[:100])
        header_size, _, pixmap_format, _, width, height = fields[:6]
        byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
        self.masks = fields[14:17]
        colormap_entries = fields[19]  # ncolors: the entries stored in the file
        if pixmap_format != 2 or bits_per_pixel not in (24, 32):
            raise RuntimeError("unexpected XWD format %d, %d bits" % (pixmap_format, bits_per_pixel))
        self.width, self.height = width, height
        self.bytes_per_pixel = bits_per_pixel // 8
        self.stride = bytes_per_line
        self.little = byte_order == 0
        self.pixels = memoryview(data)[header_size + 12 * colormap_entries:]
        self.shifts = [(mask & -mask).bit_length() - 1 for mask in self.masks]

    def pixel(self, x, y):
        at = y * self.stride + x * self.bytes_per_pixel
        raw = bytes(self.pixels[at:at + self.bytes_per_pixel])
        value = int.from_bytes(raw, "little" if self.little else "big")
        return tuple((value & mask) >> shift for mask, shift in zip(self.masks, self.shifts))

    def colours(self, left, top, width, height):
        """The set of colours in a rectangle."""
        found = set()
        for y in range(top, top + height):
            row = y * self.stride
            for x in range(left, left + width):
                at = row + x * self.bytes_per_pixel
                found.add(bytes(self.pixels[at:at + self.bytes_per_pixel]))
        return {tuple((int.from_bytes(raw, "little" if self.little else "big") & mask) >> shift
                      for mask, shift in zip(self.masks, self.shifts)) for raw in found}


# ---------------------------------------------------------------------------------------------
# Pictures of the machine's display

class Picture:
    """A grid of cells as rows of '#' (lit) and '.' (dark); '?' marks a cell of another colour."""

    def __init__(self, columns, rows, text=None):
        self.columns, self.rows = columns, rows
        self.cells = [["."] * columns for _ in range(rows)]
        if text is not None:
            self.paint(0, 0, text)

    def paint_cells(self, x, y, text):
        """Copies every cell but the '.' ones of a picture in rows of text to column x, row y."""
        lines = [line.strip() for line in text.strip().splitlines()]
        for dy, line in enumerate(lines):
            for dx, cell in enumerate(line):
                if cell != ".":
                    self.cells[(y + dy) % self.rows][(x + dx) % self.columns] = cell
        return self

    def paint(self, x, y, text):
        """Copies the '#' cells of a picture in rows of text to column x, row y (wrapping)."""
        lines = [line.strip() for line in text.strip().splitlines()]
        for dy, line in enumerate(lines):
            for dx, cell in enumerate(line):
                if cell == "#":
                    self.cells[(y + dy) % self.rows][(x + dx) % self.columns] = "#"
        return self

    def lit(self):
        return sum(row.count("#") for row in self.cells)

    def foreign(self):
        """The number of cells in neither colour."""
        return sum(row.count("?") for row in self.cells)

    def __eq__(self, other):
        return isinstance(other, Picture) and self.cells == other.cells

    def __str__(self):
        return "\n".join("".join(row) for row in self.cells)

    def __repr__(self):
        return "Picture(%dx%d)\n%s" % (self.columns, self.rows, self)


def glyph(rows):
    """The picture of packed sprite bytes (leftmost pixel in bit 7) as text."""
    return "\n".join("".join("#" if byte & (0x80 >> bit) else "." for bit in range(8)).rstrip(".") or "."
                     for byte in rows)


def read_cells(shot, origin, columns, rows, cell_of):
    """Samples the centre of each cell of a grid that fills the 640 x 480 client area; cell_of
    names the cell of a colour."""
    width, height = 640 / columns, 480 / rows
    picture = Picture(columns, rows)
    for r in range(rows):
        y = origin[1] + int(r * height + height / 2)
        for c in range(columns):
            picture.cells[r][c] = cell_of(shot.pixel(origin[0] + int(c * width + width / 2), y))
    return picture


def read_grid(shot, origin, columns, rows, pixel, back):
    return read_cells(shot, origin, columns, rows,
                      lambda colour: "#" if colour == pixel else "." if colour == back else "?")


# The cells of a picture in colours: the colour index ('.' the background, then 1, 2, 3).
COLOUR_CELLS = ".123"


def read_colour_grid(shot, origin, columns, rows, palette):
    """The grid as colour indices, palette being the colours of the indices 0, 1, ...; '?' for a cell
    in none of them."""
    return read_cells(shot, origin, columns, rows,
                      lambda colour: COLOUR_CELLS[palette.index(colour)] if colour in palette else "?")


# ---------------------------------------------------------------------------------------------
# Files

def write_ini(path, sections):
    """Writes a settings file: sections is a list of (name, [(key, value), ...]); values are bytes
    or text, written unchanged (CR LF line ends)."""
    out = b""
    for name, entries in sections:
        out += b"[" + name.encode() + b"]\r\n"
        for key, value in entries:
            out += key.encode() + b"=" + (value if isinstance(value, bytes) else str(value).encode()) + b"\r\n"
    with open(path, "wb") as file:
        file.write(out)


def read_ini(path):
    """Reads a settings file as an ordered list of (section, [(key, value), ...]), all bytes."""
    sections = []
    with open(path, "rb") as file:
        for line in file.read().splitlines():
            line = line.strip()
            if line.startswith(b"[") and line.endswith(b"]"):
                sections.append((line[1:-1], []))
            elif b"=" in line and sections:
                key, value = line.split(b"=", 1)
                sections[-1][1].append((key, value))
    return sections


class Sound:
    """The streaming WAVE file that Wine's mix goes to: 48000 Hz, 2 channels, 32-bit signed
    samples; its length fields stay 0, so the data runs to the end of the file."""

    def __init__(self, path):
        with open(path, "rb") as file:
            data = file.read()
        if data[:4] != b"RIFF" or data[8:12] != b"WAVE" or data[12:16] != b"fmt ":
            raise HarnessError("%s is not a WAVE file" % path)
        fmt_size = struct.unpack("<I", data[16:20])[0]
        tag, self.channels, self.rate, _, block, self.bits = struct.unpack("<HHIIHH", data[20:36])
        at = 20 + fmt_size
        if data[at:at + 4] != b"data" or tag != 1 or self.bits != 32:
            raise HarnessError("unexpected WAVE layout in %s" % path)
        samples = data[at + 8:]
        samples = samples[:len(samples) - len(samples) % block]
        frames = array.array("i")
        frames.frombytes(samples)
        if sys.byteorder != "little":
            frames.byteswap()
        self.left = frames[::self.channels]

    def bursts(self, threshold=0.02, gap=0.01):
        """Stretches of sound: (start, length) in seconds, of samples louder than threshold (of
        full scale); quieter gaps shorter than gap seconds do not split a stretch."""
        level = int(threshold * 2 ** 31)
        samples = self.left
        block = 240

        def loud(index):
            return samples[index] > level or samples[index] < -level

        # Blocks with a loud sample first (max and min run at C speed), then their exact edges.
        loud_blocks = [b for b in range(0, len(samples), block)
                       if max(samples[b:b + block]) > level or min(samples[b:b + block]) < -level]
        found = []
        for b in loud_blocks:
            first = next(i for i in range(b, min(b + block, len(samples))) if loud(i))
            last = next(i for i in range(min(b + block, len(samples)) - 1, b - 1, -1) if loud(i))
            if found and first - found[-1][1] <= gap * self.rate:
                found[-1][1] = last
            else:
                found.append([first, last])
        return [(first / self.rate, (last - first + 1) / self.rate) for first, last in found]

    def frequency(self, start, length):
        """Fundamental of a stretch, from the median distance of its rising crossings of its mean:
        the resampled edges of a square-like tone show short glitches that a count would take for
        extra periods."""
        first, count = int(start * self.rate), int(length * self.rate)
        part = self.left[first:first + count]
        mean = sum(part) / len(part)
        rising = [i for i in range(1, len(part)) if part[i - 1] < mean <= part[i]]
        periods = sorted(b - a for a, b in zip(rising, rising[1:]))
        if not periods:
            return 0.0
        return self.rate / periods[len(periods) // 2]


    def amplitude(self, start, length, frequency, step=4):
        """The amplitude of the component at the frequency in a stretch (seconds), of full scale: one
        DFT term, the mean taken off, of every step-th sample (at 48000 Hz, every 4th keeps the
        tones of the programs, below 2000 Hz, and takes a quarter of the time)."""
        first, count = int(start * self.rate), int(length * self.rate)
        part = self.left[first:first + count:step]
        mean = sum(part) / len(part)
        turn = cmath.exp(2j * math.pi * frequency * step / self.rate)
        phase, total = 1 + 0j, 0j
        for sample in part:
            total += (sample - mean) * phase
            phase *= turn
        return 2 * abs(total) / len(part) / 2 ** 31

    def fundamental(self, start, length, low=100, high=2000):
        """The frequency of a stretch's strongest component from low to high: in steps of 10 Hz, then
        of 1 Hz around the best of them."""
        coarse = max(range(low, high + 1, 10), key=lambda f: self.amplitude(start, length, f))
        return max(range(coarse - 10, coarse + 11), key=lambda f: self.amplitude(start, length, f))


def frames_in_file(path):
    """Bytes of sound data so far (the file grows while the program runs)."""
    try:
        return os.path.getsize(path)
    except OSError:
        return 0


# ---------------------------------------------------------------------------------------------
# Wine

def _wine_env(prefix, display=None, home=None):
    env = dict(os.environ, WINEPREFIX=prefix, **WINE_ENV)
    env.pop("DISPLAY", None)
    if display:
        env["DISPLAY"] = display
    if home:
        env["HOME"] = home
    return env


def _unmanaged_key(program):
    return "Software\\Wine\\AppDefaults\\%s\\X11 Driver" % program


def _unmanaged(prefix, program):
    """Whether the prefix's registry leaves the program's windows unmanaged."""
    try:
        with open(os.path.join(prefix, "user.reg"), encoding="utf-8", errors="replace") as file:
            registry = file.read().lower()
    except OSError:
        return False
    return "[" + _unmanaged_key(program).replace("\\", "\\\\").lower() + "]" in registry


def make_base_prefix(prefix, programs=()):
    """Creates the 32-bit prefix that every session copies (about 6 s), unless it exists, and
    leaves the windows of the given programs (executable names) unmanaged: with no window manager
    on the display, Wine waits about two seconds for one at every hide of a managed window (each
    dialog or box that closes). The prefix gets the fonts of the dialog templates."""
    if not os.path.exists(os.path.join(prefix, "system.reg")):
        partial = prefix + ".partial"
        shutil.rmtree(partial, ignore_errors=True)
        os.makedirs(os.path.dirname(partial), exist_ok=True)
        env = _wine_env(partial)
        subprocess.run(["wineboot", "-i"], env=env, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=300)
        _unmanage(partial, programs)
        os.rename(partial, prefix)
    else:
        # A prefix made before a program was on the list.
        _unmanage(prefix, [program for program in programs if not _unmanaged(prefix, program)])
    # The fonts of the dialog templates (Tahoma, Fixedsys), as in the prefixes of run.sh.
    subprocess.run([os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake", "wine-fonts.sh"),
                    prefix], check=True, timeout=60)


def _unmanage(prefix, programs):
    env = _wine_env(prefix)
    for program in programs:
        subprocess.run(["wine", "reg", "add", "HKCU\\" + _unmanaged_key(program), "/v", "Managed", "/d", "N",
                        "/f"], env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=300)
    # The registry is on disk once the prefix's wineserver has ended.
    subprocess.run(["wineserver", "-w"], env=env, check=True, timeout=300)
    missing = [program for program in programs if not _unmanaged(prefix, program)]
    if missing:
        raise RuntimeError("%s: not marked unmanaged in %s" % (", ".join(missing), prefix))


def manage(prefix, program):
    """Gives the program's windows back to the window manager in this prefix (Wine's default):
    removes the entry that make_base_prefix wrote. The registry is a text file while no wineserver
    of the prefix runs."""
    path = os.path.join(prefix, "user.reg")
    with open(path, encoding="utf-8") as file:
        blocks = file.read().split("\n\n")
    header = "[" + _unmanaged_key(program).replace("\\", "\\\\").lower() + "]"
    kept = [block for block in blocks if not block.lower().startswith(header)]
    with open(path, "w", encoding="utf-8") as file:
        file.write("\n\n".join(kept))
    if _unmanaged(prefix, program):
        raise RuntimeError("%s: still unmanaged in %s" % (program, prefix))


def copy_prefix(base, prefix):
    """A prefix of the session's own. The Windows system files are hard links (Wine only reads
    them); everything else, the registry included, is copied."""
    system = os.path.join("drive_c", "windows", "system32")

    def ignore(directory, names):
        return ["system32"] if os.path.abspath(directory) == os.path.abspath(os.path.join(base, "drive_c",
                                                                                           "windows")) else []

    shutil.copytree(base, prefix, symlinks=True, ignore=ignore)
    subprocess.run(["cp", "-al", os.path.join(base, system), os.path.join(prefix, system)], check=True)


class DriverError(HarnessError):
    pass


class Driver:
    """The Win32 test driver (driver/QuorixDriver.cpp), running in the session's prefix."""

    def __init__(self, executable, env, log):
        self.process = subprocess.Popen(["wine", executable], env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=log, preexec_fn=_die_with_parent)

    def call(self, *words):
        line = " ".join(str(word) for word in words) + "\n"
        try:
            self.process.stdin.write(line.encode())
            self.process.stdin.flush()
            answer = self.process.stdout.readline().decode().rstrip("\r\n")
        except (BrokenPipeError, OSError) as error:
            raise DriverError("driver gone: %s" % error)
        if not answer:
            raise DriverError("driver ended at: %s" % line.strip())
        if answer.startswith("err"):
            raise DriverError("%s: %s" % (line.strip(), answer[4:]))
        values = answer.split()[1:]
        return values

    def records(self, *words):
        values = self.call(*words)
        count = int(values[0], 16)
        lines = [self.process.stdout.readline().decode().rstrip("\r\n") for _ in range(count)]
        return values[1:], lines

    def close(self):
        if self.process.poll() is None:
            try:
                self.call("quit")
            except HarnessError:
                pass
        try:
            self.process.stdin.close()
        except OSError:
            pass
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.process.stdout.close()


def hexed(text):
    if isinstance(text, str):
        text = text.encode("cp1252")
    return text.hex() if text else "-"


def unhexed(text):
    return b"" if text == "-" else bytes.fromhex(text)


class Window:
    """A window of the program under test, seen through the driver."""

    def __init__(self, session, handle):
        self.session, self.handle = session, handle

    def __repr__(self):
        return "Window(%s)" % self.handle

    @property
    def driver(self):
        return self.session.driver

    def alive(self):
        return self.driver.call("alive", self.handle)[0] == "1"

    def visible(self):
        return self.driver.call("alive", self.handle)[1] == "1"

    def enabled(self):
        return self.driver.call("alive", self.handle)[2] == "1"

    def caption(self):
        return unhexed(self.driver.call("caption", self.handle)[0])

    def text(self):
        return unhexed(self.driver.call("text", self.handle)[0])

    def class_name(self):
        return unhexed(self.driver.call("class", self.handle)[0])

    def post(self, message, wparam=0, lparam=0):
        self.driver.call("post", self.handle, message, wparam, lparam)

    def send(self, message, wparam=0, lparam=0):
        return int(self.driver.call("send", self.handle, message, wparam, lparam)[0], 16)

    def set_text(self, text):
        self.driver.call("settext", self.handle, hexed(text))

    def command(self, identifier):
        self.post(WM_COMMAND, identifier, 0)

    def key(self, scan_code, down=True):
        """Posts a key message with the scan code in bits 16-23, as the keyboard would send it."""
        if down:
            self.post(WM_KEYDOWN, 0, 1 | scan_code << 16)
        else:
            self.post(WM_KEYUP, 0, 1 | scan_code << 16 | 0xC0000000)

    def press(self, scan_code):
        self.key(scan_code, True)
        self.key(scan_code, False)

    def client(self):
        """Screen position and size of the client area: (x, y, width, height)."""
        values = [int(v) for v in self.driver.call("rect", self.handle)]
        return tuple(values[4:8])

    def move(self, x, y):
        """Moves a top-level window to this screen position (its size stays)."""
        self.driver.call("move", self.handle, x, y)

    def rect(self):
        """Screen rectangle of the whole window: (left, top, right, bottom)."""
        return tuple(int(v) for v in self.driver.call("rect", self.handle)[:4])

    def controls(self):
        """Child controls as a list of Control records."""
        _, lines = self.driver.records("children", self.handle)
        return [Control(self.session, line) for line in lines]

    def control(self, identifier, kind=None):
        """A control by its id (and class): a direct child of this window before a deeper one,
        since dialogs may carry the same id in a nested control (the file dialog's list has id 1)."""
        found = [c for c in self.controls()
                 if c.id == identifier and (kind is None or c.kind.lower() == kind.lower())]
        found.sort(key=lambda c: c.parent != self.handle)
        if not found:
            raise HarnessError("%r has no control %d %s" % (self, identifier, kind or ""))
        return found[0]

    def click(self, identifier):
        """Presses a button of a dialog (posted: the press may open a box of its own)."""
        self.control(identifier, b"Button").post(BM_CLICK)

    def menu(self):
        return Menu(self.driver.records("menu", self.handle)[1])

    def font(self):
        """The font the window draws with, read inside the program (WM_GETFONT)."""
        return Font(*self.driver.call("font", self.handle))

    def list_box(self, identifier):
        return self.control(identifier).lines()


class Control(Window):
    def __init__(self, session, line):
        handle, identifier, style, visible, enabled, parent, class_name, text = line.split(" ")
        super().__init__(session, handle)
        self.id = int(identifier, 16)
        self.style = int(style, 16)
        self.shown = visible == "1"
        self.active = enabled == "1"
        self.parent = parent
        self.kind = unhexed(class_name)
        self.label = unhexed(text)

    def __repr__(self):
        return "Control(%d %s %r)" % (self.id, self.kind.decode("cp1252"), self.label)

    def lines(self):
        """A list box: (lines, index of the selection or -1)."""
        summary, lines = self.driver.records("listbox", self.handle)
        return [unhexed(line) for line in lines], int(summary[1])

    def some_lines(self, first, last):
        """A list box's lines first to last - 1 (those it has of them): (count of its lines, those
        lines). For lists too long to read whole in time."""
        summary, lines = self.driver.records("listbox", self.handle, first, last)
        return int(summary[0], 16), [unhexed(line) for line in lines]


class Font:
    """A window's font: the face asked for, the family of the file chosen (empty for a raster
    font), text metrics, and the narrowest and widest of the printable ASCII characters."""

    TMPF_FIXED_PITCH = 0x01  # set for a font of variable pitch, despite its name

    def __init__(self, face, family, *numbers):
        self.face, self.family = unhexed(face), unhexed(family)
        (self.height, self.average_width, self.max_width, self.pitch_and_family, self.charset, self.narrowest,
         self.widest) = (int(number) for number in numbers)

    @property
    def monospaced(self):
        return not self.pitch_and_family & self.TMPF_FIXED_PITCH and self.narrowest == self.widest

    def __repr__(self):
        return "Font(%r, %r, height %d, widths %d-%d, pitch and family 0x%02x)" % (
            self.face, self.family, self.height, self.narrowest, self.widest, self.pitch_and_family)


class MenuItem:
    def __init__(self, popup, identifier, state, text):
        self.popup, self.id, self.state, self.text = popup, identifier, state, text

    @property
    def grayed(self):
        return bool(self.state & MF_GRAYED)

    @property
    def checked(self):
        return bool(self.state & MF_CHECKED)

    def __repr__(self):
        return "MenuItem(%d, %d, 0x%x, %r)" % (self.popup, self.id, self.state, self.text)


class Menu:
    """The menu bar as read in the program's own thread (GetMenu, GetSubMenu, GetMenuState)."""

    def __init__(self, lines):
        self.popups = []
        self.items = []
        for line in lines:
            words = line.split(" ")
            if words[0] == "P":
                self.popups.append(unhexed(words[2]))
            else:
                self.items.append(MenuItem(int(words[1], 16), int(words[2], 16), int(words[3], 16),
                                           unhexed(words[4])))

    def item(self, identifier):
        for item in self.items:
            if item.id == identifier:
                return item
        raise HarnessError("no menu item %d in %r" % (identifier, self.items))


class Box:
    """A message box or dialog of the program: its window, caption and static texts."""

    def __init__(self, window):
        self.window = window
        self.caption = window.caption()
        self.controls = window.controls()
        self.texts = [c.label for c in self.controls if c.kind.lower() == b"static" and c.label]

    @property
    def text(self):
        return b"\n".join(self.texts)

    def __repr__(self):
        return "Box(%r: %r)" % (self.caption, self.texts)


# ---------------------------------------------------------------------------------------------
# Sessions

class Session:
    """One run of a program: its own directory, prefix, settings file and sound file.

    Directory layout (under QUORIX_E2E_WORK/<suite>/<name>): program/ (the executable and its
    settings file), home/ (HOME, with the .asoundrc of the sound file), prefix/, sound.wav,
    files/ (the test's own files), and the logs."""

    def __init__(self, display, suite, name, executable=None, window_class=b"Quorix"):
        self.display = display
        self.window_class = window_class
        self.executable = executable or env_path("QUORIX_E2E_EXE")
        self.directory = os.path.join(env_path("QUORIX_E2E_WORK"), suite, name)
        shutil.rmtree(self.directory, ignore_errors=True)
        self.program_dir = os.path.join(self.directory, "program")
        self.home = os.path.join(self.directory, "home")
        self.prefix = os.path.join(self.directory, "prefix")
        self.files = os.path.join(self.directory, "files")
        self.sound_path = os.path.join(self.directory, "sound.wav")
        for path in (self.program_dir, self.home, self.files):
            os.makedirs(path)
        self.program = os.path.join(self.program_dir, os.path.basename(self.executable))
        shutil.copy(self.executable, self.program)
        with open(os.path.join(self.home, ".asoundrc"), "w") as file:
            file.write('pcm.!default { type file; slave.pcm "null"; file "%s"; format "wav" }\n'
                       % self.sound_path)
        self.env = _wine_env(self.prefix, display.name, self.home)
        # Whether the program's windows are left to a window manager (set before start).
        self.managed = False
        # A file size limit of the program's processes in bytes, with SIGXFSZ ignored, so that
        # a write past it fails as on a full disk (set before start); None: no limit.
        self.file_size_limit = None
        self.process = None
        self.driver = None
        self._main = None
        self.logs = []

    # -- files of the session

    @property
    def ini_path(self):
        return os.path.join(self.program_dir, "quorix.ini")

    def write_ini(self, sections):
        write_ini(self.ini_path, sections)

    def read_ini(self):
        """The settings file as read_ini gives it, or None while there is none."""
        return read_ini(self.ini_path) if os.path.exists(self.ini_path) else None

    def file(self, name, content):
        """Writes a file of the test into files/ and returns its path."""
        path = os.path.join(self.files, name)
        with open(path, "wb") as out:
            out.write(content)
        return path

    # -- running

    def _log(self, name):
        log = open(os.path.join(self.directory, name), "wb")
        self.logs.append(log)
        return log

    def start(self):
        """Starts the program and the driver in a prefix of the session's own."""
        copy_prefix(env_path("QUORIX_E2E_BASE_PREFIX"), self.prefix)
        if self.managed:
            manage(self.prefix, os.path.basename(self.program))
        limit = self.file_size_limit
        if limit is not None:
            # The limit is the program's alone: a wineserver that it started would inherit it,
            # and the server's shared memory and registry files would meet it too.
            subprocess.run(["wineserver", "-p"], env=self.env, check=True, timeout=60)

        def prepare():
            _die_with_parent()
            if limit is not None:
                signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                resource.setrlimit(resource.RLIMIT_FSIZE, (limit, resource.getrlimit(resource.RLIMIT_FSIZE)[1]))

        self.process = subprocess.Popen(["wine", self.program], cwd=self.program_dir, env=self.env,
                                        stdin=subprocess.DEVNULL, stdout=self._log("program.log"),
                                        stderr=subprocess.STDOUT, preexec_fn=prepare)
        self.driver = Driver(env_path("QUORIX_E2E_DRIVER"), self.env, self._log("driver.log"))
        return self

    def main_window(self, timeout=TIMEOUT):
        """The visible main window (found by its class)."""
        if self._main is None or not self._main.alive():
            def shown():
                handle = self.driver.call("find", hexed(self.window_class), "-")[0]
                if handle == "0":
                    self.check_running()
                    return None
                window = Window(self, handle)
                return window if window.visible() else None
            self._main = wait_until(shown, "the main window", timeout)
        return self._main

    def running(self):
        return self.process is not None and self.process.poll() is None

    def check_running(self):
        if self.process is not None and self.process.poll() is not None:
            raise HarnessError("the program ended with exit code %d" % self.process.returncode)

    def processor_seconds(self):
        """Processor time that the program's process (all its threads) has used so far."""
        try:
            with open("/proc/%d/stat" % self.process.pid) as file:
                fields = file.read().rsplit(")", 1)[1].split()
        except OSError as error:
            raise HarnessError("no processor time of the program: %s" % error)
        # utime and stime, fields 14 and 15 of the line: 12 and 13 after the command's name.
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def exit_code(self, timeout=TIMEOUT):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError("the program did not end within %.0f s" % timeout)

    def top_windows(self):
        """Top-level windows of the program's process: (window, class, caption, visible)."""
        main = self._main
        _, lines = self.driver.records("top")
        found = []
        pid = None
        if main is not None and main.alive():
            pid = self.driver.call("process", main.handle)[0]
        for line in lines:
            handle, process, visible, enabled, owner, class_name, caption = line.split(" ")
            found.append((Window(self, handle), unhexed(class_name), unhexed(caption), visible == "1",
                          process))
        if pid is not None:
            found = [entry for entry in found if entry[4] == pid]
        return found

    def find_dialog(self, caption=None):
        """A visible dialog (#32770) of the program, by caption, or None."""
        for window, class_name, title, visible, _ in self.top_windows():
            if class_name == b"#32770" and visible and (caption is None or title == caption):
                return window
        return None

    def wait_dialog(self, caption=None, timeout=TIMEOUT):
        def found():
            self.check_running()
            return self.find_dialog(caption)
        return wait_until(found, "a dialog %r" % caption, timeout)

    def wait_box(self, caption=CAPTION, timeout=TIMEOUT):
        """Waits for a message box and returns it with its texts."""
        window = self.wait_dialog(caption, timeout)
        return wait_until(lambda: (lambda box: box if box.texts else None)(Box(window)),
                          "the text of the box %r" % caption, timeout)

    def dismiss(self, box, button=IDOK, what="the box"):
        """Presses a button of a box or dialog and waits until it is gone (see wait_gone)."""
        window = box.window if isinstance(box, Box) else box
        window.click(button)
        self.wait_gone(window, what)

    def wait_gone(self, window, what, check=None):
        """Waits until the box or dialog has ended. Under Wine the modal loop of one that has ended
        may sleep until its thread gets another message (a user's mouse move would be one): an
        empty message wakes it. check, if given, runs at each look, to fail on what must not show
        meanwhile."""
        def gone():
            if check is not None:
                check()
            if not window.alive():
                return True
            window.post(WM_NULL)
            return False
        wait_until(gone, "%s to close" % what)

    def choose_file(self, caption, path, confirm=None):
        """Fills in the file dialog with the given caption as a user would type the path, and
        accepts it. confirm: the button (IDYES/IDNO) that answers a question of the dialog, such
        as whether to create a file that does not exist; without it a question fails the test."""
        dialog = self.wait_dialog(caption)
        wait_until(lambda: any(c.id == FILE_NAME_BOX for c in dialog.controls()), "the file name box")
        dialog.control(FILE_NAME_BOX).set_text(windows_path(path))
        dialog.click(IDOK)

        def closed_or_asked():
            if not dialog.alive():
                return "closed"
            return self._question_of(dialog)
        outcome = wait_until(closed_or_asked, "the file dialog to close")
        if isinstance(outcome, Box):
            if confirm is None:
                raise HarnessError("the file dialog asks: %r" % outcome)
            self.dismiss(outcome, confirm)
            wait_until(lambda: not dialog.alive(), "the file dialog to close")

    def _question_of(self, dialog):
        for window, class_name, _, visible, _ in self.top_windows():
            if class_name == b"#32770" and visible and window.handle != dialog.handle:
                return Box(window)
        return None

    # -- reading the screen

    def screenshot(self):
        return self.display.screenshot()

    def _grid_origin(self):
        """The top left corner of the client area, which the grid of cells fills."""
        x, y, width, height = self.main_window().client()
        if (width, height) != (640, 480):
            raise HarnessError("client area is %d x %d, not 640 x 480" % (width, height))
        return x, y

    def picture(self, columns, rows, pixel, back, shot=None):
        """The client area as a grid of cells (64 x 32 or 128 x 64) in the two colours."""
        return read_grid(shot or self.screenshot(), self._grid_origin(), columns, rows, pixel, back)

    def painted_picture(self, columns, rows, pixel, back, timeout=TIMEOUT):
        """The client area as a grid once every cell is in one of the two colours. Where a dialog
        or box has just closed, the screen keeps its pixels until the program repaints there, which
        a busy machine does late; a cell that stays in another colour fails with the picture."""
        seen = [None]

        def painted():
            self.check_running()
            seen[0] = self.picture(columns, rows, pixel, back)
            return seen[0] if not seen[0].foreign() else None
        try:
            return wait_until(painted, "a picture in the two colours", timeout)
        except HarnessError:
            raise HarnessError("cells in neither colour stay on the screen:\n%s" % seen[0])

    def wait_picture(self, expected, pixel, back, timeout=TIMEOUT):
        """Waits until the client area shows the expected Picture; fails with the last one seen."""
        self._wait_grid(expected, lambda shot, origin: read_grid(shot, origin, expected.columns, expected.rows,
                                                                 pixel, back), "the picture", timeout)

    def wait_colour_picture(self, expected, palette, timeout=TIMEOUT):
        """Waits until the client area shows the expected Picture of colour indices (COLOUR_CELLS)
        in the palette's colours; fails with the last one seen."""
        self._wait_grid(expected, lambda shot, origin: read_colour_grid(shot, origin, expected.columns,
                                                                        expected.rows, palette),
                        "the picture in colours", timeout)

    def _wait_grid(self, expected, read, what, timeout):
        seen = [None]

        def shows():
            self.check_running()
            seen[0] = read(self.screenshot(), self._grid_origin())
            return seen[0] == expected
        try:
            wait_until(shows, what, timeout)
        except HarnessError:
            raise HarnessError("the screen does not show the expected picture.\nexpected:\n%s\nseen:\n%s"
                               % (expected, seen[0]))

    def client_colours(self, shot=None):
        x, y, width, height = self.main_window().client()
        return (shot or self.screenshot()).colours(x, y, width, height)

    # -- keys through the X server

    def x_keys(self, *keys):
        """Types keys through the X server (XTEST) into the main window: the pointer is moved into
        its client area first, so that the window has the keyboard focus."""
        x, y, width, height = self.main_window().client()
        self.display.xdotool("mousemove", str(x + width // 2), str(y + height // 2))
        for key in keys:
            self.display.xdotool("key", key)

    # -- sound

    def sound_bytes(self):
        return frames_in_file(self.sound_path)

    def sound(self):
        return Sound(self.sound_path)

    # -- ending

    def close(self):
        """Ends everything of the session: the driver, the program and the prefix's wineserver.
        May be called again."""
        if self.process is None:
            return
        try:
            if self.driver is not None:
                self.driver.close()
        finally:
            quiet = {"env": self.env, "stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL, "timeout": 60}
            subprocess.run(["wineserver", "-k"], **quiet)
            try:
                self.process.wait(20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
            subprocess.run(["wineserver", "-w"], **quiet)
            for log in self.logs:
                log.close()
            self.process = self.driver = self._main = None
            # The prefix is large; the rest of the directory stays for a look after a failure.
            shutil.rmtree(self.prefix, ignore_errors=True)


def main(argv):
    if len(argv) >= 3 and argv[1] == "make-base-prefix":
        make_base_prefix(argv[2], argv[3:])
        return 0
    print("usage: harness.py make-base-prefix DIRECTORY [UNMANAGED-PROGRAM.exe...]", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
