#pragma once
// The main window's decisions, without widgets: the filter entries and the patterns each gives the file
// pane, which stored filter index is selected, and which paths can be handed to Librarian as text lines.
// Pure functions; any thread.

#include <QString>
#include <QStringList>

#include <array>

namespace zelicon::explorer {

// One entry of the filter box: its English text (a translation key) and its pattern list.
struct FilterEntry {
    const char *text;
    const char *patterns;
};

constexpr int kFilterEntryCount = 5;
const std::array<FilterEntry, kFilterEntryCount> &filterEntries();

// The entry selected for a stored "Filter" value: the value when it is an entry's index, else entry 0.
int filterIndexFor(int stored);

// What the pane's filter becomes for a selected entry: its patterns followed by ";"; no entry (-1, or an
// index out of range) gives ";" alone, which lists folders only.
QString filterPatternsFor(int index);

// The paths of a hand-over split by whether they can travel as lines (handover::canCarryLine): a line
// break travels escaped, but a NUL would end the text there, so a path holding one is refused.
struct HandoverLines {
    QStringList sendable;
    QStringList refused;
};
HandoverLines splitHandoverLines(const QStringList &paths);

} // namespace zelicon::explorer
