#!/usr/bin/env python3
"""Writes default.ini: the configuration file a program writes when it starts without one and ends.

The table below is typed in by hand from the settings table of the configuration unit, separately from
the C++ registration, so that the test compares two independent copies. Runs such as FileName0..3 are
given as (prefix, first, last). Line ends are LF, sections are separated by one blank line.
"""
import os

TABLE = [
    ("General", [("Language", "english.lan")]),
    ("Librarian_Recent", [("FileName", 0, 3)]),
    ("Editor_Recent", [("FileName", 0, 3)]),
    ("Editor", [("TransparentColor", 8413248)]),          # 0x806040
    ("Convertor_Recent", [("FileName", 0, 3)]),
    ("Convertor_Preview", [("Color", 12155392)]),         # 0xB97A00
    ("IconShell", [("IsRegICL", False)]),
    ("IconExport", [("HistPath", ""), ("HistPathCount", 0), ("HistPath", 0, 9), ("FormatID", 0)]),
    ("ImpNetpick", [("Saveto", 0), ("HistPath", ""), ("HistPathCount", 0), ("HistPath", 0, 9)]),
    ("ImportWeb", [("ShowFavorites", False), ("HistURLCount", 0), ("HistURL", 0, 80)]),
    ("IconView", [("ViewMode", 2), ("BackColor", 16777215)]),
    ("Librarian_MainForm", [("NavigatePane", True), ("LibListWidth", 210), ("PreviewPane", True),
                            ("PreviewPane_Height", 190)]),
    ("Proxy", [("SockVersion", 1), ("Address", ""), ("UserName", ""), ("Password", ""), ("Port", 80),
               ("IsUsed", False)]),
    ("Camera", [("Format", "bmp"), ("Openwhendone", True)]),
    ("HTMLGen", [("Format", "jpg"), ("PixelWidth", 128), ("PixelHeight", 128), ("Cols", 4), ("Rows", 5),
                 ("Viewwhendone", True), ("FolderHist", 1, 10)]),
    ("SearchICL", [("IncludeSub", True)]),
    ("SearchFolder", [("IncludeSub", True), ("HistFolder", 1, 10)]),
    ("GraphForm", [("IsDialog", False)]),
    ("Shell", [("EditWith", ""), ("EditWithCaption", "")]),
    ("FileForm", [("Filter", 0), ("HistFolder", 1, 10), ("TreeWidth", 153)]),
]


def text(value):
    if isinstance(value, bool):
        return "1" if value else "0"
    return str(value)


def main():
    blocks = []
    keys = 0
    for section, entries in TABLE:
        lines = ["[%s]" % section]
        for entry in entries:
            if len(entry) == 3:
                prefix, first, last = entry
                for i in range(first, last + 1):
                    lines.append("%s%d=" % (prefix, i))
            else:
                lines.append("%s=%s" % (entry[0], text(entry[1])))
        keys += len(lines) - 1
        blocks.append("\n".join(lines) + "\n")
    assert len(TABLE) == 20 and keys == 182, (len(TABLE), keys)
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "default.ini")
    with open(out, "w", newline="") as f:
        f.write("\n".join(blocks))
    print("%s: %d keys in %d sections" % (out, keys, len(TABLE)))


if __name__ == "__main__":
    main()
