// Explorer's main window, offscreen: the filter box, the Tools menu, the texts, the status bar, navigation
// through the tree, Up and Refresh, the links of the Help menu, the routes of the pane and the settings.

#include "explorer/fMain.h"

#include "explorer/ExplorerRules.h"
#include "explorer/FileListModel.h"

#include "core/config/uConf.h"
#include "core/app/IdleUpdater.h"

#include "RecordingProgramStarter.h"
#include "RecordingUrlStarter.h"
#include "ScopedLanguage.h"
#include "ScopedOverrides.h"
#include "ScriptedDialogHook.h"
#include "TestSupport.h"
#include "WidgetTest.h"

#include <QAction>
#include <QComboBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QSplitterHandle>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolButton>
#include <QTest>
#include <QTreeView>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <filesystem>
#include <sys/stat.h>

namespace zelicon::explorer {
namespace {

namespace fs = std::filesystem;
using test::ScratchFolder;

// Folder names and messages are built as std::string here, while the widgets take and return
// QString; the conversion reads the bytes as UTF-8.
QString q(const std::string &text) { return QString::fromStdString(text); }

// The pattern lists of the filter entries, as the window gives them.
const char kAllPatterns[] =
    "*.icl;*.dll;*.exe;*.cpl;*.ocx;*.ani;*.bmp;*.dib;*.bw;*.cur;*.emf;*.gif;*.ico;*.jbg;*.jbig;*.jpg;*.jpeg;*.pcd;"
    "*.pcds;*.pct;*.pict;*.pcx;*.pic;*.pix;*.matte;*.alpha;*.mask;*.pbm;*.pgm;*.ppm;*.png;*.psd;*.ras;*.rla;*.rle;"
    "*.sgi;*.rgb;*.rgba;*.tga;*.tif;*.tiff;*.wmf;*.apm;*.xbm;*.xpm";

// Gives each test a scratch data folder, recorders in place of real programs, links and dialogs,
// and a window that does not exist until start() is called. That gap lets a test write settings,
// files and companion programs first. The member order matters: members are built from top to
// bottom and destroyed in reverse, so the window goes before the hook and the recorders it may
// still call.
class ExplorerWindow : public ::testing::Test {
protected:
    // Declared first because home, on the next line, is built from its path, and so that it is
    // destroyed after everything that uses the folder.
    ScratchFolder dir;
    test::ScopedEnv home{"ZELICON_HOME", dir.path().c_str()};
    test::ScriptedDialogHook hook;
    ScopedDialogHook install{hook};
    test::RecordingUrlStarter links;
    test::RecordingProgramStarter programs;
    // Null until start(), and null again when a test resets it, which is why TearDown checks it.
    std::unique_ptr<TfrmMain> window;
    // Files the pane's scans counted, over every scan.
    std::shared_ptr<std::atomic<int>> counted = std::make_shared<std::atomic<int>>(0);

