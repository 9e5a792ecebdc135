#pragma once
// The widget-free rules of the main window's document: how a path is compared, which paths make a titled
// library, the recent list and the back/forward history, and the Open dialog's filter.
//
// Paths are compared exactly once made absolute and clean (Linux names differ by case); only the ".icl"
// extension ignores case. Plain functions; user-interface thread (texts pass through Translate).

#include <QString>
#include <QStringList>

#include <string_view>
#include <vector>

namespace zelicon {
class TIconIO;
class TIconImport;
} // namespace zelicon

namespace zelicon::librarian {

inline constexpr int kMaxRecentFiles = 4;

// The files a hand-over's text names, one native path per line (HandoverWire's lines: CR LF, LF or CR
// end a line, the text ends at its first NUL), in order; no line is dropped or checked.
QStringList handedOverPaths(std::string_view text);

// The absolute, clean form of `path`; a blank path gives an empty text.
QString documentPath(const QString &path);
// A file whose document is titled: its extension is ".icl", ignoring case.
bool isLibraryFile(const QString &path);
// The file-name part shown for a document ("Untitled" when the path is blank).
QString documentName(const QString &libraryPath);

// After an open or save of `path`: appended when not listed, dropping the oldest first when the list is
// full; a listed path keeps its place.
void addRecent(QStringList &recent, const QString &path);
// Appended when the history does not hold it yet; the history has no limit.
void addHistory(QStringList &history, const QString &path);

// The targets of Back and Forward for the document `libraryPath`; empty when there is none.
struct HistoryTargets {
    QString back;
    QString forward;
};
HistoryTargets historyTargets(const QStringList &history, const QString &libraryPath);

// The Open dialog's filter in the suite's "description|patterns|…" form: the fixed entries for libraries,
// icons and applications, then one per further importer of `io`, led by "All support files" when two or
// more importers were added.
QString openFilter(const std::vector<const TIconImport *> &importers);
QString openFilter(const TIconIO &io);

} // namespace zelicon::librarian
