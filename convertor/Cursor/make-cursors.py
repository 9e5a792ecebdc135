#!/usr/bin/env python3
"""Draws the zoom tools' cursors, ZoomIn.cur and ZoomOut.cur: a 32 x 32 magnifier, 1 bit, with a plus or
a minus in its lens and the hot spot at the lens's centre. Run from this folder: python3 make-cursors.py"""
import struct

SIZE = 32
CENTRE = 11
HOT_SPOT = (CENTRE, CENTRE)


def picture(sign):
    """Rows of 'B' (black), 'W' (white) and '.' (transparent), top row first."""
    rows = [['.'] * SIZE for _ in range(SIZE)]
    for y in range(SIZE):
        for x in range(SIZE):
            d2 = (x - CENTRE) ** 2 + (y - CENTRE) ** 2
            if d2 <= 8 * 8:
                rows[y][x] = 'W'
            elif d2 <= 10 * 10:
                rows[y][x] = 'B'
            # The handle: a thick diagonal from the lens to the corner.
            if 18 <= x <= 30 and 18 <= y <= 30 and abs(x - y) <= 2:
                rows[y][x] = 'B'
    for i in range(CENTRE - 5, CENTRE + 6):
        for w in (-1, 0):
            rows[CENTRE + w][i] = 'B'
            if sign == '+':
                rows[i][CENTRE + w] = 'B'
    return rows


def cursor_file(rows):
    stride = 4  # 32 one-bit pixels
    colour = bytearray()
    mask = bytearray()
    for row in reversed(rows):  # bottom row first
        cbits = mbits = 0
        for x, p in enumerate(row):
            bit = 1 << (31 - x)
            if p == 'W':
                cbits |= bit
            if p == '.':
                mbits |= bit
        colour += cbits.to_bytes(stride, 'big')
        mask += mbits.to_bytes(stride, 'big')
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE * 2, 1, 1, 0, len(colour) + len(mask), 0, 0, 2, 0)
    palette = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    block = header + palette + colour + mask
    directory = struct.pack('<HHH', 0, 2, 1)
    entry = struct.pack('<BBBBHHII', SIZE, SIZE, 2, 0, HOT_SPOT[0], HOT_SPOT[1], len(block), 6 + 16)
    return directory + entry + block


for name, sign in (('ZoomIn.cur', '+'), ('ZoomOut.cur', '-')):
    with open(name, 'wb') as out:
        out.write(cursor_file(picture(sign)))
