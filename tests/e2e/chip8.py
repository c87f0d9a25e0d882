"""Small CHIP-8 programs of the end-to-end tests, written word by word, and the pictures they draw.

Each program is a list of 16-bit words from address 0x200 on (stored big-endian), with the
address and the meaning of every word beside it."""

from harness import Picture


def image(words):
    return b"".join(word.to_bytes(2, "big") for word in words)


# The 64 x 32 picture: a box that wraps into all four corners, the small-font glyph A and one dot.
PICTURE_64 = image([
    0xA220,  # 200: I = 0x220, the box sprite
    0x603C,  # 202: V0 = 60
    0x611E,  # 204: V1 = 30
    0xD014,  # 206: draw the 8 x 4 box at (60, 30): columns 60-63 and 0-3, rows 30-31 and 0-1
    0x620A,  # 208: V2 = 0xA
    0xF229,  # 20A: I = small-font glyph of V2 ("A")
    0x6314,  # 20C: V3 = 20
    0x640A,  # 20E: V4 = 10
    0xD345,  # 210: draw the 4 x 5 glyph at (20, 10)
    0xA224,  # 212: I = 0x224, the dot sprite
    0x6521,  # 214: V5 = 33
    0x6610,  # 216: V6 = 16
    0xD561,  # 218: draw one dot at (33, 16)
    0x121A,  # 21A: jump to itself: stay
    0x0000,  # 21C: (unused)
    0x0000,  # 21E: (unused)
    0xFF81,  # 220: box rows ######## #......#
    0x81FF,  # 222:           #......# ########
    0x8000,  # 224: dot row #.......
])

BOX = """
########
#......#
#......#
########
"""

SMALL_A = """
####
#..#
####
#..#
#..#
"""

EXPECTED_64 = Picture(64, 32).paint(60, 30, BOX).paint(20, 10, SMALL_A).paint(33, 16, "#")


# The 128 x 64 picture: a 16 x 16 frame that wraps into all four corners, the large-font glyph 8
# and one dot.
PICTURE_128 = image([
    0x00FF,  # 200: 128 x 64 mode
    0xA220,  # 202: I = 0x220, the frame sprite
    0x6078,  # 204: V0 = 120
    0x6138,  # 206: V1 = 56
    0xD010,  # 208: draw the 16 x 16 frame at (120, 56): columns 120-127 and 0-7, rows 56-63, 0-7
    0x6208,  # 20A: V2 = 8
    0xF230,  # 20C: I = large-font glyph of V2 ("8")
    0x633C,  # 20E: V3 = 60
    0x641C,  # 210: V4 = 28
    0xD34A,  # 212: draw the 8 x 10 glyph at (60, 28)
    0xA240,  # 214: I = 0x240, the dot sprite
    0x655A,  # 216: V5 = 90
    0x6628,  # 218: V6 = 40
    0xD561,  # 21A: draw one dot at (90, 40)
    0x121C,  # 21C: jump to itself: stay
    0x0000,  # 21E: (unused)
    0xFFFF,  # 220: frame row 0:  sixteen cells lit
] + [0x8001] * 14 + [  # 222-23D: frame rows 1-14: the first and the last cell lit
    0xFFFF,  # 23E: frame row 15: sixteen cells lit
    0x8000,  # 240: dot row #.......
])

FRAME = "\n".join(["#" * 16] + ["#" + "." * 14 + "#"] * 14 + ["#" * 16])

LARGE_8 = """
.######.
########
##....##
##....##
.######.
.######.
##....##
##....##
########
.######.
"""

EXPECTED_128 = Picture(128, 64).paint(120, 56, FRAME).paint(60, 28, LARGE_8).paint(90, 40, "#")


