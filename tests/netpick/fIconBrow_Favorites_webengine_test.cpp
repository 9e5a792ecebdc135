// The browser window's favourites on the real web engine: the pane's tree, its Ctrl+I toggle with the
// splitter, the Links bar's buttons, and script addresses, which no favourite, link or typed address runs.

#include "BrowserWindowFixture.h"
#include "LoopbackHttpServer.h"

#include "base/AppPaths.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <filesystem>

namespace zelicon::netpick {
namespace {

namespace fs = std::filesystem;
using test::kEngineCeilingMs;
using test::LoopbackHttpServer;
using test::writeFile;

// Starts each test with a favourites folder that holds an empty Links folder and nothing else. A
// test writes its shortcut files and then calls ReloadFavorites() so that the window takes them
// up.
class FavoritesPane : public test::BrowserWindowTest {
protected:
    void SetUp() override
    {
        test::BrowserWindowTest::SetUp();
        fs::remove_all(root());
        // The Links bar shows only when this subfolder exists, so it is made even for tests that
        // put nothing into it.
        fs::create_directories(root() + "/Links");
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the folder goes only once the base fixture is done.
        test::BrowserWindowTest::TearDown();
        fs::remove_all(root());
    }
    static std::string root() { return AppPaths::dataFile("Favorites"); }
    static void writeShortcut(const std::string &file, const std::string &address)
    {
        // The address is written as it stands, without escaping, so it must not contain a line
        // break. A file of "Links/A.url" lands in the Links subfolder.
        writeFile(root() + "/" + file, "[InternetShortcut]\nURL=" + address + "\n");
    }
    QTreeWidgetItem *treeEntry(const QString &caption) const
    {
        // Searches folders inside the tree as well and takes the first match, so captions have to
        // be unique within a test.
        const QList<QTreeWidgetItem *> found = m_window->ui().treevFavorites->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    bool menuHas(const QString &caption) const
    {
        // Compares the entries at the menu's top level only; submenus are not opened.
        for (const QAction *entry : m_window->ui().mFavorites->actions())
            if (entry->text() == caption)
                return true;
        return false;
    }
    // Waits for the load that `act` starts; the address loaded.
    QUrl loadedBy(const std::function<void()> &act)
    {
        // The spy exists before act() runs, so a load that ends at once is still counted. A
        // timeout gives an empty address, which equals no expected one. The success flag is not
        // looked at, which is why callers also compare the page title.
        QSignalSpy loaded(w().ui().WebBrowser1->page(), &QWebEnginePage::loadFinished);
        act();
        if (!test::waitUntil([&] { return !loaded.isEmpty(); }, kEngineCeilingMs))
            return {};
        return w().ui().WebBrowser1->url();
    }
};

TEST_F(FavoritesPane, CtrlIShowsAndHidesThePaneAndAClickOnATreeEntryNavigates)
{
    const QUrl page = localPage("tree.html", "Tree target");
    writeShortcut("Tree target.url", page.toString().toStdString());
    w().ReloadFavorites();
    ASSERT_TRUE(w().ui().paneFavorite->isHidden());

    QTest::keyClick(&w(), Qt::Key_I, Qt::ControlModifier);
    ASSERT_TRUE(w().ui().paneFavorite->isVisible());
    EXPECT_TRUE(w().ui().atFavorites->isChecked());
    // The pane is the splitter's first widget, so front() is its share of the width.
    EXPECT_GT(w().ui().spFavorite->sizes().front(), 0) << "the splitter gives the pane its width";
    EXPECT_TRUE(test::waitUntil([&] { return w().ui().paneFavorite->width() > 0 && w().ui().paneBrow->width() > 0
                                             && w().ui().paneBrow->width() < w().ui().spFavorite->width(); }, kEngineCeilingMs));

    QTreeWidgetItem *entry = treeEntry(QStringLiteral("Tree target"));
    ASSERT_TRUE(entry);
    // visualItemRect() answers in viewport coordinates, so the click must go to the viewport and
    // not to the tree widget itself.
    const QPoint at = w().ui().treevFavorites->visualItemRect(entry).center();
    EXPECT_EQ(loadedBy([&] { QTest::mouseClick(w().ui().treevFavorites->viewport(), Qt::LeftButton, {}, at); }), page);
    EXPECT_EQ(w().ui().WebBrowser1->title(), QStringLiteral("Tree target"));

    QTest::keyClick(&w(), Qt::Key_I, Qt::ControlModifier);
    EXPECT_TRUE(w().ui().paneFavorite->isHidden());
    EXPECT_FALSE(w().ui().atFavorites->isChecked());
    EXPECT_TRUE(test::waitUntil([&] { return w().ui().paneBrow->width() == w().ui().spFavorite->width(); }, kEngineCeilingMs))
        << "the page takes the splitter's whole width again";
}

TEST_F(FavoritesPane, AClickOnALinksButtonNavigates)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.script("/b", LoopbackHttpServer::typed("<title>Second link</title>", "text/html"));
    writeShortcut("Links/A.url", server.url("/a").toStdString());
    writeShortcut("Links/B.url", server.url("/b").toStdString());
    w().ReloadFavorites();
    ASSERT_TRUE(w().ui().ToolBar2->isVisible());
    // Buttons follow the order of the files, so B.url is at index 1. A click that reached A
    // instead would load /a and fail the address check below.
    QToolButton *second = w().ui().LinkButtons[1];
    ASSERT_EQ(second->text(), QStringLiteral("B"));
    // The bar lays its buttons out when the events run.
    ASSERT_TRUE(test::waitUntil([&] { return second->isVisible(); }, kEngineCeilingMs));
    EXPECT_EQ(loadedBy([&] { QTest::mouseClick(second, Qt::LeftButton); }), QUrl(server.url("/b")));
    EXPECT_EQ(w().ui().WebBrowser1->title(), QStringLiteral("Second link"));
}

TEST_F(FavoritesPane, ScriptAddressesMakeNoEntryAndRunNothing)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.script("/", LoopbackHttpServer::typed("<title>Open page</title>", "text/html"));
    server.script("/next", LoopbackHttpServer::typed("<title>Next page</title>", "text/html"));
    // Each script, run in the open page, would tell the server and retitle the page.
    const auto script = [&](const char *name) {
        // For the name "link" this gives a script that requests /ran-link and sets the title to
        // "link". Either trace shows that it ran.
        return "javascript:new Image().src='" + server.url("/ran-").toStdString() + name + "';document.title='" + name + "'";
    };
    writeShortcut("Scripted.url", script("favourite"));
    // "javascript:" is 11 characters long, so substr(11) keeps the script's body. The new prefix
    // has leading blanks, a tab inside the word and mixed case, which URL parsers in browsers
    // still read as the same scheme.
    writeShortcut("Blanked.url", std::string(" \tJaVa\tScRiPt:") + script("blanked").substr(11));
    writeShortcut("Links/Scripted link.url", script("link"));
    writeShortcut("Links/Next.url", server.url("/next").toStdString());
    const QUrl local = localPage("local.html", "Local page");
    writeShortcut("Local.url", local.toString().toStdString());
    writeFile(root() + "/Desktop link.desktop", "[Desktop Entry]\nType=Link\nURL=" + script("desktop") + "\n");
    w().ReloadFavorites();

