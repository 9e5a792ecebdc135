/*
 * Drives the file pane through its folder box, actions, views and scans, and checks the requests
 * it sends its owner, the history it stores and the messages it shows. The base fixture builds a
 * pane for each test, records its request signals and counts the scans that have ended. A scan
 * runs on a worker thread, so a test notes that count, sets a folder and waits for the count to
 * rise before it reads rows. Blocking or slow icon counters keep a worker busy while the pane
 * moves on or closes. The derived fixture goes on to save icons into copies of a library and reads
 * the files back.
 */
#include "explorer/fFile.h"

#include "LibraryListBytes.h"
#include "LockedFolder.h"
#include "ScopedLanguage.h"
#include "ScopedOverrides.h"
#include "ScriptedDialogHook.h"
#include "TestSupport.h"
#include "WrestoolGroups.h"
#include "WidgetTest.h"

#include "core/config/uConf.h"
#include "core/icon/uIconList.h"
#include "core/app/IdleUpdater.h"
#include "core/library/LibraryListFile.h"
#include "core/library/uICL.h"
#include "explorer/FileListModel.h"
#include "platform/NativePath.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QStackedWidget>
#include <QMenu>
#include <QPointer>
#include <QTreeView>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace zelicon::explorer {
namespace {

namespace fs = std::filesystem;
using test::ScratchFolder;

// Decodes as UTF-8, so bytes that are not valid UTF-8 are lost here. A test with such names must
// take them from the model instead.
QString q(const std::string &text) { return QString::fromStdString(text); }

// What the pane asked its owner for, as its signals said it.
struct RecordingRoutes {
    std::vector<QStringList> calls;  // the program's name, then the paths or lines
    // The slots write to this object, so it has to outlive the pane. A second pane in the same
    // test is followed by calling this again.
    void follow(TfrmFile &pane)
    {
        QObject::connect(&pane, &TfrmFile::openRequested, [this](TargetProgram program, const QString &path) {
            calls.push_back({program == TargetProgram::Librarian ? "Librarian" : "Convertor", path});
        });
        // One hand-over makes one entry however many lines it has: two files give {"lines", first,
        // second}, which cannot be mistaken for two separate open requests.
        QObject::connect(&pane, &TfrmFile::handOverRequested,
                         [this](const QStringList &lines) { calls.push_back(QStringList{"lines"} + lines); });
    }
};

// A counter that blocks until the test opens it; shared, so a worker that outlives the test still finds it.
struct Gate {
    // Guards open, which the worker waits on and the test sets.
    std::mutex lock;
    std::condition_variable opened;
    bool open = false;
    // Read by the test without the lock, hence atomic. It is set before the wait, so once it is
    // true the worker has reached the counter.
    std::atomic<bool> entered{false};