# Waits for a keypad key and shows its digit, again and again.
KEY_DIGIT = image([
    0xF00A,  # 200: V0 = the next keypad key pressed (waits)
    0x00E0,  # 202: clear the screen
    0xF029,  # 204: I = small-font glyph of V0
    0x6102,  # 206: V1 = 2
    0x6202,  # 208: V2 = 2
    0xD125,  # 20A: draw the 4 x 5 digit at (2, 2)
    0x1200,  # 20C: wait for the next key
])

# The small-font glyphs as pictures, by digit.
SMALL_FONT = {
    0x0: "####\n#..#\n#..#\n#..#\n####",
    0x1: "..#.\n.##.\n..#.\n..#.\n.###",
    0x2: ".##.\n#..#\n..#.\n.#..\n####",
    0x4: "#...\n#.#.\n####\n..#.\n..#.",
    0x5: "####\n#...\n####\n...#\n####",
    0x6: "####\n#...\n####\n#..#\n####",
    0x3: "####\n...#\n.###\n...#\n####",
    0x7: "####\n...#\n...#\n...#\n...#",
    0x8: ".##.\n#..#\n.##.\n#..#\n.##.",
    0x9: "####\n#..#\n####\n...#\n####",
    0xA: "####\n#..#\n####\n#..#\n#..#",
    0xB: "###.\n#..#\n###.\n#..#\n###.",
    0xC: ".###\n#...\n#...\n#...\n.###",
    0xD: "###.\n#..#\n#..#\n#..#\n###.",
    0xE: "####\n#...\n###.\n#...\n####",
    0xF: "####\n#...\n###.\n#...\n#...",
}


def key_digit_picture(digit):
    return Picture(64, 32).paint(2, 2, SMALL_FONT[digit])


def beep(value):
    """Sets the sound timer to value (which starts the beep with sound on), then draws a dot at
    (0, 0) to show that it got past that instruction."""
    return image([
        0x6000 | value,  # 200: V0 = value
        0xF018,          # 202: sound timer = V0: the beep starts
        0xA20A,          # 204: I = 0x20A, the dot sprite
        0xD111,          # 206: draw one dot at (V1, V1): (0, 0), V1 is 0 after the reset
        0x1208,          # 208: jump to itself: stay
        0x8000,          # 20A: dot row #.......
    ])


# Lights one more cell every 6 ticks (10 a second), left to right, row after row, so the number
# of lit cells counts the steps it made; each step is one sprite, so every frame is whole.
DOT_COUNTER = image([
    0xA220,  # 200: I = 0x220, the dot sprite
    0x6000,  # 202: V0 = 0, the column
    0x6100,  # 204: V1 = 0, the row
    0xD011,  # 206: draw one dot at (V0, V1)
    0x7001,  # 208: V0 += 1
    0x3040,  # 20A: skip the next word if V0 = 64
    0x1212,  # 20C: jump to 0x212
    0x6000,  # 20E: V0 = 0
    0x7101,  # 210: V1 += 1
    0x6206,  # 212: V2 = 6
    0xF215,  # 214: delay timer = V2
    0xF207,  # 216: V2 = delay timer
    0x3200,  # 218: skip the next word if V2 = 0
    0x1216,  # 21A: jump to 0x216 (wait)
    0x1206,  # 21C: jump to 0x206 (next dot)
    0x0000,  # 21E: (unused)
    0x8000,  # 220: dot row #.......
])


