// The gallery dialog and its progress dialog on the offscreen platform.

#include "librarian/dialogs/fGenerating.h"
#include "librarian/dialogs/fHTML.h"

#include "core/config/uConf.h"
#include "librarian/views/uIconView2.h"

#include "GalleryIcons.h"
#include "RecordingUrlStarter.h"
#include "ScopedOverrides.h"
#include "ScriptedDialogHook.h"
#include "WidgetTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextLayout>

#include <csignal>
#include <thread>

#include <sys/resource.h>

namespace zelicon::librarian {
namespace {

using test::ScratchFolder;

// The settings this dialog reads and writes, back at their defaults; the data folder is a scratch folder.
class GalleryDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The dialog reads and writes these same settings, so whatever an earlier test may have
        // left in them is overwritten before a form is built.
        TConfig &config = Config();
        config.SetString("HTMLGen", "Format", "jpg");
        config.SetInt("HTMLGen", "PixelWidth", 128);
        config.SetInt("HTMLGen", "PixelHeight", 128);
        config.SetInt("HTMLGen", "Cols", 4);
        config.SetInt("HTMLGen", "Rows", 5);
        config.SetBool("HTMLGen", "Viewwhendone", true);
        // The history slots are numbered from 1 to 10, and an empty string marks a free one.
        for (int n = 1; n <= 10; ++n)
            config.SetString("HTMLGen", "FolderHist" + std::to_string(n), "");
        // Ten icons, so the range buttons and their counts can be checked against a total of 10.
        for (int i = 0; i < 10; ++i)
            list.Add(test::solidIcon("icon " + std::to_string(i), test::colourOf(i), {16, 48}));
        view.SetIconList(&list);
    }

    std::string folderHistory(int n) const { return Config().GetString("HTMLGen", "FolderHist" + std::to_string(n)); }

    // The order of these members matters. The environment override takes its path from home, so
    // the folder has to exist first, and destruction in reverse order restores the variable before
    // the folder goes.
    ScratchFolder home;
    test::ScopedEnv zeliconHome{"ZELICON_HOME", home.path().c_str()};
    // Declared before the guard that installs it, so the hook outlives its own installation.
    test::ScriptedDialogHook hook;
    ScopedDialogHook installed{hook};
    // Declared before view, which gets its address in SetUp, so the list is destroyed after the
    // view.
    TQVIconList list;
    TVNIconList2 view;
    test::RecordingUrlStarter starter;
    // A reference into starter, not a copy: it shows the addresses recorded up to the moment it is
    // read, and it has to be declared after starter.
    const std::vector<std::string> &opened = starter.started;
};

