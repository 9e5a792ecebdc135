#!/usr/bin/python3
# Keeps docs/ARCHITECTURE.md true to the tree, so that whoever follows it finds what it names:
#   - every header under core/ and the programs' folders has a row in the unit tables, under the heading of
#     its folder (a row names its units by their file names without extension, from that folder: `uICL`,
#     `harvest/IconMaker`), and every unit a row names has its .h or .cpp there;
#   - a name in backticks in a unit's row is declared in that row's units (a class, struct, enum, alias,
#     function, signal or constant of that name), not merely used there, so that a class that moves to
#     another unit or goes takes its mention with it;
#   - every other name in backticks is in the sources (all the names of one backticked text in one file:
#     `LibraryDocument::open` needs a file that holds both), and every path in backticks is a file or
#     folder of the tree, from its top or from a folder the text stands in (`harvest/`, `fMain_File.cpp`).
# Run by CTest as architecture_doc_test:  python3 ARCHITECTURE_test.py <top of the checkout>
import os
import re
import sys

DOCUMENT = os.path.join("docs", "ARCHITECTURE.md")
UNITS_SECTION = "## Units and their classes"
# The folders each of whose headers has a row.
TABLED_FOLDERS = ("core", "librarian", "netpick", "explorer", "convertor")
SOURCE_SUFFIXES = (".h", ".cpp", ".c", ".cmake", ".py", ".sh")
PATH_SUFFIXES = (".h", ".cpp", ".txt", ".py", ".sh", ".md")
WORD = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
SPAN = re.compile(r"`([^`\n]+)`")

# What a unit declares: types and namespaces (not their forward declarations), aliases, constants, and the
# functions and signals declared or defined on a line that begins with a type ("Class::member(" declares
# both names); a call after "return", "emit" … declares nothing.
TYPE = re.compile(r"\b(?:class|struct|union|enum(?:\s+class)?|namespace)\s+(?:\[\[[^\]]*\]\]\s*)?(\w+)\b(?!\s*;)")
ALIAS = re.compile(r"\busing\s+(\w+)\s*=|\btypedef\b[^;]*?\b(\w+)\s*;")
CONSTANT = re.compile(r"\bconst(?:expr)?\b[^=;(){}]*?\b(\w+)\s*(?:=|\{|\[)")
FUNCTION = re.compile(r"^[ \t]*((?:[\w*&][\w:<>,*&]*[\s*&]+)+?)(?:(\w+)::)?(~?\w+)\s*\(", re.M)
NOT_A_TYPE = {"return", "else", "if", "while", "for", "switch", "case", "new", "delete", "throw", "emit", "co_return",
              "sizeof", "decltype", "static_assert", "do", "goto"}


def declared_names(text):
    names = {m.group(1) for m in TYPE.finditer(text)}
    for m in ALIAS.finditer(text):
        names.update(name for name in m.groups() if name)
    names.update(m.group(1) for m in CONSTANT.finditer(text))
    for m in FUNCTION.finditer(text):
        if m.group(1).split()[0] not in NOT_A_TYPE:
            names.update(name for name in m.groups()[1:] if name)
    return names


