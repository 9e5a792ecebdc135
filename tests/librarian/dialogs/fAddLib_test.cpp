// The add-libraries dialog offscreen: the open dialog, the rows and totals, sorting, zip archives built
// by python3's zipfile (hostile ones refused without a byte outside the cache), the cache folders' removal,
// and adding into the Libraries pane and the Library folder.

#include "librarian/dialogs/fAddLib.h"

#include "librarian/panes/fLibs.h"

#include "LockedFolder.h"
#include "ScopedOverrides.h"
#include "ScriptedDialogHook.h"
#include "TestSupport.h"
#include "WidgetTest.h"
#include "ZipArchives.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include <filesystem>

namespace zelicon::librarian {
namespace {

using test::ScriptedDialogHook;
using test::ZipArchives;
namespace fs = std::filesystem;

QString q(const std::string &text) { return QString::fromStdString(text); }

// A file of `sizeBytes` (at least the tag's) ending in the catalogue tag, as the library writer puts it.
std::string library(const std::string &category, std::size_t sizeBytes = 64)
{
    // The category's length goes in a single byte in front of its text, so a category has to stay
    // below 256 characters. For "\\Games" the tag takes 7 + 1 + 6 = 14 bytes.
    const std::string tag = "QRZCAT:" + std::string(1, static_cast<char>(category.size())) + category;
    // Zeros fill the space between "MZ" and the tag, which has to be the last thing in the file:
    // 64 bytes with a 14-byte tag leave 48 zeros. The comparison comes before the subtraction
    // because the sizes are unsigned and a too small sizeBytes would wrap around; the file then
    // just comes out longer than asked.
    return "MZ" + std::string(sizeBytes > tag.size() + 2 ? sizeBytes - tag.size() - 2 : 0, '\0') + tag;
}

// A loaded Libraries pane over a scratch data folder, the hook installed, and the dialog.
struct Dialog {
    // Member order matters here. The folder exists before the environment variable names it, and
    // both the variable and the hook are in place before the pane and the form are constructed.
    // Destruction runs backwards, so the form goes before the pane it refers to and the folder
    // goes last.
    test::ScratchFolder dir;
    test::ScopedEnv home{"ZELICON_HOME", dir.path().c_str()};
    ScriptedDialogHook hook;
    ScopedDialogHook install{hook};
    TfrmLibs pane;
    TfrmAddLib form{pane};

