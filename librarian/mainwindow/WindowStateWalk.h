#pragma once
// A main window's saved state, walked before the window reads it: the window trusts every count in it and
// reads on past the end of a damaged one (a line count of two billion loops for minutes), so a state is
// handed to it only when each count fits the bytes left and each section ends inside the data.

#include <QByteArray>

namespace zelicon::librarian {

// True when `state` is laid out as the main window writes its state: a version marker and a version,
// then sections (toolbars, docked widgets, floating tab groups) whose counts the bytes left can hold.
bool windowStateInBounds(const QByteArray &state);

} // namespace zelicon::librarian