    // Puts the settings a window starts from at known values before any window exists: filter
    // entry 0, a tree 153 wide and empty history slots HistFolder1 to HistFolder10. Tests that
    // need other values overwrite them before start().
    void SetUp() override
    {
        Config().SetInt("FileForm", "Filter", 0);
        Config().SetInt("FileForm", "TreeWidth", 153);
        for (int n = 1; n <= 10; ++n)
            Config().SetString("FileForm", "HistFolder" + std::to_string(n), "");
    }
    // Closing writes settings back, so it is done here, while the scratch folder and the hook are
    // still alive, and not left to the destruction of the members.
    void TearDown() override
    {
        if (window)
            window->close();
    }
    // Builds and shows the window, then runs one idle update so that the texts and states that
    // depend on it are in place when the test looks. Whatever must be there when the window is
    // built, such as settings, a language or companion programs, has to be set up before this
    // call.
    void start()
    {
        window = std::make_unique<TfrmMain>();
        // Replaces the icon count by a constant 1, since the test files are empty or hold no
        // icons, and notes each call. The lambda owns a share of the counter, so a late call still
        // finds it alive; the counter is atomic because scans run on a thread of their own.
        window->ui().FilePane->setIconCounter([counted = counted](const std::string &) -> std::size_t {
            ++*counted;
            return 1;
        });
        window->show();
        update();
    }
    // Runs the idle update at once, so that a test need not wait for the event loop to become idle
    // before it reads captions, check marks or the status bar.
    void update() { idleUpdater().updateNow(); }
    // A folder of the scratch folder, with the given files.
    std::string folder(const std::string &name, const std::vector<std::string> &files = {})
    {
        fs::create_directories(dir.file(name));
        for (const std::string &file : files)
            test::writeFile(dir.file(name + "/" + file), "");
        return dir.file(name);
    }
    // Waits for the scan thread and then lets the main thread take in what it delivered. The
    // ASSERT returns from this helper, not from the calling test: after a timeout the test goes on
    // with its next line.
    void waitForScan()
    {
        // The thread pointer is tested first because there may be no scan thread yet.
        ASSERT_TRUE(test::waitUntil([&] { return window->ui().FilePane->ScanThread && window->ui().FilePane->ScanThread->isFinished(); }));
        // A finished thread may have left queued events behind; they are handled here, before the
        // test looks at the model's rows.
        QApplication::processEvents();
    }
    // The entries of the folder box in the order it shows them, so that tests can compare both
    // content and order.
    QStringList history() const
    {
        QStringList entries;
        for (int i = 0; i < window->ui().FilePane->combFolder->count(); ++i)
            entries.append(window->ui().FilePane->combFolder->itemText(i));
        return entries;
    }
    // The program folder with the given files: executable ones and plain ones.
    std::string programFolder(const std::vector<std::string> &executables, const std::vector<std::string> &plain = {})
    {
        const std::string path = folder("programs");
        for (const std::string &name : executables) {
            // The content does not matter, as the tests record starts and run nothing; the execute
            // permission set next is what tells these files from the plain ones.
            test::writeFile(path + "/" + name, "#!/bin/sh\n");
            ::chmod((path + "/" + name).c_str(), 0755);
        }
        for (const std::string &name : plain)
            test::writeFile(path + "/" + name, "");
        return path;
    }
};

TEST(ExplorerRules, FilterPatternsAreTheFixedOnes)
{
    const auto &entries = filterEntries();
    // The last list is derived from the first: cutting the leading
    // "*.icl;*.dll;*.exe;*.cpl;*.ocx;", five patterns of six characters each, so 30 in all, leaves
    // the image patterns.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"All support files", kAllPatterns},
        {"Icon files", "*.ico;*.cur;*.ani"},
        {"Icon libraries", "*.icl"},
        {"Applications", "*.dll;*.exe;*.cpl;*.ocx"},
        {"Image files", std::string(kAllPatterns).substr(std::string("*.icl;*.dll;*.exe;*.cpl;*.ocx;").size())},
    };
    // Fatal on purpose: the loop and the checks after it index both lists, up to entry 4.
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].text, expected[i].first);
        EXPECT_EQ(entries[i].patterns, expected[i].second);
    }
    // "Image files" is the last 40 of the 45 patterns of "All support files".
    const QStringList all = QString::fromLatin1(entries[0].patterns).split(';');
    ASSERT_EQ(all.size(), 45);
    EXPECT_EQ(QString::fromLatin1(entries[4].patterns), all.mid(5).join(';'));
    // The valid indexes are 0 to 4, so -1 and 5 are the nearest ones outside. Both give a lone
    // separator, which holds no pattern; they do not fall back to the first entry as a bad stored
    // setting does.
    EXPECT_EQ(filterPatternsFor(-1), ";");
    EXPECT_EQ(filterPatternsFor(5), ";");
}

