"""What the end-to-end tests know of Quorix: its commands, texts and settings, and a test case
base that runs one Quorix per test in a session of its own."""

import os
import re
import unittest

import harness
from harness import CAPTION, wait_until

# Menu and accelerator commands.
OPEN_ROM = 40007
SAVE_STATE = 40020
LOAD_STATE = 40021
EXIT = 40002
PAUSE = 40003
SOUND = 40011
RESET = 40006
DEBUGGER = 40005
OPTIONS = 40010
INFO = 40009

# Titles of the file dialogs.
ROM_DIALOG = b"Rom \xf6ffnen"
SAVE_DIALOG = b"Spielstand speichern"
LOAD_DIALOG = b"Spielstand laden"


def _state_layout_size(name):
    """A size of the save-state file from the tests' table of its layout (tests/support/StateFileLayout.h)."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "StateFileLayout.h")
    with open(path, encoding="utf-8") as header:
        found = re.search(r"constexpr size_t %s = (\d+);" % name, header.read())
    if found is None:
        raise RuntimeError("no %s in %s" % (name, path))
    return int(found.group(1))


# The save-state file: the magic, then the machine's fields.
STATE_FILE_SIZE = _state_layout_size("FILE_SIZE")
STATE_MAGIC_SIZE = _state_layout_size("MAGIC_SIZE")

# The machine block after them, where the machine is not Quorix's own: its parts from BLOCK_PARTS, and
# in the part RULE the offsets of the speed and the source's name (from the block's start).
BLOCK_PARTS = _state_layout_size("RULE_TAG_AT")
RULE_PART = _state_layout_size("RULE_RULES_AT")
RULE_SPEED = _state_layout_size("RULE_SPEED_AT")
RULE_NAME_SIZE = _state_layout_size("RULE_NAME_SIZE_AT")


def machine_block(state):
    """The machine block of a save-state file: {tag: the part's bytes}, and the speed and the source's
    name of its part RULE."""
    block = state[STATE_FILE_SIZE:]
    parts = {}
    at = BLOCK_PARTS
    while at + 8 <= len(block):
        length = int.from_bytes(block[at + 4:at + 8], "little")
        parts[block[at:at + 4]] = block[at + 8:at + 8 + length]
        at += 8 + length
    rule = parts[b"RULE"]
    speed = int.from_bytes(rule[RULE_SPEED - RULE_PART:RULE_SPEED - RULE_PART + 4], "little")
    size = rule[RULE_NAME_SIZE - RULE_PART]
    name = rule[RULE_NAME_SIZE - RULE_PART + 1:RULE_NAME_SIZE - RULE_PART + 1 + size]
    return parts, speed, name


WHITE = (255, 255, 255)
BLACK = (0, 0, 0)

# The settings in file order, with their defaults.
DEFAULT_SETTINGS = [
    ("Config", [("sound", "1"), ("opcodesPerTick", "15"), ("backColorR", "0"), ("backColorG", "0"),
                ("backColorB", "0"), ("pixelColorR", "255"), ("pixelColorG", "255"), ("pixelColorB", "255")]),
    ("Input", [("key0", "82"), ("key1", "79"), ("key2", "80"), ("key3", "81"), ("key4", "75"), ("key5", "76"),
               ("key6", "77"), ("key7", "71"), ("key8", "72"), ("key9", "73"), ("keyA", "53"), ("keyB", "55"),
               ("keyC", "74"), ("keyD", "78"), ("keyE", "28"), ("keyF", "83")]),
]

# The labels of the options dialog's sixteen key buttons with the default bindings.
DEFAULT_KEY_LABELS = [
    b"Taste 0: Einfg. / Keypad 0", b"Taste 1: Ende / Keypad 1", b"Taste 2: Runter / Keypad 2",
    b"Taste 3: Bild runter / Keypad 3", b"Taste 4: Links / Keypad 4", b"Taste 5: Keypad 5",
    b"Taste 6: Rechts / Keypad 6", b"Taste 7: Pos1 / Keypad 7", b"Taste 8: Hoch / Keypad 8",
    b"Taste 9: Bild hoch / Keypad 9", b"Taste A: - / Keypad /", b"Taste B: Keypad *", b"Taste C: Keypad -",
    b"Taste D: Keypad +", b"Taste E: Enter", b"Taste F: Entfernen",
]


def register_lines(values=(), index=0):
    """The debugger's register list; values maps register numbers to nonzero values."""
    values = dict(values)
    return [b"v%x    = 0x%02x" % (i, values.get(i, 0)) for i in range(16)] + [b"index = 0x%04x" % index]


def settings(**changes):
    """The settings file with the defaults and the given changes (values as text or bytes)."""
    sections = []
    for name, entries in DEFAULT_SETTINGS:
        sections.append((name, [(key, changes.pop(key, value)) for key, value in entries]))
    if changes:
        raise KeyError("no such settings: %s" % ", ".join(changes))
    return sections


def with_platform(entries, **changes):
    """The default settings with the changes, and a [Platform] section of these entries between
    [Config] and [Input], as text for write_ini."""
    config, keys = settings(**changes)
    return [config, ("Platform", entries), keys]


def titled(name):
    """The main window's title after a file of this name was loaded or saved."""
    return CAPTION + b" - [" + name + b"]"


class QuorixTestCase(unittest.TestCase):
    """One Quorix per test: self.session (not started), and the display of the module (opened by
    open_display)."""

    display = None

    def setUp(self):
        self.new_session(self.id().split(".")[-1])

    def new_session(self, name):
        """A fresh session (for the next case of a table): the current one is closed."""
        if getattr(self, "session", None) is not None:
            self.session.close()
        self.session = harness.Session(self.display, self.__class__.__module__, name.replace(" ", "_"))
        self.addCleanup(self.session.close)
        return self.session

    # -- start and files

    def start(self, ini=None):
        """Starts Quorix (with this settings file, if any) and returns its main window."""
        if ini is not None:
            self.session.write_ini(ini)
        self.session.start()
        self.window = self.session.main_window()
        return self.window

    def rom(self, name, content):
        return self.session.file(name, content)

    def title(self):
        return self.window.caption()

    def wait_title(self, expected):
        wait_until(lambda: self.title() == expected, "the title %r (now %r)" % (expected, self.title()))

    def menu_item(self, identifier):
        return self.window.menu().item(identifier)

    # -- commands through the menu, files through the dialogs

    def load_rom(self, path, title=True):
        """Opens a program image through Datei / ROM öffnen; by default waits for its title."""
        self.window.command(OPEN_ROM)
        self.session.choose_file(ROM_DIALOG, path)
        if title:
            self.wait_title(titled(os.path.basename(path).encode()))

    def save_state(self, path):
        self.window.command(SAVE_STATE)
        self.session.choose_file(SAVE_DIALOG, path, confirm=harness.IDYES)
        self.wait_title(titled(os.path.basename(path).encode()))

    def load_state(self, path, confirm=None):
        self.window.command(LOAD_STATE)
        self.session.choose_file(LOAD_DIALOG, path, confirm=confirm)

    def wait_warning(self, text):
        """Waits for a warning box of Quorix, checks its caption and text, and closes it."""
        box = self.session.wait_box(CAPTION)
        self.assertEqual(box.text, text, box)
        self.session.dismiss(box)

    # -- the screen

    def picture(self, columns=64, rows=32, pixel=WHITE, back=BLACK):
        """The client area as a grid once every cell is in one of the two colours."""
        return self.session.painted_picture(columns, rows, pixel, back)

    def wait_picture(self, expected, pixel=WHITE, back=BLACK):
        self.session.wait_picture(expected, pixel, back)

    def lit_cells(self):
        return self.picture().lit()


def open_display():
    """A test module's set-up (setUpModule = quorix.open_display): an X server of its own, which
    every case of the module shares as QuorixTestCase.display. Returns it."""
    QuorixTestCase.display = harness.Display()
    return QuorixTestCase.display


def close_display():
    """A test module's tear-down (tearDownModule = quorix.close_display)."""
    if QuorixTestCase.display is not None:
        QuorixTestCase.display.close()
        QuorixTestCase.display = None
