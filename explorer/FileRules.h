#pragma once
// The file pane's decisions, without widgets: the row order, where an opened file goes, what the Open and
// Extract commands say, the folder history and the paths of the selection. Pure functions; any thread.

#include "explorer/IconFileScan.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace zelicon::explorer {

// The pane's sort columns; -1 none.
enum FileColumn : int { kColumnNone = -1, kColumnName = 0, kColumnType = 1, kColumnIcons = 2 };

// Negative, 0 or positive: folder rows before file rows; then by `column`: the icon count (folders by name,
// files by the difference of their counts), the type names ignoring case, or the names ignoring case;
// `descending` negates the whole result, folders then coming last.
int compareFileRows(const TIconFileRow &a, const TIconFileRow &b, int column, bool descending);

enum class TargetProgram { Librarian, Convertor };

// The program a file goes to by its extension: ".exe", ".dll", ".cpl", ".cur", ".ico", ".ocx", ".icl"
// (any case) go to Librarian, every other file to Convertor.
TargetProgram programForFile(const QString &fileName);

// What the Open command shows for a selection, and whether the library sub-menu is shown.
struct OpenActionState {
    QString caption;
    QString hint;
    bool showAddToLibrary = false;
};
// The texts are translated; `selection` are the selected rows in list order.
OpenActionState openActionState(const std::vector<const TIconFileRow *> &selection);

// The Extract command: shown with one folder row selected, its texts untranslated.
struct ExtractActionState {
    bool visible = false;
    QString caption;
    QString hint;
};
ExtractActionState extractActionState(const std::vector<const TIconFileRow *> &selection);

// The path of a row: the folder, a "/" when it does not end in one, and the name.
QString rowPath(const QString &folder, const QString &name);

// What the folder box tells the user when Enter or a history entry names no folder to open: that nothing
// exists at `folder` (an absolute path), or that it is a file; empty for a folder.
QString folderBoxProblem(const QString &folder);

// What the pane tells the user when the scan of `folder` could not read it: the folder and the system's
// reason for `error` (an errno value).
QString folderReadProblem(const QString &folder, int error);

// The folder history holds at most this many entries, newest first.
constexpr int kMaxHistory = 10;
// Visiting `folder` (in its normal form, as the history keeps it: normalFolder): when no entry equals it
// exactly it goes first, the last entry dropping out when the history is full; true then. A known folder
// changes nothing (false).
bool visitHistory(QStringList &history, const QString &folder);

// The folder the folder box's text names, absolute (a relative one taken from the working folder): the
// text as typed, a leading "~" meaning the home folder, when anything of that name exists (a name may end
// in a blank); else the text without the blanks around it, typed there by mistake. Empty for blank text.
QString typedFolderToOpen(const QString &typed);

} // namespace zelicon::explorer
