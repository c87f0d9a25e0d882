#!/usr/bin/env python3
"""Writes emulator/resources/Quorix.ico: one 32 x 32 image with 16 colours.

A little grey monitor whose black screen shows a green block letter Q.
Run from the repository root:
    python3 tools/make_icon.py [OUTPUT]
"""
import argparse
import os
import struct

# The 16 colours of the classic palette, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255),
    (255, 255, 255),
]

# One character per pixel, top row first: '.' transparent, the others index the palette.
KEY = {".": None, "K": 0, "g": 2, "w": 7, "d": 8, "G": 10, "W": 15}
PICTURE = [
    "................................",
    "................................",
    "..WWWWWWWWWWWWWWWWWWWWWWWWWWWW..",
    "..WwwwwwwwwwwwwwwwwwwwwwwwwwwdK.",
    "..WwKKKKKKKKKKKKKKKKKKKKKKKKwdK.",
    "..WwKKKKKKKKKKKKKKKKKKKKKKKKwdK.",
    "..WwKKKKKKKGGGGGGGGGKKKKKKKKwdK.",
    "..WwKKKKKKGGGGGGGGGGGKKKKKKKwdK.",
    "..WwKKKKKGGGgKKKKKKgGGGKKKKKwdK.",
    "..WwKKKKKGGgKKKKKKKKgGGKKKKKwdK.",
    "..WwKKKKKGGKKKKKKKKKKGGKKKKKwdK.",
    "..WwKKKKKGGKKKKKKKKKKGGKKKKKwdK.",
    "..WwKKKKKGGKKKKKKKKKKGGKKKKKwdK.",
    "..WwKKKKKGGKKKKKKKKKKGGKKKKKwdK.",
    "..WwKKKKKGGKKKKKGGKKKGGKKKKKwdK.",
    "..WwKKKKKGGgKKKKKGGKgGGKKKKKwdK.",
    "..WwKKKKKGGGgKKKKKGGGGKKKKKKwdK.",
    "..WwKKKKKKGGGGGGGGGGGGKKKKKKwdK.",
    "..WwKKKKKKKGGGGGGGGKGGGKKKKKwdK.",
    "..WwKKKKKKKKKKKKKKKKKGGGKKKKwdK.",
    "..WwKKKKKKKKKKKKKKKKKKKKKKKKwdK.",
    "..WwKKKKKKKKKKKKKKKKKKKKKKKKwdK.",
    "..WwwwwwwwwwwwwwwwwwwwwwwwwwwdK.",
    "..WddddddddddddddddddddddddddwK.",
    "...KKKKKKKKKKKKKKKKKKKKKKKKKKKK.",
    "............WwwwwwwdK...........",
    "............WwwwwwwdK...........",
    "..........WWwwwwwwwwddK.........",
    "........WWwwwwwwwwwwwwddK.......",
    "........KKKKKKKKKKKKKKKKK.......",
    "................................",
    "................................",
]


def icon():
    assert len(PICTURE) == 32 and all(len(row) == 32 for row in PICTURE)
    xor = bytearray()
    mask = bytearray()
    for row in reversed(PICTURE):  # bitmaps are stored bottom-up
        for x in range(0, 32, 2):
            high, low = (KEY[c] or 0 for c in row[x:x + 2])
            xor.append(high << 4 | low)
        bits = 0
        for c in row:
            bits = bits << 1 | (1 if KEY[c] is None else 0)
        mask += struct.pack(">I", bits)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    image = header + palette + bytes(xor) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 32, 32, 16, 0, 1, 4, len(image), 22)
    return directory + image


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    default = os.path.join(root, "emulator", "resources", "Quorix.ico")
    parser = argparse.ArgumentParser(description="Writes the icon of Quorix.exe (32 x 32, 16 colours).")
    parser.add_argument("output", nargs="?", default=default, help="the .ico file to write (default: %(default)s)")
    target = parser.parse_args().output
    with open(target, "wb") as out:
        out.write(icon())


if __name__ == "__main__":
    main()
