/*
 * Moves folder lists between a configuration section and the dialogs, in two layouts that build
 * their key names with numberedKey. The history layout counts from 0 and stores its length:
 * readFolderHistory collects the strings, and folderHistoryStart cleans them and picks what to
 * show first. The list layout counts from 1 up to a cap and stores no length; reading and writing
 * both go through normalFolders, so they agree on form and repeats.
 */
#include "core/config/FolderHistory.h"

#include "core/config/uConf.h"

#include <QDir>

#include <string>

namespace zelicon {

namespace {

std::string numberedKey(std::string_view prefix, int number) { return std::string(prefix) + std::to_string(number); }

// `folders` in their normal forms, each once, blank ones skipped.
QStringList normalFolders(const QStringList &folders)
{
    // The first of several equal folders keeps its place: "/a/", "/b", "/a" give "/a", "/b".
    QStringList normal;
    for (const QString &folder : folders) {
        if (folder.trimmed().isEmpty())
            continue;
        if (const QString entry = normalFolder(folder); !normal.contains(entry))
            normal.append(entry);
    }
    return normal;
}

} // namespace

void insertFolderHistory(QStringList &history, const QString &folder, int maxEntries)
{
    const QString trimmed = folder.trimmed();
    // A folder already listed keeps its position instead of moving to the top.
    if (trimmed.isEmpty() || history.contains(trimmed))
        return;
    history.prepend(trimmed);
    // With a negative maxEntries the size test stays true on an empty list; the second test ends
    // the loop.
    while (history.size() > maxEntries && !history.isEmpty())
        history.removeLast();
}

FolderHistoryStart folderHistoryStart(const QString &histPath, const QStringList &storedHistory,
                                      const QString &defaultFolder)
{
    FolderHistoryStart start;
    for (const QString &entry : storedHistory) {
        const QString trimmed = entry.trimmed();
        if (!trimmed.isEmpty() && !start.history.contains(trimmed))
            start.history += trimmed;
    }
    // A stored folder leaves selectedHistory at -1 even when the history lists it too.
    if (const QString stored = histPath.trimmed(); !stored.isEmpty()) {
        start.target = stored;
    } else if (start.history.isEmpty()) {
        start.target = defaultFolder;
    } else {
        start.target = start.history.constFirst();
        start.selectedHistory = 0;
    }
    return start;
}

FolderHistoryStart readFolderHistory(const TConfig &config, std::string_view section, const QString &defaultFolder)
{
    QStringList stored;
    const int count = config.GetInt(section, "HistPathCount");
    for (int i = 0; i < count; ++i)
        stored += QString::fromStdString(config.GetString(section, numberedKey("HistPath", i)));
    return folderHistoryStart(QString::fromStdString(config.GetString(section, "HistPath")), stored, defaultFolder);
}

void writeFolderHistory(TConfig &config, std::string_view section, const QString &lastFolder,
                        const QStringList &history)
{
    config.SetString(section, "HistPath", lastFolder.trimmed().toStdString());
    // The count bounds what readFolderHistory looks at, so longer lists from earlier writes do not
    // come back.
    config.SetInt(section, "HistPathCount", int(history.size()));
    for (int i = 0; i < history.size(); ++i)
        config.SetString(section, numberedKey("HistPath", i), history.at(i).toStdString());
}

QString normalFolder(const QString &folder)
{
    // The loop below cuts three characters at a time: "/../../a" becomes "/../a", then "/a". A
    // bare "/.." is replaced, since cutting it would leave an empty string.
    QString normal = QDir::cleanPath(folder);
    // cleanPath leaves ".." above the root as it stands; the root's parent is the root.
    while (normal == QLatin1String("/..") || normal.startsWith(QLatin1String("/../")))
        normal = normal.size() == 3 ? QStringLiteral("/") : normal.mid(3);
    return normal;
}

QStringList readFolderList(const TConfig &config, std::string_view section, std::string_view prefix, int maxEntries)
{
    QStringList stored;
    for (int n = 1; n <= maxEntries; ++n)
        stored.append(QString::fromStdString(config.GetString(section, numberedKey(prefix, n))));
    return normalFolders(stored);
}

void writeFolderList(TConfig &config, std::string_view section, std::string_view prefix, const QStringList &folders,
                     int maxEntries)
{
    // Repeats go before the cut, so they use up no places: with maxEntries 2, "/a", "/a/", "/b"
    // are stored as "/a" and "/b".
    const QStringList normal = normalFolders(folders).mid(0, maxEntries);
    for (int n = 1; n <= maxEntries; ++n)
        config.SetString(section, numberedKey(prefix, n), n <= normal.size() ? normal.at(n - 1).toStdString() : "");
}

} // namespace zelicon
