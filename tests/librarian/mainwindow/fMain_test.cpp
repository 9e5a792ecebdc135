// The main window offscreen over a scratch data folder: its documents opened, saved and closed as the
// user does it, the questions and messages answered by the scripted dialog hook, files read back with the
// library reader and wrestool.

#include "librarian/mainwindow/fMain.h"

#include "librarian/document/DocumentLoader.h"
#include "librarian/document/DocumentRules.h"
#include "librarian/document/LibraryDocument.h"
#include "librarian/panes/LibraryTreeModel.h"
#include "librarian/panes/fLibs.h"
#include "librarian/views/uImageListView2.h"

#include "base/ByteReader.h"
#include "core/config/uConf.h"
#include "core/app/IdleUpdater.h"
#include "platform/NativePath.h"

#include "IcoFile.h"
#include "MainWindowFixture.h"
#include "MainWindowLibraries.h"
#include "ScopedOverrides.h"
#include "ScriptedDialogHook.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QTreeView>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

#include <filesystem>
#include <functional>
#include <stdexcept>

#include <gtest/gtest.h>

namespace zelicon::librarian {
namespace {

namespace fs = std::filesystem;
using test::ScriptedDialogHook;

// Each case writes both libraries afresh, starts on a, renames an icon and opens b with one
// scripted answer. The single question, the path shown and the bytes on disk then tell whether the
// answer was obeyed.
TEST_F(MainWindow, StartsWithLibraryAndAsksOnceBeforeSwitching)
{
    // Writing and switching are separate flags because No switches without writing, while Cancel
    // does neither.
    struct Case {
        const char *fault;
        DialogButton answer;
        bool written;
        bool switched;
    };
    const Case cases[] = {
        {"Yes must write the library with its catalogue", DialogButton::Yes, true, true},
        {"No must write nothing", DialogButton::No, false, true},
        {"Cancel must stay on the modified library", DialogButton::Cancel, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        const QString a = library("a.icl");
        const QString b = library("b.icl", 5);
        // Taken before the window starts, so a write at any later moment shows up in the byte
        // comparison for No and Cancel.
        const std::string before = test::readFile(a.toStdString());
        // The hook outlives the window of one case. Without this, the exact comparison of the
        // messages further down would also find the questions of the case before.
        hook.messages.clear();
        start({a});
        // The catalogue is given only here, to the tree. The Yes case expects to read it back from
        // the saved file, so a save must carry the library's place in the tree as well as its
        // icons.
        window->ui().frmLibs->AddLibrary(a, QStringLiteral("\\Games"));
        EXPECT_EQ(window->windowTitle(), "Zel Icon Library Manager 5 -- a.icl");
        EXPECT_EQ(status(1), "3 icons");
        EXPECT_EQ(status(2), "");
        EXPECT_EQ(window->Recent(), QStringList{a});

        window->MainModel().SetCaption(0, QStringLiteral("Renamed"));
        update();
        EXPECT_EQ(status(2), "Modified");

        hook.buttonAnswers = {c.answer};
        open(b);
        EXPECT_EQ(messages(), std::vector<QString>{"Icon library [a.icl] has changed. Do you want to save the changes?"});
        EXPECT_EQ(window->LibraryPath(), c.switched ? b : a);
        EXPECT_EQ(window->IsModified(), !c.switched);
        // A written file is checked through the reader and not by its bytes, since the name and
        // the catalogue are what must survive.
        if (c.written) {
            TQVIconList back;
            TQVIcl reader;
            int count = 0;
            ASSERT_TRUE(reader.LoadFromFile(a.toStdString(), back, count));
            EXPECT_EQ(reader.Catalogue, "\\Games");
            EXPECT_EQ(back.Icon(0)->Name(), "Renamed");
        } else {
            EXPECT_EQ(test::readFile(a.toStdString()), before);
        }
        // After Cancel the document is still modified when the window is torn down, so a No stands
        // ready in case a question comes up.
        hook.buttonAnswers = {DialogButton::No};
        window.reset();
    }
}

// The first half checks the window's own filter against the request that reaches the file dialog.
// The second half calls the rule directly with made-up importers, so its results do not depend on
// which importers are registered.
TEST_F(MainWindow, OpenFilterFollowsTheRegistry)
{
    start();
    const QString real = window->OpenFilter();
    // Only the start is compared, which leaves room for further importers. By the rule in the
    // cases below, the combined entry leads only when at least two extra importers exist, so this
    // start also proves that the registry supplies them.
    EXPECT_TRUE(real.startsWith("All support files|*.Icl;*.Ico;*.Cur;*.Ani;*.Exe;*.Dll;*.CPL;*.OCX;*.ILB")) << real.toStdString();
    window->ui().atFile_Open->trigger();
    ASSERT_EQ(hook.fileRequests.size(), 1u);
    EXPECT_EQ(hook.fileRequests[0].filter, dialogFilter(real));
    EXPECT_EQ(hook.fileRequests[0].caption, "Open files");

    // Two of these must add nothing: ico, whose extension the fixed entries already cover, and
    // capture, which keeps its default fields. The description "skipped" would appear in the
    // result if ico slipped through.
    TIconImport png, tif, ico, capture;
    png.Ext = "PNG";
    png.Description = "PNG image";
    tif.Ext = "TIF";
    tif.Extras = {"TIFF", "TF"};
    tif.Description = "TIFF image";
    ico.Ext = "ICO";
    ico.Description = "skipped";
    // The entries present in every result. Importers add theirs behind them, and only the combined
    // entry may stand in front.
    const QString fixed = "Icon Library (*.ICL)|*.icl|Icon (*.ICO,*.CUR,*.ANI)|*.ico;*.cur;*.ani|"
                          "Application (*.EXE,*.DLL)|*.exe;*.dll";
    struct Case {
        const char *fault;
        std::vector<const TIconImport *> importers;
        QString expected;
    };
    // The importers' entries follow the order of the list. With png, ico and tif, the combined
    // entry gains *.PNG, then *.TIF with its extras *.TIFF and *.TF, and ico leaves no trace
    // between them.
    const Case cases[] = {
        {"no extra importer: the fixed entries alone", {&ico, &capture}, fixed},
        {"one extra importer: no combined entry", {&capture, &png}, fixed + "|PNG image (*.PNG)|*.PNG"},
        {"two extra importers: the combined entry leads",
         {&png, &ico, &tif},
         "All support files|*.Icl;*.Ico;*.Cur;*.Ani;*.Exe;*.Dll;*.PNG;*.TIF;*.TIFF;*.TF|" + fixed +
             "|PNG image (*.PNG)|*.PNG|TIFF image (*.TIF,*.TIFF,*.TF)|*.TIF;*.TIFF;*.TF"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(openFilter(c.importers), c.expected);
    }
}

TEST(DocumentRules, HandedOverTextGivesOneNativePathPerLine)
{
    using namespace std::string_view_literals;
    // The text is a string_view made with the sv suffix, so its length counts an embedded NUL. A
    // plain C string would be cut there before the function saw it, and the NUL case would prove
    // nothing.
    struct Case {
        const char *fault;
        std::string_view text;
        std::vector<std::string> paths;
    };
    // In the escape case the bytes ED B0 8A encode U+DC0A, a lone surrogate whose low byte 0A is
    // the line feed; ED B0 8D likewise gives 0D. The escaped breaks therefore do not split the
    // name, but return as real bytes in the native path. A line end closes a line and opens no
    // further one: "/d.ico\r" gives one path, and a last line without an ending counts too.
    const Case cases[] = {
        {"CR LF, LF and CR end lines", "/a.icl\r\n/b c.exe\n/d.ico\r"sv, {"/a.icl", "/b c.exe", "/d.ico"}},
        {"the text ends at its first NUL", "/a.icl\r\n\0/b.icl\r\n"sv, {"/a.icl"}},
        {"empty lines and quotes are kept as they are", "\r\n\"/q.icl\"\r\n"sv, {"", "\"/q.icl\""}},
        {"a name that is not UTF-8 keeps its bytes", "/x\xff\xfey.icl"sv, {"/x\xff\xfey.icl"}},
        {"a line break inside a name comes back from its escape", "/x\xED\xB0\x8Ay\xED\xB0\x8D.icl\r\n/z.icl"sv,
         {"/x\ny\r.icl", "/z.icl"}},
        {"no text, no path", ""sv, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        // The comparison is made on native bytes, because a name such as "/x\xff\xfey.icl" must
        // come through QString and back unchanged to reach the same file.
        std::vector<std::string> native;
        for (const QString &path : handedOverPaths(c.text))
            native.push_back(pathToNative(path));
        EXPECT_EQ(native, c.paths);
    }
}

// The list is ordered from oldest to newest and holds four at most. A path already in it is not
// moved to the end, so the numbered menu entries stay where the user last saw them.
TEST(DocumentRules, RecentListKeepsFourAndTheirPlaces)
{
    struct Case {
        const char *fault;
        QStringList before;
        QString added;
        QStringList after;
    };
    // With a, b, c, d in the list, adding e removes a from the front and puts e last. Adding b
    // again changes nothing, so no entry is dropped for it. Paths are compared with regard to
    // case.
    const Case cases[] = {
        {"a new path is appended", {"/a.icl"}, "/b.icl", {"/a.icl", "/b.icl"}},
        {"a fifth drops the oldest", {"/a.icl", "/b.icl", "/c.icl", "/d.icl"}, "/e.icl", {"/b.icl", "/c.icl", "/d.icl", "/e.icl"}},
        {"re-opening keeps the place", {"/a.icl", "/b.icl", "/c.icl", "/d.icl"}, "/b.icl", {"/a.icl", "/b.icl", "/c.icl", "/d.icl"}},
        {"paths differing in case are two files", {"/a.icl"}, "/A.icl", {"/a.icl", "/A.icl"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        // A copy, since addRecent changes the list it is given.
        QStringList recent = c.before;
        addRecent(recent, c.added);
        EXPECT_EQ(recent, c.after);
    }
}

// The targets are the neighbours of the shown document in the history, and an empty string means
// there is none. An empty document path stands for an untitled document.
TEST(DocumentRules, HistoryTargets)
{
    const QStringList history = {"/a.icl", "/b.icl", "/c.icl"};
    struct Case {
        const char *fault;
        QString document;
        QString back;
        QString forward;
    };
    // For "/b.icl" at index 1 the targets are the entries at 0 and 2. An untitled document behaves
    // as if it stood just after the last entry, so back gives "/c.icl" and forward gives nothing.
    const Case cases[] = {
        {"first entry: only forward", "/a.icl", "", "/b.icl"},
        {"middle entry: both ways", "/b.icl", "/a.icl", "/c.icl"},
        {"last entry: only back", "/c.icl", "/b.icl", ""},
        {"untitled: back to the last library, no forward", "", "/c.icl", ""},
        {"a library not in the history: neither", "/x.icl", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        const HistoryTargets targets = historyTargets(history, c.document);
        EXPECT_EQ(targets.back, c.back);
        EXPECT_EQ(targets.forward, c.forward);
    }
    // With an empty history there is no last entry to go back to, so the untitled case must not
    // reach for one.
    EXPECT_EQ(historyTargets({}, QString()).back, "") << "untitled with no history: no target";
}

TEST_F(MainWindow, BackAndForwardWalkTheHistory)
{
    const QString a = library("a.icl"), b = library("b.icl"), c = library("c.icl");
    start({a});
    open(b);
    open(c);
    EXPECT_EQ(window->History(), (QStringList{a, b, c}));
    EXPECT_TRUE(window->ui().atFile_Prev->isEnabled());
    EXPECT_EQ(window->ui().atFile_Prev->toolTip(), "b.icl");
    EXPECT_FALSE(window->ui().atFile_Next->isEnabled());
    // Going back shows b but leaves c in the history; otherwise the forward button would have no
    // target to name in its tooltip.
    window->ui().atFile_Prev->trigger();
    // The action only starts the read, so the path may be checked only after the wait.
    waitForLoad();
    EXPECT_EQ(window->LibraryPath(), b);
    EXPECT_EQ(window->ui().atFile_Next->toolTip(), "c.icl");
    // New is triggered while b is shown, yet back then leads to c: from an untitled document the
    // target is the last entry, not the library seen just before.
    window->ui().atFile_New->trigger();
    update();
    EXPECT_EQ(window->DocumentName(), "Untitled");
    EXPECT_EQ(window->ui().atFile_Prev->toolTip(), "c.icl");
    EXPECT_FALSE(window->ui().atFile_Next->isEnabled());
}

TEST_F(MainWindow, OtherFilesOpenUntitledWithoutRecentOrHistory)
{
    ZELICON_REQUIRE_NSIS_ICONS();
    const std::string exe = dir.file("lib.exe");
    // The copy holds the bytes of a real icon library under an .exe name. It still opens untitled,
    // so the content alone does not make a file the library being edited.
    fs::copy_file(library("x.icl").toStdString(), exe);
    start();
    for (const std::string &file : {test::kNsisIcons + "box-install.ico", exe}) {
        SCOPED_TRACE(file);
        open(q(file));
        EXPECT_EQ(window->LibraryPath(), "");
        EXPECT_GT(window->Library().Count(), 0);
        // The grid's model and the document must agree on the count, or the window would show rows
        // of the file before.
        EXPECT_EQ(window->MainModel().Count(), window->Library().Count());
        EXPECT_TRUE(window->Recent().isEmpty());
        EXPECT_TRUE(window->History().isEmpty());
    }
}

TEST_F(MainWindow, OnlyAnOpenByPathIsReportedToTheTree)
{
    const QString a = library("Library/a.icl");
    start();
    // The tree reports counts to the node the user picked.
    const LibraryNode *node = pickListed(a);
    ASSERT_NE(node, nullptr);
    // An empty path makes the window ask through the file dialog, which the hook answers with a.
    hook.fileAnswers = {FileAnswer{{a}, 0}};
    open(QString());
    EXPECT_EQ(window->LibraryPath(), a);
    EXPECT_EQ(listed(a)->OpenCount, 0) << "chosen in the dialog";
    EXPECT_EQ(window->Recent(), QStringList{a});
    // Closing first makes the second open a real load, so the count of 1 can only come from the
    // open by path.
    window->CloseDocument();
    // Counts go to the picked node, so it is picked again before the open that is expected to
    // count.
    pick(node);
    open(a);
    EXPECT_EQ(listed(a)->OpenCount, 1) << "given by path";
    EXPECT_EQ(listed(a)->IconCount, 3);
}

// Two kinds of failure are tried: x was opened before and stands in both lists, x.txt never did.
// Both must leave a on show, and x must also disappear from the recent files and the history.
TEST_F(MainWindow, UnreadableFileKeepsTheDocumentAndLeavesTheLists)
{
    const QString a = library("a.icl"), x = library("x.icl");
    test::writeFile(dir.file("x.txt"), "no icons here");
    start({x});
    open(a);
    // Broken only after its first successful open; a file damaged from the start would never have
    // entered the lists it has to leave.
    test::writeFile(x.toStdString(), "broken since");
    open(x);
    open(q(dir.file("x.txt")));
    EXPECT_EQ(messages(), (std::vector<QString>{"Cannot open this file [x.icl]", "Cannot open this file [x.txt]"}));
    EXPECT_EQ(window->LibraryPath(), a);
    EXPECT_EQ(window->Library().Count(), 3);
    EXPECT_EQ(window->Recent(), QStringList{a});
    EXPECT_EQ(window->History(), QStringList{a});
}

// The read of b succeeds and the step after it throws. Nothing of the old document may have been
// given up by then: path, title, icons and even the unsaved caption must be as before.
TEST_F(MainWindow, FailureAfterTheReadKeepsTheOldDocument)
{
    const QString a = library("a.icl"), b = library("b.icl", 7);
    start({a});
    window->MainModel().SetCaption(1, QStringLiteral("Kept"));
    // No means that the change to a is not written, but it must not throw the change away either
    // while b can still fail.
    hook.buttonAnswers = {DialogButton::No};
    window->Document().afterReadForTesting = [](DocumentRead &) { throw std::runtime_error("Out of memory"); };
    open(b);
    EXPECT_EQ(window->LibraryPath(), a);
    EXPECT_EQ(window->windowTitle(), "Zel Icon Library Manager 5 -- a.icl");
    EXPECT_EQ(window->Library().Count(), 3);
    EXPECT_EQ(window->MainModel().Count(), 3);
    EXPECT_EQ(window->Library().Icon(1)->Name(), "Kept");
    // Only the last message is compared, as the question about the changed library came before it.
    EXPECT_EQ(messages().back(), "Out of memory");
    EXPECT_FALSE(window->History().contains(b));
}

TEST_F(MainWindow, WhileAFileIsReadItsCommandsWaitAndTheStatusBarShowsTheWork)
{
    const QString a = library("a.icl"), b = library("b.icl", 5);
    start({a});
    auto *progress = window->findChild<QProgressBar *>("LoadProgress");
    ASSERT_TRUE(progress);
    EXPECT_FALSE(progress->isVisible());
    // A selected icon and a changed caption give Delete, Copy and Save something to act on, so
    // that their being disabled below is due to the running read and not to a document with
    // nothing to do.
    window->MainModel().SetSelected(0, true);
    window->MainModel().SetCaption(1, QStringLiteral("Changed"));
    hook.buttonAnswers = {DialogButton::No};
    // OpenFile returns while the read is still running. Everything up to waitForLoad therefore
    // sees the window in the middle of it.
    window->OpenFile(b);
    update();
    ASSERT_TRUE(window->IsLoading());
    EXPECT_EQ(window->LibraryPath(), a) << "the document shown stays until the read ends";
    EXPECT_EQ(status(0), "Loading b.icl…");
    EXPECT_TRUE(progress->isVisible());
    EXPECT_FALSE(window->ui().View->isEnabled()) << "the grid takes no drop or edit meanwhile";
    const TfrmMainWidgets &ui = window->ui();
    for (QAction *action : {ui.atFile_Save, ui.atFile_Saveas, ui.atFile_Close, ui.atFile_Properties, ui.atIcon_Delete,
                            ui.atIcon_Copy, ui.atIcon_SelectAll, ui.atIcon_AddFav, ui.atTool_Export, ui.atTool_Files,
                            ui.atTool_Folders}) {
        SCOPED_TRACE(action->objectName().toStdString());
        EXPECT_FALSE(action->isEnabled());
    }
    EXPECT_FALSE(window->ui().sbtnCloseFile->isEnabled());
    // Open and New stay available during a read because they replace it: whatever the user starts
    // then takes the place of the file being read.
    EXPECT_TRUE(window->ui().atFile_Open->isEnabled());
    EXPECT_TRUE(window->ui().atFile_New->isEnabled());

    waitForLoad();
    EXPECT_EQ(window->LibraryPath(), b);
    EXPECT_EQ(window->MainModel().Count(), 5);
    EXPECT_EQ(status(0), "For Help, press F1");
    EXPECT_FALSE(progress->isVisible());
    EXPECT_TRUE(window->ui().View->isEnabled());
    EXPECT_TRUE(window->ui().atFile_Saveas->isEnabled());
    EXPECT_TRUE(window->ui().atIcon_SelectAll->isEnabled());
    EXPECT_EQ(hook.messages.size(), 1u) << "the question about the changed library came once, before the read";
}

// A picture from outside can take seconds to decode: a dropped file is read on a worker, the window answers
// meanwhile, and the icons join at the end, in the order of the drops, when their reads end.
TEST_F(MainWindow, ADroppedFileIsReadWhileTheWindowAnswersAndJoinsInOrder)
{
    start({library("a.icl")});
    const std::string red = dir.file("red.ico");
    ASSERT_TRUE(test::solidIcon(Qt::red, "Red")->SaveToIco(red));
    // Gives Delete an icon to act on, so that only the pending drops can disable it.
    window->MainModel().SetSelected(0, true);
    // A metafile that draws for minutes: its read lasts until the metafile reader's deadline.
    window->ViewDropFiles({q(test::dataPath("qvgraph/wmf-dotted-fat-pen.wmf"))});
    // Dropped second, while the slow metafile is still being read. This small file can be ready
    // long before, but it may join only in its turn.
    window->ViewDropFiles({q(red)});
    EXPECT_EQ(window->Library().Count(), 3) << "the drops returned before their reads ended";
    update();
    EXPECT_TRUE(window->isDocumentBusy());
    EXPECT_FALSE(window->ui().View->acceptDrops());
    for (QAction *action : {window->ui().atIcon_Delete, window->ui().atFile_Saveas, window->ui().atFile_Close}) {
        SCOPED_TRACE(action->objectName().toStdString());
        EXPECT_FALSE(action->isEnabled()) << "the commands that act on the document wait for the icons";
    }

    ASSERT_TRUE(test::waitUntil([&] { return !window->isDocumentBusy(); }));
    update();
    // Three icons from the library and one from red.ico make four; the metafile that ran into the
    // deadline adds none.
    ASSERT_EQ(window->Library().Count(), 4) << "a picture that cannot be read is left out without a word";
    // The icon was saved under the name "Red", so the lower-case name shows that a dropped file
    // names its icon after the file.
    EXPECT_EQ(window->Library().Icon(3)->Name(), "red");
    EXPECT_EQ(window->MainModel().Count(), 4);
    int x = 0;
    int y = 0;
    // Index 3 is the new fourth icon. Having a position for it means the grid laid itself out
    // again after the icons joined.
    EXPECT_TRUE(window->ui().View->GetItemPos(3, x, y)) << "the grid shows its last rows";
    EXPECT_TRUE(window->ui().View->acceptDrops());
    EXPECT_TRUE(window->ui().atIcon_Delete->isEnabled());
    EXPECT_TRUE(window->IsModified());
    EXPECT_TRUE(hook.messages.empty());
}

// In every case the read of b is running when something else happens. The path, the icon counts
// and the history together show that its late result was thrown away and not merely overwritten.
TEST_F(MainWindow, WhatEndsARunningReadDropsItsResult)
{
    // The cases name documents by key because the real paths exist only once the libraries are
    // written into the scratch folder.
    struct Case {
        const char *fault;
        std::function<void(TfrmMain &window, const QString &a, const QString &c)> meanwhile;
        const char *path; // the document at the end: "a", "c" or untitled
        int icons;
        QStringList history;
    };
    const Case cases[] = {
        {"another file opened meanwhile is the one shown", [](TfrmMain &w, const QString &, const QString &c) { w.OpenFile(c); },
         "c", 7, {"a", "c"}},
        {"New meanwhile leaves an empty document",
         [](TfrmMain &w, const QString &, const QString &) { w.ui().atFile_New->trigger(); }, "", 0, {"a"}},
        {"the file shown, opened again, stays", [](TfrmMain &w, const QString &a, const QString &) { w.OpenFile(a); },
         "a", 3, {"a"}},
    };
    // The three libraries hold 3, 5 and 7 icons, so a count alone tells whose icons reached the
    // document.
    const QString a = library("a.icl"), b = library("b.icl", 5), c = library("c.icl", 7);
    // A key other than "a" or "c" gives an empty string, which is also the path of an untitled
    // document.
    const auto named = [&](const QString &key) { return key == "a" ? a : key == "c" ? c : QString(); };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.fault);
        start({a});
        window->OpenFile(b);
        // If the read had already ended here, the case would test an ordinary switch and pass for
        // the wrong reason.
        ASSERT_TRUE(window->IsLoading());
        test.meanwhile(*window, a, c);
        waitForLoad();
        EXPECT_EQ(window->LibraryPath(), named(test.path));
        EXPECT_EQ(window->Library().Count(), test.icons);
        EXPECT_EQ(window->MainModel().Count(), test.icons);
        QStringList history;
        for (const QString &key : test.history)
            history << named(key);
        EXPECT_EQ(window->History(), history) << "b's read never reached the document";
        EXPECT_TRUE(hook.messages.empty());
        window.reset();
    }
}

// The answer No is used up when b is opened. Closing must end the read without asking about a once
// more, and without letting b into the saved list of recent files.
TEST_F(MainWindow, ClosingTheWindowDuringAReadEndsWithoutItsDocument)
{
    const QString a = library("a.icl"), b = library("b.icl", 5);
    start({a});
    window->MainModel().SetCaption(0, QStringLiteral("Changed"));
    hook.buttonAnswers = {DialogButton::No};
    window->OpenFile(b);
    ASSERT_TRUE(window->IsLoading());
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->IsLoading());
    window.reset();
    EXPECT_EQ(hook.messages.size(), 1u) << "the changed library was asked about once, when b was opened";
    // The opened library a takes FileName0, so FileName1 is where b would have been stored. The
    // settings are read after the window is gone, when it can no longer change them.
    EXPECT_EQ(Config().GetString("Librarian_Recent", "FileName1"), "") << "b never opened";
}

TEST_F(MainWindow, ALibraryOpenedFromTheTreeCountsInItsOwnNode)
{
    const QString a = library("Library/a.icl", 4), b = library("Library/b.icl");
    start();
    // The node of b is looked up before a is picked, because pickListed moves the selection and a
    // must be the picked one at the click.
    const LibraryNode *nodeB = pickListed(b);
    ASSERT_NE(nodeB, nullptr);
    ASSERT_NE(pickListed(a), nullptr);
    window->ui().frmLibs->treevLibClick();
    // The user picks another library before a's read has ended.
    pick(nodeB);
    waitForLoad();
    EXPECT_EQ(window->LibraryPath(), a);
    EXPECT_EQ(listed(a)->OpenCount, 1);
    // Library a has four icons and b has the default three, so the number also shows that the
    // count belongs to a.
    EXPECT_EQ(listed(a)->IconCount, 4);
    EXPECT_EQ(listed(b)->OpenCount, 0);
}

TEST_F(MainWindow, ALibraryOfTheTreeThatFailsToReadIsOfferedForRemoval)
{
    const QString a = library("Library/a.icl");
    start();
    ASSERT_NE(pickListed(a), nullptr);
    // The file is spoiled after it was listed and picked, so the failure comes from the read and
    // not from the listing.
    test::writeFile(a.toStdString(), "not a library");
    // The answers are used in order: Ok closes the error message, Yes agrees to the removal.
    hook.buttonAnswers = {DialogButton::Ok, DialogButton::Yes};
    window->ui().frmLibs->treevLibClick();
    waitForLoad();
    EXPECT_EQ(messages(), (std::vector<QString>{"Cannot open this file [a.icl]", "Do you want remove the icon library [a] from list?"}));
    EXPECT_FALSE(listed(a)) << "removed on Yes";
    EXPECT_EQ(window->LibraryPath(), "");
}

TEST_F(MainWindow, AnIconFileOpensWithTheImagesThatReadAndSaysHowManyWereLeftOut)
{
    // A good image block, and a second entry pointing past the end of the file.
    const Bytes good = test::icoBlocks(test::readBytes(test::dataPath("qvgraph/cur-masked.cur"))).at(0);
    // The file is built by hand: a header of 6 bytes, two directory entries of 16 bytes each, then
    // one image block.
    ByteWriter ico;
    ico.u16le(0), ico.u16le(1), ico.u16le(2);
    // The first offset is 6 + 2 * 16 = 38, exactly where the block begins. The second lies almost
    // 2 GB further on, so that entry can never be read.
    for (const std::uint32_t offset : {6u + 32u, 0x7FFFFF00u}) {
        // The first half of an entry: 16 by 16 pixels, one plane, 32 bits per pixel. The length is
        // passed because the literal contains NULs and would otherwise end at the first one.
        ico.bytes(asBytes("\x10\x10\0\0\1\0\x20\0", 8));
        ico.u32le(static_cast<std::uint32_t>(good.size())), ico.u32le(offset);
    }
    ico.bytes(good);
    const std::string path = dir.file("half.ico");
    test::writeFile(path, std::string(reinterpret_cast<const char *>(ico.buffer().data()), ico.size()));
    start();
    open(q(path));
    EXPECT_EQ(messages(), std::vector<QString>{"1 of the 2 images in half.ico could not be read and were left out."});
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_EQ(hook.messages[0].kind, MessageKind::Warning);
    // The two entries are images of one icon, so the loss shows in the image count and not in the
    // number of icons.
    ASSERT_EQ(window->MainModel().Count(), 1);
    EXPECT_EQ(window->MainModel().IconList()->Icon(0)->ImageCount(), 1);
}

TEST_F(MainWindow, DamagedLibraryIsShownWithAWarningAndReplacedOnlyWhenTheUserAgrees)
{
    // The library reader marks a file of which some icons could not be read; the seam marks a whole one.
    const QString a = library("a.icl");
    // The reference for the No answer, which must leave every byte of the file alone.
    const std::string before = test::readFile(a.toStdString());
    start();
    // The file itself is whole and only the flag is set, so the test covers what the window does
    // with the mark and not how the reader comes to set it.
    window->Document().afterReadForTesting = [](DocumentRead &read) { read.damaged = true; };
    open(a);
    window->Document().afterReadForTesting = nullptr;
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_EQ(hook.messages[0].text, "Some icons of a.icl could not be read; the file may be damaged.");
    EXPECT_EQ(hook.messages[0].kind, MessageKind::Warning);
    EXPECT_EQ(window->LibraryPath(), a);
    EXPECT_EQ(window->MainModel().Count(), 3) << "every icon that read is shown";
    EXPECT_EQ(window->Recent(), QStringList{a});

    // The rename followed by update() enables Save. Qt ignores a trigger on a disabled action, and
    // the test would then see no question at all.
    window->MainModel().SetCaption(0, QStringLiteral("Renamed"));
    update();
    hook.messages.clear();
    hook.buttonAnswers = {DialogButton::No};
    window->ui().atFile_Save->trigger();
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_EQ(hook.messages[0].text,
              "Some icons of a.icl could not be read. Do you want to replace the file with the icons that were read?");
    EXPECT_EQ(hook.messages[0].buttons, DialogButton::Yes | DialogButton::No);
    // No is the default, so a hasty Enter does not replace a file whose unread icons would be lost
    // for good.
    EXPECT_EQ(hook.messages[0].defaultButton, DialogButton::No);
    EXPECT_EQ(test::readFile(a.toStdString()), before) << "No keeps the file";
    EXPECT_TRUE(window->IsModified());

    hook.buttonAnswers = {DialogButton::Yes};
    update();
    window->ui().atFile_Save->trigger();
    EXPECT_FALSE(window->IsModified());
    TQVIconList back;
    int count = 0;
    ASSERT_TRUE(TQVIcl().LoadFromFile(a.toStdString(), back, count));
    EXPECT_EQ(back.Icon(0)->Name(), "Renamed");

    // The mark of damage must end with the successful replacement, or each later save would ask
    // again about a file that was just written whole.
    hook.messages.clear();
    window->MainModel().SetCaption(0, QStringLiteral("Again"));
    update();
    window->ui().atFile_Save->trigger();
    EXPECT_TRUE(hook.messages.empty()) << "once replaced, the file is whole";
    EXPECT_FALSE(window->IsModified());
}

// A legacy library of `count` solid icons (version 1, no lock block).
void writeLegacyLibrary(const std::string &path, int count)
{
    // The order and width of the fields are the format itself. The part before the first icon
    // takes 25 + 1 + 2 + 2 + 10 + 2 = 42 bytes, with the numbers in little-endian order.
    ByteWriter out;
    // The length 25 is given so that the closing NUL is written along with the 24 letters of the
    // signature.
    for (const char c : std::string_view("QVSOFT_GLYPHWORK_LIBRARY\0", 25))
        out.u8(static_cast<std::uint8_t>(c));
    out.u8(0);
    out.u16le(1);
    out.u16le(0);
    for (int i = 0; i < 5; ++i)
        out.u16le(0);
    // The count has 16 bits, so the helper suits at most 65535 icons.
    out.u16le(static_cast<std::uint16_t>(count));
    const Bytes block = qvicon::test::makeIconBlock({.width = 32, .height = 32, .bitCount = 24, .pixel = [](int, int) { return 0xFF0000u; }});
    for (int i = 0; i < count; ++i) {
        out.u16le(1);
        out.u32le(static_cast<std::uint32_t>(block.size()));
        out.bytes(block);
        // Names are stored with their length and no terminator: "Old 0" becomes the word 5
        // followed by five bytes.
        const std::string name = "Old " + std::to_string(i);
        out.u16le(static_cast<std::uint16_t>(name.size()));
        out.bytes(asBytes(name));
    }
    test::writeFile(path, std::string(reinterpret_cast<const char *>(out.buffer().data()), out.size()));
}

TEST_F(MainWindow, LegacyLibraryNamedIclIsRewrittenAtTheNextOpenAndAtClose)
{
    if (!test::hasTool("wrestool"))
        GTEST_SKIP() << "wrestool (icoutils) is not installed";
    const QString b = library("b.icl");
    // Each round needs its own old file, since a file rewritten in the first round would no longer
    // be a legacy library in the second.
    for (const bool atClose : {false, true}) {
        SCOPED_TRACE(atClose ? "at close" : "at the next open");
        const std::string old = dir.file(atClose ? "old2.icl" : "old1.icl");
        writeLegacyLibrary(old, 2);
        // Without this check, the listing at the end could not prove that the window changed the
        // file.
        EXPECT_EQ(test::runTool("wrestool", {"-l", old}).output, "") << "not an executable yet";
        start({q(old)});
        EXPECT_TRUE(window->LegacyFlag());
        EXPECT_EQ(window->LibraryPath(), q(old));
        if (atClose)
            EXPECT_TRUE(window->close());
        else
            open(b);
        EXPECT_TRUE(hook.messages.empty()) << "rewritten without a question";
        const test::ToolResult listing = test::runTool("wrestool", {"-l", old});
        EXPECT_EQ(listing.exitCode, 0);
        // Type 14 is the Windows resource type for icon groups, so finding it shows that the file
        // is now an executable module with icon resources.
        EXPECT_NE(listing.output.find("--type=14"), std::string::npos) << listing.output;
        window.reset();
    }
}

TEST_F(MainWindow, ClosingModifiedAsksAndCancelKeepsTheWindow)
{
    const QString a = library("a.icl");
    const std::string before = test::readFile(a.toStdString());
    start({a});
    window->MainModel().SetCaption(0, QStringLiteral("Changed"));
    hook.buttonAnswers = {DialogButton::Cancel};
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    hook.buttonAnswers = {DialogButton::No};
    EXPECT_TRUE(window->close());
    // Each attempt to close asks anew: the Cancel of the first is not remembered for the second.
    EXPECT_EQ(hook.messages.size(), 2u);
    EXPECT_EQ(test::readFile(a.toStdString()), before);
    window.reset();
}

// A failed save must count like a Cancel. If the window closed anyway, the change would be lost
// although the user asked to keep it.
TEST_F(MainWindow, UnwritableTargetShowsTheWriterTextAndRefusesTheClose)
{
    const std::string folder = dir.file("gone");
    fs::create_directories(folder);
    const QString a = library("gone/a.icl");
    start({a});
    window->MainModel().SetCaption(0, QStringLiteral("Changed"));
    fs::remove_all(folder); // even root cannot write into a folder that is not there
    hook.buttonAnswers = {DialogButton::Yes};
    EXPECT_FALSE(window->close());
    // The first message is the question answered with Yes, the second the report of the failed
    // write.
    ASSERT_EQ(hook.messages.size(), 2u);
    EXPECT_EQ(hook.messages[1].kind, MessageKind::Error);
    // The wording comes from the writer and may differ between systems, so only its presence is
    // checked.
    EXPECT_FALSE(hook.messages[1].text.isEmpty());
    EXPECT_TRUE(window->IsModified());
    EXPECT_EQ(window->LibraryPath(), a);
}

TEST_F(MainWindow, SpecificModeRefreshesTheGridOfAnEmptyLibrary)
{
    const QString a = library("a.icl");
    start({a});
    window->MainModel().SetViewMode(TVNIconList2::kSpecificMode, 32, 32, 24);
    window->RefreshView(true, true);
    int refreshes = 0;
    QObject::connect(window->ui().View, &TQVImageListView2::refreshed, [&refreshes] { ++refreshes; });
    EXPECT_TRUE(window->CloseDocument());
    // With no icons left there are no formats to choose from, so the list must be emptied as well.
    EXPECT_EQ(window->ui().combFormats->count(), 0);
    // At least one refresh is asked for, as closing may well cause several.
    EXPECT_GE(refreshes, 1) << "the grid must drop the closed library's layout";
}

TEST_F(MainWindow, FileCommandsFollowTheDocument)
{
    const QString a = library("a.icl");
    start();
    struct State {
        const char *fault;
        // Each step continues from the document that the step before left behind, so the order of
        // the states matters.
        std::function<void()> reach;
        bool close, save, saveAs;
        QString status2;
    };
    // Save follows the modified state, while Save as needs only an opened library. The last state
    // equals the second, which shows that a save takes back what the change had switched on.
    const State states[] = {
        {"an empty untitled document offers neither close nor save", [] {}, false, false, false, ""},
        {"an opened library may be closed and saved under another name", [&] { open(a); }, true, false, true, ""},
        {"a modified library may be saved", [&] { window->MainModel().SetCaption(0, QStringLiteral("x")); }, true, true, true, "Modified"},
        {"after a save nothing is left to save", [&] { window->ui().atFile_Save->trigger(); }, true, false, true, ""},
    };
    for (const State &state : states) {
        SCOPED_TRACE(state.fault);
        state.reach();
        // Runs before the checks and also prepares the next step: the save in the last state works
        // only because the action was enabled here after the change.
        update();
        EXPECT_EQ(window->ui().atFile_Close->isEnabled(), state.close);
        EXPECT_EQ(window->ui().sbtnCloseFile->isEnabled(), state.close);
        EXPECT_EQ(window->ui().atFile_Save->isEnabled(), state.save);
        EXPECT_EQ(window->ui().atFile_Saveas->isEnabled(), state.saveAs);
        EXPECT_EQ(status(2), state.status2);
        EXPECT_EQ(status(0), "For Help, press F1");
    }
    EXPECT_TRUE(hook.messages.empty());
}

TEST_F(MainWindow, SaveAsCancelledKeepsThePath)
{
    const QString a = library("a.icl");
    start({a});
    // The timer is set before the trigger because the save dialog blocks in an event loop of its
    // own. The call runs inside that loop and rejects the dialog; set afterwards, it would never
    // be reached.
    QTimer::singleShot(0, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    window->ui().atFile_Saveas->trigger();
    EXPECT_EQ(window->LibraryPath(), a);
    EXPECT_TRUE(hook.messages.empty()) << "a cancelled save dialog shows nothing";
}

TEST_F(MainWindow, RenamedLibraryTakesItsNewPathEverywhere)
{
    const QString a = library("Library/a.icl");
    start({a});
    const QString renamed = q(dir.file("Library/Games.icl"));
    fs::rename(a.toStdString(), renamed.toStdString());
    // The file is already moved when the signal arrives, with the old path first and the new one
    // second. The window has to replace the path in place, as no new open takes place.
    emit window->ui().frmLibs->libraryRenamed(a, renamed);
    EXPECT_EQ(window->LibraryPath(), renamed);
    EXPECT_EQ(window->Recent(), QStringList{renamed});
    EXPECT_EQ(window->History(), QStringList{renamed});
}

TEST_F(MainWindow, RecentFilesComeFromAndGoToTheSettings)
{
    const QString a = library("a.icl"), b = library("b.icl");
    Config().SetString("Librarian_Recent", "FileName0", a.toStdString());
    Config().SetString("Librarian_Recent", "FileName1", a.toStdString());
    Config().SetString("Librarian_Recent", "FileName2", "  ");
    Config().SetString("Librarian_Recent", "FileName3", b.toStdString());
    start();
    // Of the four stored values the second repeats a and the third is blank, so b moves up from
    // the fourth place to index 1.
    EXPECT_EQ(window->Recent(), (QStringList{a, b})) << "blank and repeated entries skipped";
    update();
    EXPECT_TRUE(window->ui().atFile_Recent[1]->isVisible());
    EXPECT_FALSE(window->ui().atFile_Recent[2]->isVisible());
    // The number in the menu text is the index plus one, and the ampersand makes it the access
    // key.
    EXPECT_EQ(window->ui().atFile_Recent[1]->text(), "&2 b.icl");
    EXPECT_EQ(window->ui().atFile_Recent[1]->statusTip(), "Open icon library - " + b);
    window->ui().atFile_Recent[1]->trigger();
    waitForLoad();
    EXPECT_EQ(window->LibraryPath(), b);
    EXPECT_TRUE(window->close());
    window.reset();
    // Closing writes the shortened list back: b, read from FileName3, now stands in FileName1, and
    // the blanks in FileName2 have become an empty value.
    EXPECT_EQ(Config().GetString("Librarian_Recent", "FileName1"), b.toStdString());
    EXPECT_EQ(Config().GetString("Librarian_Recent", "FileName2"), "");
}

} // namespace
} // namespace zelicon::librarian