    // The gate stays open afterwards, so later calls of the counter pass straight through.
    void release()
    {
        const std::lock_guard<std::mutex> guard(lock);
        open = true;
        opened.notify_all();
    }
    static IconCounter counter(const std::shared_ptr<Gate> &gate)
    {
        return [gate](const std::string &) -> std::size_t {
            gate->entered = true;
            std::unique_lock<std::mutex> guard(gate->lock);
            // The condition is checked before and after sleeping, so a gate released before the
            // worker gets here, or a spurious wake-up, does no harm.
            gate->opened.wait(guard, [&] { return gate->open; });
            return 5;
        };
    }
};

// The pane is declared after the home folder, the dialog hook and the routes it reports to, so
// these are still there when it is destroyed. ZELICON_HOME points at the scratch home for the
// whole test.
class FilePane : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The configuration is the program's one: each test starts with no history, whatever others left.
        for (int n = 1; n <= 10; ++n)
            Config().SetString("FileForm", "HistFolder" + std::to_string(n), "");
        make();
    }
    // Takes the pane down before any fixture member goes, those of a derived fixture included.
    // Tests that have already reset it lose nothing, since resetting an empty pointer does
    // nothing.
    void TearDown() override { pane.reset(); }

    // Separate from SetUp so that a test can destroy the pane, change the stored configuration and
    // build a second one that loads it.
    void make()
    {
        pane = std::make_unique<TfrmFile>();
        routes.follow(*pane);
        // The counters run on through the whole test and are not reset, so a wait compares them
        // with a value taken beforehand.
        QObject::connect(pane.get(), &TfrmFile::scanFinished, [this] { ++finished; });
        QObject::connect(pane.get(), &TfrmFile::rowsAdded, [this](int count) { added += count; });
    }
    // Scans a folder and waits for the end step.
    void scan(const std::string &folder, const QString &filter = "*.ico;*.icl;*.png;*.dll;")
    {
        pane->SetFilter(filter);
        // Taken before the folder is set, so that an earlier scan's end is not mistaken for this
        // one's.
        const int before = finished;
        pane->SetFolder(q(folder));
        // A failed assertion in this helper leaves the helper, not the test that called it.
        ASSERT_TRUE(test::waitUntil([&] { return finished > before; }));
    }
    // Gives the rows in the model's present order, so it shows the effect of sorting as well as of
    // scanning.
    std::vector<QString> names() const
    {
        std::vector<QString> rows;
        for (int i = 0; i < pane->model()->rowCount(); ++i)
            rows.push_back(pane->model()->row(i).RowName);
        return rows;
    }
    // Replaces the selection with the rows of the wanted names. The order of the names has no
    // effect, because rows are selected from the top of the list down.
    void select(const std::vector<QString> &wanted)
    {
        pane->selectionModel()->clearSelection();
        for (int i = 0; i < pane->model()->rowCount(); ++i) {
            if (std::find(wanted.begin(), wanted.end(), pane->model()->row(i).RowName) != wanted.end())
                pane->selectionModel()->select(pane->model()->index(i, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        // Catches a wanted name that is not in the list, which the loop would pass over silently.
        ASSERT_EQ(pane->selectedRows().size(), wanted.size());
        // The commands follow the selection once the window is idle, as they do for a user.
        idleUpdater().updateNow();
    }
    QStringList historyItems() const
    {
        QStringList items;
        for (int i = 0; i < pane->combFolder->count(); ++i)
            items.append(pane->combFolder->itemText(i));
        return items;
    }

    ScratchFolder home;
    test::ScopedEnv homeSet{"ZELICON_HOME", home.path().c_str()};
    test::ScriptedDialogHook hook;
    ScopedDialogHook hookSet{hook};
    RecordingRoutes routes;
    std::unique_ptr<TfrmFile> pane;
    int finished = 0;
    int added = 0;
};

// A folder of files with the given names (empty files; folders end in "/").
void fill(const ScratchFolder &dir, const std::vector<std::string> &names)
{
    for (const std::string &name : names) {
        // A name must not be empty, since back() needs a character. Missing parents of a folder
        // are made too, so "a/sub/" alone would also create "a".
        if (name.back() == '/')
            fs::create_directories(dir.file(name));
        else
            test::writeFile(dir.file(name), "");
    }
}

TEST_F(FilePane, HistoryKeepsTenAndIsStoredAndLoaded)
{
    ScratchFolder dir;
    // None of these eleven folders exists on disk: SetFolder enters them in the history all the
    // same, unlike a path typed into the box.
    for (int i = 1; i <= 11; ++i)
        pane->SetFolder(q(dir.file("f" + std::to_string(i))));
    QStringList expected;
    // Newest first: f11 is at the top, f2 is the tenth, and f1 has dropped out.
    for (int i = 11; i >= 2; --i)
        expected.append(q(dir.file("f" + std::to_string(i))));
    EXPECT_EQ(historyItems(), expected);
    // f5 is the seventh entry by now. Setting it changes Folder while the list and the box's text
    // stay as they were.
    pane->SetFolder(q(dir.file("f5")));
    EXPECT_EQ(historyItems(), expected) << "a known folder is not moved";
    EXPECT_EQ(pane->combFolder->currentText(), q(dir.file("f11"))) << "nor copied into the text";
    EXPECT_EQ(pane->Folder, q(dir.file("f5")));

    // The stored values are read after the pane has gone. HistFolder1 is the newest, so f11 is
    // expected there and f2 in HistFolder10.
    pane.reset();
    for (int n = 1; n <= 10; ++n)
        EXPECT_EQ(q(Config().GetString("FileForm", "HistFolder" + std::to_string(n))), expected.at(n - 1)) << n;

    // Loading turns "/b/" into "/b" and "/c/./d/.." into "/c", drops the second "/b" as a repeat,
    // and closes the gaps left by the blank values. "/e " keeps its final blank, so four entries
    // remain.
    const char *stored[] = {"/b/", "", "/a", "/b", " ", "/c/./d/..", "/e ", "", "", ""};
    for (int n = 1; n <= 10; ++n)
        Config().SetString("FileForm", "HistFolder" + std::to_string(n), stored[n - 1]);
    make();
    EXPECT_EQ(historyItems(), (QStringList{"/b", "/a", "/c", "/e "}))
        << "in their normal forms, blank values and repeats skipped, a blank of a name kept";
    // Loading fills the list without choosing an entry.
    EXPECT_TRUE(pane->combFolder->currentText().isEmpty());
}

TEST_F(FilePane, AFolderReachedTwoWaysIsOneHistoryEntry)
{
    ScratchFolder dir;
    fill(dir, {"a/", "a/sub/", "a/sub/x.ico"});
    QLineEdit *box = pane->combFolder->lineEdit();
    const auto type = [&](const std::string &text) {
        const int before = finished;
        box->setText(q(text));
        // Return in the line edit is what makes the pane take the text; setText alone does not
        // navigate.
        QTest::keyClick(box, Qt::Key_Return);
        ASSERT_TRUE(test::waitUntil([&] { return finished > before; }));
    };
    pane->SetFilter("*.ico;");
    type(dir.file("a/sub"));
    type(dir.path());
    // The third path normalises to the first one, which is already in the history. No third entry
    // appears and the order stays: the folder typed second, then the one typed first.
    type(dir.file("a/../a/sub/"));
    EXPECT_EQ(pane->Folder, q(dir.file("a/sub")));
    EXPECT_EQ(box->text(), q(dir.file("a/sub"))) << "the box shows the folder as the history keeps it";
    EXPECT_EQ(names(), std::vector<QString>{"x.ico"});
    EXPECT_EQ(historyItems(), (QStringList{q(dir.path()), q(dir.file("a/sub"))}));
    pane.reset();
    EXPECT_EQ(Config().GetString("FileForm", "HistFolder2"), dir.file("a/sub"));
    EXPECT_EQ(Config().GetString("FileForm", "HistFolder3"), "");
    EXPECT_TRUE(hook.messages.empty());
}

TEST_F(FilePane, OpenRoutesTheSelection)
{
    ScratchFolder dir;
    fill(dir, {"a.ico", "B.ICL", "c.png", "sub/", "sub2/", "sub/inner.ico"});
    // A fixed count keeps the empty test files from mattering.
    pane->setIconCounter([](const std::string &) { return std::size_t(3); });
    // A typed relative folder is resolved against the working folder.
    const QString working = QDir::currentPath();
    // The working folder belongs to the whole process, so it is moved to the scratch folder's
    // parent for this one scan and put back straight afterwards.
    QDir::setCurrent(q(fs::path(dir.path()).parent_path().string()));
    scan(fs::path(dir.path()).filename().string());
    QDir::setCurrent(working);
    ASSERT_EQ(pane->Folder, q(dir.path()));
    // Folders come first, then files by name without regard to case: by bytes, "B.ICL" would stand
    // before "a.ico".
    ASSERT_EQ(names(), (std::vector<QString>{"sub", "sub2", "a.ico", "B.ICL", "c.png"}));

    struct Case { const char *fault; std::vector<QString> selection; std::vector<QStringList> calls; };
    const Case cases[] = {
        {"an icon file goes to Librarian", {"a.ico"}, {{"Librarian", q(dir.file("a.ico"))}}},
        {"a library in capitals too", {"B.ICL"}, {{"Librarian", q(dir.file("B.ICL"))}}},
        {"a picture goes to Convertor", {"c.png"}, {{"Convertor", q(dir.file("c.png"))}}},
        {"several rows: one hand-over of the files in list order", {"c.png", "sub", "a.ico"},
         {{"lines", q(dir.file("a.ico")), q(dir.file("c.png"))}}},
        {"only folders: nothing", {"sub", "sub2"}, {}},
        {"nothing selected: nothing", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        routes.calls.clear();
        select(c.selection);
        // A disabled action ignores trigger(), so the cases that expect no calls hold whether the
        // command is disabled or runs and finds nothing to open.
        pane->atOpen->trigger();
        EXPECT_EQ(routes.calls, c.calls);
    }

    routes.calls.clear();
    select({"sub"});
    // Extracting hands the folder's own path over as a line; opening the same selection, further
    // down, enters the folder instead.
    pane->atExtractFolder->trigger();
    EXPECT_EQ(routes.calls, (std::vector<QStringList>{{"lines", q(dir.file("sub"))}}));

    const int before = finished;
    pane->atOpen->trigger();
    // Folder changes at once, within the trigger, while the new rows have to be waited for.
    EXPECT_EQ(pane->Folder, q(dir.file("sub"))) << "one folder navigates";
    ASSERT_TRUE(test::waitUntil([&] { return finished > before; }));
    EXPECT_EQ(names(), std::vector<QString>{"inner.ico"});
    EXPECT_EQ(historyItems().first(), q(dir.file("sub")));
}

TEST_F(FilePane, KeysAndClicksReachTheCommands)
{
    ScratchFolder dir;
    fill(dir, {"a.ico", "c.png", "sub/", "sub/inner.png"});
    // The pane is shown at a fixed size so that the cell clicked below has a place on the screen.
    pane->resize(600, 400);
    pane->show();
    scan(dir.path());
    select({"a.ico"});
    QTest::keyClick(pane->listvFileReport, Qt::Key_Return);
    EXPECT_EQ(routes.calls, (std::vector<QStringList>{{"Librarian", q(dir.file("a.ico"))}})) << "Return opens";

    routes.calls.clear();
    select({"c.png"});
    QWidget *viewport = pane->listvFileReport->viewport();
    // Row 2 is c.png, after the folder sub and a.ico.
    const QRect cell = pane->listvFileReport->visualRect(pane->model()->index(2, 0));
    // As the window system sends it: a press and release, then the double-click.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(routes.calls, (std::vector<QStringList>{{"Convertor", q(dir.file("c.png"))}})) << "a double-click opens";

    const int before = finished;
    pane->combFolder->lineEdit()->setText(q(dir.file("sub")));
    QTest::keyClick(pane->combFolder->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(pane->Folder, q(dir.file("sub"))) << "Enter in the history box navigates";
    ASSERT_TRUE(test::waitUntil([&] { return finished > before; }));
    EXPECT_EQ(historyItems(), (QStringList{q(dir.file("sub")), q(dir.path())}));

    pane->combFolder->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it itself.
    emit pane->combFolder->activated(1);
    EXPECT_EQ(pane->Folder, q(dir.path())) << "choosing a history entry navigates";
    EXPECT_EQ(historyItems(), (QStringList{q(dir.file("sub")), q(dir.path())})) << "and does not reorder";
}

TEST_F(FilePane, EnterInTheFolderBoxTakesExactlyWhatWasTyped)
{
    ScratchFolder dir;
    fill(dir, {"lib/", "lib/deep/", "lib/deep/er/", "Lib2/", "lib/marker.png", "lib/ends in a blank /",
               "lib/ends in a blank /x.png"});
    pane->resize(600, 400);
    pane->show();
    // These two scans leave the scratch folder and "lib/deep/er" in the history, giving a
    // completer entries to offer for the prefixes typed below.
    scan(dir.file("lib/deep/er"));
    scan(dir.path());
    QLineEdit *box = pane->combFolder->lineEdit();
    const auto type = [&](const std::string &text) {
        box->setFocus();
        box->selectAll();
        // The text is typed key by key, because a line edit's completer reacts to key presses and
        // not to setText.
        QTest::keyClicks(box, q(text));
        QTest::keyClick(box, Qt::Key_Return);
    };
    struct Case { const char *fault; std::string typed; std::string opened; std::string boxText; std::size_t messages; };
    // The cases run in order on one pane and build on each other. The messages are a running
    // total: "LIB/DEEP" names no folder and raises the one message, Folder stays at "lib" from the
    // case before, and the later cases expect the total to stay at 1.
    const Case cases[] = {
        {"a prefix of a history entry is not completed to it", dir.file("lib"), dir.file("lib"), dir.file("lib"), 0},
        {"a history entry differing only in case is not taken", dir.file("LIB/DEEP"), dir.file("lib"),
         dir.file("LIB/DEEP"), 1},
        {"blanks around the text are dropped", "  " + dir.file("Lib2") + " ", dir.file("Lib2"), dir.file("Lib2"), 1},
        {"a blank that ends the folder's name is kept", dir.file("lib/ends in a blank "),
         dir.file("lib/ends in a blank "), dir.file("lib/ends in a blank "), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        const int before = finished;
        const QString was = pane->Folder;
        type(c.typed);
        EXPECT_EQ(pane->Folder, q(c.opened));
        EXPECT_EQ(box->text(), q(c.boxText));
        EXPECT_EQ(hook.messages.size(), c.messages);
        // A refused path leaves Folder as it was, and there is then no scan whose end could be
        // waited for.
        if (pane->Folder != was)
            ASSERT_TRUE(test::waitUntil([&] { return finished > before; }));
    }
}

TEST_F(FilePane, AFolderBoxPathNamingNoFolderChangesNothingAndSaysWhy)
{
    ScratchFolder dir;
    fill(dir, {"sub/", "sub/marker.png"});
    scan(dir.path());
    // Holds the scanned folder alone, and must be the same after each refusal.
    const QStringList history = historyItems();
    QLineEdit *box = pane->combFolder->lineEdit();
    struct Case { const char *fault; std::string typed; QString message; };
    const Case cases[] = {
        {"a file", dir.file("sub/marker.png"), q("[" + dir.file("sub/marker.png") + "] is a file, not a folder.")},
        {"nothing there", dir.file("sub/none"), q("The folder [" + dir.file("sub/none") + "] does not exist.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        // Emptied for each case, so that exactly one message can be asked for each time.
        hook.messages.clear();
        box->setText(q(c.typed));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(pane->Folder, q(dir.path()));
        EXPECT_EQ(historyItems(), history) << "only folders enter the history";
        ASSERT_EQ(hook.messages.size(), 1u);
        EXPECT_EQ(hook.messages[0].text, c.message);
        EXPECT_EQ(box->text(), q(c.typed)) << "left as typed, to be mended";
    }
    // The refused paths must not reach the stored history either, so the second slot stays empty.
    pane.reset();
    EXPECT_EQ(Config().GetString("FileForm", "HistFolder1"), dir.path());
    EXPECT_EQ(Config().GetString("FileForm", "HistFolder2"), "");
}

TEST_F(FilePane, AFolderThatCannotBeReadSaysSoAndWhy)
{
    ScratchFolder dir;
    fill(dir, {"open/", "open/a.ico", "closed/", "closed/b.ico"});
    struct Case { const char *fault; std::string folder; std::string reason; };
    // A vector rather than an array, since the case without rights is added at run time for users
    // other than root.
    std::vector<Case> cases = {
        {"a folder read", dir.file("open"), ""},
        {"a folder gone since the tree listed it", dir.file("gone"), "No such file or directory"},
    };
    // Root reads any folder: the listing's own test covers the case for him as another user.
    if (::geteuid() != 0)
        cases.push_back({"no rights to the folder", dir.file("closed"), "Permission denied"});
    ::chmod(dir.file("closed").c_str(), 0000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        hook.messages.clear();
        // Goes to SetFolder directly, past the checks on typed paths. The end step must come even
        // when the folder cannot be listed, or this wait would fail.
        scan(c.folder);
        if (c.reason.empty()) {
            EXPECT_EQ(names(), std::vector<QString>{"a.ico"});
            EXPECT_TRUE(hook.messages.empty());
            continue;
        }
        EXPECT_TRUE(names().empty());
        ASSERT_EQ(hook.messages.size(), 1u);
        EXPECT_EQ(hook.messages[0].text, q("The folder [" + c.folder + "] cannot be read: " + c.reason + "."));
        EXPECT_EQ(hook.messages[0].kind, MessageKind::Warning);
    }
    ::chmod(dir.file("closed").c_str(), 0755);
}

TEST_F(FilePane, ALeadingTildeInTheFolderBoxIsTheHomeFolder)
{
    ScratchFolder userHome;
    fill(userHome, {"x/", "x/a.ico"});
    // The pane already exists when HOME changes, so the tilde has to be resolved when Return is
    // pressed, not when the pane is made.
    test::ScopedEnv setHome("HOME", userHome.path().c_str());
    pane->SetFilter("*.ico;");
    // "~" comes second, which is why the home folder stands first in the history checked below.
    for (const char *typed : {"~/x", "~"}) {
        SCOPED_TRACE(typed);
        const int before = finished;
        pane->combFolder->lineEdit()->setText(QString::fromLatin1(typed));
        QTest::keyClick(pane->combFolder->lineEdit(), Qt::Key_Return);
        const std::string expected = std::string(typed) == "~" ? userHome.path() : userHome.file("x");
        EXPECT_EQ(pane->Folder, q(expected));
        ASSERT_TRUE(test::waitUntil([&] { return finished > before; }));
    }
    EXPECT_EQ(historyItems(), (QStringList{q(userHome.path()), q(userHome.file("x"))}));
    EXPECT_TRUE(hook.messages.empty());
}

TEST_F(FilePane, NamesThatAreNotUtf8ReachTheProgramsAsTheirBytes)
{
    ScratchFolder dir;
    // The byte FF never occurs in UTF-8, and E9 would have to be followed by two continuation
    // bytes, so neither name can be decoded as it stands.
    fill(dir, {"bad\xFFname.ico", "caf\xE9/"});
    scan(dir.path());
    ASSERT_EQ(pane->model()->rowCount(), 2);
    // The folder is row 0 and the file row 1. The names are taken from the model, which must carry
    // the odd bytes in a form that pathToNative can turn back.
    select({pane->model()->row(1).RowName});
    pane->atOpen->trigger();
    ASSERT_EQ(routes.calls.size(), 1u);
    EXPECT_EQ(pathToNative(routes.calls[0][1]), dir.file("bad\xFFname.ico"));

    const int before = finished;
    select({pane->model()->row(0).RowName});
    pane->atOpen->trigger();
    EXPECT_EQ(pathToNative(pane->Folder), dir.file("caf\xE9")) << "a folder of such a name opens too";
    ASSERT_TRUE(test::waitUntil([&] { return finished > before; }));
}

TEST_F(FilePane, OpenAndExtractTextsFollowTheSelection)
{
    ScratchFolder dir;
    fill(dir, {"a.ico", "c.png", "sub/"});
    scan(dir.path());
    const QString librarian = "Zel Icon Library Manager", convertor = "Zel Image Icon Convertor";
    struct Case { const char *fault; std::vector<QString> selection; QString caption, hint; bool addShown; };
    const Case cases[] = {
        {"none", {}, "&Open", "Opens the selected items", false},
        {"several rows", {"sub", "c.png"}, "&Open with " + librarian, "Opens the selected items with " + librarian, true},
        {"one folder", {"sub"}, "&Open", "Opens the selected folder", false},
        {"one Librarian file", {"a.ico"}, "&Open with " + librarian, "Opens the selected items with " + librarian, true},
        {"one other file", {"c.png"}, "&Open with " + convertor, "Opens the selected items with " + convertor, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        select(c.selection);
        idleUpdater().updateNow();
        EXPECT_EQ(pane->atOpen->text(), c.caption);
        EXPECT_EQ(pane->atOpen->toolTip(), c.hint);
        // For an action, isVisible reports its own setting and not whether it is on the screen, so
        // the pane need not be shown. The Add menu appears once the selection holds a file, and is
        // hidden for a folder alone.
        EXPECT_EQ(pane->mAdd->menuAction()->isVisible(), c.addShown);
        EXPECT_EQ(pane->atExtractFolder->isVisible(), c.selection == std::vector<QString>{"sub"});
    }

    // The caption for extracting has a translation in this table and must still come out in
    // English, while "&Open" is translated.
    test::ScopedLanguage language("&Open=&Ouvrir\nExtract Icons from Folder [%s]=Extraire [%s]\n");
    select({"sub"});
    idleUpdater().updateNow();
    EXPECT_EQ(pane->atOpen->text(), "&Ouvrir");
    EXPECT_EQ(pane->atExtractFolder->text(), "Extract Icons from Folder [sub]") << "stays English";
    EXPECT_EQ(pane->atExtractFolder->toolTip(), "Extract icons from folder [sub]");
}

// A shortcut pressed right after a click comes before the window is idle: the actions are ready by then.
TEST_F(FilePane, ActionsAreReadyAsSoonAsTheSelectionChanges)
{
    ScratchFolder dir;
    fill(dir, {"a.ico", "sub/"});
    scan(dir.path());
    // This helper also runs the idle update, so the test starts from settled actions. The click
    // below leaves that update out.
    select({"a.ico"});
    ASSERT_FALSE(pane->atExtractFolder->isEnabled());
    // Selected as a click selects, with no idle moment after it.
    const auto click = [&](const QString &name) {
        for (int i = 0; i < pane->model()->rowCount(); ++i) {
            if (pane->model()->row(i).RowName == name)
                pane->selectionModel()->select(pane->model()->index(i, 0),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
    };
    click("sub");
    EXPECT_TRUE(pane->atExtractFolder->isVisible());
    EXPECT_TRUE(pane->atExtractFolder->isEnabled());
    EXPECT_EQ(pane->atOpen->toolTip(), "Opens the selected folder");
    // Checks the other direction as well: going back to a file must turn the folder command off at
    // once.
    click("a.ico");
    EXPECT_FALSE(pane->atExtractFolder->isEnabled());
}

TEST_F(FilePane, ViewStylesShareOneModelAndSelection)
{
    ScratchFolder dir;
    fill(dir, {"a.ico", "c.png", "sub/"});
    scan(dir.path());
    select({"c.png"});
    // The view mode and flow are compared just for the icon list; the values in the Report row
    // merely fill the fields.
    struct Case { TFileViewStyle style; QWidget *shown; int side; QListView::ViewMode mode; QListView::Flow flow; };
    const Case cases[] = {
        {TFileViewStyle::Icon, pane->listvFileIcons, 32, QListView::IconMode, QListView::LeftToRight},
        {TFileViewStyle::SmallIcon, pane->listvFileIcons, 16, QListView::ListMode, QListView::LeftToRight},
        {TFileViewStyle::List, pane->listvFileIcons, 16, QListView::ListMode, QListView::TopToBottom},
        {TFileViewStyle::Report, pane->listvFileReport, 16, QListView::ListMode, QListView::TopToBottom},
    };
    for (const Case &c : cases) {
        pane->setViewStyle(c.style);
        EXPECT_EQ(pane->listvFile->currentWidget(), c.shown);
        auto *view = static_cast<QAbstractItemView *>(c.shown);
        EXPECT_EQ(view->iconSize(), QSize(c.side, c.side));
        // Both views use the very same selection model, which is how the selection survives a
        // change of style.
        EXPECT_EQ(view->selectionModel(), pane->selectionModel());
        if (c.shown == pane->listvFileIcons) {
            EXPECT_EQ(pane->listvFileIcons->viewMode(), c.mode);
            EXPECT_EQ(pane->listvFileIcons->flow(), c.flow);
        }
        EXPECT_EQ(pane->selectedFilePaths(), QStringList{q(dir.file("c.png"))}) << "the selection stays";
    }
}

TEST_F(FilePane, ColumnWidthsComeBackAfterAResize)
{
    pane->resize(600, 400);
    pane->show();
    QHeaderView *header = pane->listvFileReport->header();
    EXPECT_EQ(header->sectionSize(0), 150);
    // Moves the columns off their default widths, so that the resize has something to put back.
    for (int column = 0; column < 3; ++column)
        header->resizeSection(column, 80);
    pane->resize(700, 300);
    // The pane was 600 wide, so the report can pass 600 only once the new size of 700 has reached
    // it through the layout.
    ASSERT_TRUE(test::waitUntil([&] { return pane->listvFileReport->width() > 600; }));
    EXPECT_EQ(header->sectionSize(0), 150);
    EXPECT_EQ(header->sectionSize(1), 150);
    EXPECT_EQ(header->sectionSize(2), 50);
    EXPECT_EQ(pane->combFolder->width(), pane->width()) << "the history combo fills its strip";
}

TEST_F(FilePane, SortFlipsOnTheSameColumnAndScansEndAscending)
{
    ScratchFolder dir;
    fill(dir, {"b.dll", "a.dll", "c.png", "sub/"});
    pane->setIconCounter([](const std::string &path) { return path.ends_with("a.dll") ? std::size_t(9) : std::size_t(2); });
    scan(dir.path());
    EXPECT_EQ(names(), (std::vector<QString>{"sub", "a.dll", "b.dll", "c.png"}));
    // Changing to another column starts ascending: c.png, then b.dll with 2 icons, then a.dll with
    // 9.
    pane->Sort(kColumnIcons);
    EXPECT_EQ(names(), (std::vector<QString>{"sub", "c.png", "b.dll", "a.dll"}));
    // A click on the column already sorted by flips the direction. The result is the exact reverse
    // of the list, folders included.
    pane->listvFileColumnClick(kColumnIcons);
    EXPECT_TRUE(pane->SortDescending);
    EXPECT_EQ(names(), (std::vector<QString>{"a.dll", "b.dll", "c.png", "sub"})) << "folders last";
    // A new scan drops the chosen sorting and goes back to names ascending.
    scan(dir.path(), "*.dll;*.png;*.ico;");
    EXPECT_EQ(pane->SortColumn, kColumnName);
    EXPECT_FALSE(pane->SortDescending);
    EXPECT_EQ(names(), (std::vector<QString>{"sub", "a.dll", "b.dll", "c.png"}));
}

TEST_F(FilePane, ABlockedScanNeitherHoldsTheUserNorShowsItsRows)
{
    ScratchFolder stuck, other;
    fill(stuck, {"x.dll", "y.png"});
    fill(other, {"b.png"});
    auto gate = std::make_shared<Gate>();
    pane->setIconCounter(Gate::counter(gate));
    pane->SetFilter("*.dll;*.png;");
    pane->SetFolder(q(stuck.path()));
    ASSERT_TRUE(test::waitUntil([&] { return gate->entered.load(); }));
    // A QPointer becomes null when the thread object is deleted, so the test can follow the worker
    // without owning it after the pane has let go.
    const QPointer<TGetIconFilesThread> blocked = pane->ScanThread.get();
    const int before = finished;
    pane->SetFolder(q(other.path()));  // returns although the old worker is stuck
    EXPECT_TRUE(blocked && blocked->isRunning());
    // The first worker is still held at the gate, so the end counted here can come only from the
    // second scan.
    ASSERT_TRUE(test::waitUntil([&] { return finished > before; }));
    gate->release();
    ASSERT_TRUE(test::waitUntil([&] { return blocked.isNull(); })) << "the retired worker ends and goes";
    // Checked after the old worker has run to its end, so rows it might still have delivered would
    // show up: neither x.dll nor y.png may appear.
    EXPECT_EQ(names(), std::vector<QString>{"b.png"});
}

TEST_F(FilePane, ClosingDoesNotWaitForAStuckWorker)
{
    ScratchFolder stuck;
    fill(stuck, {"x.dll"});
    auto gate = std::make_shared<Gate>();
    pane->setIconCounter(Gate::counter(gate));
    pane->SetFilter("*.dll;");
    pane->SetFolder(q(stuck.path()));
    ASSERT_TRUE(test::waitUntil([&] { return gate->entered.load(); }));
    const QPointer<TGetIconFilesThread> blocked = pane->ScanThread.get();
    // The gate opens only after the pane has gone: a close that waited for the worker would never return.
    pane.reset();
    // The worker is still running although the pane that started it no longer exists, so it must
    // not depend on the pane from here on.
    EXPECT_TRUE(blocked && blocked->isRunning());
    gate->release();
    ASSERT_TRUE(test::waitUntil([&] { return blocked.isNull(); }));
}

TEST_F(FilePane, ALeftScanStopsSoonAfterItsFirstBatch)
{
    constexpr int kFiles = 20000;
    ScratchFolder big, other;
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = big.file("p" + std::to_string(i) + ".dll");
        // Creates an empty file and closes its descriptor at once, so 20000 files do not use up
        // the process's descriptors.
        close(open(name.c_str(), O_CREAT | O_WRONLY, 0644));
    }
    // Each file costs the worker a millisecond, so the whole folder would keep it busy for many seconds.
    const auto counted = std::make_shared<std::atomic<int>>(0);
    // The counter holds its own share of the number, so a worker that has been left behind can
    // still count safely. At a millisecond each, 20000 files take at least 20 seconds.
    pane->setIconCounter([counted](const std::string &) -> std::size_t {
        ++*counted;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 1;
    });
    pane->SetFilter("*.dll;");
    pane->SetFolder(q(big.path()));
    // The first rows have arrived, so the scan is well under way when it is left.
    ASSERT_TRUE(test::waitUntil([&] { return added > 0; }));
    const QPointer<TGetIconFilesThread> left = pane->ScanThread.get();
    TGetIconFilesThread *raw = left.data();
    pane->SetFolder(q(other.path()));
    // Read after SetFolder has returned, when the old worker has already been told to stop. It may
    // still be inside one call, hence the allowance of one below.
    const int whenLeft = counted->load();
    // The raw pointer is used only while the QPointer is not null, that is, while the thread
    // object still exists.
    ASSERT_TRUE(test::waitUntil([&] { return left.isNull() || raw->isFinished(); }));
    // It stopped at the next file: at most the one it was counting when it was left.
    EXPECT_LE(counted->load(), whenLeft + 1);
    // Rules out a scan that had simply finished the whole folder, which would pass the check above
    // too.
    EXPECT_LT(counted->load(), kFiles);
    ASSERT_TRUE(test::waitUntil([&] { return left.isNull(); }));
}

// Adding the selection's icons to a library chosen from the library menu.
class AddToLibrary : public FilePane {
protected:
    // Writes a library list with one folder and one library into the scratch home, replacing any
    // earlier list.
    void list(const std::string &libraryPath)
    {
        test::writeFile(home.file(kLibraryListFile),
                        test::ListBytes().folder("Libraries", 0).libraries(1).library(libraryPath, 3).text());
    }
    // Tests change the copy and leave the fixture data alone. A file of that name from an earlier
    // call is overwritten.
    std::string copyOf(const std::string &fixture, const std::string &name)
    {
        fs::create_directories(home.file("Library"));
        const std::string path = home.file("Library/" + name);
        fs::copy_file(test::dataPath(fixture), path, fs::copy_options::overwrite_existing);
        return path;
    }
    // Chooses the menu's library entry with the selection made; whether there was one.
    bool chooseLibrary()
    {
        // Fills the library menu, so it must run before the entries are looked at. A test that
        // writes a new list on the same pane relies on the entries being renewed here.
        pane->PopupMenu2Popup();
        QAction *entry = nullptr;
        for (QAction *action : pane->mAdd->actions()) {
            // An action without data gives 0 and is passed over. If several entries qualified the
            // last would win, but the lists written here hold a single library.
            if (action->data().toInt() > 0)
                entry = action;
        }
        // ASSERT_NE cannot be used in a function that returns a value, so the check is followed by
        // a plain return.
        EXPECT_NE(entry, nullptr);
        if (!entry)
            return false;
        entry->trigger();
        return true;
    }
    // Chooses the library entry and waits for the message.
    std::vector<QString> addThroughMenu()
    {
        if (!chooseLibrary())
            return {};
        // The save goes on after the menu entry returns, and its message is the sign that it has
        // ended.
        EXPECT_TRUE(test::waitUntil([&] { return !hook.messages.empty(); }));
        const std::vector<QString> texts = hook.messageTexts();
        // Emptied so that the next call waits for its own message, and a caller can check that no
        // second one followed.
        hook.messages.clear();
        return texts;
    }
    void scanFiles()
    {
        // copy_file throws if the icon is not installed, so the tests that come here check for it
        // first and skip.
        fs::copy_file("/usr/share/nsis/Contrib/Graphics/Icons/box-install.ico", files.file("box.ico"));
        fs::copy_file(test::dataPath("convertor/position-100x100.png"), files.file("picture.png"));
        fs::create_directory(files.file("sub"));
        scan(files.path());
    }

    // The files to add, kept apart from the home folder that holds the library and its list.
    ScratchFolder files;
};

TEST_F(AddToLibrary, TheSavedMessageIsInTheUsersLanguage)
{
    // The translation keeps the placeholders in the same order, the count before the path.
    const test::ScopedLanguage language("%d icons has saved to icon library [%s]=%d Symbole in [%s] gespeichert\n");
    const std::string library = copyOf("library/three-icons.icl", "three.icl");
    list(library);
    fs::copy_file(test::dataPath("convertor/position-100x100.png"), files.file("picture.png"));
    scan(files.path());
    select({"picture.png"});
    EXPECT_EQ(addThroughMenu(), std::vector<QString>{q("1 Symbole in [" + library + "] gespeichert")});
}

TEST_F(AddToLibrary, IconsOfTheSelectedFilesFollowTheLibrarysOwn)
{
    ZELICON_REQUIRE_TOOL("wrestool");
    if (!fs::exists("/usr/share/nsis/Contrib/Graphics/Icons/box-install.ico"))
        GTEST_SKIP() << "nsis-common's icons are not installed (scripts/setup-debian.sh)";
    const std::string library = copyOf("library/three-icons.icl", "three.icl");
    // A second, untouched copy to compare the library's own icons with after the save.
    const std::string original = copyOf("library/three-icons.icl", "original.icl");
    list(library);
    scanFiles();
    select({"sub", "box.ico", "picture.png"});
    // The icon file and the picture give one icon each and the empty folder gives none. With the
    // library's own three that makes the five groups checked next.
    EXPECT_EQ(addThroughMenu(), std::vector<QString>{q("2 icons has saved to icon library [" + library + "]")});
    ASSERT_EQ(test::wrestoolIconGroups(library).size(), 5u);
    // The library's own icons must keep their places at the front and their exact bytes; the added
    // ones come after them.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(test::wrestoolIconGroupBytes(library, i), test::wrestoolIconGroupBytes(original, i)) << i;
    TQVIcl reader;
    TQVIconList icons;
    int count = 0;
    ASSERT_TRUE(reader.LoadFromFile(library, icons, count));
    EXPECT_EQ(reader.Catalogue, "\\Games");
}

TEST_F(AddToLibrary, ImagesLeftOutOfAnIconFileAreToldWithTheIconsSaved)
{
    if (!fs::exists("/usr/share/nsis/Contrib/Graphics/Icons/box-install.ico"))
        GTEST_SKIP() << "nsis-common's icons are not installed (scripts/setup-debian.sh)";
    const std::string library = copyOf("library/three-icons.icl", "three.icl");
    list(library);
    // Debian's icon with its last directory entry pointing past the end of the file.
    std::string icon = test::readFile("/usr/share/nsis/Contrib/Graphics/Icons/box-install.ico");
    // The number of images is in bytes 4 and 5 of an icon file, low byte first. The casts stop a
    // byte above 127 from being extended as a negative number.
    const int images = static_cast<unsigned char>(icon[4]) | static_cast<unsigned char>(icon[5]) << 8;
    ASSERT_GE(images, 2);
    // After a 6-byte header come entries of 16 bytes, with the image's offset in the last 4. With
    // 3 images, the last entry starts at 38 and its offset at 50. The new bytes read as
    // 0x7F000000, about 2.1 thousand million. The explicit length is needed because the text
    // begins with zero bytes.
    icon.replace(std::size_t(6 + 16 * (images - 1) + 12), 4, std::string("\0\0\0\x7f", 4));
    test::writeFile(files.file("half.ico"), icon);
    scan(files.path());
    select({"half.ico"});
    // One icon is saved although one of its images is missing, and both facts have to come in a
    // single message.
    EXPECT_EQ(addThroughMenu(),
              std::vector<QString>{q("1 icons has saved to icon library [" + library + "]\n\n1 of the " +
                                     std::to_string(images) + " images in half.ico could not be read and were left out.")});
    EXPECT_EQ(hook.messages.size(), 0u);
    TQVIcl reader;
    TQVIconList icons;
    int count = 0;
    ASSERT_TRUE(reader.LoadFromFile(library, icons, count));
    ASSERT_EQ(count, 4);
    // The three icons of the library take places 0 to 2, so the added one is at 3, with the
    // damaged image left out.
    EXPECT_EQ(icons.Icon(3)->ImageCount(), images - 1);
}

TEST_F(AddToLibrary, APaneThatGoesMeanwhileWaitsForTheLibraryAndSaysNothing)
{
    ZELICON_REQUIRE_TOOL("wrestool");
    if (!fs::exists("/usr/share/nsis/Contrib/Graphics/Icons/box-install.ico"))
        GTEST_SKIP() << "nsis-common's icons are not installed (scripts/setup-debian.sh)";
    const std::string library = copyOf("library/three-icons.icl", "three.icl");
    const std::string before = test::readFile(library);
    list(library);
    scanFiles();
    select({"box.ico", "picture.png"});
    ASSERT_TRUE(chooseLibrary());
    // Makes sure that the save is still under way when the pane is destroyed; otherwise the test
    // would prove nothing about waiting.
    ASSERT_TRUE(pane->isAddingToLibrary());
    pane.reset();
    // Written whole before the pane was gone, and nobody left to tell.
    EXPECT_NE(test::readFile(library), before);
    // No wait comes before these checks: unlike a scan, a save must have ended by the time the
    // pane's destructor returns.
    EXPECT_EQ(test::wrestoolIconGroups(library).size(), 5u);
    EXPECT_TRUE(hook.messages.empty());
}

TEST_F(AddToLibrary, RefusalsLeaveEveryFileAsItWas)
{
    if (!fs::exists("/usr/share/nsis/Contrib/Graphics/Icons/box-install.ico"))
        GTEST_SKIP() << "nsis-common's icons are not installed (scripts/setup-debian.sh)";
    scanFiles();

    const std::string missing = home.file("Library/gone.icl");
    TQVIcl reader;
    TQVIconList icons;
    int count = 0;
    // Loading the missing file directly gives the error text that the pane is expected to pass on
    // unchanged.
    ASSERT_FALSE(reader.LoadFromFile(missing, icons, count));
    list(missing);
    select({"box.ico"});
    EXPECT_EQ(addThroughMenu(), std::vector<QString>{q(reader.LastError)});
    EXPECT_FALSE(fs::exists(missing));

    // The same bytes as the good library under a .dll name: it is refused as not being an icon
    // library. The selection of box.ico still stands from the case before.
    const std::string dll = copyOf("library/three-icons.icl", "three.dll");
    const std::string dllBefore = test::readFile(dll);
    list(dll);
    EXPECT_EQ(addThroughMenu(), std::vector<QString>{q("The file [" + dll + "] is not an icon library.")});
    EXPECT_EQ(test::readFile(dll), dllBefore);

    const std::string library = copyOf("library/three-icons.icl", "three.icl");
    const std::string before = test::readFile(library);
    // The time shows a rewrite with identical bytes, which comparing the contents would miss.
    const auto stamp = fs::last_write_time(library);
    list(library);
    select({"sub"});
    EXPECT_EQ(addThroughMenu(), std::vector<QString>{q("0 icons has saved to icon library [" + library + "]")});
    EXPECT_EQ(test::readFile(library), before);
    EXPECT_EQ(fs::last_write_time(library), stamp) << "nothing to add: nothing written";

    select({"box.ico"});
    // Stops the save from writing in the library's folder. The lock is a local, so it goes before
    // the fixture removes the scratch home.
    test::LockedFolder lock(home.file("Library"));
    if (!lock.locked)
        GTEST_SKIP() << "the Library folder cannot be made read-only for root (chattr from e2fsprogs)";
    const std::vector<QString> texts = addThroughMenu();
    // The wording of the failure is left open: there must be exactly one message, and it must not
    // claim that anything was saved.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_FALSE(texts.front().contains("has saved")) << texts.front().toStdString();
    EXPECT_EQ(hook.messages.size(), 0u);
    EXPECT_EQ(test::readFile(library), before);
}

} // namespace
} // namespace zelicon::explorer
