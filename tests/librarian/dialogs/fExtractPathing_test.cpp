// The progress dialog of the icon jobs offscreen, run through its entry routines as the main window runs
// it: finishing lines, the picture, Stop and the close box, and the file job closing itself.

#include "librarian/dialogs/fExtractPathing.h"

#include "core/app/HandoverGate.h"

#include "PreviewIcons.h"
#include "SearchFixtures.h"
#include "TestSupport.h"
#include "WidgetTest.h"

#include <QAction>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include <filesystem>

namespace zelicon::librarian {
namespace {

namespace fs = std::filesystem;
using test::makeIcon;
using test::ScratchFolder;

// qobject_cast gives null for a modal widget of another class, so the handlers check the result
// before they touch a member.
TfrmSearch *asSearch(QWidget *modal) { return qobject_cast<TfrmSearch *>(modal); }

// Matches the closing line of both job kinds, such as "Extract icons finished, find 1 icons", so
// the handlers can share it as their waitUntil condition.
bool finished(TfrmSearch *dialog) { return dialog->lbPath->text().contains(QStringLiteral("finished")); }

// The folder holds one icon file and one PNG, and just the icon is extracted and counted. The
// job's dialog has to stay open until its button is clicked, even though the work is done.
TEST(SearchDialog, FolderJobReportsAndWaitsForTheUser)
{
    const ScratchFolder dir;
    ASSERT_TRUE(makeIcon("a", {{32, 32, 8}})->SaveToIco(dir.file("a.ico")));
    fs::copy_file(test::dataPath("qvgraph/png-rgb.png"), dir.file("b.png"));
    TQVIconList target;
    QString line, title, button;
    // The start values differ from the expected ones, so a handler that did not run, or that left
    // early at an ASSERT, still fails the checks after the call.
    int dirs = -1;
    bool picture = false, held = false;
    const HandoverGate gate;
    // The handler is registered first because the entry routine below does not return until its
    // dialog has closed. An ASSERT inside it leaves just the lambda, not the test.
    test::onNextModal([&](QWidget *modal) {
        TfrmSearch *dialog = asSearch(modal);
        ASSERT_TRUE(dialog);
        held = gate.isBlocked();
        ASSERT_TRUE(test::waitUntil([&] { return finished(dialog); }));
        line = dialog->lbPath->text();
        title = dialog->windowTitle();
        button = dialog->btnCancel->text();
        dirs = dialog->lbDirCount->text().toInt();
        picture = dialog->imgIcon->pixmap().size() == QSize(32, 32);
        EXPECT_TRUE(dialog->isVisible()) << "the folder job leaves the dialog open";
        // The button reads "&Close" by now, so this click ends the dialog and lets
        // ExtractIconsFromFolder return.
        dialog->btnCancel->click();
    });
    ExtractIconsFromFolder(target, QString::fromStdString(dir.path()), true);
    EXPECT_EQ(line, "Extract icons finished, find 1 icons");
    EXPECT_EQ(title, "Extract icons");
    EXPECT_EQ(button, "&Close");
    EXPECT_EQ(dirs, 1);
    EXPECT_TRUE(picture);
    EXPECT_TRUE(held) << "hand-overs wait while the job's dialog is up";
    // Fatal on purpose: the next line indexes entry 0, which has to exist.
    ASSERT_EQ(target.Count(), 1);
    EXPECT_EQ(target.Icon(0)->Name(), "a");
}

TEST(SearchDialog, ThePictureShowsTheBackgroundThroughTransparentPixels)
{
    const ScratchFolder dir;
    ASSERT_TRUE(test::halfTransparentIcon()->SaveToIco(dir.file("half.ico")));
    TQVIconList target;
    QImage picture;
    QColor background;
    test::onNextModal([&](QWidget *modal) {
        TfrmSearch *dialog = asSearch(modal);
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(test::waitUntil([&] { return finished(dialog); }));
        picture = dialog->imgIcon->pixmap().toImage();
        // Read from the label's own palette and role, so the expected colour follows the active
        // style instead of being written into the test.
        background = dialog->imgIcon->palette().color(dialog->imgIcon->backgroundRole());
        dialog->btnCancel->click();
    });
    ExtractIconsFromFolder(target, QString::fromStdString(dir.path()), true);
    ASSERT_EQ(picture.size(), QSize(32, 32));
    // On a black background, a transparent pixel wrongly drawn as plain black would pass the
    // comparison below.
    ASSERT_NE(background.rgb(), qRgb(0, 0, 0));
    EXPECT_EQ(picture.pixelColor(3, 20).rgb(), background.rgb()) << "a transparent pixel";
    EXPECT_EQ(picture.pixelColor(28, 20).rgb(), qRgb(255, 0, 0)) << "an opaque pixel";
}

// The handler clicks nothing, so the return of ExtractIconsFromFiles is itself the proof that the
// dialog closed on its own.
TEST(SearchDialog, FileJobClosesItself)
{
    const ScratchFolder dir;
    ASSERT_TRUE(makeIcon("a", {{32, 32, 8}})->SaveToIco(dir.file("a.ico")));
    fs::copy_file(test::dataPath("qvgraph/png-rgb.png"), dir.file("photo.png"));
    TQVIconList target;
    bool shown = false;
    test::onNextModal([&](QWidget *modal) { shown = asSearch(modal) != nullptr; });
    ExtractIconsFromFiles(target, {QString::fromStdString(dir.file("a.ico")), QString::fromStdString(dir.file("photo.png"))});
    EXPECT_TRUE(shown);
    // A PNG named in the file list becomes an icon called after its file, whereas the folder job
    // passes over a PNG it finds.
    ASSERT_EQ(target.Count(), 2);
    EXPECT_EQ(target.Icon(1)->Name(), "photo");
}

// Traced by list order: second.icl gives "Disc", missing.icl gives nothing and does not end the
// search, old.ilb gives "Old disk", and first.icl gives "Floppy disk" and "Disk" but not "Drive".
// That makes the 4 in the closing line, and it shows that "dis" matches without regard to case and
// inside a name.
TEST(SearchDialog, LibrarySearchInLibraryThenIconOrder)
{
    const ScratchFolder dir;
    std::vector<std::unique_ptr<TQVIcon>> first, second;
    first.push_back(makeIcon("Drive", {{32, 32, 8}}));
    first.push_back(makeIcon("Floppy disk", {{32, 32, 8}}));
    first.push_back(makeIcon("Disk", {{32, 32, 8}}));
    second.push_back(makeIcon("Disc", {{48, 48, 32}}));
    test::writeLibrary(dir.file("first.icl"), std::move(first));
    test::writeLibrary(dir.file("second.icl"), std::move(second));
    test::writeLegacyLibrary(dir.file("old.ilb"), {"Old disk"});
    TQVIconList target;
    QString line, title;
    test::onNextModal([&](QWidget *modal) {
        TfrmSearch *dialog = asSearch(modal);
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(test::waitUntil([&] { return finished(dialog); }));
        line = dialog->lbPath->text();
        title = dialog->windowTitle();
        dialog->btnCancel->click();
    });
    // The order differs from both the alphabet and the order of writing, so a sorted result would
    // not pass as list order.
    const QStringList libraries = {QString::fromStdString(dir.file("second.icl")),
                                   QString::fromStdString(dir.file("missing.icl")),
                                   QString::fromStdString(dir.file("old.ilb")),
                                   QString::fromStdString(dir.file("first.icl"))};
    SearchIconsInLibraries(target, libraries, QStringLiteral("dis"), 0x01, 0x001);
    EXPECT_EQ(title, "Search icons");
    EXPECT_EQ(line, "Search icons finished, find 4 icons");
    std::vector<std::string> names;
    for (int i = 0; i < target.Count(); ++i)
        names.push_back(target.Icon(i)->Name());
    EXPECT_EQ(names, (std::vector<std::string> {"Disc", "Old disk", "Floppy disk", "Disk"}));
}

// A search long enough to be stopped: one small library listed many times.
struct LongSearch {
    ScratchFolder dir;
    QStringList libraries;
    // With one matching icon in the library, a search through the whole list could append at most
    // this many, so a smaller count shows that it was cut short.
    static constexpr int kCopies = 20000;
    LongSearch()
    {
        std::vector<std::unique_ptr<TQVIcon>> icons;
        icons.push_back(makeIcon("Disk", {{16, 16, 4}}));
        test::writeLibrary(dir.file("a.icl"), std::move(icons));
        for (int i = 0; i < kCopies; ++i)
            libraries.push_back(QString::fromStdString(dir.file("a.icl")));
    }
};

TEST(SearchDialog, StopKeepsWhatWasAppended)
{
    const LongSearch search;
    TQVIconList target;
    QString line;
    bool stoppedEarly = false;
    test::onNextModal([&](QWidget *modal) {
        TfrmSearch *dialog = asSearch(modal);
        ASSERT_TRUE(dialog);
        // Waits for a first hit, so there is something to keep when the job is stopped.
        ASSERT_TRUE(test::waitUntil([&] { return target.Count() > 0; }));
        // Sampled just before the click, because the same button means Stop while the worker runs
        // and Close once it has ended.
        stoppedEarly = dialog->Running();
        dialog->btnCancel->click();  // Stop
        // The click merely asks the worker to stop; the closing line with the final count comes
        // later, so it is read after this wait.
        ASSERT_TRUE(test::waitUntil([&] { return finished(dialog); }));
        line = dialog->lbPath->text();
        EXPECT_TRUE(dialog->isVisible()) << "a stopped job leaves the dialog open";
        dialog->btnCancel->click();  // Close
    });
    SearchIconsInLibraries(target, search.libraries, QStringLiteral("disk"), 0x01, 0x001);
    // A search that had already ended may have appended all the copies, and the upper bound below
    // would then fail for no good reason.
    if (!stoppedEarly)
        GTEST_SKIP() << "the search ended before it could be stopped";
    EXPECT_GT(target.Count(), 0);
    EXPECT_LT(target.Count(), LongSearch::kCopies);
    // The number in the line has to agree with the list itself, so a stopped job reports what it
    // kept.
    EXPECT_EQ(line, QStringLiteral("Search icons finished, find %1 icons").arg(target.Count()));
}

// Nothing is clicked after close(), so the return of SearchIconsInLibraries shows that the dialog
// went away by itself once the worker had ended.
TEST(SearchDialog, CloseBoxStopsAndClosesOnceTheWorkerEnded)
{
    const LongSearch search;
    TQVIconList target;
    bool stillOpen = false;
    test::onNextModal([&](QWidget *modal) {
        TfrmSearch *dialog = asSearch(modal);
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(test::waitUntil([&] { return target.Count() > 0; }));
        dialog->close();
        // Taken right after close(): a dialog that is still visible with a running worker has put
        // off its closing.
        stillOpen = dialog->isVisible() && dialog->Running();
    });
    SearchIconsInLibraries(target, search.libraries, QStringLiteral("disk"), 0x01, 0x001);
    EXPECT_GT(target.Count(), 0) << "what was appended stays";
    // If the worker was already done at close(), the list may be complete, so the upper bound is
    // checked just for a search that was interrupted.
    if (stillOpen) {
        EXPECT_LT(target.Count(), LongSearch::kCopies);
    }
}

} // namespace
} // namespace zelicon::librarian
