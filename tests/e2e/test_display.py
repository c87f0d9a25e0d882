"""The machine's display in the client area: both grids, cell by cell, in the configured colours."""

import unittest

import chip8
import quorix
from quorix import BLACK, WHITE, settings


setUpModule = quorix.open_display
tearDownModule = quorix.close_display


class DisplayTest(quorix.QuorixTestCase):
    # name, program, expected picture, settings file (None: none), pixel and background colour
    CASES = [
        ("64x32 defaults", chip8.PICTURE_64, chip8.EXPECTED_64, None, WHITE, BLACK),
        ("64x32 colours", chip8.PICTURE_64, chip8.EXPECTED_64,
         settings(pixelColorR="200", pixelColorG="100", pixelColorB="50",
                  backColorR="10", backColorG="20", backColorB="30"), (200, 100, 50), (10, 20, 30)),
        ("128x64 colours", chip8.PICTURE_128, chip8.EXPECTED_128,
         settings(pixelColorR="30", pixelColorG="140", pixelColorB="250",
                  backColorR="90", backColorG="60", backColorB="0"), (30, 140, 250), (90, 60, 0)),
    ]

    def test_pictures(self):
        for name, program, expected, ini, pixel, back in self.CASES:
            with self.subTest(name):
                self.new_session(name)
                self.start(ini)
                self.load_rom(self.rom("picture.ch8", program))
                self.session.wait_picture(expected, pixel, back)
                # Every pixel of the client area is in one of the two colours: the cells cover it.
                self.assertEqual(self.session.client_colours(), {pixel, back})


if __name__ == "__main__":
    unittest.main()
