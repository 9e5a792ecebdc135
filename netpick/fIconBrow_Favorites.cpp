// The browser window's favourites: the tree in the favourites pane, the entries of the Favorites menu and
// the Links bar, all built from the favourites folder's tree, and navigation from each of them.

#include "netpick/fIconBrow.h"

#include "netpick/BrowserRules.h"
#include "netpick/fAddFavorite.h"
#include "netpick/uFavorites.h"
#include "platform/UrlOpener.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWebEngineView>

#include <filesystem>

namespace zelicon::netpick {

namespace {

// What a tree node carries: the folder it shows, or the folder and the number of the item it shows.
constexpr int kFolderRole = Qt::UserRole;
// Set on favourite nodes and left unset on folder nodes, so its mere presence tells the two apart.
// The number counts within the folder stored under kFolderRole.
constexpr int kItemRole = Qt::UserRole + 1;
// A menu entry's image: 0 folder, 2 favourite.
constexpr char kImageProperty[] = "zeliconImage";

// Drops just the last extension from the file name: "news.url" shows as "news", and "a.b.url" as
// "a.b".
QString itemCaption(const TFavoriteItem &item)
{
    return QString::fromStdString(std::filesystem::path(item.Name).stem().string());
}

// The node stores a bare address as an integer, so it neither owns the folder nor keeps it alive.
// A node without the role yields null.
TFavorite *folderOf(const QTreeWidgetItem *node)
{
    return reinterpret_cast<TFavorite *>(node->data(0, kFolderRole).value<quintptr>());
}

} // namespace

// The scan has to come first: the tree nodes, menu tags and link buttons refer to folders by
// address or to entries by position, and are meaningful only against the tree they were built
// from.
void TfrmIconBrow::ReloadFavorites()
{
    Favorites->Scan();
    BuildFavoritesTree(nullptr, Favorites.get());
    BuildFavoritesMenu(nullptr, Favorites.get());
    FillLinksBar();
}

// A null Node stands for the root and clears the whole widget; otherwise only that node's children
// are replaced. The recursion hands each new folder node down together with its folder.
void TfrmIconBrow::BuildFavoritesTree(QTreeWidgetItem *Node, TFavorite *Folder)
{
    if (Node)
        qDeleteAll(Node->takeChildren());
    else
        treevFavorites->clear();
    const auto addNode = [this, Node](const QString &caption, int image) {
        auto *child = Node ? new QTreeWidgetItem(Node) : new QTreeWidgetItem(treevFavorites);
        child->setText(0, caption);
        child->setIcon(0, imglistFavorites[std::size_t(image)]);
        return child;
    };
    for (int i = 0; i < Folder->FolderCount(); ++i) {
        TFavorite *sub = Folder->GetFolder(i);
        QTreeWidgetItem *child = addNode(QString::fromStdString(sub->Name), 0);
        child->setData(0, kFolderRole, QVariant::fromValue(quintptr(sub)));
        BuildFavoritesTree(child, sub);
    }
    for (int i = 0; i < Folder->ItemCount(); ++i) {
        QTreeWidgetItem *child = addNode(itemCaption(*Folder->GetItem(i)), 2);
        child->setData(0, kFolderRole, QVariant::fromValue(quintptr(Folder)));
        // This is the position among the folder's items, not the row. With two subfolders listed
        // first, item 0 sits on the third row.
        child->setData(0, kItemRole, i);
    }
}

// A null Menu stands for the Favorites menu itself; the recursion passes each submenu. Old entries
// go before new ones are added, so it can run repeatedly.
void TfrmIconBrow::BuildFavoritesMenu(QMenu *Menu, TFavorite *Folder)
{
    QMenu *target = Menu ? Menu : mFavorites;
    const QList<QAction *> entries = target->actions();
    // The Favorites menu's first three actions stay; a submenu is emptied from its first.
    // `entries` is a separate list, so removing actions does not shift the indexes. deleteLater
    // keeps an entry alive until control is back in the event loop, in case one of its own signals
    // led here.
    for (int i = Menu ? 0 : 3; i < entries.size(); ++i) {
        target->removeAction(entries[i]);
        if (QMenu *sub = entries[i]->menu())
            sub->deleteLater();
        else
            entries[i]->deleteLater();
    }
    for (int i = 0; i < Folder->FolderCount(); ++i) {
        TFavorite *sub = Folder->GetFolder(i);
        QMenu *subMenu = target->addMenu(imglistFavorites[0], QString::fromStdString(sub->Name));
        // Folders and items are numbered separately, so a submenu and a favourite in the same menu
        // can both carry 0. The image property tells which list the number belongs to.
        subMenu->menuAction()->setData(i);
        subMenu->menuAction()->setProperty(kImageProperty, 0);
        BuildFavoritesMenu(subMenu, sub);
    }
    for (int i = 0; i < Folder->ItemCount(); ++i) {
        QAction *entry = target->addAction(imglistFavorites[2], itemCaption(*Folder->GetItem(i)));
        entry->setData(i);
        entry->setProperty(kImageProperty, 2);
        connect(entry, &QAction::triggered, this, [this, entry] { FavoriteItem_Click(entry); });
    }
}

// Walks menu and folder tree side by side, since an entry knows only its position in its own
// folder. For item 0 of folder 1, the submenu tagged 1 leads to GetFolder(1), where the clicked
// entry's tag 0 selects GetItem(0). True means the entry was found and ends the search, even if
// its address gave no URL to open.
bool TfrmIconBrow::NavigateFavoriteItem(QMenu *Menu, QAction *Clicked, TFavorite *Folder)
{
    if (!Menu || !Folder)
        return false;
    for (QAction *child : Menu->actions()) {
        const int tag = child->data().toInt();
        if (child == Clicked) {
            if (const TFavoriteItem *item = Folder->GetItem(tag))
                if (const std::optional<QUrl> url = typedAddress(QString::fromStdString(item->URL)))
                    Navigate(*url);
            return true;
        }
        // The validity test matters because a missing property also reads as 0: without it, a
        // fixed entry's submenu would be taken for a favourites folder.
        if (child->menu() && child->property(kImageProperty).isValid() && child->property(kImageProperty).toInt() == 0)
            if (NavigateFavoriteItem(child->menu(), Clicked, Folder->GetFolder(tag)))
                return true;
    }
    return false;
}

void TfrmIconBrow::FavoriteItem_Click(QAction *clicked) { NavigateFavoriteItem(mFavorites, clicked, Favorites.get()); }

void TfrmIconBrow::FillLinksBar()
{
    const QList<QAction *> actions = ToolBar2->actions();
    for (QAction *action : actions)
        if (action != actions.front())
            action->setVisible(false);
    const TFavorite *links = Favorites->Links;
    // Only favourites directly in the links folder count; one holding nothing but subfolders hides
    // the bar.
    const bool shown = links && links->ItemCount() > 0;
    ToolBar2->setVisible(shown);
    if (!shown)
        return;
    // The bar's actions are the band's label, then one per button in tag order.
    for (int i = 0; i < links->ItemCount() && i < kLinkButtons; ++i) {
        // Button i belongs to action i + 1, because the label takes action 0. Three links fill
        // buttons 0 to 2 and show actions 1 to 3; links beyond kLinkButtons get no button.
        LinkButtons[std::size_t(i)]->setText(itemCaption(*links->GetItem(i)));
        actions[i + 1]->setVisible(true);
    }
}

void TfrmIconBrow::treevFavoritesClick(QTreeWidgetItem *item)
{
    // Folder nodes end here, as they carry no item number.
    if (!item || !item->data(0, kItemRole).isValid())
        return;
    const TFavorite *folder = folderOf(item);
    if (const TFavoriteItem *favorite = folder ? folder->GetItem(item->data(0, kItemRole).toInt()) : nullptr)
        if (const std::optional<QUrl> url = typedAddress(QString::fromStdString(favorite->URL)))
            Navigate(*url);
}

void TfrmIconBrow::atFav_AddExecute()
{
    const QUrl address = WebBrowser1->url();
    // With no page loaded there is no address to store, so the dialog is not offered.
    if (address.isEmpty())
        return;
    if (ShowAddFavorite(*Favorites, WebBrowser1->title(), address, this))
        ReloadFavorites();
}

void TfrmIconBrow::atFav_OrganizeExecute()
{
    // The file manager organizes the folder; the menu and the pane read it again whenever they show.
    const std::string folder = Favorites->GetPath();
    std::error_code ignored;
    // The error_code overload reports a failure without throwing; a folder that already exists is
    // no error.
    std::filesystem::create_directories(folder, ignored);
    std::string error;
    openLocalFile(folder, error);
    ReloadFavorites();
}

void TfrmIconBrow::LinksToolButtonClick(int tag)
{
    const TFavorite *links = Favorites->Links;
    // `tag` is the item position FillLinksBar gave the button. It is checked against the current
    // list before the item is read.
    if (!links || links->ItemCount() <= tag)
        return;
    if (const std::optional<QUrl> url = typedAddress(QString::fromStdString(links->GetItem(tag)->URL)))
        Navigate(*url);
}

} // namespace zelicon::netpick
