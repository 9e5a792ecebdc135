#include "core/config/FolderHistory.h"

#include "core/config/uConf.h"

#include <string>

namespace zelicon {

namespace {

std::string historyKey(int number) { return "HistPath" + std::to_string(number); }

} // namespace

void insertFolderHistory(QStringList &history, const QString &folder, int maxEntries)
{
    const QString trimmed = folder.trimmed();
    if (trimmed.isEmpty() || history.contains(trimmed))
        return;
    history.prepend(trimmed);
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
        stored += QString::fromStdString(config.GetString(section, historyKey(i)));
    return folderHistoryStart(QString::fromStdString(config.GetString(section, "HistPath")), stored, defaultFolder);
}

void writeFolderHistory(TConfig &config, std::string_view section, const QString &lastFolder,
                        const QStringList &history)
{
    config.SetString(section, "HistPath", lastFolder.trimmed().toStdString());
    config.SetInt(section, "HistPathCount", int(history.size()));
    for (int i = 0; i < history.size(); ++i)
        config.SetString(section, historyKey(i), history.at(i).toStdString());
}

} // namespace zelicon