# The dot counter of DOT_COUNTER, and a 4 x 5 block at (40, 16) while keypad key 5 is held: the
# block is drawn or erased when the key's state differs from the one shown, at every check, so it
# follows the key within a tick. The counter's dots fill the top rows first and reach row 16 only
# after 100 s.
HELD_KEY = image([
    0xA23C,  # 200: I = 0x23C, the dot sprite
    0x6000,  # 202: V0 = 0, the column
    0x6100,  # 204: V1 = 0, the row
    0x6A05,  # 206: VA = 5, the keypad key watched
    0x6B00,  # 208: VB = 0, the block is not shown
    0xA23C,  # 20A: I = 0x23C, the dot sprite
    0xD011,  # 20C: draw one dot at (V0, V1)
    0x7001,  # 20E: V0 += 1
    0x3040,  # 210: skip the next word if V0 = 64
    0x1218,  # 212: jump to 0x218
    0x6000,  # 214: V0 = 0
    0x7101,  # 216: V1 += 1
    0x6206,  # 218: V2 = 6
    0xF215,  # 21A: delay timer = V2
    0x6C00,  # 21C: VC = 0, the key is up
    0xEAA1,  # 21E: skip the next word if keypad key VA is up
    0x6C01,  # 220: VC = 1, the key is down
    0x5CB0,  # 222: skip the next word if VC = VB (the block shows the key's state)
    0x2230,  # 224: call 0x230: draw or erase the block
    0xF207,  # 226: V2 = delay timer
    0x3200,  # 228: skip the next word if V2 = 0
    0x121C,  # 22A: jump to 0x21C (check the key again)
    0x120A,  # 22C: jump to 0x20A (next dot)
    0x0000,  # 22E: (unused)
    0xA23E,  # 230: I = 0x23E, the block sprite
    0x6D28,  # 232: VD = 40
    0x6E10,  # 234: VE = 16
    0xDDE5,  # 236: draw the 4 x 5 block at (40, 16)
    0x8BC0,  # 238: VB = VC
    0x00EE,  # 23A: return
    0x8000,  # 23C: dot row #.......
    0xF0F0,  # 23E: block rows ####
    0xF0F0,  # 240:            ####
    0xF000,  # 242:            #### (and a zero byte)
])

HELD_BLOCK = (40, 16, 4, 5)

# Runs into an unrecognised opcode at every other instruction, without end: one warning box
# after another.
UNKNOWN_FLOOD = image([
    0x0000,  # 200: unrecognised
    0x1200,  # 202: jump to 0x200
])

# Five bytes: two instructions and the high byte of a third, whose low byte is the first byte
# after the program. Tests load it paused: run on, it would reach the zeros after it.
ODD_FIVE = image([
    0x6005,  # 200: V0 = 5
    0x7003,  # 202: V0 += 3
]) + bytes([
    0xA1,    # 204: I = 0x1?? with the byte at 0x205
])

# All 3584 bytes from 0x200 to 0xFFF: a jump to itself, an unrecognised opcode at 0x210 and a
# last word at 0xFFE that differs from the filler before it.
FULL_MEMORY = image([
    0x1200,  # 200: jump to itself: stay
] + [0xA123] * 7 + [  # 202-20F: I = 0x123 (never reached)
    0x8AB8,  # 210: unrecognised (8XY8)
] + [0xA123] * 1782 + [  # 212-FFD: I = 0x123
    0x6FFF,  # FFE: VF = 0xFF
])

# Stepped through the debugger on a paused machine: the delay timer, set to 60, is read back
# twice one step apart, then the program waits for a key.
TIMER_STEPS = image([
    0x6A3C,  # 200: VA = 60
    0xFA15,  # 202: delay timer = VA
    0xF007,  # 204: V0 = delay timer
    0xF107,  # 206: V1 = delay timer
    0xF20A,  # 208: V2 = the next keypad key pressed (waits)
    0x7301,  # 20A: V3 += 1
    0x120A,  # 20C: jump to 0x20A
])

# Asks "Game Over! Neustart?" at once; answered No, it halts before V0 changes again.
GAME_OVER = image([
    0x6005,  # 200: V0 = 5
    0x00FD,  # 202: exit: the question
    0x7001,  # 204: V0 += 1
    0x1204,  # 206: jump to 0x204
])


