#!/usr/bin/env python3
"""Writes the zip archives the add-libraries tests unpack, into the folder given as the only argument.

The tests run this script at test time (the bomb alone would be 300 KB to commit). Every archive is built
with python3's zipfile, then patched where a case needs headers that zipfile will not write. Each hostile
archive holds a good library "ok.icl" first, so a test sees that a refused archive keeps nothing.

  sub.zip        "sub\\a.icl" (a backslash name) and "b.txt"
  order.zip      z.icl, a.icl, m.icl, in that order of the central directory
  dotdot.zip     "../../evil.icl"
  absolute.zip   "/abs/x.icl"
  drive.zip      "C:\\x.icl"
  backdots.zip   "sub\\..\\..\\x.icl"
  symlink.zip    a symbolic link "link.icl" pointing at "/etc"
  many.zip       10,001 empty entries
  bomb.zip       "bomb.icl": its headers say 1 KB, it inflates to 300 MB of zeros
  cut.zip        the first half of a good archive
  encrypted.zip  "secret.icl" with the encryption flag set in both headers
"""
import io
import os
import struct
import sys
import zipfile

OK = b"MZ ok library QRZCAT:\x03\\Ok\x00"
A_ICL = b"MZ a library QRZCAT:\x06\\Games\x00"


def info(name, mode=0o100644):
    zi = zipfile.ZipInfo(name, date_time=(2020, 1, 2, 3, 4, 6))
    zi.create_system = 3  # Unix, so the mode in the external attributes counts
    zi.external_attr = mode << 16
    zi.compress_type = zipfile.ZIP_DEFLATED
    return zi


def write(path, entries):
    """entries: (name, bytes) or (ZipInfo, bytes)."""
    with zipfile.ZipFile(path, "w") as z:
        for name, data in entries:
            z.writestr(name if isinstance(name, zipfile.ZipInfo) else info(name), data)


def set_header_fields(path, name, local_fields, central_fields):
    """Patches little-endian fields of one entry: {offset: (format, value)} in its local header and in its
    central directory record. Bit flags are or-ed in when the format is given as "|H"."""
    data = bytearray(open(path, "rb").read())
    with zipfile.ZipFile(io.BytesIO(bytes(data))) as z:
        local = z.getinfo(name).header_offset
    encoded = name.encode()
    central = data.find(b"PK\x01\x02")
    while central >= 0:
        length = struct.unpack_from("<H", data, central + 28)[0]
        if data[central + 46:central + 46 + length] == encoded:
            break
        central = data.find(b"PK\x01\x02", central + 4)
    assert central >= 0, name
    for base, fields in ((local, local_fields), (central, central_fields)):
        for offset, (fmt, value) in fields.items():
            if fmt.startswith("|"):
                fmt = fmt[1:]
                value |= struct.unpack_from("<" + fmt, data, base + offset)[0]
            struct.pack_into("<" + fmt, data, base + offset, value)
    open(path, "wb").write(bytes(data))


def bomb(path):
    # The bomb is deflated at the fastest level: 300 MiB of zeros still shrink to about a megabyte, for a
    # fraction of the time, so that a busy machine makes the archives quickly.
    with zipfile.ZipFile(path, "w", compression=zipfile.ZIP_DEFLATED) as z:
        z.writestr(info("ok.icl"), OK)
        entry = info("bomb.icl")
        # The entry's own deflate level; its attribute was renamed in Python 3.13.
        setattr(entry, "compress_level" if "compress_level" in zipfile.ZipInfo.__slots__ else "_compresslevel", 1)
        with z.open(entry, "w") as out:
            block = bytes(1 << 20)
            for _ in range(300):
                out.write(block)
    # Uncompressed size: offset 22 in the local header, 24 in the central record.
    set_header_fields(path, "bomb.icl", {22: ("I", 1024)}, {24: ("I", 1024)})


def main(out):
    os.makedirs(out, exist_ok=True)
    p = lambda name: os.path.join(out, name)
    write(p("sub.zip"), [("sub\\a.icl", A_ICL), ("b.txt", b"not a library")])
    write(p("order.zip"), [("z.icl", b"z" + OK), ("a.icl", b"a" + OK), ("m.icl", b"m" + OK)])
    for archive, name in (("dotdot.zip", "../../evil.icl"), ("absolute.zip", "/abs/x.icl"),
                          ("drive.zip", "C:\\x.icl"), ("backdots.zip", "sub\\..\\..\\x.icl")):
        write(p(archive), [("ok.icl", OK), (name, b"evil")])
    link = info("link.icl", 0o120777)
    link.compress_type = zipfile.ZIP_STORED
    write(p("symlink.zip"), [("ok.icl", OK), (link, b"/etc")])
    # The empty entries are stored: deflating nothing ten thousand times cost half of the whole script.
    empty = []
    for i in range(10000):
        entry = info("e%05d.icl" % i)
        entry.compress_type = zipfile.ZIP_STORED
        empty.append((entry, b""))
    write(p("many.zip"), [("ok.icl", OK)] + empty)
    bomb(p("bomb.zip"))
    whole = io.BytesIO()
    with zipfile.ZipFile(whole, "w") as z:
        for i in range(4):
            z.writestr(info("lib%d.icl" % i), os.urandom(4096))
    open(p("cut.zip"), "wb").write(whole.getvalue()[: len(whole.getvalue()) // 2])
    write(p("encrypted.zip"), [("ok.icl", OK), ("secret.icl", b"secret library")])
    # General purpose flags: offset 6 in the local header, 8 in the central record; bit 0 is "encrypted".
    set_header_fields(p("encrypted.zip"), "secret.icl", {6: ("|H", 1)}, {8: ("|H", 1)})


if __name__ == "__main__":
    main(sys.argv[1])