    // No entry anywhere for the scripts; the others stay.
    for (const char *caption : {"Scripted", "Blanked", "Scripted link", "Desktop link"}) {
        SCOPED_TRACE(caption);
        EXPECT_FALSE(treeEntry(QString::fromLatin1(caption)));
        EXPECT_FALSE(menuHas(QString::fromLatin1(caption)));
    }
    EXPECT_TRUE(treeEntry(QStringLiteral("Local")));
    EXPECT_TRUE(menuHas(QStringLiteral("Local")));
    EXPECT_EQ(w().ui().LinkButtons[0]->text(), QStringLiteral("Next"));
    ASSERT_TRUE(test::waitUntil([&] { return w().ui().LinkButtons[0]->isVisible(); }, kEngineCeilingMs));
    // Entry 0 is the bar's label and entry 1 the first button, so entry 2 is the second button. It
    // is hidden because the scripted link got none.
    EXPECT_FALSE(w().ui().ToolBar2->actions()[2]->isVisible());

    // A page must be open here, since a script address acts on the current document.
    ASSERT_TRUE(load(QUrl(server.url("/"))));
    // Typed into the address box, or handed to the window directly, a script address starts nothing.
    QSignalSpy started(w().ui().WebBrowser1->page(), &QWebEnginePage::loadStarted);
    w().ui().combHist->lineEdit()->setText(QString::fromStdString(script("typed")));
    QTest::keyClick(w().ui().combHist, Qt::Key_Return);
    w().Navigate(QUrl(QString::fromStdString(script("navigated"))));
    // Looks only at what started synchronously; the server's request list below covers anything
    // that came later.
    EXPECT_TRUE(started.isEmpty());
    // A real navigation afterwards: anything the scripts had started would have reached the server first.
    EXPECT_EQ(loadedBy([&] { QTest::mouseClick(w().ui().LinkButtons[0], Qt::LeftButton); }), QUrl(server.url("/next")));
    EXPECT_EQ(w().ui().WebBrowser1->title(), QStringLiteral("Next page"));
    for (const auto &request : server.requests())
        EXPECT_FALSE(request.path.startsWith("/ran-")) << request.path.constData();
    EXPECT_EQ(w().historyEntries().filter(QStringLiteral("javascript"), Qt::CaseInsensitive), QStringList());

    // file: favourites keep working (the pane reads the folder again as it shows).
    QTest::keyClick(&w(), Qt::Key_I, Qt::ControlModifier);
    // Looked up after the pane is shown, because reading the folder again can replace the tree's
    // items and leave an older pointer dangling.
    QTreeWidgetItem *entry = treeEntry(QStringLiteral("Local"));
    ASSERT_TRUE(entry);
    const QPoint at = w().ui().treevFavorites->visualItemRect(entry).center();
    EXPECT_EQ(loadedBy([&] { QTest::mouseClick(w().ui().treevFavorites->viewport(), Qt::LeftButton, {}, at); }), local);
}

} // namespace
} // namespace zelicon::netpick
