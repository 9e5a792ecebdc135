#!/usr/bin/python3
# Pictures of a few hundred bytes that ask a decoder for far more than they hold: each cost seconds and
# hundreds of megabytes (or minutes) before the readers bounded them. Written byte by byte with Python's
# standard library alone, so that what each file claims is plain below.
# Run from anywhere; it rewrites the files beside itself:  python3 make-hostile-fixtures.py
import os
import struct
import zlib

os.chdir(os.path.dirname(os.path.abspath(__file__)))


def write(name, data, size=None):
    assert size is None or len(data) == size, (name, len(data))
    with open(name, "wb") as f:
        f.write(data)


# --- PNG ---------------------------------------------------------------------------------------------------

def chunk(kind, data, claimed=None):
    length = len(data) if claimed is None else claimed
    return struct.pack(">I", length) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
HEADER_4X4_RGB = chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 4, 8, 2, 0, 0, 0))


def text_claiming(kind, claimed, total):
    # The text chunk's header says `claimed` bytes; the file ends long before, inside the chunk.
    head = PNG_SIGNATURE + HEADER_4X4_RGB + struct.pack(">I", claimed) + kind
    keyword = b"Comment\0" + (b"\0" if kind == b"zTXt" else b"")
    return head + keyword + b"x" * (total - len(head) - len(keyword))


# png-text-claims-1g / png-ztxt-claims-1g: 352 bytes whose tEXt (zTXt) chunk claims 1,000,000,000 bytes.
write("png-text-claims-1g.png", text_claiming(b"tEXt", 1_000_000_000, 352), 352)
write("png-ztxt-claims-1g.png", text_claiming(b"zTXt", 1_000_000_000, 352), 352)

# png-strip-30000x100: a grey strip wider than 16384 pixels, 3 million pixels in all.
# Thirty bands of 1000 columns, each a shade darker: a reader that stopped at 16384 columns shows it. The
# rows after the first repeat it (filter 2, "up", over zero differences).
first = b"\0" + bytes(255 - (x // 1000) * 8 for x in range(30000))
rows = first + (b"\2" + bytes(30000)) * 99
write("png-strip-30000x100.png", PNG_SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", 30000, 100, 8, 0, 0, 0, 0)) +
      chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))

# --- GIF ---------------------------------------------------------------------------------------------------

def lzw(codes):
    value = bits = 0
    out = bytearray()
    for code, width in codes:
        value |= code << bits
        bits += width
        while bits >= 8:
            out.append(value & 0xFF)
            value >>= 8
            bits -= 8
    if bits:
        out.append(value & 0xFF)
    return bytes(out)


# gif-screen-10768x8076: a logical screen of 10768 x 8076 (87 million pixels) holding one 1 x 1 frame,
# padded to 133 bytes with a comment.
screen = b"GIF89a" + struct.pack("<HHBBB", 10768, 8076, 0x80, 0, 0) + b"\0\0\0\xff\xff\xff"
frame = b"\x2c" + struct.pack("<HHHHB", 0, 0, 1, 1, 0)
data = lzw([(4, 3), (0, 3), (5, 3)])  # clear, index 0, end
body = screen + frame + b"\x02" + bytes([len(data)]) + data + b"\0"
comment = 133 - len(body) - 1 - 4
write("gif-screen-10768x8076.gif", body + b"\x21\xfe" + bytes([comment]) + b"c" * comment + b"\0" + b";", 133)

# --- PICT --------------------------------------------------------------------------------------------------

# pict-frame-8192: a version 2 picture whose frame is 8192 x 8192 (64 million pixels) and which draws
# nothing: the 512-byte application header, the frame, the version and header opcodes, the end opcode,
# zeros to 676 bytes.
picture = struct.pack(">H4h", 0, 0, 0, 8192, 8192) + b"\x00\x11\x02\xff"
picture += b"\x0c\x00" + struct.pack(">hhIIII", -2, 0, 0x480000, 0x480000, 0, 0) + b"\x00\xff"
pict = b"\0" * 512 + picture
write("pict-frame-8192.pct", pict + b"\0" * (676 - len(pict)), 676)

# --- WMF ---------------------------------------------------------------------------------------------------

def record(function, *words):
    return struct.pack("<IH", 3 + len(words), function) + b"".join(struct.pack("<H", w & 0xFFFF) for w in words)


def metafile(records):
    body = b"".join(records) + record(0x0000)  # the end record
    largest = max(struct.unpack("<I", r[:4])[0] for r in records)
    return struct.pack("<HHHIHIH", 1, 9, 0x300, (18 + len(body)) // 2, 1, largest, 0) + body


# wmf-dotted-fat-pen: a dotted pen 32767 units wide drawing a zigzag of 18 points across 32000 units:
# GraphicsMagick draws it at 96 dots per inch for minutes. 128 bytes.
zigzag = []
for i in range(18):
    zigzag += [i * 32000 // 17, 0 if i % 2 == 0 else 32000]
write("wmf-dotted-fat-pen.wmf", metafile([
    record(0x02FA, 2, 32767, 0, 0, 0),  # CREATEPENINDIRECT: PS_DOT, width 32767, black
    record(0x012D, 0),                  # SELECTOBJECT 0
    record(0x0325, 18, *zigzag),        # POLYLINE
]), 128)

# wmf-bitmap-record: a rectangle, then a STRETCHDIB record whose device-independent bitmap claims 8 x 8
# pixels of 24 bits and holds none of them.
dib = struct.pack("<IiiHHIIiiII", 40, 8, 8, 1, 24, 0, 0, 0, 0, 0, 0)
words = struct.unpack("<%dH" % (len(dib) // 2), dib)
write("wmf-bitmap-record.wmf", metafile([
    record(0x041B, 100, 100, 0, 0),                                    # RECTANGLE bottom right top left
    record(0x0F43, 0x0020, 0x00CC, 0, 8, 8, 0, 0, 100, 100, 0, 0, *words),  # STRETCHDIB SRCCOPY
]))

# wmf-record-size-on-stdout: found by fuzzing. libwmf meets a record of 6553600 words where the largest is
# 34, prints both sizes on the standard output and gives up: a reader that answered on its standard output
# lost its answer to that text.
write("wmf-record-size-on-stdout.wmf", bytes.fromhex(
    "010009000003350000000100220000000000070000001b04640080360000e060000064000000000000070000001b0464"
    "0080360000e060000064000000000000000022430f2000cc000000000000000022430f2000cc00000008000800000000"
    "000000280000000800000008000000010018000000000000000000000000000000000000000000000000000300000000"
    "00"
))
