#!/usr/bin/env python3
"""Draws the about box's banner, about-banner.png: 400 x 90 pixels, a blue gradient with a row of small
icon-like squares. Our own picture, made from nothing but this script; run it in this folder."""
import struct
import zlib

WIDTH, HEIGHT = 400, 90


def pixel(x, y):
    r, g, b = 20 + x * 40 // WIDTH, 60 + y * 80 // HEIGHT, 150 + x * 90 // WIDTH
    # Seven squares of 32 pixels, each a different hue, along the middle.
    column, offset = divmod(x - 40, 48)
    if 0 <= column < 7 and offset < 32 and 29 <= y < 61:
        hues = [(230, 80, 60), (240, 180, 40), (90, 190, 70), (60, 170, 220), (150, 90, 210), (230, 110, 170), (250, 250, 250)]
        r, g, b = hues[column]
        if offset in (0, 31) or y in (29, 60):
            r, g, b = r // 2, g // 2, b // 2
    return bytes((r, g, b))


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


rows = b"".join(b"\0" + b"".join(pixel(x, y) for x in range(WIDTH)) for y in range(HEIGHT))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
with open("about-banner.png", "wb") as out:
    out.write(png)