def read_text(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


class Tree:
    """The checkout's files and folders (build folders and hidden ones left out) and the words of its
    sources (the documentation and this script left out)."""

    def __init__(self, top):
        self.top = top
        self.paths = set()
        self.words = {}
        this = os.path.abspath(__file__)
        for folder, subfolders, files in os.walk(top):
            if folder != top and os.path.exists(os.path.join(folder, "CMakeCache.txt")):
                subfolders[:] = []
                continue
            subfolders[:] = sorted(s for s in subfolders if not s.startswith("."))
            relative = os.path.relpath(folder, top)
            if relative != ".":
                self.paths.add(relative)
            for name in files:
                path = os.path.normpath(os.path.join(relative, name))
                self.paths.add(path)
                is_source = name == "CMakeLists.txt" or name.endswith(SOURCE_SUFFIXES)
                if is_source and path.split(os.sep)[0] != "docs" and os.path.join(top, path) != this:
                    self.words[path] = set(WORD.findall(read_text(os.path.join(top, path))))
        self.files_by_word = {}
        for path, words in self.words.items():
            for word in words:
                self.files_by_word.setdefault(word, set()).add(path)

    def has_path(self, span):
        wanted = span.rstrip("/")
        candidates = (wanted, wanted + ".h", wanted + ".cpp")
        return any(path == c or path.endswith(os.sep + c) for c in candidates for path in self.paths)

    def has_names(self, span):
        """Every name of `span` in one source file."""
        names = WORD.findall(span)
        if not names:
            return True
        return any(all(name in self.words[path] for name in names) for path in self.files_by_word.get(names[0], ()))


def unit_rows(lines):
    """(line number, heading folder, unit names, holds cell) of each table row under a ### heading of the
    units section."""
    rows = []
    in_units = False
    folder = None
    for number, line in enumerate(lines, 1):
        if line.startswith("## "):
            in_units = line.strip() == UNITS_SECTION
            folder = None
        elif in_units and line.startswith("### "):
            folder = line[4:].strip()
        elif in_units and folder and line.startswith("|"):
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if len(cells) < 2 or cells[0] == "unit" or set(cells[0]) <= set("-: "):
                continue
            units = [u.strip() for u in cells[0].split(",") if u.strip()]
            rows.append((number, folder, units, cells[1]))
    return rows


def check_units(tree, rows, problems):
    tabled = set()
    for number, folder, units, holds in rows:
        if not os.path.isdir(os.path.join(tree.top, folder)):
            problems.append(f"{DOCUMENT}:{number}: the heading's folder {folder} is not in the tree")
            continue
        declared = set()
        for unit in units:
            files = [os.path.normpath(os.path.join(folder, unit + suffix)) for suffix in (".h", ".cpp")]
            files = [path for path in files if path in tree.words]
            if not files:
                problems.append(f"{DOCUMENT}:{number}: unit {unit} has no {folder}/{unit}.h or .cpp")
            for path in files:
                declared |= declared_names(read_text(os.path.join(tree.top, path)))
            tabled.add(os.path.normpath(os.path.join(folder, unit + ".h")))
        for span in SPAN.findall(holds):
            for name in WORD.findall(span):
                if declared and name not in declared:
                    problems.append(f"{DOCUMENT}:{number}: `{name}` is not declared in {', '.join(units)}")
    for path in sorted(tree.words):
        if path.endswith(".h") and path.split(os.sep)[0] in TABLED_FOLDERS and path not in tabled:
            problems.append(f"{DOCUMENT}: {path} has no row in the unit tables")


def check_other_spans(tree, lines, skipped, problems):
    count = 0
    for number, line in enumerate(lines, 1):
        if number in skipped:
            continue
        for span in SPAN.findall(line):
            count += 1
            if "/" in span or span.endswith(PATH_SUFFIXES):
                if not tree.has_path(span):
                    problems.append(f"{DOCUMENT}:{number}: `{span}` is no file or folder of the tree")
            elif not tree.has_names(span):
                problems.append(f"{DOCUMENT}:{number}: `{span}` is not in the sources")
    return count


def main():
    if len(sys.argv) != 2:
        print("usage: ARCHITECTURE_test.py <top of the checkout>", file=sys.stderr)
        return 2
    top = os.path.abspath(sys.argv[1])
    lines = read_text(os.path.join(top, DOCUMENT)).split("\n")
    tree = Tree(top)
    problems = []
    rows = unit_rows(lines)
    check_units(tree, rows, problems)
    spans = check_other_spans(tree, lines, {row[0] for row in rows}, problems)
    for problem in problems:
        print(problem)
    print(f"{len(rows)} unit rows, {spans} other texts in backticks, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
