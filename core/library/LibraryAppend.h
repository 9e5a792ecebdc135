#pragma once
// Appending icons to an existing icon library: the one rule behind every "Add to library" menu.
//
// Only a file named *.icl is rewritten as a library. One TQVIcl reads and writes it, so the catalogue text
// survives; the save replaces the file atomically. Nothing is written when there is nothing to add. A
// library whose icons could not all be read (TQVIcl::Damaged) is refused with damagedLibraryText and left
// as it is: written back, it would lose them, and no caller here can ask the user first.

#include <string>

namespace zelicon {

class TQVIconList;

struct LibraryAppendResult {
    bool ok = false;
    std::string error; // translated, ready to show; empty when ok
    int added = 0;     // icons appended (0 when nothing was written)
};

// Moves every icon of `icons` to the end of the library at `libraryPath` and saves it. `icons` is left
// empty when the library was written, untouched otherwise.
LibraryAppendResult AppendIconsToLibrary(const std::string &libraryPath, TQVIconList &icons);

} // namespace zelicon
