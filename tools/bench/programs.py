#!/usr/bin/env python3
"""The five drawing and scrolling programs of the interpreter's measurements, written word by
word with a small assembler. Each runs for ever, never waits for a key and draws the same
picture on every run (no random numbers), so quorix-run and lean_run can be compared by their
summary lines.

    programs.py DIR   writes marquee.ch8, rain.ch8, bounce.ch8, counter.ch8 and stars.ch8 into DIR
"""

import sys
from pathlib import Path


class Program:
    """Words from 0x200 on; a word may be a function of the labels, resolved at the end."""

    def __init__(self):
        self.words = []
        self.labels = {}

    def label(self, name):
        self.labels[name] = 0x200 + 2 * len(self.words)

    def __call__(self, *words):
        self.words.extend(words)

    def image(self):
        out = bytearray()
        for word in self.words:
            value = word(self.labels) if callable(word) else word
            out += value.to_bytes(2, "big")
        return bytes(out)


def at(name, base):
    return lambda labels: base | labels[name]


CLS, RTS, SCRIGHT, SCLEFT, HIGH = 0x00E0, 0x00EE, 0x00FB, 0x00FC, 0x00FF
def SCDOWN(n): return 0x00C0 | n
def JMP(name): return at(name, 0x1000)
def JSR(name): return at(name, 0x2000)
def MVI(name): return at(name, 0xA000)
def SKEQ(x, nn): return 0x3000 | x << 8 | nn
def SKNE(x, nn): return 0x4000 | x << 8 | nn
def MOV(x, nn): return 0x6000 | x << 8 | nn
def ADD(x, nn): return 0x7000 | x << 8 | nn
def MOVV(x, y): return 0x8000 | x << 8 | y << 4
def AND(x, y): return 0x8002 | x << 8 | y << 4
def ADDV(x, y): return 0x8004 | x << 8 | y << 4
def SHL(x): return 0x800E | x << 8
def SPRITE(x, y, n): return 0xD000 | x << 8 | y << 4 | n
def GDELAY(x): return 0xF007 | x << 8
def SDELAY(x): return 0xF015 | x << 8
def FONT(x): return 0xF029 | x << 8
def XFONT(x): return 0xF030 | x << 8
def BCD(x): return 0xF033 | x << 8
def STR(x): return 0xF055 | x << 8
def LDR(x): return 0xF065 | x << 8


def wait_one_tick(p, register, name):
    """Sets the delay timer to 1 and waits until it has run out: the rest of the tick."""
    p(MOV(register, 1), SDELAY(register))
    p.label(name)
    p(GDELAY(register), SKEQ(register, 0), JMP(name))


def marquee():
    """64 x 32: the small-font digits 0-F, one a tick, drawn at the left edge and pushed to the
    right by two scrolls of 4 columns; the rest of each tick waits on the delay timer."""
    p = Program()
    p(MOV(0, 0), MOV(1, 0), MOV(2, 12), MOV(3, 0x0F))
    p.label("loop")
    p(FONT(0), SPRITE(1, 2, 5), SCRIGHT, SCRIGHT, ADD(0, 1), AND(0, 3))
    wait_one_tick(p, 4, "wait")
    p(JMP("loop"))
    return p.image()


def rain():
    """128 x 64: a 16 x 16 drop drawn at a column that moves by 24 and then 40 columns, the
    screen scrolled down by 4 and 2 rows between the drops; no waiting."""
    p = Program()
    p(HIGH, MOV(1, 0), MOV(2, 0), MVI("drop"))
    p.label("loop")
    p(SPRITE(1, 2, 0), ADD(1, 24), SCDOWN(4), SPRITE(1, 2, 0), ADD(1, 40), SCDOWN(2), JMP("loop"))
    p.label("drop")
    p(0x0180, 0x03C0, 0x07E0, 0x0FF0, 0x1FF8, 0x3FFC, 0x7FFE, 0xFFFF,
      0xFFFF, 0x7FFE, 0x3FFC, 0x1FF8, 0x0FF0, 0x07E0, 0x03C0, 0x0180)
    return p.image()


def bounce():
    """64 x 32: an 8 x 8 ball that bounces off the edges over three digits, erased and drawn
    again each move, a subroutine turning it at the edges and VF counting the hits in V5."""
    p = Program()
    p(MOV(0, 10), MOV(1, 5), MOV(2, 1), MOV(3, 1), MOV(6, 20), MOV(7, 12))
    for digit in (3, 7, 9):
        p(MOV(8, digit), FONT(8), SPRITE(6, 7, 5), ADD(6, 10))
    p(MVI("ball"), SPRITE(0, 1, 8))
    p.label("loop")
    p(SPRITE(0, 1, 8), ADDV(0, 2), ADDV(1, 3), JSR("turn"), SPRITE(0, 1, 8), SKEQ(15, 0), ADD(5, 1),
      JMP("loop"))
    p.label("turn")
    p(SKNE(0, 56), MOV(2, 0xFF), SKNE(0, 0), MOV(2, 1), SKNE(1, 24), MOV(3, 0xFF), SKNE(1, 0), MOV(3, 1),
      RTS)
    p.label("ball")
    p(0x3C7E, 0xFFFF, 0xFFFF, 0x7E3C)
    return p.image()


def counter():
    """128 x 64: a counter as three large-font digits (BCD and a register load), drawn at the
    right edge and scrolled left by 16 columns after each number; no waiting."""
    p = Program()
    p(HIGH, MOV(5, 0), MOV(7, 20))
    p.label("loop")
    p(MVI("digits"), BCD(5), LDR(2), MOV(6, 100))
    for digit in (0, 1, 2):
        p(XFONT(digit), SPRITE(6, 7, 10), ADD(6, 9))
    p(SCLEFT, SCLEFT, SCLEFT, SCLEFT, ADD(5, 1), JMP("loop"))
    p.label("digits")
    p(0x0000, 0x0000)
    return p.image()


def stars():
    """64 x 32: stars falling: each tick one dot at a column from a linear congruential
    sequence (V8 = 5 V8 + 3), the screen scrolled down by one row, the registers saved to
    memory and the rest of the tick spent waiting on the delay timer."""
    p = Program()
    p(MOV(8, 7), MOV(10, 63), MOV(11, 0))
    p.label("loop")
    p(MOVV(9, 8), SHL(9), SHL(9), ADDV(8, 9), ADD(8, 3), MOVV(0, 8), AND(0, 10),
      MVI("dot"), SPRITE(0, 11, 1), SCDOWN(1), MVI("save"), STR(3))
    wait_one_tick(p, 12, "wait")
    p(JMP("loop"))
    p.label("dot")
    p(0x8000)
    p.label("save")
    p(0x0000, 0x0000)
    return p.image()


PROGRAMS = {"marquee": marquee, "rain": rain, "bounce": bounce, "counter": counter, "stars": stars}


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for name, build in PROGRAMS.items():
        (out / f"{name}.ch8").write_bytes(build())


if __name__ == "__main__":
    main()