// One form is built from changed settings and then cancelled, which shows that Cancel stores the
// sizes, the check box and the history too. A second form shows the fallback for an empty history.
TEST_F(GalleryDialogTest, SettingsInAndOut)
{
    TConfig &config = Config();
    // The blanks and capitals are deliberate: the lookup has to find the PNG entry all the same.
    config.SetString("HTMLGen", "Format", " PNG ");
    config.SetInt("HTMLGen", "PixelWidth", 64);
    config.SetInt("HTMLGen", "PixelHeight", 32);
    config.SetInt("HTMLGen", "Cols", 3);
    config.SetInt("HTMLGen", "Rows", 7);
    config.SetBool("HTMLGen", "Viewwhendone", false);
    // Slots 2 and 5 are filled, slot 3 holds blanks and the others are empty. The combo box closes
    // the gaps and lists /b and /e, which go back into slots 1 and 2 on Cancel.
    config.SetString("HTMLGen", "FolderHist2", "/b");
    config.SetString("HTMLGen", "FolderHist3", "  ");
    config.SetString("HTMLGen", "FolderHist5", "/e");
    TfrmHTML form(&view, "/libraries/My Stars.icl");
    EXPECT_EQ(form.windowTitle(), "HTML Generator");
    EXPECT_EQ(form.editWidth->value(), 64);
    EXPECT_EQ(form.editHeight->value(), 32);
    EXPECT_EQ(form.editCol->value(), 3);
    EXPECT_EQ(form.editRow->value(), 7);
    EXPECT_FALSE(form.ckView->isChecked());
    // The title is proposed from the file name without its folder and extension, so "/libraries/My
    // Stars.icl" gives "My Stars".
    EXPECT_EQ(form.editTitle->text(), "My Stars");
    EXPECT_EQ(form.combFormat->currentText(), "Portable Network Graphics (*.PNG)");
    ASSERT_EQ(form.combFolder->count(), 2);
    EXPECT_EQ(form.combFolder->itemText(0), "/b");
    EXPECT_EQ(form.combFolder->itemText(1), "/e");
    EXPECT_EQ(form.combFolder->currentText(), "/b");

    form.editWidth->setValue(100);
    form.editCol->setValue(2);
    form.ckView->setChecked(true);
    form.combFolder->setEditText("/typed");
    form.btnCancel->click();
    EXPECT_EQ(config.GetInt("HTMLGen", "PixelWidth"), 100);
    EXPECT_EQ(config.GetInt("HTMLGen", "Cols"), 2);
    EXPECT_TRUE(config.GetBool("HTMLGen", "Viewwhendone"));
    EXPECT_EQ(config.GetString("HTMLGen", "Format"), " PNG ") << "the format is the one read until a run";
    EXPECT_EQ(folderHistory(1), "/b");
    EXPECT_EQ(folderHistory(2), "/e") << "a typed folder is not added";

    // No history: the data folder.
    for (int n = 1; n <= 10; ++n)
        config.SetString("HTMLGen", "FolderHist" + std::to_string(n), "");
    // Built after the slots were cleared, because a form takes its values from the settings when
    // it is constructed.
    TfrmHTML fresh(&view, "Untitled");
    EXPECT_EQ(fresh.combFolder->currentText().toStdString(), home.path() + "/");
    EXPECT_EQ(fresh.editTitle->text(), "Untitled");
}

TEST_F(GalleryDialogTest, TheFormatListAndItsSelection)
{
    TfrmHTML form(&view, "x.icl");
    // The expected rows come from the format table itself, in its order and limited to the formats
    // it can save, so the test keeps up when a format is added.
    TISeeBitmap table;
    QStringList expected;
    for (int row = 0; row < table.FormatCount(); ++row)
        if (table.Format(row).Save)
            expected << QString::fromStdString(table.Format(row).Description + " (*." + table.Format(row).Ext + ")");
    QStringList shown;
    for (int i = 0; i < form.combFormat->count(); ++i)
        shown << form.combFormat->itemText(i);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(form.combFormat->currentText(), "JPEG (*.JPG)") << "the default jpg";
    // An extension that matches no entry selects the first one instead of leaving the box without
    // a selection.
    Config().SetString("HTMLGen", "Format", "nothing");
    TfrmHTML unknown(&view, "x.icl");
    EXPECT_EQ(unknown.combFormat->currentIndex(), 0);
}

TEST_F(GalleryDialogTest, TheRangeButtons)
{
    // checked is the index of the button that starts out checked: 0 for All, 1 for Selected.
    // Unselect is not preselected in these cases.
    struct Case { std::vector<int> selected; const char *all, *sel, *unsel; bool allOn, selOn, unselOn; int checked; };
    // With icons 2 and 7 selected the counts are 2 and 10 - 2 = 8. A range that would be empty has
    // its button disabled, and All is preselected when nothing is selected.
    const Case cases[] = {
        {{}, "All (10)", "Selected (0)", "Unselect (10)", true, false, false, 0},
        {{2, 7}, "All (10)", "Selected (2)", "Unselect (8)", true, true, true, 1},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, "All (10)", "Selected (10)", "Unselect (0)", true, true, false, 1},
    };
    for (const Case &c : cases) {
        // Sets the state of all ten icons, which also clears the selection left by the case
        // before.
        for (int i = 0; i < 10; ++i)
            view.SetSelected(i, std::find(c.selected.begin(), c.selected.end(), i) != c.selected.end());
        TfrmHTML form(&view, "x.icl");
        SCOPED_TRACE(c.sel);
        EXPECT_EQ(form.rbtnAll->text(), c.all);
        EXPECT_EQ(form.rbtnSelect->text(), c.sel);
        EXPECT_EQ(form.rbtnUnselect->text(), c.unsel);
        EXPECT_EQ(form.rbtnAll->isEnabled(), c.allOn);
        EXPECT_EQ(form.rbtnSelect->isEnabled(), c.selOn);
        EXPECT_EQ(form.rbtnUnselect->isEnabled(), c.unselOn);
        EXPECT_EQ((QList<bool>{form.rbtnAll->isChecked(), form.rbtnSelect->isChecked(), form.rbtnUnselect->isChecked()}),
                  (QList<bool>{c.checked == 0, c.checked == 1, false}));
    }
}

