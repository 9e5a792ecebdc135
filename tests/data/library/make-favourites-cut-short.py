#!/usr/bin/env python3
"""Writes favourites-cut-short.icl: three-icons.icl cut three bytes into the directory of its second icon
group, as a copy or a disk that stopped early leaves it. Its first icon ("Box", four images) still reads;
the second and third groups and the name block lie past the end of the file.

The cut is found from the file's own resource tree: root directory, the type 14 (group icon) directory,
its second entry, that entry's language directory and data entry. The section's file offset and address
are both 352, so the data entry's address is the group's offset in the file."""
import os, struct, sys

HERE = os.path.dirname(os.path.abspath(__file__))
RSRC = 352

data = open(os.path.join(HERE, 'three-icons.icl'), 'rb').read()

def entries(offset):
    named, ids = struct.unpack_from('<HH', data, RSRC + offset + 12)
    return [struct.unpack_from('<II', data, RSRC + offset + 16 + 8 * k) for k in range(named + ids)]

groups = next(target for ident, target in entries(0) if ident == 14) & 0x7FFFFFFF
second = entries(groups)[1][1] & 0x7FFFFFFF
language = entries(second)[0][1]
address, size = struct.unpack_from('<II', data, RSRC + language)
assert size > 3
out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, 'favourites-cut-short.icl')
open(out, 'wb').write(data[:address + 3])
