#pragma once
// The folder histories kept in the configuration. Pure functions over a TConfig; no widgets.
//
// The export dialogs' history: a list of folders, newest first, kept in a configuration section as
// HistPath (the folder last confirmed), HistPathCount and HistPath0, HistPath1, … Folders are trimmed and
// compare exactly (a Linux path that differs in case is another folder). Each dialog gives its own section
// and its own cap.
//
// A folder list under numbered keys (Explorer's folder box: HistFolder1, HistFolder2, …): each folder once,
// in its normal form (normalFolder), blanks kept as part of the name.

#include <QString>
#include <QStringList>

#include <string_view>

namespace zelicon {

class TConfig;

// Puts `folder`, trimmed, at the top of `history` unless it is empty or listed already; then drops entries
// from the end until at most `maxEntries` are left.
void insertFolderHistory(QStringList &history, const QString &folder, int maxEntries);

// What a dialog starts with: the history (trimmed, without empty or repeated entries), the folder box's
// text and the history entry shown selected (-1 for none).
struct FolderHistoryStart {
    QStringList history;
    QString target;
    int selectedHistory = -1;
};

// The stored folder wins; else `defaultFolder` when there is no history; else the newest entry.
FolderHistoryStart folderHistoryStart(const QString &histPath, const QStringList &storedHistory,
                                      const QString &defaultFolder);
// The same from `section` of `config`.
FolderHistoryStart readFolderHistory(const TConfig &config, std::string_view section, const QString &defaultFolder);
// HistPath := `lastFolder`, trimmed; HistPathCount := the number of entries; entry n to HistPath<n>. Keys the
// configuration does not hold are not written, so the key table decides how many entries survive.
void writeFolderHistory(TConfig &config, std::string_view section, const QString &lastFolder,
                        const QStringList &history);

// The form a folder is kept in: "." and ".." parts resolved as text (links are not looked at), no doubled
// "/" and none at the end. Blanks stay: a Linux name may begin or end with one.
QString normalFolder(const QString &folder);

// The list stored under `prefix`1 to `prefix``maxEntries` of `section`, in key order: each in its normal
// form, blank values and repeats skipped.
QStringList readFolderList(const TConfig &config, std::string_view section, std::string_view prefix, int maxEntries);
// Stores `folders` the same way: in order from `prefix`1, each once in its normal form, blank ones skipped,
// at most `maxEntries`; the keys after the last one written are emptied, so that no repeat comes back.
void writeFolderList(TConfig &config, std::string_view section, std::string_view prefix, const QStringList &folders,
                     int maxEntries);

} // namespace zelicon
