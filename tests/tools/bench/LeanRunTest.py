"""lean_run's XO-CHIP machine on small programs written by hand: each runs one tick of 15
instructions and must end with the summary line worked out here, its display hash made from
the picture that the program draws (cells 1 plane 1, 2 plane 2, 3 both)."""
import os
import subprocess
import tempfile
import unittest

LEAN_RUN = os.environ["QUORIX_LEAN_RUN"]


def image(words, data=(), size=None):
    """The words from 0x200 on, then each (address, bytes) of data; size pads the image."""
    memory = bytearray(size or 0)
    for k, word in enumerate(words):
        memory[2 * k:2 * k + 2] = word.to_bytes(2, "big")
    for address, values in data:
        end = address - 0x200 + len(values)
        if len(memory) < end:
            memory.extend(bytes(end - len(memory)))
        memory[address - 0x200:end] = bytes(values)
    return bytes(memory)


def display_hash(cells):
    """FNV-1a over the 128 x 64 cells row by row; cells maps (column, row) to its byte."""
    value = 0xcbf29ce484222325
    for row in range(64):
        for column in range(128):
            value ^= cells.get((column, row), 0)
            value = (value * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return value


def summary(cells, mode="lo", halted=0, instructions=15, warnings=0):
    return "ticks=1 instructions=%d warnings=%d beeps=0 mode=%s halted=%d display=%016x\n" % (
        instructions, warnings, mode, halted, display_hash(cells))


CASES = {
    # Both planes take a row each from I, I + 1; then plane 2 alone takes its row from I,
    # erasing two of its cells: VF = 1, so 3F01 skips the 00FD.
    "draw_on_both_planes_then_on_plane_2": (
        image([0xF301, 0x6000, 0x6100, 0xA216, 0xD011, 0xF201, 0xD011, 0x3F01, 0x00FD, 0x1212],
              [(0x216, [0xF0, 0x3C])]),
        summary({(0, 0): 3, (1, 0): 3, (2, 0): 1, (3, 0): 1, (4, 0): 2, (5, 0): 2})),
    # A taken skip passes F000 00FD whole; F000 NNNN reaches memory above 0xFFF and the
    # last byte of the largest image, its second row wrapping to 0x0000 (the font's 0).
    "f000_above_0fff_and_skipped_and_at_ffff": (
        image([0x6000, 0x3000, 0xF000, 0x00FD, 0xF000, 0x1200, 0xD001, 0x6102, 0xF000, 0xFFFF,
               0xD012, 0x1216], [(0x1200, [0xAA]), (0xFFFF, [0x81])], size=65024),
        summary({(0, 0): 1, (2, 0): 1, (4, 0): 1, (6, 0): 1, (0, 2): 1, (7, 2): 1,
                 (0, 3): 1, (1, 3): 1, (2, 3): 1, (3, 3): 1})),
    # 5102 stores V1 at I and V0 at I + 1; 5303 loads V3 from I, ... V0 from I + 3 and
    # leaves I, whose byte 0x08 the two sprites then draw at (V3, V2) and (V1, V0).
    "save_and_load_ranges_with_x_above_y": (
        image([0x6080, 0x6140, 0xA300, 0x5102, 0x6200, 0x6300, 0xD231, 0xA301, 0x6301, 0xD231,
               0xA220, 0x5303, 0xD321, 0xD101, 0x121C], [(0x220, [0x08, 0x04, 0x02, 0x01])]),
        summary({(1, 0): 1, (0, 1): 1, (12, 4): 1, (6, 1): 1})),
    # A cell on both planes at row 10; plane 2 alone scrolls up 3 rows, 00D0 does nothing.
    "scroll_up_the_selected_plane": (
        image([0xF301, 0x6000, 0x610A, 0xA214, 0xD011, 0xF201, 0x00D3, 0x00D0, 0x1210],
              [(0x214, [0x80, 0x80])]),
        summary({(0, 10): 1, (0, 7): 2})),
    # In lores, 00DN moves the picture's 32 rows: the cell that 00C4 pushed from row 30 to
    # row 34, below the picture, stays there.
    "lores_scroll_up_keeps_what_lies_below_the_picture": (
        image([0x6000, 0x611E, 0xA20E, 0xD011, 0x00C4, 0x00D4, 0x120C], [(0x20E, [0x80])]),
        summary({(0, 34): 1})),
    # 00FE under the mask of plane 1 clears both planes; DXY0 in lores is 16 x 16 on each
    # plane (plane 2's rows 32 bytes after plane 1's) and wraps at column 64.
    "lores_clears_both_planes_and_draws_16_by_16": (
        image([0xF301, 0x00FF, 0x6000, 0xA21C, 0xD001, 0xF101, 0x00FE, 0xF301, 0x603C, 0x6100,
               0xA220, 0xD010, 0x1218],
              [(0x21C, [0xFF, 0xFF]), (0x220, [0x80, 0x01]), (0x25E, [0xC0, 0x00])]),
        summary({(60, 0): 1, (11, 0): 1, (60, 15): 2, (61, 15): 2})),
}


class LeanRunXoChip(unittest.TestCase):
    def test_programs(self):
        with tempfile.TemporaryDirectory() as folder:
            for name, (program, expected) in CASES.items():
                with self.subTest(name):
                    path = os.path.join(folder, name + ".ch8")
                    with open(path, "wb") as file:
                        file.write(program)
                    run = subprocess.run([LEAN_RUN, path, "--ticks", "1", "--platform", "xochip"],
                                         stdout=subprocess.PIPE, check=True, text=True)
                    self.assertEqual(expected, run.stdout)


if __name__ == "__main__":
    unittest.main()