TEST_F(ExplorerWindow, TheSavedFilterIsSelectedAndGivenToThePane)
{
    struct Case {
        const char *fault;
        int stored;
        int selected;
        QString paneFilter;
    };
    // Entries run from 0 to 4, so 3 is kept while 9 and -1 fall back to 0. The pane's filter is
    // the entry's pattern list with a semicolon added at the end.
    const Case cases[] = {
        {"a stored entry is selected", 3, 3, "*.dll;*.exe;*.cpl;*.ocx;"},
        {"past the last entry gives the first", 9, 0, QString(kAllPatterns) + ";"},
        {"a negative value gives the first", -1, 0, QString(kAllPatterns) + ";"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        // Stored anew in every round, before start(), because closing the window of the round
        // before wrote its own selection to the same setting.
        Config().SetInt("FileForm", "Filter", c.stored);
        start();
        EXPECT_EQ(window->ui().combFilter->currentIndex(), c.selected);
        EXPECT_EQ(window->ui().combFilter->currentText(), filterEntries()[std::size_t(c.selected)].text);
        EXPECT_EQ(window->ui().FilePane->Filter, c.paneFilter);
        window->close();
        // start() builds the new window before the assignment releases the old one, so without
        // this reset two windows would exist for a moment.
        window.reset();
    }
}

TEST_F(ExplorerWindow, NoFilterEntryListsFoldersOnly)
{
    start();
    window->ui().combFilter->setCurrentIndex(-1);
    // Changing the index in code does not apply the filter; this call does, as it would after a
    // user closed the list.
    window->combFilterCloseUp();
    EXPECT_EQ(window->ui().FilePane->Filter, ";");
}

TEST_F(ExplorerWindow, ToolsOffersTheRunnableCompanionsButNeverItself)
{
    // The variable hides the method of the same name already within its own initializer, hence
    // this->. Explorer is runnable and still must not be offered; Editor is left out because it
    // lacks the execute permission.
    const test::ScopedProgramFolder programFolder(this->programFolder({"Librarian", "Convertor", "Explorer"}, {"Editor"}));
    start();
    std::vector<std::string> shown;
    // The menu may also hold actions that are hidden, so only the visible ones are collected, in
    // menu order.
    for (QAction *action : window->ui().mTools->actions()) {
        if (action->isVisible())
            shown.push_back(action->text().toStdString());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Icon &Library Manager", "Image Icon &Convertor"}));
    EXPECT_EQ(window->ui().atProduct_Convertor->statusTip(), "Launch Zel Image Icon Convertor");
    // Triggered in the opposite order to the menu, so the recorded starts show that each action
    // launches its own program.
    window->ui().atProduct_Convertor->trigger();
    window->ui().atProduct_Librarian->trigger();
    EXPECT_EQ(programs.started, (std::vector<std::string>{"Convertor", "Librarian"}));
}

TEST_F(ExplorerWindow, ActionTextsWithoutALanguageFile)
{
    start();
    struct Row {
        QAction *action;
        const char *caption;
        const char *hint;
        const char *shortcut;
    };
    // The texts are compared character by character, with the ampersands that mark the mnemonics
    // and with every space. An empty last column means the action has no shortcut.
    const Row rows[] = {
        {window->ui().atFile_Exit, "E&xit", "Closes the application", "Alt+F4"},
        {window->ui().atFolder_Up, "Up", "Goes up one level", ""},
        {window->ui().atView_Folders, "&Folders pane", "Shows or hides folder pane", ""},
        {window->ui().atView_Icons, "&Icons", "Displays items by using large icons", ""},
        {window->ui().atView_SmallIcons, "&Small icons", "Displays items by using  small icons", ""},
        {window->ui().atView_List, "&List", "Displays items in a list", ""},
        {window->ui().atView_Details, "&Details", "Displays information about each item in the window", ""},
        {window->ui().atView_SortName, "&Name", "Arrange items in the window by Name", ""},
        {window->ui().atView_SortType, "&Type", "Arrange items in the window by Type", ""},
        {window->ui().atView_SortIconCount, "Icon &Count", "Arrange items in the window by Icon Count", ""},
        {window->ui().atView_ToolBar, "&Toolbar", "Shows or hides toolbar", ""},
        {window->ui().atView_StatusBar, "&Status Bar", "Shows or hides status bar", ""},
        {window->ui().atView_Refresh, "&Refresh", "Refreshes the contents of the current page", "F5"},
        {window->ui().atHelp_Help, "&Help", "Displays the Help Topics dialog box", "F1"},
        {window->ui().atHelp_CheckNew, "Check for a &New Version...", "Check for the newest version", ""},
        {window->ui().atHelp_SendEmail, "Send &E-mail to Author...", "Send an email to author", ""},
        {window->ui().atHelp_Home, "ZelIcon Pro &Home Page", "Go to https://www.zelicon.example/", ""},
        {window->ui().atHelp_About, "&About...", "Displays program information, version number and copyright", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.caption);
        EXPECT_EQ(row.action->text(), row.caption);
        EXPECT_EQ(row.action->statusTip(), row.hint);
        // An empty string makes an empty key sequence, which equals the shortcut of an action that
        // has none, so rows without a shortcut need no separate check.
        EXPECT_EQ(row.action->shortcut(), QKeySequence(QString::fromLatin1(row.shortcut)));
    }
    EXPECT_EQ(window->ui().mfSortby->title(), "Arrange Icons by");
    // A menu's entry in its parent is shown or hidden through its menuAction; the menu widget
    // itself is invisible whenever it is not popped up.
    EXPECT_FALSE(window->ui().mvLanguage->menuAction()->isVisible());
    EXPECT_EQ(window->ui().paneFolder->text(), "Folders");
    EXPECT_EQ(window->ui().paneFile->text(), "Files");
}

TEST_F(ExplorerWindow, CaptionAndStatusPanel)
{
    start();
    // No folder is open yet, so the caption ends right after the separator, trailing space
    // included.
    EXPECT_EQ(window->windowTitle(), "Zel Glyphscout 5 - ");
    EXPECT_EQ(window->ui().StatusPanels[0]->text(), "For Help, press F1");
    // This folder is not created by the test: the caption follows the pane's folder name, not what
    // is on disk.
    window->ui().FilePane->SetFolder("/x/y");
    update();
    EXPECT_EQ(window->windowTitle(), "Zel Glyphscout 5 - /x/y");

    // A hint shows in panel 0; when it goes, the idle update puts the F1 text back.
    QStatusTipEvent hint(window->ui().atFolder_Up->statusTip());
    // sendEvent delivers at once and leaves the event with its caller, so an event on the stack
    // will do and the panel can be read on the next line.
    QApplication::sendEvent(window.get(), &hint);
    EXPECT_EQ(window->ui().StatusPanels[0]->text(), "Goes up one level");
    // An empty tip is how Qt says that a hint is over. The braces keep the line a variable; with
    // parentheses it would declare a function.
    QStatusTipEvent none{QString()};
    QApplication::sendEvent(window.get(), &none);
    update();
    EXPECT_EQ(window->ui().StatusPanels[0]->text(), "For Help, press F1");
}

TEST_F(ExplorerWindow, StatusPanelZeroLeavesTheOthers150Pixels)
{
    start();
    // 400 - 150 = 250 pixels remain for panel 0.
    window->statusBar()->resize(400, window->statusBar()->height());
    EXPECT_EQ(window->ui().StatusPanels[0]->maximumWidth(), 250);
    // Here 150 - 150 = 0 would remain. The panel keeps the limit it had, 250, and is not squeezed
    // to nothing.
    window->statusBar()->resize(150, window->statusBar()->height());
    EXPECT_EQ(window->ui().StatusPanels[0]->maximumWidth(), 250);
}

TEST_F(ExplorerWindow, ATreeSelectionReachesThePaneAndTheFilter)
{
    const std::string shown = folder("shown", {"a.icl", "b.txt"});
    start();
    const QModelIndex index = window->ui().folderModel->index(q(shown));
    ASSERT_TRUE(index.isValid());
    // The tree is the only thing touched: the pane must learn of the folder through the tree's own
    // selection signal.
    window->ui().StShellTreeView1->setCurrentIndex(index);
    EXPECT_EQ(window->ui().FilePane->Folder, q(shown));
    EXPECT_EQ(window->ui().FilePane->combFolder->currentText(), q(shown));
    waitForScan();
    // The filter did not change, so the folder was scanned once.
    EXPECT_EQ(counted->load(), 1);
    ASSERT_EQ(window->ui().FilePane->model()->rowCount(), 1);
    EXPECT_EQ(window->ui().FilePane->model()->row(0).RowName, "a.icl");

    // A filter chosen but not yet applied is applied with the next folder.
    window->ui().combFilter->setCurrentIndex(3);
    // Called directly because the folder is already the tree's current one, and setting the same
    // index again would signal no change.
    window->StShellTreeView1FolderSelected(q(shown));
    EXPECT_EQ(window->ui().FilePane->Filter, "*.dll;*.exe;*.cpl;*.ocx;");
    waitForScan();
    // a.icl belongs to the icon libraries, not to the patterns of entry 3, so the same folder now
    // lists nothing.
    EXPECT_EQ(window->ui().FilePane->model()->rowCount(), 0);
}

TEST_F(ExplorerWindow, TheTreeSelectsAndShowsTheFolderTheListShows)
{
    const std::string clicked = folder("clicked");
    // Six levels deep, so that the tree has to open several parents and scroll before the folder's
    // row can show.
    const std::string typed = folder("a/b/c/d/e/typed");
    start();
    // Kept low so that the rows do not all fit and the tree really has to scroll.
    window->resize(400, 200);
    QTreeView *tree = window->ui().StShellTreeView1;
    tree->setCurrentIndex(window->ui().folderModel->index(q(clicked)));
    ASSERT_EQ(window->ui().FilePane->Folder, q(clicked));
    waitForScan();

    // Gives an empty string unless exactly one row is selected, so a stale second selection fails
    // the comparison as well.
    const auto selectedFolder = [&] {
        const QModelIndexList rows = tree->selectionModel()->selectedRows();
        return rows.size() == 1 ? window->ui().folderModel->filePath(rows.front()) : QString();
    };
    // Scrolled to vertically: deep folders may reach past the right edge.
    const auto inSight = [&] {
        // The rectangle is in viewport coordinates and empty for a row that is not laid out, for
        // example under a closed parent; hence the height check before the top is compared with
        // the view.
        const QRect row = tree->visualRect(tree->currentIndex());
        return row.height() > 0 && row.top() >= 0 && row.top() < tree->viewport()->height();
    };
    struct Case { const char *how; std::function<void()> go; std::string shown; };
    // The order counts, since each case starts where the one before ended: Up leads from the typed
    // folder to its parent, a/b/c/d/e.
    const Case cases[] = {
        {"typed into the folder box", [&] {
             window->ui().FilePane->combFolder->lineEdit()->setText(q(typed));
             QTest::keyClick(window->ui().FilePane->combFolder->lineEdit(), Qt::Key_Return);
         }, typed},
        {"Up", [&] { window->ui().atFolder_Up->trigger(); }, dir.file("a/b/c/d/e")},
        {"a history entry", [&] {
             window->ui().FilePane->combFolder->setCurrentIndex(window->ui().FilePane->combFolder->findText(q(clicked)));
             // Qt emits activated only when a user picks an entry, so after the change made in
             // code the signal is sent by hand.
             emit window->ui().FilePane->combFolder->activated(window->ui().FilePane->combFolder->currentIndex());
         }, clicked},
    };
    int opened = 0;
    // Connected after the first folder was opened, so that opening is not counted.
    QObject::connect(window->ui().FilePane, &TfrmFile::folderChanged, [&opened] { ++opened; });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        opened = 0;
        c.go();
        EXPECT_EQ(window->ui().FilePane->Folder, q(c.shown));
        // The folder model reads folders in the background, so the tree may catch up with the pane
        // some time later; this polls until both selection and scroll position are right.
        EXPECT_TRUE(test::waitUntil([&] { return selectedFolder() == q(c.shown) && inSight(); }))
            << selectedFolder().toStdString() << " at " << tree->visualRect(tree->currentIndex()).top() << " of "
            << tree->viewport()->height();
        waitForScan();
        // A tree selection opens its folder in the pane, and here the pane changes the tree's
        // selection. A count of 2 would mean that the change came back round to the pane.
        EXPECT_EQ(opened, 1) << "the tree's selection does not open the folder again";
    }
}

TEST_F(ExplorerWindow, TheTreeShowsTheNameOfADeepFolder)
{
    const std::string deep = folder("first level/second level/third level/fourth level/the fifth level");
    const std::string wide = folder("a folder whose name is wider than the tree is");
    start();
    window->resize(700, 400);
    QTreeView *tree = window->ui().StShellTreeView1;
    // A precondition, not a result: in a wide tree the names would fit without any sideways
    // scrolling and the checks below would prove little.
    ASSERT_LT(tree->viewport()->width(), 200) << "the tree as narrow as it starts";
    // The name from the left edge of its picture: all of it, or as much as the view holds.
    const auto nameInSight = [&](const QModelIndex &index) {
        const QRect item = tree->visualRect(index);
        const int viewWidth = tree->viewport()->width();
        // The part that must be visible is capped by the view. A name 300 wide in a view of 150
        // needs 150 in sight, which together with the test on the next line is met just when its
        // left edge is at 0.
        const int nameWidth = std::min(tree->sizeHintForIndex(index).width(), viewWidth);
        return item.width() >= nameWidth && item.left() >= 0 && item.left() + nameWidth <= viewWidth;
    };
    // Looked up anew each time: the model re-sorts its rows as it reads a folder.
    const auto check = [&](const std::string &shown) {
        const auto index = [&] { return window->ui().folderModel->index(q(shown)); };
        EXPECT_TRUE(test::waitUntil([&] { return tree->currentIndex() == index() && nameInSight(index()); }))
            << shown << (tree->currentIndex() == index() ? "" : " not current") << ": the name at "
            << tree->visualRect(index()).left() << ", " << tree->visualRect(index()).width() << " of "
            << tree->sizeHintForIndex(index()).width() << " wide, in a view " << tree->viewport()->width() << " wide";
    };
    window->ui().FilePane->SetFolder(q(deep));
    check(deep);
    // Back up, to a shallow folder: its name comes back into sight too.
    window->ui().FilePane->SetFolder(q(dir.path()));
    check(dir.path());
    // A name wider than the view shows from its start.
    window->ui().FilePane->SetFolder(q(wide));
    check(wide);
}

TEST_F(ExplorerWindow, TheTreeKeepsTheWidthItWasDraggedTo)
{
    // Has to be stored before start(), as the window takes the width from the settings when it
    // opens.
    Config().SetInt("FileForm", "TreeWidth", 260);
    start();
    window->resize(800, 400);
    QApplication::processEvents();
    EXPECT_EQ(window->ui().paneTree->width(), 260) << "the stored width";
    window->resize(900, 400);
    QApplication::processEvents();
    EXPECT_EQ(window->ui().paneTree->width(), 260) << "a wider window widens only the list";

    // Dragged by its handle, as a user would.
    QSplitterHandle *handle = window->ui().splitterTree->handle(1);
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QTest::mouseMove(handle, grip + QPoint(90, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(90, 0));
    QApplication::processEvents();
    const int dragged = window->ui().paneTree->width();
    // 260 + 90 = 350, with two pixels allowed for rounding in the drag.
    EXPECT_NEAR(dragged, 350, 2);
    window->close();
    // Closing is what stores the width. It is compared with the width measured before, not with
    // 350, so the tolerance above does not carry over into the setting.
    EXPECT_EQ(Config().GetInt("FileForm", "TreeWidth"), dragged);
}

TEST_F(ExplorerWindow, EachViewStyleHasAPictureOfItsOwn)
{
    start();
    std::vector<QImage> pictures;
    for (QAction *action : {window->ui().atView_Icons, window->ui().atView_SmallIcons, window->ui().atView_List, window->ui().atView_Details}) {
        SCOPED_TRACE(action->text().toStdString());
        action->trigger();
        // The button takes over the style's picture in the idle update, so it is read after one.
        update();
        const QImage shown = window->ui().tbtnViewStyle->icon().pixmap(16).toImage();
        EXPECT_EQ(shown, action->icon().pixmap(16).toImage()) << "the button shows the style's picture";
        // Each picture is compared with all earlier ones, 0 + 1 + 2 + 3 = 6 comparisons, which
        // covers every pair of the four styles.
        for (const QImage &other : pictures)
            EXPECT_NE(shown, other);
        pictures.push_back(shown);
    }
}

TEST_F(ExplorerWindow, UpGoesToTheParentAndStaysAtTheRoot)
{
    const std::string inner = folder("x/y");
    start();
    window->ui().FilePane->SetFolder(q(inner));
    window->ui().atFolder_Up->trigger();
    EXPECT_EQ(window->ui().FilePane->Folder, q(dir.file("x")));
    EXPECT_EQ(window->ui().FilePane->combFolder->currentText(), q(dir.file("x")));
    // The root has no parent, so Up must leave the folder as it is.
    window->ui().FilePane->SetFolder("/");
    window->ui().atFolder_Up->trigger();
    EXPECT_EQ(window->ui().FilePane->Folder, "/");
}

TEST_F(ExplorerWindow, RefreshKeepsTheHistoryOrderAndScansAgain)
{
    const std::string first = folder("first", {"a.ico"});
    const std::string second = folder("second", {"b.ico"});
    start();
    window->ui().FilePane->SetFolder(q(first));
    window->ui().FilePane->SetFolder(q(second));
    window->ui().FilePane->SetFolder(q(first));
    waitForScan();
    const QStringList before = history();
    // Opened were first, second, first: the second visit moves the entry to the end and adds no
    // duplicate, so the most recent folder stands last.
    EXPECT_EQ(before, (QStringList{q(second), q(first)}));
    int finished = 0;
    // Connected once the earlier scan is done and its events are handled, so the count belongs to
    // the refresh alone.
    QObject::connect(window->ui().FilePane, &TfrmFile::scanFinished, [&finished] { ++finished; });
    test::writeFile(first + "/new.ico", "");
    window->ui().atView_Refresh->trigger();
    ASSERT_TRUE(test::waitUntil([&] { return finished == 1; }));
    EXPECT_EQ(history(), before);
    // a.ico and the new.ico written after the first scan: the refresh read the folder again and
    // did not reuse the old rows.
    EXPECT_EQ(window->ui().FilePane->model()->rowCount(), 2);
}

TEST_F(ExplorerWindow, TheTreeToggleTakesTheSplitterWithIt)
{
    start();
    // The same handle object is checked through hiding and showing; a handle left visible without
    // its tree would be a bar that moves nothing.
    QSplitterHandle *handle = window->ui().splitterTree->handle(1);
    ASSERT_TRUE(handle->isVisible());
    window->ui().atView_Folders->trigger();
    update();
    QApplication::processEvents();
    EXPECT_FALSE(window->ui().paneTree->isVisible());
    EXPECT_FALSE(handle->isVisible());
    EXPECT_FALSE(window->ui().atView_Folders->isChecked());
    window->ui().atView_Folders->trigger();
    update();
    QApplication::processEvents();
    EXPECT_TRUE(window->ui().paneTree->isVisible());
    EXPECT_TRUE(handle->isVisible());
    EXPECT_TRUE(window->ui().atView_Folders->isChecked());
    // The handle touches the tree's right edge.
    EXPECT_LE(handle->geometry().left(), window->ui().paneTree->geometry().right() + 1);
    EXPECT_GE(handle->geometry().right(), window->ui().paneTree->geometry().right());
    // The close button on the strip hides it too.
    window->ui().sbtnCloseTree->click();
    EXPECT_FALSE(window->ui().paneTree->isVisible());
}

TEST_F(ExplorerWindow, ViewStylesAndArrangeReachThePane)
{
    start();
    struct Case {
        QAction *action;
        TFileViewStyle style;
        int image;
    };
    const Case cases[] = {{window->ui().atView_Icons, TFileViewStyle::Icon, 10},
                          {window->ui().atView_SmallIcons, TFileViewStyle::SmallIcon, 7},
                          {window->ui().atView_List, TFileViewStyle::List, 9},
                          {window->ui().atView_Details, TFileViewStyle::Report, 8}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.image);
        // The style, the check mark and the button's picture are read after the trigger and an
        // idle update, so they are tested as a user would come to see them.
        c.action->trigger();
        update();
        EXPECT_EQ(window->ui().FilePane->viewStyle(), c.style);
        EXPECT_TRUE(c.action->isChecked());
        EXPECT_EQ(window->ui().tbtnViewStyle->property("image").toInt(), c.image);
    }
    EXPECT_EQ(window->ui().pmViewType->actions().size(), 4);
    window->ui().atView_SortType->trigger();
    EXPECT_EQ(window->ui().FilePane->SortColumn, kColumnType);
    window->ui().atView_SortIconCount->trigger();
    EXPECT_EQ(window->ui().FilePane->SortColumn, kColumnIcons);
}

TEST_F(ExplorerWindow, ThePaneOpensFilesInTheirPrograms)
{
    const test::ScopedProgramFolder programFolder(this->programFolder({"Librarian", "Convertor"}));
    const std::string files = folder("files", {"one.ico", "pic.png"});
    start();
    window->ui().combFilter->setCurrentIndex(0);
    window->ui().FilePane->SetFolder(q(files));
    waitForScan();
    for (int row = 0; row < window->ui().FilePane->model()->rowCount(); ++row) {
        // Clears the previous row first, so that Open acts on one file at a time and each start
        // can be matched to its row.
        window->ui().FilePane->selectionModel()->select(window->ui().FilePane->model()->index(row, 0),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        window->ui().FilePane->atOpen->trigger();
    }
    // The extension picks the program: the icon goes to Librarian and the picture to Convertor,
    // each with the full path as argument.
    EXPECT_EQ(programs.started,
              (std::vector<std::string>{"Librarian " + files + "/one.ico", "Convertor " + files + "/pic.png"}));
}

TEST_F(ExplorerWindow, AProgramThatCannotBeStartedIsReported)
{
    // The path is kept in a variable of its own because files are changed in it after the start
    // and the expected messages quote it.
    const std::string companions = programFolder({"Librarian", "Convertor"});
    const test::ScopedProgramFolder programFolder(companions);
    const std::string files = folder("files", {"one.ico"});
    // Both programs are still runnable here, so the window offers them; the failure has to come
    // when they are launched.
    start();
    // Gone, and no longer runnable, after the window showed their launchers.
    fs::remove(companions + "/Librarian");
    ::chmod((companions + "/Convertor").c_str(), 0644);
    window->ui().atProduct_Librarian->trigger();
    window->ui().atProduct_Convertor->trigger();
    window->ui().FilePane->SetFolder(q(files));
    waitForScan();
    window->ui().FilePane->selectionModel()->select(window->ui().FilePane->model()->index(0, 0),
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Opening an .ico file goes to Librarian as well, so the third message names it again:
    // launches from the pane report failure just as those from the menu do.
    window->ui().FilePane->atOpen->trigger();
    EXPECT_TRUE(programs.started.empty());
    const auto failed = [&](const char *name) { return q("Create process [" + companions + "/" + name + "] failed"); };
    EXPECT_TRUE(hook.allMessagesOf(MessageKind::Error));
    EXPECT_EQ(hook.messageTexts(), (std::vector<QString>{failed("Librarian"), failed("Convertor"), failed("Librarian")}));
}

TEST_F(ExplorerWindow, HelpMailAndHomePage)
{
    const test::ScopedProgramFolder programFolder(this->programFolder({}, {"brill35.chm"}));
    start();
    window->ui().atHelp_Help->trigger();
    window->ui().atHelp_SendEmail->trigger();
    window->ui().atHelp_Home->trigger();
    // Help opens the file from the program folder, the mail subject has its spaces written as %20,
    // and the home page is passed on as it stands.
    EXPECT_EQ(links.started, (std::vector<std::string>{dir.file("programs/brill35.chm"),
                                                       "mailto:support@zelicon.example?subject=About%20ZelIcon%20Pro%205",
                                                       "https://www.zelicon.example/"}));
}

TEST_F(ExplorerWindow, ALanguageFileCannotOpenAnythingButWebAndMail)
{
    // Must be in place before start(). It translates the home page address into a file: address
    // and puts a percent sign into the word used for the mail subject.
    const test::ScopedLanguage language("About=Ab%out\n", "[URLs]\nhttps://www.zelicon.example/=file:///etc/passwd\n");
    start();
    window->ui().atHelp_Home->trigger();
    window->ui().atHelp_SendEmail->trigger();
    // One entry for two triggers: the file: address was not opened. The percent sign of the
    // translated word arrives as an equals sign, so it cannot be read as the start of an escape in
    // the mail address.
    EXPECT_EQ(links.started,
              std::vector<std::string>{"mailto:support@zelicon.example?subject=Ab=out%20ZelIcon%20Pro%205"});
}

TEST_F(ExplorerWindow, ClosingWritesTheFilterAndTheHistory)
{
    const std::string shown = folder("shown");
    start();
    window->ui().combFilter->setCurrentIndex(2);
    window->combFilterCloseUp();
    window->ui().FilePane->SetFolder(q(shown));
    // The settings are read right after this call, while the window object still exists, so it is
    // closing and not destruction that must have written them.
    window->close();
    EXPECT_EQ(Config().GetInt("FileForm", "Filter"), 2);
    // The history started out empty, so the one folder opened takes the first slot.
    EXPECT_EQ(Config().GetString("FileForm", "HistFolder1"), shown);
    window.reset();
}

} // namespace
} // namespace zelicon::explorer
