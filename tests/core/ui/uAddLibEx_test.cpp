// The companions' library menu built from list files: its items, what a triggered entry hands over, and
// that rebuilds leave nothing behind.

#include "core/ui/uAddLibEx.h"

#include "LibraryListBytes.h"
#include "TestSupport.h"
#include "WidgetTest.h"

#include <QAction>
#include <QMenu>
#include <QPixmap>
#include <QPointer>

namespace zelicon {
namespace {

using test::ListBytes;

const QString kRoot = "/opt/zelicon/Library";

// The menu as lines: a sub-menu as "caption/" with its items indented below it, an entry as
// "caption #tag"; "*" marks an item without its picture.
QStringList dump(const QMenu &menu, const QString &indent = {})
{
    QStringList out;
    for (QAction *action : menu.actions()) {
        const QString picture = action->icon().isNull() ? "*" : "";
        if (QMenu *sub = action->menu<QMenu *>()) {
            out << indent + action->text() + "/" + picture;
            out << dump(*sub, indent + "  ");
        } else {
            out << indent + action->text() + " #" + QString::number(action->data().toInt()) + picture;
        }
    }
    return out;
}

QAction *findEntry(const QMenu &menu, const QString &text)
{
    for (QAction *action : menu.findChildren<QAction *>()) {
        if (action->text() == text && !action->menu<QMenu *>())
            return action;
    }
    return nullptr;
}

class AddLibEx : public ::testing::Test {
protected:
    AddLibEx()
    {
        QPixmap folder(16, 16), library(16, 16);
        folder.fill(Qt::yellow);
        library.fill(Qt::blue);
        m_menu.FolderIcon = QIcon(folder);
        m_menu.LibraryIcon = QIcon(library);
        QObject::connect(&m_menu, &TAddLibEx::librarySelected, [this](const QString &path) { m_selected << path; });
    }
    void build(ListBytes &list)
    {
        test::writeFile(listFile().toStdString(), list.text());
        m_menu.BuildMenu(listFile(), kRoot, &m_popup);
    }
    QString listFile() const { return QString::fromStdString(m_dir.file("brill35.l40")); }