// Each case spoils one field of a form that is otherwise ready to run, so the single message can
// be put down to that field.
TEST_F(GalleryDialogTest, RefusalsKeepTheDialogOpen)
{
    ScratchFolder out;
    struct Case { std::function<void(TfrmHTML &)> change; QString text; };
    // QSpinBox clamps setValue to its own range, so these cases depend on boxes that still let an
    // unacceptable number in and leave the refusal to the OK button. The last case empties the
    // format table after the combo box was filled, so the entry chosen there no longer has a
    // match.
    const Case cases[] = {
        {[](TfrmHTML &f) { f.editTitle->setText("   "); }, "You must enter title for the page"},
        {[](TfrmHTML &f) { f.editWidth->setValue(200); }, "The specified value lies outside of the acceptable range"},
        {[](TfrmHTML &f) { f.editHeight->setValue(15); }, "The specified value lies outside of the acceptable range"},
        {[](TfrmHTML &f) { f.editRow->setValue(0); }, "The specified value lies outside of the acceptable range"},
        {[](TfrmHTML &f) { f.Formats().ClearFormats(); }, "Save not support this format"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The hook collects messages across forms; clearing them makes the size check count this
        // case alone.
        hook.messages.clear();
        TfrmHTML form(&view, "x.icl");
        form.combFolder->setEditText(QString::fromStdString(out.file("gallery")));
        form.show();
        c.change(form);
        form.btnOK->click();
        ASSERT_EQ(hook.messages.size(), 1u);
        EXPECT_EQ(hook.messages[0].text, c.text);
        EXPECT_TRUE(form.isVisible());
        // The folder named in the form does not exist yet, so its absence shows that the refusal
        // came before anything was created.
        EXPECT_FALSE(std::filesystem::exists(out.file("gallery")));
    }
    TfrmHTML form(&view, "x.icl");
    // A blank folder is dealt with before any click, by disabling OK, so it has no message and is
    // not one of the cases above.
    form.combFolder->setEditText("  ");
    EXPECT_FALSE(form.btnOK->isEnabled()) << "no folder";
}

TEST_F(GalleryDialogTest, BrowseInsertsAtTheTopAndKeepsTen)
{
    // Fills all ten slots, so a new folder has to push out the last one: "/new" takes index 0,
    // "/f9" moves to index 9 and "/f10" drops off.
    for (int n = 1; n <= 10; ++n)
        Config().SetString("HTMLGen", "FolderHist" + std::to_string(n), "/f" + std::to_string(n));
    // One answer for each click on the browse button: an unknown folder, a listed one, and nullopt
    // for a cancelled dialog.
    hook.folderAnswers = {QString("/new"), QString("/f4"), std::nullopt};
    {
        TfrmHTML form(&view, "x.icl");
        form.combFolder->setEditText(" /start ");
        form.btnBrow->click();
        ASSERT_EQ(hook.folderRequests.size(), 1u);
        // The typed text is handed over as the start folder with its surrounding blanks removed.
        EXPECT_EQ(hook.folderRequests[0].folder, "/start");
        EXPECT_EQ(form.combFolder->count(), 10);
        EXPECT_EQ(form.combFolder->itemText(0), "/new");
        EXPECT_EQ(form.combFolder->itemText(9), "/f9");
        EXPECT_EQ(form.combFolder->currentText(), "/new");
        form.btnBrow->click();  // a listed folder is not added again
        EXPECT_EQ(form.combFolder->count(), 10);
        EXPECT_EQ(form.combFolder->currentText(), "/f4");
        form.btnBrow->click();  // cancelled
        EXPECT_EQ(form.combFolder->currentText(), "/f4");
        form.btnCancel->click();
    }
    // Choosing "/f4" changed the current text but not the order of the list, so "/new" is still
    // the entry stored first.
    EXPECT_EQ(folderHistory(1), "/new");
    EXPECT_EQ(folderHistory(10), "/f9");
}

TEST_F(GalleryDialogTest, ProgressTextsAndMeter)
{
    ScratchFolder out;
    GallerySettings settings;
    settings.folder = out.path();
    settings.libraryName = "Colours";
    settings.title = "t";
    settings.ext = "png";
    // Two columns and one row hold 2 icons a page, so 3 icons need 2 pages.
    settings.cols = 2;
    settings.rows = 1;
    TfrmGenerating progress(settings, test::solidItems(3, {}, 16));
    EXPECT_EQ(progress.windowTitle(), "HTML Generating");
    EXPECT_EQ(progress.btnCancel->text(), "&Cancel");
    EXPECT_EQ(progress.meterProgress->value(), 0);
    // With a single thread the icons are finished in list order, which the exact sequence expected
    // below relies on.
    progress.Worker()->Writer().setThreads(1);
    std::vector<std::pair<QString, int>> seen;
    // The queued connection runs the lambda in the dialog's thread, where its widgets may be read.
    // Each pair is what the user sees at that step, so the dialog's own update has to be in place
    // by then.
    QObject::connect(progress.Worker(), &THTMLGenThread::progress, &progress,
                     [&] { seen.emplace_back(progress.lbMsg->text(), progress.meterProgress->value()); },
                     Qt::QueuedConnection);
    EXPECT_EQ(progress.exec(), QDialog::Accepted) << "it closes itself when done";
    EXPECT_TRUE(progress.Success());
    EXPECT_EQ(progress.FirstPage().toStdString(), out.file("Colours_1.htm"));
    // The worker is gone once the run is over; other tests wait for this null pointer as the sign
    // that a run has ended.
    EXPECT_EQ(progress.Worker(), nullptr);
    // 3 icons and 2 pages: steps of 5.
    const std::vector<std::pair<QString, int>> expected = {
        {"Copy icon to Icon0.png", 20}, {"Copy icon to Icon1.png", 40},        {"Copy icon to Icon2.png", 60},
        {"Generate html file Colours_1.htm", 80}, {"Generate html file Colours_2.htm", 100}, {"Finished", 100},
    };
    EXPECT_EQ(seen, expected);
    // 2 of 3 steps are 66.67 percent, and the meter shows 66. The call also has to work when no
    // worker is left.
    progress.UpdateProgress("x", 2, 3, {});
    EXPECT_EQ(progress.meterProgress->value(), 66) << "the fraction is dropped";
}

TEST_F(GalleryDialogTest, ASuccessOpensTheFirstPage)
{
    ScratchFolder out;
    // Two selected icons make Selected the preset range, so just these are written. The files
    // carry the icon's index in the list, hence Icon2.png and Icon7.png and not Icon0.png and
    // Icon1.png.
    view.SetSelected(2, true);
    view.SetSelected(7, true);
    TfrmHTML form(&view, "/libraries/Colours.icl");
    // Neither "new" nor "gallery" exists yet, so the run has to create both levels.
    const std::string folder = out.file("new/gallery");
    form.combFolder->setEditText(QString::fromStdString(folder));
    form.combFormat->setCurrentIndex(form.combFormat->findText("Portable Network Graphics (*.PNG)"));
    form.editWidth->setValue(48);
    form.editHeight->setValue(48);
    form.show();
    // The whole run happens inside this click. No modal handler is needed, since the progress
    // dialog closes itself after a success.
    form.btnOK->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(opened, std::vector<std::string>{folder + "/Colours_1.htm"});
    EXPECT_TRUE(std::filesystem::exists(folder + "/Icon2.png"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/Icon7.png"));
    // Two pictures and one page; a further entry would be a file the run left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 3);
    // A run stores the chosen format as its plain lower-case extension, unlike Cancel, which
    // leaves the stored text as it was.
    EXPECT_EQ(Config().GetString("HTMLGen", "Format"), "png");
    EXPECT_EQ(folderHistory(1), home.path() + "/") << "the list held the data folder";
    EXPECT_EQ(folderHistory(2), "") << "the typed folder is not added";
}

TEST_F(GalleryDialogTest, AFailedRunShowsItsTextAndOpensNothing)
{
    ScratchFolder out;
    // This file has the name of the second picture, so the run replaces it before it fails and has
    // to bring the old content back.
    test::writeFile(out.file("Icon1.bmp"), "older");
    const auto before = test::folderContent(out.path());
    // Three icons of 16 x 16 and the rest 48 x 48: BMPs of 822 and 6966 bytes; the limit fails the third save.
    TQVIconList mixed;
    // Icons 0 and 1 are 16 pixels wide and icons 2 to 5 are 48, so the first two saves stay below
    // 4096 bytes and the third goes beyond.
    for (int i = 0; i < 6; ++i)
        mixed.Add(test::solidIcon("icon", test::colourOf(i), {i < 2 ? 16 : 48}));
    TVNIconList2 mixedView;
    mixedView.SetIconList(&mixed);
    TfrmHTML form(&mixedView, "Colours");
    form.combFolder->setEditText(QString::fromStdString(out.path()));
    form.combFormat->setCurrentIndex(form.combFormat->findText("Windows Bitmap (*.BMP)"));
    form.editWidth->setValue(48);
    form.editHeight->setValue(48);
    form.show();

    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    // Lowers just the soft limit; the hard one stays, so the process may raise the soft limit
    // again afterwards.
    small.rlim_cur = 4096;
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it turns
    // into a failed write that the saver can report, so this has to come before the limit is set.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    QString shown, button;
    test::onNextModal([&](QWidget *modal) {
        auto *progress = qobject_cast<TfrmGenerating *>(modal);
        ASSERT_NE(progress, nullptr);
        // The text and the caption are read once the worker is gone, when the dialog has settled
        // in its final state.
        EXPECT_TRUE(test::waitUntil([&] { return progress->Worker() == nullptr; }));
        shown = progress->lbMsg->text();
        button = progress->btnCancel->text();
        EXPECT_TRUE(progress->isVisible()) << "the dialog stays open showing the text";
        // After a failure the dialog waits for the user; without this click, the click on OK below
        // would not return.
        progress->btnCancel->click();
    });
    form.btnOK->click();
    // Lifted before the signal handler is put back and before the checks, so neither later writes
    // nor the test's own output run into the limit.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(shown.isEmpty());
    EXPECT_NE(shown, "Finished");
    EXPECT_EQ(button, "&Close");
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(form.isVisible()) << "the gallery dialog closes after a failed run too";
    // Pictures 0 and 1 were within the limit and had been saved, so an unchanged folder means that
    // the run was undone, including the replaced Icon1.bmp.
    EXPECT_EQ(test::folderContent(out.path()), before);
}

TEST_F(GalleryDialogTest, AFailureIsShownWhole)
{
    ScratchFolder out;
    GallerySettings settings;
    settings.folder = out.path();
    settings.libraryName = "Colours";
    settings.title = "t";
    settings.ext = "png";
    TfrmGenerating progress(settings, test::solidItems(2, {}, 16));
    // A folder and a reason as the writer names them: far wider than the dialog, a part without a blank.
    const std::string error = "The file " + out.path() +
                              "/a_folder_whose_name_is_one_long_word_without_a_single_blank_in_it/"
                              "and another folder below it/Icon0.png could not be written: No space left on device";
    progress.Worker()->Writer().setThreads(1);
    // Stands in for the real saver and fails at once with the chosen text, so the length of the
    // message does not depend on the system and no picture is written.
    progress.Worker()->Writer().setSaver([&](const TBitmap &, const std::string &, const std::string &, std::string &why) {
        why = error;
        return false;
    });
    bool checked = false;
    test::onNextModal([&](QWidget *) {
        ASSERT_TRUE(test::waitUntil([&] { return progress.Worker() == nullptr; }));
        // A longer text makes the layout resize through posted events; they have to be handled
        // before the label is measured.
        QApplication::processEvents();
        QLabel *label = progress.lbMsg;
        EXPECT_EQ(label->text().toStdString(), error);
        // The text broken into lines of the label's width, at blanks or inside a word too wide for a line:
        // every line fits across, all of them fit down, and the label lies inside the dialog.
        const QRect room = label->contentsRect();
        QTextLayout lines(label->text(), label->font());
        QTextOption option;
        // Plain word wrapping would leave the long folder name on one line that runs past the
        // label's edge.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        lines.setTextOption(option);
        qreal height = 0;
        int count = 0;
        lines.beginLayout();
        for (QTextLine line = lines.createLine(); line.isValid(); line = lines.createLine(), ++count) {
            line.setLineWidth(room.width());
            EXPECT_LE(line.naturalTextWidth(), room.width()) << "line " << count;
            height += line.height();
        }
        lines.endLayout();
        // Makes sure that the text really needed several lines; otherwise the height check below
        // would prove little.
        EXPECT_GE(count, 3);
        EXPECT_LE(height, room.height()) << count << " lines in a label " << room.height() << " high";
        EXPECT_TRUE(progress.rect().contains(label->geometry()));
        EXPECT_LE(progress.width(), 400) << "the dialog grows downwards";
        // Set after the measurements, so an ASSERT that leaves the handler early is noticed by the
        // check after exec().
        checked = true;
        progress.btnCancel->click();
    });
    progress.exec();
    EXPECT_TRUE(checked);
    EXPECT_FALSE(progress.Success());
}

TEST_F(GalleryDialogTest, CancelStopsTheRunAndCloses)
{
    ScratchFolder out;
    // An older page under the name the run would use, to show that a cancelled run leaves it as it
    // was.
    test::writeFile(out.file("Colours_1.htm"), "older");
    const auto before = test::folderContent(out.path());
    GallerySettings settings;
    settings.folder = out.path();
    settings.libraryName = "Colours";
    settings.title = "t";
    settings.ext = "png";
    TfrmGenerating progress(settings, test::solidItems(8, {}, 16));
    // Both are atomic because the saver runs in the writer's thread while the modal handler reads
    // and sets them in the dialog's.
    std::atomic<int> saves{0};
    std::atomic<bool> release{false};
    progress.Worker()->Writer().setThreads(1);
    progress.Worker()->Writer().setSaver(
        [&](const TBitmap &bitmap, const std::string &ext, const std::string &path, std::string &error) {
            // Holds the third save until the handler allows it to go on, so Cancel hits the run at
            // a known point: two pictures done, one under way.
            if (++saves == 3)
                while (!release)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // Otherwise saves for real, so that the cancelled run has files to remove.
            TISeeBitmap picture;
            picture.Assign(&bitmap);
            const bool ok = picture.SaveToFile(ext, path);
            error = picture.LastError();
            return ok;
        });
    bool closedAfterCancel = false;
    test::onNextModal([&](QWidget *) {
        EXPECT_TRUE(test::waitUntil([&] { return saves.load() == 3; }));
        progress.btnCancel->click();  // never waits for the worker
        // The worker is still held in the saver, so the dialog cannot have closed yet; it stays up
        // until the run has ended.
        EXPECT_TRUE(progress.isVisible());
        // Has to come before the wait below: the dialog closes after the worker ends, and the
        // worker is stuck in the saver until then.
        release = true;
        closedAfterCancel = test::waitUntil([&] { return !progress.isVisible(); });
    });
    progress.exec();
    EXPECT_TRUE(closedAfterCancel);
    EXPECT_FALSE(progress.Success());
    // With one thread the held save is the last one; a fourth would mean that the writer went on
    // after Cancel.
    EXPECT_LE(saves.load(), 3);
    EXPECT_EQ(test::folderContent(out.path()), before);
}

} // namespace
} // namespace zelicon::librarian
