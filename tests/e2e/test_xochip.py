"""XO-CHIP in the real Quorix.exe: a picture on both planes in the four colours of quorix.ini (and the
same program under the default platform as the classic machine draws it), a known XO-CHIP image over
3584 bytes from a plain start, the debugger's lists under xochip, an XO-CHIP game saved and resumed in a Quorix started anew, and an image made for a platform
that Quorix does not run, which is named once instead of warning at every unknown opcode."""

import os
import time
import unittest

import chip8
import quorix
from quorix import BLACK, WHITE, settings, titled, with_platform
from test_options import as_bytes

# Four colours told apart: background, pixel (plane 1), plane 2 and both planes.
BACK = (10, 20, 30)
PIXEL = (200, 100, 50)
PLANE2 = (30, 140, 250)
BLEND = (250, 250, 0)

# The defaults of the two plane colours (Settings.cpp), on the default black and white.
DEFAULT_PLANE2 = (170, 170, 170)
DEFAULT_BLEND = (85, 85, 85)

# XO_CHIP_LARGE's speed in the table.
KNOWN_SPEED = 100

# The scan code of keypad key 5 in the default bindings.
KEY_5 = 76

DISASSEMBLY = 1001
MEMORY_LIST = 1002


def colour_entries(name, rgb):
    return [(name + component, str(value)) for component, value in zip("RGB", rgb)]


def xochip_ini(platform=True):
    """The settings with the four colours, and [Platform] platform=xochip (or no section)."""
    config, keys = settings(**dict(colour_entries("backColor", BACK) + colour_entries("pixelColor", PIXEL)))
    config = (config[0], config[1] + colour_entries("plane2Color", PLANE2) + colour_entries("blendColor", BLEND))
    return [config, ("Platform", [("platform", "xochip")]), keys] if platform else [config, keys]


setUpModule = quorix.open_display
tearDownModule = quorix.close_display


class XoChipDisplayTest(quorix.QuorixTestCase):
    def test_both_planes_in_four_colours_and_the_classic_machine_as_ever(self):
        self.start(xochip_ini())
        self.load_rom(self.rom("planes.ch8", chip8.PLANES_64))
        self.session.wait_colour_picture(chip8.PLANES_64_COLOURS, [BACK, PIXEL, PLANE2, BLEND])
        self.assertEqual({BACK, PIXEL, PLANE2, BLEND}, self.session.client_colours())
        # The options dialog's OK writes the settings of its table, and leaves the plane colours
        # as the user wrote them.
        self.window.command(quorix.OPTIONS)
        self.session.dismiss(self.session.wait_dialog(b"Optionen"), what="the options dialog")
        self.assertEqual(as_bytes(xochip_ini()), self.session.read_ini())

        # The same program and colours under the default platform: a warning of FN01, and plane 1's
        # rows in the pixel colour, as the classic machine draws them.
        self.new_session("default platform")
        self.start(xochip_ini(platform=False))
        self.load_rom(self.rom("planes.ch8", chip8.PLANES_64), title=False)
        self.wait_warning(b"Opcode unknown (0xf301)!")
        self.wait_picture(chip8.PLANES_64_CLASSIC, PIXEL, BACK)
        self.assertEqual({BACK, PIXEL}, self.session.client_colours())


class XoChipKnownImageTest(quorix.QuorixTestCase):
    def test_from_a_plain_start_it_runs_on_xochip_at_its_speed_without_a_box(self):
        self.start(settings())
        # More than the classic machine takes, and listed for xochip at KNOWN_SPEED (the table's test
        # in tests/scripts checks the entry).
        self.assertGreater(len(chip8.XO_CHIP_LARGE), 3584)
        self.load_rom(self.rom("large.ch8", chip8.XO_CHIP_LARGE))
        self.session.wait_colour_picture(chip8.XO_CHIP_LARGE_COLOURS, [BLACK, WHITE, DEFAULT_PLANE2, DEFAULT_BLEND])
        self.assertIsNone(self.session.find_dialog())
        # The machine in force, as its state holds it: the source's rules and speed, and XO-CHIP's part.
        path = os.path.join(self.session.files, "large.qxs")
        self.save_state(path)
        with open(path, "rb") as file:
            parts, speed, name = quorix.machine_block(file.read())
        self.assertEqual((KNOWN_SPEED, b"quorix"), (speed, name))
        self.assertIn(b"XOCH", parts)


