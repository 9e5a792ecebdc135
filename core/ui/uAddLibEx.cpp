/*
 * Turns a saved library list into nested menus and a click back into a path. BuildMenu walks the
 * flat entries that readLibraryMenuFile returns and nests them with a stack of open menus. A
 * library action carries an index into Paths, and MenuItemClick looks that index up to emit
 * librarySelected. The menu and Paths must be refilled together, or the indexes would point into
 * another list.
 */
#include "core/ui/uAddLibEx.h"

#include "core/library/LibraryMenu.h"

#include <QAction>
#include <QMenu>

#include <vector>

namespace zelicon {

namespace {

// Menus read "&" as the mark of a hot key; a caption shows its own "&" doubled.
QString menuCaption(const std::string &text)
{
    return QString::fromStdString(text).replace(QLatin1Char('&'), QLatin1String("&&"));
}

// Deletes the actions of `menu` and the sub-menus they open (QMenu::clear leaves sub-menus alive).
void clearMenu(QMenu *menu)
{
    // actions() returns a list of its own, so deleting a sub-menu, which also removes its action
    // from the menu, does not disturb the loop.
    for (QAction *action : menu->actions()) {
        QMenu *sub = action->menu<QMenu *>();
        // A sub-menu with another parent is only taken out of the menu by clear(), not deleted.
        if (sub && sub->parent() == menu)
            delete sub;
    }
    menu->clear();
}

} // namespace

TAddLibEx::TAddLibEx(QObject *parent) : QObject(parent) {}

void TAddLibEx::BuildMenu(const QString &listFile, const QString &libraryRoot, QMenu *menu)
{
    LibraryRoot = libraryRoot;
    RootItem = menu;
    if (!menu)
        return;
    clearMenu(menu);
    const LibraryMenuContent content = readLibraryMenuFile(listFile.toStdString(), libraryRoot.toStdString());
    Paths.clear();
    Paths.reserve(qsizetype(content.paths.size()));
    for (const std::string &path : content.paths)
        Paths.append(QString::fromStdString(path));

    // The bottom of the stack is `menu` itself and is never popped, so back() is valid even when
    // the list holds more folder ends than starts. For the entries start A, library x, end,
    // library y, x lands in A and y in `menu`.
    std::vector<QMenu *> open{menu};
    for (const LibraryMenuEntry &entry : content.entries) {
        switch (entry.kind) {
        case LibraryMenuEntry::Kind::FolderStart:
            open.push_back(open.back()->addMenu(FolderIcon, menuCaption(entry.caption)));
            break;
        case LibraryMenuEntry::Kind::FolderEnd:
            if (open.size() > 1)
                open.pop_back();
            break;
        case LibraryMenuEntry::Kind::Library: {
            QAction *item = open.back()->addAction(LibraryIcon, menuCaption(entry.caption));
            item->setData(entry.pathIndex);
            connect(item, &QAction::triggered, this, [this, item] { MenuItemClick(item); });
            break;
        }
        }
    }
}

void TAddLibEx::MenuItemClick(QAction *item)
{
    // An action without data reads as 0 and so names no library. With three entries in Paths, tags
    // 1 and 2 pass.
    const int tag = item ? item->data().toInt() : 0;
    if (tag <= 0 || tag >= Paths.size())
        return;
    emit librarySelected(Paths[tag]);
}

} // namespace zelicon