    test::ScratchFolder m_dir;
    QMenu m_popup;
    TAddLibEx m_menu;
    QStringList m_selected;
};

TEST_F(AddLibEx, ItemsTagsAndPaths)
{
    ListBytes list;
    list.folder("Libraries", 2)
        .folder(" Web ", 1)
        .folder("Tom & Jerry", 0)
        .libraries(1)
        .library("\\Cartoons\\Cat & Mouse.icl")
        .libraries(1)
        .library(" D:\\Icons\\a.icl")
        .folder("Games", 0)
        .libraries(2)
        .library("\\Games\\Space.icl")
        .library("\\Games\\Space.icl")
        .libraries(1)
        .library("/srv/icons/Root.icl");
    build(list);
    EXPECT_EQ(dump(m_popup), (QStringList{" Web /", "  Tom && Jerry/", "    Cat && Mouse #1", "  a #2", "Games/",
                                          "  Space #3", "  Space #4", "Root #5"}));
    EXPECT_EQ(m_menu.Paths, (QStringList{"None", kRoot + "/Cartoons/Cat & Mouse.icl", "D:\\Icons\\a.icl",
                                         kRoot + "/Games/Space.icl", kRoot + "/Games/Space.icl", "/srv/icons/Root.icl"}));
    EXPECT_EQ(m_menu.RootItem, &m_popup);
    EXPECT_EQ(m_menu.LibraryRoot, kRoot);

    findEntry(m_popup, "Cat && Mouse")->trigger();
    findEntry(m_popup, "a")->trigger();
    findEntry(m_popup, "Root")->trigger();
    EXPECT_EQ(m_selected, (QStringList{kRoot + "/Cartoons/Cat & Mouse.icl", "D:\\Icons\\a.icl", "/srv/icons/Root.icl"}));
}

TEST_F(AddLibEx, DamagedOrMissingFilesShowWhatCouldBeRead)
{
    ListBytes list;
    list.folder("Libraries", 2).folder("A", 0).libraries(3).library("/1.icl").library(" ").library("/3.icl")
        .folder("B", 0).libraries(1).library("/4.icl").libraries(0);
    build(list);
    EXPECT_EQ(dump(m_popup), (QStringList{"A/", "  1 #1"}));

    ListBytes cut;
    std::string bytes = cut.folder("Libraries", 1).folder("A", 0).libraries(2).library("/1.icl").library("/2.icl").text();
    test::writeFile(listFile().toStdString(), bytes.substr(0, bytes.size() - 5));
    m_menu.BuildMenu(listFile(), kRoot, &m_popup);
    EXPECT_EQ(dump(m_popup), (QStringList{"A/", "  1 #1"}));

    m_menu.BuildMenu(listFile() + ".missing", kRoot, &m_popup);
    EXPECT_TRUE(m_popup.actions().isEmpty());
    EXPECT_EQ(m_menu.Paths, QStringList{"None"});

    m_menu.BuildMenu(listFile(), kRoot, nullptr);  // no menu: nothing to do, nothing breaks
    EXPECT_EQ(m_menu.RootItem, nullptr);
}

TEST_F(AddLibEx, DeepNestingStopsAt256Folders)
{
    ListBytes list;
    list.folder("Libraries", 1);
    for (int depth = 1; depth <= 300; ++depth)
        list.folder("F", depth < 300 ? 1 : 0);
    list.libraries(1).library("/deepest.icl");
    for (int depth = 0; depth < 300; ++depth)
        list.libraries(0);
    build(list);
    EXPECT_EQ(m_popup.findChildren<QMenu *>().size(), 256);
    EXPECT_EQ(findEntry(m_popup, "deepest"), nullptr);
}

// Sub-menus made by addMenu outlive QMenu::clear; a rebuild deletes them too, so a popup rebuilt at every
// opening keeps the same number of objects.
TEST_F(AddLibEx, RebuildsLeaveNothingBehind)
{
    ListBytes list;
    list.folder("Libraries", 2).folder("A", 1).folder("A1", 0).libraries(1).library("/x.icl").libraries(1)
        .library("/y.icl").folder("B", 0).libraries(0).libraries(1).library("/z.icl");
    build(list);
    const QStringList first = dump(m_popup);
    const qsizetype actions = m_popup.findChildren<QAction *>().size();
    const qsizetype menus = m_popup.findChildren<QMenu *>().size();
    EXPECT_EQ(menus, 3);
    QPointer<QMenu> oldSub = m_popup.findChildren<QMenu *>().front();
    QPointer<QAction> oldEntry = findEntry(m_popup, "z");
    for (int i = 0; i < 100; ++i)
        m_menu.BuildMenu(listFile(), kRoot, &m_popup);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(oldSub.isNull());
    EXPECT_TRUE(oldEntry.isNull());
    EXPECT_EQ(dump(m_popup), first);
    EXPECT_EQ(m_popup.findChildren<QAction *>().size(), actions);
    EXPECT_EQ(m_popup.findChildren<QMenu *>().size(), menus);
    EXPECT_EQ(m_menu.Paths.size(), 4);
    findEntry(m_popup, "x")->trigger();
    EXPECT_EQ(m_selected, QStringList{"/x.icl"});
}

TEST_F(AddLibEx, NoCallbackNoTagNoCall)
{
    ListBytes list;
    list.folder("Libraries", 0).libraries(1).library("/a.icl");
    build(list);
    QAction stray("stray");
    m_menu.MenuItemClick(&stray);  // tag 0: "None"
    m_menu.MenuItemClick(nullptr);
    EXPECT_TRUE(m_selected.isEmpty());
    QObject::disconnect(&m_menu, &TAddLibEx::librarySelected, nullptr, nullptr);
    findEntry(m_popup, "a")->trigger();
    EXPECT_TRUE(m_selected.isEmpty());
}

} // namespace
} // namespace zelicon