# Counts the rounds of a four-instruction loop while the delay timer runs down from 2, which it
# does at the end of each of the first two ticks: 1 + (2 * T - 1) // 4 rounds at T instructions
# per tick. Draws the count as three digits at (0, 0), (5, 0), (10, 0); below them at (0, 8) the
# shift rule's VA (0 when 8XY6 shifts VX itself, 2 when VX = VY shifted) and at (5, 8) the logic
# rule's VF after 8XY1 (0 when it is cleared, else 5). Emulator/rules/data/quorix/programs.json
# lists it by its SHA-1 as a program of its own.
RULES_AND_SPEED = image([
    0x6002,  # 200: V0 = 2
    0xF015,  # 202: delay timer = V0
    0x6300,  # 204: V3 = 0, the rounds
    0x7301,  # 206: V3 += 1
    0xF107,  # 208: V1 = delay timer
    0x3100,  # 20A: skip the next word if V1 = 0
    0x1206,  # 20C: next round
    0xA300,  # 20E: I = 0x300
    0xF333,  # 210: the decimal digits of V3 at I
    0xF265,  # 212: V0, V1, V2 = the digits
    0x6400,  # 214: V4 = 0, the column
    0x6500,  # 216: V5 = 0, the row
    0xF029,  # 218: I = small-font glyph of V0
    0xD455,  # 21A: draw it at (V4, V5)
    0x7405,  # 21C: V4 += 5
    0xF129,  # 21E: I = glyph of V1
    0xD455,  # 220: draw it
    0x7405,  # 222: V4 += 5
    0xF229,  # 224: I = glyph of V2
    0xD455,  # 226: draw it
    0x6A01,  # 228: VA = 1
    0x6B04,  # 22A: VB = 4
    0x8AB6,  # 22C: shift right: VA = 0 (VA itself) or 2 (VB)
    0x6F05,  # 22E: VF = 5
    0x6C07,  # 230: VC = 7
    0x6D00,  # 232: VD = 0
    0x8CD1,  # 234: VC |= VD: VF = 0 under the logic rule, else still 5
    0x8EF0,  # 236: VE = VF, kept from the draws
    0x6400,  # 238: V4 = 0
    0x6508,  # 23A: V5 = 8
    0xFA29,  # 23C: I = glyph of VA
    0xD455,  # 23E: draw it at (0, 8)
    0x7405,  # 240: V4 += 5
    0xFE29,  # 242: I = glyph of VE
    0xD455,  # 244: draw it at (5, 8)
    0x1246,  # 246: stay
])


