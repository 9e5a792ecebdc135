#!/usr/bin/env python3
"""Writes handwritten.ini: the whole settings table as a person might have edited it.

CRLF line ends, comments, a key before any section, "[general]" in lower case, an unknown section, blanks
around "=", quoted values, hexadecimal integers, "2" for true and a duplicate key. Every value reads as
documented in HANDWRITTEN_VALUES of the test; a save that changes two settings must change only those two
lines of this file.
"""
import os

from make_default_ini import TABLE, text

# (section, key) -> the line as written by hand
EDITED = {
    ("General", "Language"): 'Language = "deutsch.lan"',
    ("IconView", "ViewMode"): "ViewMode = 0x3",
    ("IconView", "BackColor"): "  BackColor=$FF00FF",
    ("Librarian_MainForm", "NavigatePane"): "NavigatePane = 0",
    ("Librarian_MainForm", "PreviewPane"): "PreviewPane=2",
    ("Librarian_MainForm", "PreviewPane_Height"): "PreviewPane_Height=  250  ",
    ("Librarian_Recent", "FileName0"): 'FileName0 = "  /home/u/My Icons.icl  "',
    ("Librarian_Recent", "FileName1"): "FileName1=/home/u/b.icl",
    ("Camera", "Format"): "Format='png'",
    ("Editor", "TransparentColor"): "TransparentColor=-5",
}

# Lines added after a key: (section, key) -> lines
AFTER = {
    ("Librarian_Recent", "FileName3"): ["fileName0=/ignored/duplicate.icl"],
    ("IconView", "BackColor"): ["# a comment inside a section", "not a key line"],
}

SECTION_SPELLING = {"General": "general"}


def main():
    lines = ["; ZelIcon settings, edited by hand", "orphan=before any section", ""]
    for section, entries in TABLE:
        lines.append("[%s]" % SECTION_SPELLING.get(section, section))
        for entry in entries:
            if len(entry) == 3:
                keys = [("%s%d" % (entry[0], i), "") for i in range(entry[1], entry[2] + 1)]
            else:
                keys = [(entry[0], text(entry[1]))]
            for key, value in keys:
                lines.append(EDITED.get((section, key), "%s=%s" % (key, value)))
                lines.extend(AFTER.get((section, key), []))
        lines.append("")
        if section == "Editor":
            lines += ["[MyTools]", "Viewer = /usr/bin/eog", "; kept as it is", ""]
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "handwritten.ini")
    with open(out, "w", newline="") as f:
        f.write("\r\n".join(lines))
    print(out)


if __name__ == "__main__":
    main()