    Dialog()
    {
        // Both folders are made before the pane loads its list. The form is then shown because
        // isVisible() on a child widget is false as long as its window is hidden.
        fs::create_directories(dir.file("Library"));
        fs::create_directories(dir.file("in"));
        pane.LoadLibraryList();
        form.show();
    }
    std::string icl(const std::string &name, const std::string &category = "\\", std::size_t sizeBytes = 64)
    {
        const std::string path = dir.file("in/" + name);
        fs::create_directories(fs::path(path).parent_path());
        test::writeFile(path, library(category, sizeBytes));
        return path;
    }
    // start() returns while the work is still going on, so this waits until the form is idle
    // again. The ASSERT leaves only this helper when the wait runs out; the calling test carries
    // on with its own checks.
    void run(const QStringList &files)
    {
        form.start(files);
        ASSERT_TRUE(test::waitUntil([this] { return !form.isBusy(); }));
    }
    // Reads the rows from top to bottom as the tree holds them at that moment, so the result
    // follows the current sorting and not the order of listing.
    std::vector<QString> column(int c) const
    {
        std::vector<QString> texts;
        for (int i = 0; i < form.listvLib->topLevelItemCount(); ++i)
            texts.push_back(form.listvLib->topLevelItem(i)->text(c));
        return texts;
    }
    std::vector<QString> messages() const { return hook.messageTexts(); }
    std::vector<std::string> paneFiles() const
    {
        QStringList files;
        pane.GetLibraryFiles(files);
        std::vector<std::string> paths;
        for (const QString &file : files)
            paths.push_back(file.toStdString());
        return paths;
    }
};

TEST(AddLibraries, CancelInTheFileDialogEndsAtOnce)
{
    Dialog d;
    // No file choice has been scripted in the hook, so the one open request yields no files and
    // the call returns false.
    EXPECT_FALSE(ShowAddLibraries(d.pane));
    ASSERT_EQ(d.hook.fileRequests.size(), 1u);
    EXPECT_EQ(d.hook.fileRequests[0].kind, FileDialogKind::OpenMany);
    EXPECT_EQ(d.hook.fileRequests[0].caption, "Add icon libraries");
    EXPECT_EQ(d.hook.fileRequests[0].filter,
              dialogFilter("All Support Files (*.icl,*.zip)|*.icl;*.zip|Icon Library (*.icl)|*.icl|ZIP (*.zip)|*.zip"));
    EXPECT_EQ(test::findTopLevel<TfrmAddLib>(), &d.form) << "no other dialog was shown";
}

TEST(AddLibraries, ListsRowsAndTotals)
{
    Dialog d;
    EXPECT_FALSE(d.form.atAdd->isEnabled()) << "nothing listed yet";
    const std::string big = d.icl("Big.icl", "\\Games", 1233333);
    const std::string small = d.icl("small.icl", "\\Games\\Old", 1234);
    const std::string empty = d.dir.file("in/empty.icl");
    // With no bytes there is no tag to read, yet the file still gets a row, with the root category
    // "\\" and a size of 0.
    test::writeFile(empty, "");
    test::writeFile(d.dir.file("in/notes.txt"), "ignored");
    d.run({q(big), q(d.dir.file("in/notes.txt")), q(small), q(empty)});
    EXPECT_EQ(d.column(0), (std::vector<QString>{"Big.icl", "small.icl", "empty.icl"}));
    EXPECT_EQ(d.column(1), (std::vector<QString>{"\\Games", "\\Games\\Old", "\\"}));
    EXPECT_EQ(d.column(2), (std::vector<QString>{"1,233,333 bytes", "1,234 bytes", "0 bytes"}));
    // 1,233,333 + 1,234 + 0 = 1,234,567; the text file adds neither a row nor bytes.
    EXPECT_EQ(d.form.lbTotal->text(), "Total 3 libraries, 1,234,567 bytes");
    EXPECT_FALSE(d.form.panelProgress->isVisible());
    EXPECT_TRUE(d.form.atAdd->isEnabled());
    EXPECT_TRUE(d.form.listvLib->isEnabled());
}

TEST(AddLibraries, NothingFoundTotalsZeroBytes)
{
    Dialog d;
    test::writeFile(d.dir.file("in/notes.txt"), "not a library");
    d.run({q(d.dir.file("in/notes.txt"))});
    EXPECT_EQ(d.form.listvLib->topLevelItemCount(), 0);
    EXPECT_EQ(d.form.lbTotal->text(), "Total 0 libraries, 0 bytes");
}

TEST(AddLibraries, EachColumnSortsBothWaysAndAddFollowsTheListingOrder)
{
    Dialog d;
    // The capital in \Y shows whether case is ignored: compared by character code, 'Y' comes
    // before 'x' and would put A.icl first in column 1. The sizes give a third order, so a sort by
    // the wrong column shows up.
    const std::string b = d.icl("b.icl", "\\x", 300), a = d.icl("A.icl", "\\Y", 100), c = d.icl("c.icl", "\\z", 200);
    d.run({q(b), q(a), q(c)});
    struct Case {
        int column;
        std::vector<QString> ascending;
    };
    const Case cases[] = {
        {0, {"A.icl", "b.icl", "c.icl"}},
        {1, {"b.icl", "A.icl", "c.icl"}},  // \x, \Y, \z ignoring case
        {2, {"A.icl", "c.icl", "b.icl"}},  // 100, 200, 300
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.column);
        // Emitting the header's signal stands in for a mouse click. The first one on a column
        // sorts ascending, the second one descending, and moving on to another column starts with
        // ascending again.
        d.form.listvLib->header()->sectionClicked(cs.column);
        EXPECT_EQ(d.column(0), cs.ascending);
        d.form.listvLib->header()->sectionClicked(cs.column);
        EXPECT_EQ(d.column(0), std::vector<QString>(cs.ascending.rbegin(), cs.ascending.rend()));
    }
    d.form.ckCopy->setChecked(false);
    QString progressAtSummary;
    int barAtSummary = -1;
    // The handler runs inside click(), while the summary message is being requested, which is the
    // only chance to see the label, the bar and the Cancel button before the form is accepted.
    d.hook.onMessage = [&](const MessageRequest &) {
        progressAtSummary = d.form.Label1->text();
        barAtSummary = d.form.ProgressBar1->value();
        EXPECT_FALSE(d.form.btnCancel->isEnabled());
    };
    d.form.btnAdd->click();
    // The last sort left the rows as b, c, A (sizes descending), so b, a, c can only come from the
    // order of listing.
    EXPECT_EQ(d.paneFiles(), (std::vector<std::string>{b, a, c})) << "in the order they were listed";
    EXPECT_EQ(progressAtSummary, "Add library [c.icl] to [\\z]");
    EXPECT_EQ(barAtSummary, 66) << "2 x 100 / 3 in integers";
    EXPECT_EQ(d.messages(), (std::vector<QString>{"3 icon libraries has succeeded add"}));
    EXPECT_EQ(d.form.result(), QDialog::Accepted);
}

TEST(AddLibraries, ArchiveLibrariesComeFromTheirCacheFolder)
{
    ZELICON_REQUIRE_TEST_ZIPS();
    Dialog d;
    d.run({q(ZipArchives::path("sub.zip"))});
    EXPECT_EQ(d.column(0), (std::vector<QString>{"a.icl"})) << "b.txt is not listed";
    EXPECT_EQ(d.column(1), (std::vector<QString>{"\\Games"}));
    ASSERT_EQ(d.form.items().size(), 1u);
    // A cached file's path is the archive's file name under Cache, followed by the path inside the
    // archive.
    EXPECT_EQ(d.form.items()[0].path, d.dir.file("Cache/sub.zip/sub/a.icl"));
    EXPECT_TRUE(fs::exists(d.form.items()[0].path));
    EXPECT_TRUE(d.hook.messages.empty());
}

TEST(AddLibraries, TheSameArchiveTwiceUnpacksIntoTwoFolders)
{
    ZELICON_REQUIRE_TEST_ZIPS();
    Dialog d;
    const QString zip = q(ZipArchives::path("sub.zip"));
    d.run({zip, zip});
    ASSERT_EQ(d.form.items().size(), 2u);
    EXPECT_EQ(d.form.items()[0].path, d.dir.file("Cache/sub.zip/sub/a.icl"));
    // A cache folder is emptied before an archive is unpacked into it, so sharing one would take
    // away the file behind the first row. The second use of a name therefore gets the suffix _2.
    EXPECT_EQ(d.form.items()[1].path, d.dir.file("Cache/sub.zip_2/sub/a.icl"));
    for (const AddLibraryItem &item : d.form.items())
        EXPECT_TRUE(fs::exists(item.path)) << "each row keeps its file";
}

TEST(AddLibraries, HostileArchivesAreRefusedAndTheOtherFilesGoOn)
{
    ZELICON_REQUIRE_TEST_ZIPS();
    for (const test::HostileArchive &c : test::kHostileArchives) {
        SCOPED_TRACE(c.archive);
        // A new fixture for each archive starts with no messages, rows or cache folders, so the
        // exact counts below hold in every round.
        Dialog d;
        const std::string good = d.icl("good.icl");
        const std::string zip = ZipArchives::path(c.archive);
        // Taken after good.icl is written and before the run, so that any difference afterwards
        // comes from the unpacking.
        const std::set<std::string> before = test::treeBelow(d.dir.path(), d.dir.file("Cache"));
        bool disabledAtMessage = false;
        d.hook.onMessage = [&](const MessageRequest &) {
            disabledAtMessage = !d.form.listvLib->isEnabled() && !d.form.btnCancel->isEnabled() && !d.form.atAdd->isEnabled();
        };
        // The refused archive goes first, so the row for good.icl proves that the work went on
        // after the failure.
        d.run({q(zip), q(good)});
        EXPECT_EQ(d.messages(), (std::vector<QString>{"Unzip " + q(zip) + " failed: " + QString::fromUtf8(c.reason)}));
        EXPECT_TRUE(disabledAtMessage) << "controls are disabled during the work";
        EXPECT_EQ(d.column(0), (std::vector<QString>{"good.icl"}));
        EXPECT_EQ(d.form.lbTotal->text(), "Total 1 libraries, 64 bytes");
        EXPECT_EQ(test::treeBelow(d.dir.path(), d.dir.file("Cache")), before) << "nothing outside the cache";
        ASSERT_EQ(d.form.cacheFolders().size(), 1u);
        EXPECT_TRUE(fs::is_empty(d.form.cacheFolders()[0])) << "the refused archive's folder is emptied";
    }
}

TEST(AddLibraries, ClosingRemovesTheCacheFoldersAndNotWhatALinkPointsAt)
{
    ZELICON_REQUIRE_TEST_ZIPS();
    Dialog d;
    fs::create_directories(d.dir.file("outside"));
    test::writeFile(d.dir.file("outside/keep.txt"), "keep");
    fs::create_directories(d.dir.file("Cache/sub.zip/stale"));  // left by an earlier run
    d.run({q(ZipArchives::path("sub.zip"))});
    EXPECT_FALSE(fs::exists(d.dir.file("Cache/sub.zip/stale"))) << "emptied first";
    // The link is planted after the unpacking, because the emptying at the start would have
    // removed it. Deleting the folder on close has to remove the link itself and leave its target
    // alone.
    fs::create_directory_symlink(d.dir.file("outside"), d.dir.file("Cache/sub.zip/planted"));
    d.form.reject();
    // symlink_status does not follow links, so even a dangling link left at this path would count
    // as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(d.dir.file("Cache/sub.zip"))));
    EXPECT_EQ(test::readFile(d.dir.file("outside/keep.txt")), "keep");
    EXPECT_TRUE(d.form.cacheFolders().empty());
}

TEST(AddLibraries, ClosingDuringTheUnpackingStopsTheWorker)
{
    ZELICON_REQUIRE_TEST_ZIPS();
    Dialog d;
    // Calls start() directly, since run() would wait for the unpacking to finish. The label's text
    // then shows that the worker is in the middle of an entry.
    d.form.start({q(ZipArchives::path("bomb.zip"))});
    ASSERT_TRUE(test::waitUntil([&] { return d.form.Label1->text() == "Unzip bomb.icl"; }));
    EXPECT_FALSE(d.form.AbMeter1->isHidden());
    EXPECT_TRUE(d.form.ProgressBar1->isHidden());
    EXPECT_FALSE(d.form.btnCancel->isEnabled());
    d.form.reject();
    // Checked without waiting: by the time reject() returns, the work has ended and the partly
    // filled folder is gone.
    EXPECT_FALSE(d.form.isBusy());
    EXPECT_FALSE(fs::exists(d.dir.file("Cache/bomb.zip")));
    test::waitUntil([] { return false; }, 200);  // a report still queued finds the dialog closed
    EXPECT_TRUE(d.hook.messages.empty());
    EXPECT_EQ(d.form.listvLib->topLevelItemCount(), 0);
}

TEST(AddLibraries, AddsArchivesOfTheSameNameAndCopiesArchiveLibraries)
{
    ZELICON_REQUIRE_TEST_ZIPS();
    Dialog d;
    fs::create_directories(d.dir.file("one"));
    fs::create_directories(d.dir.file("two"));
    // Two different archives get the same file name, which makes their cache folders collide.
    fs::copy_file(ZipArchives::path("sub.zip"), d.dir.file("one/icons.zip"));
    fs::copy_file(ZipArchives::path("order.zip"), d.dir.file("two/icons.zip"));
    const std::string evil = d.icl("evil.icl", "\\..\\..\\evil");
    d.form.ckCopy->setChecked(false);
    d.run({q(d.dir.file("one/icons.zip")), q(d.dir.file("two/icons.zip")), q(evil)});
    // The rows keep the order of the files given and, within an archive, the order z, a, m instead
    // of an alphabetical one.
    EXPECT_EQ(d.column(0), (std::vector<QString>{"a.icl", "z.icl", "a.icl", "m.icl", "evil.icl"}));
    EXPECT_EQ(d.form.cacheFolders(),
              (std::vector<std::string>{d.dir.file("Cache/icons.zip"), d.dir.file("Cache/icons.zip_2")}));
    d.form.btnAdd->click();
    EXPECT_EQ(d.messages(), (std::vector<QString>{"5 icon libraries has succeeded add"}));
    const std::string lib = d.dir.file("Library");
    // The two a.icl files do not clash, because each is copied into the folder of its own
    // category, Games or Ok.
    EXPECT_EQ(d.paneFiles(), (std::vector<std::string>{lib + "/Games/a.icl", lib + "/Ok/z.icl", lib + "/Ok/a.icl",
                                                       lib + "/Ok/m.icl", evil}))
        << "archive libraries are copied with ckCopy off; a plain one stays where it lies";
    for (const std::string &path : d.paneFiles())
        EXPECT_TRUE(fs::exists(path)) << path;
    QString category;
    d.pane.GetCategory(q(lib + "/Games/a.icl"), category);
    EXPECT_EQ(category, "\\Games");
    // Adding removes the cache folders as well, which is why libraries from archives have to be
    // copied whatever ckCopy says.
    EXPECT_FALSE(fs::exists(d.dir.file("Cache/icons.zip")));
}

TEST(AddLibraries, CopiesStayInsideTheLibraryAndFailuresAreNotCounted)
{
    Dialog d;
    const std::string games = d.icl("games.icl", "\\Games");
    const std::string evil = d.icl("evil.icl", "\\..\\..\\evil");
    d.run({q(games), q(evil)});
    d.form.btnAdd->click();
    const std::string lib = d.dir.file("Library");
    // The ".." parts of the category are dropped, so "\\..\\..\\evil" ends up as the folder evil
    // directly below Library.
    EXPECT_EQ(d.paneFiles(), (std::vector<std::string>{lib + "/Games/games.icl", lib + "/evil/evil.icl"}));
    QString category;
    d.pane.GetCategory(q(lib + "/Games/games.icl"), category);
    EXPECT_EQ(category, "\\Games");
    EXPECT_FALSE(fs::exists(d.dir.file("evil"))) << "a catalogue text never leads out of Library";

    Dialog locked;
    const std::string one = locked.icl("one.icl", "\\Games");
    const std::string two = locked.icl("two.icl");
    // Made before the lock, since afterwards no new folder can be created in Library.
    fs::create_directories(locked.dir.file("Library/Games"));
    test::LockedFolder lock(locked.dir.file("Library"));
    if (!lock.locked)
        GTEST_SKIP() << "the Library folder cannot be made read-only for root (chattr from e2fsprogs)";
    // Games has to stay writable so that one.icl can be copied there, while two.icl, whose
    // category is the root, has to go straight into the locked folder and fails.
    fs::permissions(locked.dir.file("Library/Games"), fs::perms::owner_all);
    locked.run({q(one), q(two)});
    locked.form.btnAdd->click();
    EXPECT_EQ(locked.messages(), (std::vector<QString>{q(two) + " add failed. [copy file failed]",
                                                       "1 icon libraries has succeeded add"}));
    // The failed library is missing from the pane too, not just from the count.
    EXPECT_EQ(locked.paneFiles(), (std::vector<std::string>{locked.dir.file("Library/Games/one.icl")}));
}

} // namespace
} // namespace zelicon::librarian
