#!/usr/bin/env python3
"""Writes the language-file fixtures: two program folders with a Language folder each.

programs/full/Language: deutsch.lan (a translation with the awkward values the lookups must handle),
English.lan (listed; its name differs from the configured "english.lan" only in case), nameless.lan (a
blank LanguageName: not listed, though it translates), readme.txt (not a language file).
programs/nameless-only/Language: only nameless.lan, so nothing is listed.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

DEUTSCH = """[General]
LanguageName=Deutsch
DateModified=2026-12-01
LangID=1031
LangCode=de
Author=A. Autor
Author_information=autor@example.org

[Strings]
Open=\u00d6ffnen
Blank value=
Only blanks="   "
Quoted="  Zitat  "
Cannot open %s=Kann %s nicht \u00f6ffnen
Bad pattern %s=Kaputt %d

[URLs]
http://www.example.com/=http://www.example.de/

[Copyright]
ZelIcon Pro=ZelIcon Pro (Deutsch)
"""

ENGLISH = """[General]
LanguageName=English
LangCode=en

[Strings]
"""

NAMELESS = """[General]
LanguageName=   
LangCode=xx

[Strings]
Open=Open (nameless)
"""


def write(folder, name, text):
    path = os.path.join(HERE, "programs", folder, "Language")
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), "w", encoding="utf-8", newline="\r\n") as f:
        f.write(text)


def main():
    write("full", "deutsch.lan", DEUTSCH)
    write("full", "English.lan", ENGLISH)
    write("full", "nameless.lan", NAMELESS)
    write("full", "readme.txt", "[General]\nLanguageName=Not a language file\n")
    write("nameless-only", "nameless.lan", NAMELESS)


if __name__ == "__main__":
    main()
