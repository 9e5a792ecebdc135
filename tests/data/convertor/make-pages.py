#!/usr/bin/env python3
"""Writes the image view's test pages: 24-bit PNG pictures whose every pixel names its own position, red the
low byte of x, green the low byte of y, blue the high bits of x (low nibble) and of y (high nibble).
Run from this folder: python3 make-pages.py"""
import struct
import zlib


def colour(x, y):
    return (x & 0xFF, y & 0xFF, (x >> 8) | ((y >> 8) << 4))


def png(width, height):
    raw = bytearray()
    for y in range(height):
        raw.append(1)  # filter Sub: each byte minus the same byte of the pixel to its left
        previous = (0, 0, 0)
        for x in range(width):
            current = colour(x, y)
            raw += bytes((c - p) & 0xFF for c, p in zip(current, previous))
            previous = current

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

    header = struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(bytes(raw), 9))
            + chunk(b'IEND', b''))


for w, h in ((100, 100), (400, 300), (640, 480)):
    with open('position-%dx%d.png' % (w, h), 'wb') as out:
        out.write(png(w, h))
