#!/usr/bin/env python3
"""Writes three-icons.icl, an icon library laid out field by field from the file format's own tables,
independently of the suite's writer: three icons ("Box" with the 4 images of nsis-common's
box-install.ico, "" and " Llama " with llama-grey.ico's image), catalogue "\\Games", day count 739000."""
import struct, sys

ICONS = '/usr/share/nsis/Contrib/Graphics/Icons/'
DAY = 739000

def ico_blocks(path):
    data = open(path, 'rb').read()
    _, _, count = struct.unpack_from('<HHH', data, 0)
    blocks = []
    for i in range(count):
        size, offset = struct.unpack_from('<II', data, 6 + 16 * i + 8)
        blocks.append(data[offset:offset + size])
    return blocks

def short(text):
    raw = text.encode()
    return bytes([len(raw)]) + raw

icons = [('Box', ico_blocks(ICONS + 'box-install.ico')), ('', ico_blocks(ICONS + 'llama-grey.ico')),
         (' Llama ', ico_blocks(ICONS + 'llama-grey.ico'))]
catalogue = '\\Games'

names = short('ICL')
for i, (name, _) in enumerate(icons):
    names += short(name.strip() or 'Icon %d' % (i + 1))
names += short('QRZCAT:') + short(catalogue) + b'\0'

N = len(icons)
Q = sum(len(b) for _, b in icons)
S = N + Q + 1
images = b''.join(b for _, blocks in icons for b in blocks)
raw = 88 + 48 * S + len(images) + 6 * N + 14 * Q + len(names)
padded = (raw + 15) // 16 * 16

def dir_header(entries):
    return struct.pack('<IIHHHH', 0, DAY, 0, 0, 0, entries)

head = bytearray(352)
head[0:2] = b'MZ'
struct.pack_into('<I', head, 60, 64)
head[64:68] = b'PE\0\0'
struct.pack_into('<HHI', head, 68, 0x14C, 1, DAY)
struct.pack_into('<HH', head, 84, 224, 0x10F)
struct.pack_into('<HBB', head, 88, 0x10B, 6, 0)
struct.pack_into('<I', head, 96, padded)
struct.pack_into('<IIIII', head, 108, 352, 352, 0x400000, 16, 16)
struct.pack_into('<H', head, 128, 4)
struct.pack_into('<III', head, 144, 352 + padded, 352, 0)
struct.pack_into('<HH', head, 156, 2, 0)
struct.pack_into('<IIII', head, 160, 0x100000, 0x1000, 0x100000, 0x1000)
struct.pack_into('<II', head, 176, 0, 16)
struct.pack_into('<II', head, 200, 352, raw)
head[312:320] = b'.rsrc\0\0\0'
struct.pack_into('<IIII', head, 320, raw, 352, padded, 352)
struct.pack_into('<I', head, 348, 0x40000040)

L3, DE, IM = 88 + 8 * S, 88 + 32 * S, 88 + 48 * S
rsrc = dir_header(3) + struct.pack('<6I', 3, 0x80000000 | 40, 14, 0x80000000 | (56 + 8 * Q),
                                   301, 0x80000000 | (72 + 8 * (N + Q)))
rsrc += dir_header(Q) + b''.join(struct.pack('<II', i, 0x80000000 | (L3 + 24 * (i - 1))) for i in range(1, Q + 1))
rsrc += dir_header(N) + b''.join(struct.pack('<II', i, 0x80000000 | (L3 + 24 * (Q + i - 1))) for i in range(1, N + 1))
rsrc += dir_header(1) + struct.pack('<II', 1, 0x80000000 | (L3 + 24 * (Q + N)))
for k in range(S):
    rsrc += dir_header(1) + struct.pack('<II', 0, DE + 16 * k)
sizes = [len(b) for _, blocks in icons for b in blocks] + [6 + 14 * len(b) for _, b in icons] + [len(names)]
address = 352 + IM
for size in sizes:
    rsrc += struct.pack('<IIII', address, size, 0, 0)
    address += size
rsrc += images
image_id = 1
for _, blocks in icons:
    rsrc += struct.pack('<HHH', 0, 1, len(blocks))
    for b in blocks:
        width, height2, planes, bits = struct.unpack_from('<iiHH', b, 4)
        colours = 1 << (planes * bits) if planes * bits < 8 else 0
        rsrc += struct.pack('<BBBBHHIH', width & 0xFF, (height2 // 2) & 0xFF, colours, 0, planes, bits, len(b), image_id)
        image_id += 1
rsrc += names
assert len(rsrc) == raw, (len(rsrc), raw)
rsrc += dir_header(1)[:padded - raw]
sys.stdout.buffer.write(bytes(head) + rsrc) if len(sys.argv) < 2 else open(sys.argv[1], 'wb').write(bytes(head) + rsrc)