def rules_and_speed_picture(tickrate, shift, logic):
    """What RULES_AND_SPEED draws at tickrate instructions per tick under the two rules."""
    rounds = 1 + (2 * tickrate - 1) // 4
    picture = Picture(64, 32)
    for index, digit in enumerate((rounds // 100, rounds // 10 % 10, rounds % 10)):
        picture.paint(5 * index, 0, SMALL_FONT[digit])
    picture.paint(0, 8, SMALL_FONT[0 if shift else 2])
    picture.paint(5, 8, SMALL_FONT[0 if logic else 5])
    return picture


def relocated(program, by):
    """The program's words as they run by bytes further on: its jumps (1NNN) moved with them."""
    words = [int.from_bytes(program[i:i + 2], "big") for i in range(0, len(program), 2)]
    return image([word + by if word >> 12 == 1 else word for word in words])


# A program of Quorix's own that writes into its own image, as programs keep their variables beside
# their code: it counts its starts in the byte at 25C (0 in the image), draws the count at (20, 8)
# and waits for a key; then it measures and draws as RULES_AND_SPEED does, from the first
# instruction of a tick (the one in which the key ends the wait). Once it ran, the image in memory
# is no longer the one that emulator/rules/data/quorix/programs.json lists by its SHA-1, so a
# save state of it resumes on its machine only by what the state holds.
MEASURE_AFTER_KEY = image([
    0xA25C,  # 200: I = 0x25C, the count of starts
    0xF065,  # 202: V0 = the count
    0x7001,  # 204: V0 += 1
    0xA25C,  # 206: I = 0x25C (FX65 may have moved it)
    0xF055,  # 208: the count into the image
    0xF029,  # 20A: I = small-font glyph of V0
    0x6414,  # 20C: V4 = 20
    0x6508,  # 20E: V5 = 8
    0xD455,  # 210: draw it at (20, 8)
    0xF00A,  # 212: wait for a key
]) + relocated(RULES_AND_SPEED, 0x14) + image([  # 214-25B: RULES_AND_SPEED
    0x0000,  # 25C: the count of starts
])


def measure_after_key_picture(starts, measured=None):
    """What MEASURE_AFTER_KEY shows after its starts-th start: the count, and once a key was pressed,
    what it measured, a (tickrate, shift, logic) as rules_and_speed_picture takes them."""
    picture = rules_and_speed_picture(*measured) if measured else Picture(64, 32)
    return picture.paint(20, 8, SMALL_FONT[starts])


# An image of Quorix's own that emulator/rules/data/quorix/programs.json lists only for the platform
# chip8x, whose instructions Quorix does not run: a CHIP-8X background colour at the start and an
# output to its port in a loop, both unknown opcodes to Quorix, around a row of eight cells.
FOREIGN_CHIP8X = image([
    0x00E0,  # 200: clear the screen
    0x02A0,  # 202: CHIP-8X: the next background colour (unknown)
    0xA210,  # 204: I = 0x210, the row
    0x6010,  # 206: V0 = 16
    0x6108,  # 208: V1 = 8
    0xD011,  # 20A: draw the row at (16, 8)
    0xF0F8,  # 20C: CHIP-8X: V0 to the output port (unknown)
    0x120C,  # 20E: jump to 0x20C
    0xFF00,  # 210: the row ########
])

FOREIGN_CHIP8X_PICTURE = Picture(64, 32).paint(16, 8, "########")


# XO-CHIP: an 8 x 2 sprite on both planes at (8, 4), whose cells show the four colour indices,
# two columns each. The classic machine does not know F301 (a warning) and draws the plane 1 rows.
PLANES_64 = image([
    0xF301,  # 200: select both planes
    0xA20C,  # 202: I = 0x20C: plane 1's rows, then plane 2's
    0x6008,  # 204: V0 = 8
    0x6104,  # 206: V1 = 4
    0xD012,  # 208: draw 2 rows on each plane at (8, 4)
    0x120A,  # 20A: jump to itself: stay
    0xF0F0,  # 20C: plane 1's rows ####....
    0xCCCC,  # 20E: plane 2's rows ##..##..
])

PLANES_64_COLOURS = Picture(64, 32).paint_cells(8, 4, """
331122..
331122..
""")

PLANES_64_CLASSIC = Picture(64, 32).paint(8, 4, """
####
####
""")

# XO-CHIP: a row on plane 2 at (4, 20) and a 7 kept at 0x1800, above the classic memory; after a
# key (its release ends the wait) the glyph of the byte at 0x1800 on plane 1 at (20, 8). A save
# state taken during the wait resumes only with plane 2, the memory above 0xFFF and XO-CHIP's
# instructions.
KEPT_ABOVE_4K = image([
    0xF201,          # 200: select plane 2
    0xA226,          # 202: I = 0x226, the row
    0x6004,          # 204: V0 = 4
    0x6114,          # 206: V1 = 20
    0xD011,          # 208: draw the row at (4, 20) on plane 2
    0xF101,          # 20A: select plane 1
    0xF000, 0x1800,  # 20C: I = 0x1800
    0x6007,          # 210: V0 = 7
    0xF055,          # 212: the 7 to 0x1800
    0xF00A,          # 214: wait for a key
    0xF000, 0x1800,  # 216: I = 0x1800
    0xF065,          # 21A: V0 = the byte at 0x1800
    0xF029,          # 21C: I = small-font glyph of V0
    0x6114,          # 21E: V1 = 20
    0x6208,          # 220: V2 = 8
    0xD125,          # 222: draw it at (20, 8)
    0x1224,          # 224: jump to itself: stay
    0xFF00,          # 226: the row ########
])

KEPT_ROW = "22222222"


def kept_above_4k_picture(glyph=None):
    """What KEPT_ABOVE_4K shows in colour indices: the row on plane 2, and after the key the glyph
    of this digit on plane 1."""
    picture = Picture(64, 32).paint_cells(4, 20, KEPT_ROW)
    if glyph is not None:
        picture.paint_cells(20, 8, SMALL_FONT[glyph].replace("#", "1"))
    return picture


# The XO-CHIP image of Quorix's own (tests/support/XoChipTestImage.h), 4032 bytes, more than the
# classic machine takes: emulator/rules/data/quorix/programs.json lists it for xochip, so it loads
# from a plain start. In the 128 x 64 mode it draws a 16 x 16 sprite on both planes at (112, 48)
# from memory above 0xFFF: plane 1 lights the top 8 rows, plane 2 the right half of every row.
XO_CHIP_SPRITE_ADDRESS = 0x1180
XO_CHIP_LARGE = (image([
    0x00FF,  # 200: the 128 x 64 mode, both planes cleared
    0xF000, XO_CHIP_SPRITE_ADDRESS,  # 202: I = 0x1180
    0xF301,  # 206: both planes
    0x6070,  # 208: V0 = 112
    0x6130,  # 20A: V1 = 48
    0xD010,  # 20C: the 16 x 16 sprite, plane 1's rows from I, plane 2's from I + 32
    0x120E,  # 20E: stay
]).ljust(XO_CHIP_SPRITE_ADDRESS - 0x200, b"\0")
    + b"".join(b"\xff\xff" if row < 8 else b"\0\0" for row in range(16)) + b"\x00\xff" * 16)

# What the window shows of it, in colour indices: plane 1 alone in the top left quarter, both planes
# in the top right one, plane 2 alone in the bottom right one.
XO_CHIP_LARGE_COLOURS = Picture(128, 64).paint_cells(112, 48, "\n".join(
    ["11111111" "33333333"] * 8 + ["........" "22222222"] * 8))


# An XO-CHIP program (it runs under [Platform] platform=xochip): draws a dot at (1, 0) and waits for a
# key; then a pattern of 8 bits on, 8 off at pitch 112 for a sound timer of 30, a second of the delay
# timer, the pattern at pitch 64 for 30 more; last the dot at (0, 0) alone.
XO_SOUND = image([
    0x6101,  # 200: V1 = 1
    0xA23E,  # 202: I = 0x23E, the dot sprite
    0xD141,  # 204: draw one dot at (V1, V4): (1, 0)
    0xF50A,  # 206: wait for a key (released, under XO-CHIP)
    0xA22E,  # 208: I = 0x22E, the pattern
    0xF002,  # 20A: the audio pattern = the 16 bytes at I
    0x6070,  # 20C: V0 = 112
    0xF03A,  # 20E: pitch = V0: 8000 bits a second, 8 on 8 off a tone of 500 Hz
    0x601E,  # 210: V0 = 30
    0xF018,  # 212: sound timer = V0: the first burst
    0x623C,  # 214: V2 = 60
    0xF215,  # 216: delay timer = V2
    0xF207,  # 218: V2 = delay timer
    0x3200,  # 21A: skip the next if V2 = 0
    0x1218,  # 21C: jump to 218
    0x6040,  # 21E: V0 = 64
    0xF03A,  # 220: pitch = V0: 4000 bits a second, 250 Hz
    0x601E,  # 222: V0 = 30
    0xF018,  # 224: sound timer = V0: the second burst
    0x00E0,  # 226: clear the screen
    0xA23E,  # 228: I = 0x23E, the dot sprite
    0xD341,  # 22A: draw one dot at (V3, V4): (0, 0)
    0x122C,  # 22C: jump to itself: stay
    0xFF00, 0xFF00, 0xFF00, 0xFF00, 0xFF00, 0xFF00, 0xFF00, 0xFF00,  # 22E: the pattern
    0x8000,  # 23E: dot row #.......
])