class XoChipDebuggerTest(quorix.QuorixTestCase):
    def test_the_default_plane_colours_and_the_lists_under_xochip(self):
        self.start(with_platform([("platform", "xochip")]))
        self.load_rom(self.rom("planes.ch8", chip8.PLANES_64))
        self.session.wait_colour_picture(chip8.PLANES_64_COLOURS, [BLACK, WHITE, DEFAULT_PLANE2, DEFAULT_BLEND])
        self.load_rom(self.rom("kept.ch8", chip8.KEPT_ABOVE_4K))
        self.window.command(quorix.DEBUGGER)
        dialog = self.session.wait_dialog(b"Disassembler")
        code, _ = dialog.list_box(DISASSEMBLY)
        self.assertEqual(b"Adresse: 0x020c = 0xf0001800, mvi 0x1800", code[6])
        self.assertEqual(b"Adresse: 0x0210 = 0x6007, mov v0,0x07", code[7])
        self.assertEqual(len(chip8.KEPT_ABOVE_4K) // 2 - 2, len(code))
        # The memory list has some 65000 lines: its first and its last are read.
        memory = dialog.control(MEMORY_LIST)
        count, first = memory.some_lines(0, 1)
        self.assertEqual(0x10000 - 0x200 - len(chip8.KEPT_ABOVE_4K), count)
        self.assertEqual([b"Adresse: 0x%04x = 0x00" % (0x200 + len(chip8.KEPT_ABOVE_4K))], first)
        self.assertEqual((count, [b"Adresse: 0xffff = 0x00"]), memory.some_lines(count - 1, count))
        self.session.dismiss(dialog, what="the debugger")


class XoChipStateTest(quorix.QuorixTestCase):
    def test_a_game_saved_resumes_in_a_quorix_started_anew(self):
        palette = [BACK, PIXEL, PLANE2, BLEND]
        self.start(xochip_ini())
        self.load_rom(self.rom("kept.ch8", chip8.KEPT_ABOVE_4K))
        self.session.wait_colour_picture(chip8.kept_above_4k_picture(), palette)
        path = os.path.join(self.session.files, "kept.qxs")
        self.save_state(path)
        with open(path, "rb") as file:
            state = file.read()

        # Started again without [Platform]: only the state tells the machine.
        self.new_session("started again")
        self.start(xochip_ini(platform=False))
        self.load_state(self.session.file("kept.qxs", state))
        self.wait_title(titled(b"kept.qxs"))
        self.session.wait_colour_picture(chip8.kept_above_4k_picture(), palette)
        self.window.press(KEY_5)
        self.session.wait_colour_picture(chip8.kept_above_4k_picture(7), palette)


class ForeignProgramTest(quorix.QuorixTestCase):
    def test_one_warning_names_the_platform(self):
        self.start(settings())
        self.load_rom(self.rom("foreign.ch8", chip8.FOREIGN_CHIP8X), title=False)
        self.wait_warning(b"Dieses Programm ist f\xfcr die Plattform CHIP-8X (chip8x) geschrieben, deren Befehle "
                          b"Quorix nicht ausf\xfchrt. Es l\xe4uft trotzdem; unbekannte Opcodes werden nicht gemeldet.")
        self.wait_title(titled(b"foreign.ch8"))
        self.wait_picture(chip8.FOREIGN_CHIP8X_PICTURE)
        # It runs into its unknown opcodes at every other instruction: half a second is thirty ticks
        # of them, and no box.
        time.sleep(0.5)
        self.assertIsNone(self.session.find_dialog())
        self.assertEqual(chip8.FOREIGN_CHIP8X_PICTURE, self.picture())


if __name__ == "__main__":
    unittest.main()
