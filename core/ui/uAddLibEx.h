#pragma once
// TAddLibEx: the library menu of the companion programs. BuildMenu fills a menu with the library tree as
// the Libraries pane last saved it (one sub-menu per folder, one entry per library; the content comes from
// readLibraryMenuFile in core/library) and, when an entry is triggered, librarySelected gives that library's
// full path. The owner rebuilds the menu each time it is about to open and gives the two pictures.
//
// The menu's actions and sub-menus belong to the menu; each rebuild deletes every one of them first, so
// an entry's tag (its index in Paths, kept in QAction::data) is valid only until the next rebuild.
// User-interface thread only.

#include <QIcon>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;

namespace zelicon {

class TAddLibEx final : public QObject {
    Q_OBJECT
public:
    explicit TAddLibEx(QObject *parent = nullptr);

    // "None" as entry 0 (a tag of 0 names no library), then the full path of every library entry.
    QStringList Paths;
    // The library folder given to the last BuildMenu.
    QString LibraryRoot;
    // The menu the last BuildMenu filled; not owned.
    QMenu *RootItem = nullptr;
    // The pictures of folder and library entries.
    QIcon FolderIcon;
    QIcon LibraryIcon;

    // Deletes every action and sub-menu of `menu`, then fills it from `listFile`, resolving relative
    // library paths below `libraryRoot`. A missing or damaged file leaves the menu with what could be read,
    // possibly nothing. Never fails.
    void BuildMenu(const QString &listFile, const QString &libraryRoot, QMenu *menu);
    // Raises librarySelected with the triggered entry's path.
    void MenuItemClick(QAction *item);

signals:
    // The chosen library's full path.
    void librarySelected(const QString &path);
};

} // namespace zelicon
