/*
 * Turns paths and lists of paths into what the document and its window need: clean paths, names,
 * the recent list, the neighbours in the history and the Open dialog's filter text. The functions
 * keep no state, and the lists they change belong to the caller. The lists are searched by exact
 * text, so a path has to go through documentPath before it is listed or looked up.
 */
#include "DocumentRules.h"

#include "core/config/uLanguage.h"
#include "core/formats/uIconIO.h"
#include "platform/HandoverWire.h"
#include "platform/NativePath.h"

#include <QDir>
#include <QFileInfo>

namespace zelicon::librarian {

QStringList handedOverPaths(std::string_view text)
{
    QStringList paths;
    for (const std::string &line : handover::splitTextLines(text))
        paths.append(pathFromNative(line));
    return paths;
}

QString documentPath(const QString &path)
{
    if (path.trimmed().isEmpty())
        return {};
    // Text operations only: QFileInfo would pass a path with ".." through the locale's encoding and lose
    // the bytes of a name that is not UTF-8.
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

bool isLibraryFile(const QString &path)
{
    return path.endsWith(QStringLiteral(".icl"), Qt::CaseInsensitive);
}

QString documentName(const QString &libraryPath)
{
    if (libraryPath.trimmed().isEmpty())
        return Translate(QStringLiteral("Untitled"));
    return QFileInfo(libraryPath).fileName();
}

void addRecent(QStringList &recent, const QString &path)
{
    if (recent.contains(path))
        return;
    // A loop, so that a list that came in longer than the limit is cut down too: with a limit of
    // 4, [a, b, c, d, e] plus f becomes [c, d, e, f].
    while (recent.size() >= kMaxRecentFiles)
        recent.removeFirst();
    recent.append(path);
}

void addHistory(QStringList &history, const QString &path)
{
    if (!history.contains(path))
        history.append(path);
}

HistoryTargets historyTargets(const QStringList &history, const QString &libraryPath)
{
    const bool untitled = libraryPath.trimmed().isEmpty();
    // For the history [a, b, c], document b gets back a and forward c, an untitled one gets back c
    // only, and a titled path that is not listed gets neither.
    const int position = untitled ? -1 : static_cast<int>(history.indexOf(libraryPath));
    HistoryTargets targets;
    if (position > 0)
        targets.back = history.at(position - 1);
    else if (untitled && !history.isEmpty())
        targets.back = history.last();
    if (position >= 0 && position < history.size() - 1)
        targets.forward = history.at(position + 1);
    return targets;
}

QString openFilter(const TIconIO &io)
{
    std::vector<const TIconImport *> importers;
    for (int i = 0; i < io.ImporterCount(); ++i)
        importers.push_back(io.Importer(i));
    return openFilter(importers);
}

QString openFilter(const std::vector<const TIconImport *> &importers)
{
    std::string combined = "*.Icl;*.Ico;*.Cur;*.Ani;*.Exe;*.Dll";
    std::string filter = Translate("Icon Library (*.ICL)|*.icl|Icon (*.ICO,*.CUR,*.ANI)|*.ico;*.cur;*.ani|"
                                   "Application (*.EXE,*.DLL)|*.exe;*.dll");
    int counted = 0;
    for (const TIconImport *each : importers) {
        const TIconImport &importer = *each;
        const QString ext = QString::fromStdString(importer.Ext).toUpper();
        // These kinds already stand in the fixed entries, and an importer without an extension has
        // no pattern to offer.
        if (ext.isEmpty() || ext == "ICL" || ext == "ICO" || ext == "ANI")
            continue;
        std::string shown = "*." + importer.Ext;
        std::string patterns = "*." + importer.Ext;
        for (const std::string &extra : importer.Extras) {
            shown += ",*." + extra;
            patterns += ";*." + extra;
        }
        if (!filter.empty())
            filter += "|";
        // Commas separate the extensions the user reads, semicolons those the dialog matches:
        // "jpg" with the extra "jpeg" gives "(*.jpg,*.jpeg)|*.jpg;*.jpeg".
        filter += importer.Description + " (" + shown + ")|" + patterns;
        if (!combined.empty())
            combined += ";";
        combined += patterns;
        ++counted;
    }
    if (counted < 2)
        return QString::fromStdString(filter);
    return QString::fromStdString(Translate("All support files|") + combined + "|" + filter);
}

} // namespace zelicon::librarian
