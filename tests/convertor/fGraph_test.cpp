// Convertor's main window offscreen: creation, the command line, loading files, pages, recent files and
// settings, paste, the Help commands, saving icons (icotool as oracle) and adding them to libraries
// (wrestool as oracle). Dialogs and messages are answered by the scripted hook; the data folder is a
// scratch ZELICON_HOME.
#include "convertor/fGraph.h"

#include "core/config/uConf.h"
#include "core/formats/FormatDialogHook.h"
#include "core/formats/uIconIO.h"
#include "core/icon/uIcon.h"
#include "core/icon/uIconList.h"
#include "core/library/LibraryListFile.h"
#include "core/library/uICL.h"

#include "IcoFile.h"
#include "LibraryListBytes.h"
#include "Pages.h"
#include "RecordingUrlStarter.h"
#include "ScopedOverrides.h"
#include "ScriptedDialogHook.h"
#include "TestSupport.h"
#include "WrestoolGroups.h"
#include "WidgetTest.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace zelicon::convertor {
namespace {

namespace fs = std::filesystem;
using test::dataPath;
using test::ScratchFolder;

// The configuration is made once per program: its file lives in a data folder of its own.
const ScratchFolder &configHome()
{
    // A function-local static is built at the first call, so the folder exists by the time
    // kHomeSet asks for its path, whatever the order of other statics. The same object is returned
    // on later calls and lasts until the program ends.
    static ScratchFolder home;
    return home;
}
// The initialiser sets the variable during static initialisation, ahead of the first Config() call
// in a test; the bool exists to carry that side effect. The last argument, 1, replaces a value
// inherited from the shell, so a developer's own settings are not touched.
const bool kHomeSet = [] {
    setenv("ZELICON_HOME", configHome().path().c_str(), 1);
    return true;
}();

// Plays a user who cancels: it counts the request, leaves the bitmap alone and returns false. The
// count lets a test tell "not asked yet" from "asked and cancelled".
class RecordingCapture final : public FormatDialogHook {
public:
    int asked = 0;
    bool captureScreen(TBitmap &, TCaptureStyle &) override
    {
        ++asked;
        return false;
    }
};

class Graph : public ::testing::Test {
protected:
    // Member order matters here. `homeSet` reads `home`, and `hookInstalled` refers to `dialogs`,
    // so each must follow what it uses. `window` comes last and is therefore destroyed first,
    // while the data folder and the scripted answers are still in place for whatever its
    // destructor does.
    ScratchFolder home;
    test::ScopedEnv homeSet{"ZELICON_HOME", home.path().c_str()};
    test::ScriptedDialogHook dialogs;
    ScopedDialogHook hookInstalled{dialogs};
    std::unique_ptr<TfrmGraph> window;

    void SetUp() override
    {
        // Config() is one object for the whole program, so values left by an earlier test are
        // overwritten before each one. The colour is kept with blue in the high byte: 0xB97A00 is
        // red 0, green 0x7A, blue 0xB9, which CreationDefaults expects to equal
        // kDefaultPreviewColour.
        Config().SetInt("Convertor_Preview", "Color", 0xB97A00);
        for (int i = 0; i < 4; ++i)
            Config().SetString("Convertor_Recent", "FileName" + std::to_string(i), "");
    }
    // A window on `arguments`; a file given there has loaded (on its worker) when this returns.
    TfrmGraph &make(const QStringList &arguments = {})
    {
        // The new window is built before the assignment destroys an old one. A test that wants the
        // old window's settings written before the next one reads them must call window.reset()
        // first, as the recent files test does.
        window = std::make_unique<TfrmGraph>(arguments);
        waitForLoad();
        // Brings the title and the enabled state of the actions up to date by hand. A test that
        // loads a picture later has to call this again before it reads them.
        window->atFile_ExitUpdate();
        return *window;
    }
    void waitForLoad()
    {
        // A failed EXPECT records the timeout but does not stop the caller, so the checks that
        // follow still run and report what state the window was left in.
        EXPECT_TRUE(test::waitUntil([&] { return !window->IsLoading(); }, 120000));
    }
    // Dereferences `window`, so it may be used only once make() has run or the test has set
    // `window` itself.
    GraphView &view() { return *window->view; }
    QString panel(int index) { return view().StatusPanel(index)->text(); }
    std::string copyOf(const std::string &fixture, const std::string &name)
    {
        // The tests work on copies, so a library that is written to or cut short does not spoil
        // the fixture. copy_file without options throws when the target exists, so a name can be
        // used once per test.
        const std::string path = home.file(name);
        fs::copy_file(dataPath(fixture), path);
        return path;
    }
    std::vector<QString> messageTexts() const { return dialogs.messageTexts(); }
};

TEST_F(Graph, CreationDefaults)
{
    TfrmGraph &w = make();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Zel Image Icon Convertor 5"));
    EXPECT_FALSE(w.atFile_SaveIconFile->isEnabled());
    EXPECT_FALSE(w.atFile_AddToLib->isEnabled());
    // An index into the depths 1, 4, 8, 16, 24 and 32, so entry 2 means 8 bits.
    EXPECT_EQ(view().BitCountIndex(), 2);
    EXPECT_TRUE(view().rbtn32->isChecked());
    EXPECT_TRUE(view().atTool_ZoomIn->isChecked());
    EXPECT_EQ(view().editTrap->text(), QStringLiteral("No Transparent Color"));
    EXPECT_EQ(view().PreviewColour().rgb(), GraphView::kDefaultPreviewColour);
    EXPECT_FALSE(w.mvLanguage->menuAction()->isVisible());
    EXPECT_TRUE(w.ImageFileName.empty());
    EXPECT_EQ(w.CurrentPage(), 0);
    // expandedTo takes the larger value in each dimension. With a big font the layout may need
    // more than 582 x 574, and the window then starts at what the layout needs.
    EXPECT_EQ(w.size(), QSize(582, 574).expandedTo(w.minimumSizeHint()));
    EXPECT_EQ(w.minimumSize(), QSize(400, 574).expandedTo(w.minimumSizeHint()));
    EXPECT_EQ(w.atFile_Open->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(w.atFile_SaveIconFile->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(w.atFile_Exit->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F4));
    EXPECT_EQ(w.atHelp_Help->text(), QStringLiteral("&Help"));
    EXPECT_EQ(w.atHelp_Home->statusTip(), QStringLiteral("Go to https://www.zelicon.example/"));
    EXPECT_EQ(w.lbPage->text(), QStringLiteral("Page:"));
}

// Every caption of the right-hand column lies whole inside its parent, at its full size, and no two
// neighbours cover each other; the image area keeps room beside the column.
void expectCaptionsWhole(const QWidget &parent)
{
    // Direct children are enough at each level, because geometry() is relative to the parent and
    // can be compared with parent.rect(). Deeper widgets are reached by the recursion at the end.
    const QList<QWidget *> children = parent.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    std::vector<const QWidget *> shown;
    for (const QWidget *child : children)
        if (child->isVisible())
            shown.push_back(child);
    for (const QWidget *child : shown) {
        const QString name = child->metaObject()->className() + QStringLiteral(" ") + child->property("text").toString()
                             + child->property("title").toString();
        EXPECT_TRUE(parent.rect().contains(child->geometry())) << name.toStdString() << " leaves its parent";
        // Labels and buttons carry text, so they must get their full size hint; less would cut the
        // caption. Other widgets may shrink as far as their minimum hint.
        const QSize needed = (qobject_cast<const QLabel *>(child) || qobject_cast<const QAbstractButton *>(child))
                                 ? child->sizeHint()
                                 : child->minimumSizeHint();
        EXPECT_GE(child->width(), needed.width()) << name.toStdString() << " is cut at the right";
        EXPECT_GE(child->height(), needed.height()) << name.toStdString() << " is cut at the foot";
        for (const QWidget *other : shown) {
            // Overlap is checked only where a layout places the children, since widgets placed by
            // hand may lie on top of each other on purpose. Every pair is met twice, once from
            // each side, so one overlap gives two failures.
            if (other != child && parent.layout()) {
                EXPECT_FALSE(child->geometry().intersects(other->geometry()))
                    << name.toStdString() << " covers " << other->metaObject()->className();
            }
        }
        expectCaptionsWhole(*child);
    }
}

TEST_F(Graph, FirstWindowShowsEveryCaptionOfTheColumnWhole)
{
    TfrmGraph &w = make();
    w.show();
    // expectCaptionsWhole passes over hidden widgets, so without this wait it could find nothing
    // to measure and pass for no reason.
    ASSERT_TRUE(test::waitUntil([&] { return view().paneClientLeft->isVisible(); }));
    QCoreApplication::processEvents();
    // The longest texts the column shows: every depth and the widest size picked in turn.
    for (int entry = 0; entry < 6; ++entry) {
        view().SetBitCountIndex(entry);
        view().rbtn128->setChecked(true);
        // The captions that depend on size and depth are refreshed by hand, then the events are
        // processed so that the layout has settled on the new texts before it is measured.
        view().UpdateIdleTexts();
        QCoreApplication::processEvents();
        SCOPED_TRACE(entry);
        expectCaptionsWhole(*view().paneClientLeft);
        // The column may grow to fit its captions, but not by squeezing the image area below 150
        // pixels.
        EXPECT_GE(view().paneImage->width(), 150);
    }
}

// Both halves share `dialogs`, so what the first leaves behind must be cleared before the second
// is judged.
TEST_F(Graph, CommandLineCaptureOpenAndIgnoredSecondArgument)
{
    {
        // Local to this block, and so is the hook that points to it. The window is a fixture
        // member and would outlive both, which is why it is reset before the block closes.
        RecordingCapture capture;
        ScopedFormatDialogHook captureInstalled(capture);
        // Spaces and capitals show that the argument is trimmed and compared without regard to
        // case. The second argument is recognised when it stands alone, as the second half shows,
        // so StartOpen staying false comes from its position.
        TfrmGraph &w = make({QStringLiteral(" -SC "), QStringLiteral("-o")});
        EXPECT_TRUE(w.StartCapture);
        EXPECT_FALSE(w.StartOpen);
        EXPECT_EQ(capture.asked, 0); // not before the window is shown
        w.show();
        ASSERT_TRUE(test::waitUntil([&] { return !dialogs.messages.empty(); }));
        EXPECT_EQ(capture.asked, 1);
        EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("User canceled."));
        EXPECT_TRUE(dialogs.fileRequests.empty());
        w.FormActivate(); // each flag acts once
        EXPECT_EQ(capture.asked, 1);
        window.reset();
    }
    // The "User canceled." text from the first half is still recorded; the last check of this test
    // needs an empty list.
    dialogs.messages.clear();
    TfrmGraph &w = make({QStringLiteral("-o")});
    w.show();
    // No answer was queued for this dialog, and an open that yields no file must end without a
    // message.
    ASSERT_TRUE(test::waitUntil([&] { return !dialogs.fileRequests.empty(); }));
    EXPECT_EQ(dialogs.fileRequests[0].kind, FileDialogKind::Open);
    EXPECT_EQ(dialogs.fileRequests[0].caption, QStringLiteral("Open image"));
    // The expected filter is built from IconIO() instead of being spelt out, so a newly supported
    // format does not break this test. The check for "png" below guards against both sides being
    // empty.
    EXPECT_EQ(dialogs.fileRequests[0].filter, dialogFilter(QString::fromStdString(IconIO().GetFilter(1))));
    EXPECT_TRUE(dialogs.fileRequests[0].filter.contains(QStringLiteral("png"), Qt::CaseInsensitive));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Graph, PictureOnTheCommandLineLoadsOnAWorkerWhileTheWindowShows)
{
    const std::string path = copyOf("convertor/position-640x480.png", "photo.png");
    // Built directly, because make() waits for the load to end and the loading state would be gone
    // before it could be checked.
    window = std::make_unique<TfrmGraph>(QStringList{QString::fromStdString(path)});
    TfrmGraph &w = *window;
    EXPECT_TRUE(w.IsLoading());
    EXPECT_EQ(panel(0), QString::fromUtf8("Loading…"));
    EXPECT_TRUE(w.ImageFileName.empty()); // nothing is shown before the picture is there
    w.show();
    waitForLoad();
    EXPECT_TRUE(panel(0).isEmpty());
    w.atFile_ExitUpdate();
    EXPECT_EQ(w.ImageFileName, "photo.png");
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Zel Image Icon Convertor 5 - photo.png"));
    EXPECT_TRUE(view().rbtnCustom->isChecked());
    // The custom size brings the longer side down to 128 and keeps the proportions: 640 / 5 = 128
    // and 480 / 5 = 96. Smaller pictures are not enlarged; the 50 x 40 one in the paste test keeps
    // its width of 50.
    EXPECT_EQ(view().lbCustomSize->text(), QStringLiteral("(128X96)"));
    EXPECT_EQ(view().lbPreviewTitle->text(), QStringLiteral("Preview [128x96 True Colors]"));
    EXPECT_EQ(panel(1), QStringLiteral("Image size: 640 X 480"));
    EXPECT_EQ(panel(2), QStringLiteral("Scaling: 100%"));
    EXPECT_TRUE(w.atFile_SaveIconFile->isEnabled());
    EXPECT_TRUE(w.atFile_AddToLib->isEnabled());
    // The recent list holds the full path, while ImageFileName holds the bare file name that the
    // title shows.
    EXPECT_EQ(w.RecentFiles, std::vector<std::string>{path});
    EXPECT_EQ(w.combPage->count(), 1);
}

TEST_F(Graph, EscapeOrTheNextLoadCancelsALoadAndItsPictureIsDropped)
{
    const std::string first = copyOf("convertor/position-400x300.png", "first.png");
    const std::string second = copyOf("convertor/position-100x100.png", "second.png");
    const std::string third = copyOf("convertor/position-640x480.png", "third.png");
    TfrmGraph &w = make({QString::fromStdString(first)});
    w.show();
    w.activateWindow();
    // Key events are sent to a window that must be the active one for Escape to be handled as a
    // user's key press would be.
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == &w; }));

    w.StartLoadImage(second);
    ASSERT_TRUE(w.IsLoading());
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.IsLoading());
    EXPECT_TRUE(panel(0).isEmpty());
    // Cancelling ends IsLoading() at once, but the worker may still be reading. The test waits for
    // it to finish, so that a late picture has had its chance to appear before the checks say that
    // it did not.
    ASSERT_TRUE(test::waitUntil([&] { return !view().image().isReading(); }));
    EXPECT_EQ(w.ImageFileName, "first.png");
    EXPECT_EQ(view().Page().width(), 400);

    w.StartLoadImage(second); // replaced by the next load before it ends
    w.StartLoadImage(third);
    waitForLoad();
    ASSERT_TRUE(test::waitUntil([&] { return !view().image().isReading(); }));
    EXPECT_EQ(w.ImageFileName, "third.png");
    EXPECT_EQ(view().Page().width(), 640);
    // `second` was started twice and never shown, so it is missing here. A file enters the list
    // when its picture is shown, not when its load starts.
    EXPECT_EQ(w.RecentFiles, (std::vector<std::string>{first, third}));

    // A pasted or captured picture shown meanwhile wins too.
    w.StartLoadImage(first);
    const TBitmap pasted = test::positionPage(100, 100);
    // An empty path together with a bitmap shows the bitmap itself. It ends the load under way,
    // and as there is no file, ImageFileName is emptied.
    ASSERT_TRUE(w.LoadImage({}, &pasted));
    EXPECT_FALSE(w.IsLoading());
    ASSERT_TRUE(test::waitUntil([&] { return !view().image().isReading(); }));
    EXPECT_TRUE(w.ImageFileName.empty());
    EXPECT_EQ(view().Page().width(), 100);
    EXPECT_TRUE(dialogs.messages.empty());
}

// Two kinds of bad file are tried against a window that already shows a good picture, and
// everything visible must stay as that picture left it.
TEST_F(Graph, AFailedLoadTellsTheUserAndLeavesTheWindowAsItWas)
{
    const std::string good = copyOf("convertor/position-400x300.png", "good.png");
    const std::string text = home.file("notes.png");
    test::writeFile(text, "just some words, no picture\n");
    const std::string cut = home.file("cut.png");
    {
        // The first half of a real PNG starts like a valid picture and then breaks off, unlike the
        // plain words above, which are no picture from the first byte.
        const std::string whole = test::readFile(dataPath("convertor/position-640x480.png"));
        test::writeFile(cut, whole.substr(0, whole.size() / 2));
    }
    TfrmGraph &w = make({QString::fromStdString(good)});
    // Taken before the failures, since the working image could change while the page and the title
    // still look right.
    const TBitmap work = view().WorkImage();
    for (const std::string &bad : {text, cut}) {
        SCOPED_TRACE(bad);
        dialogs.messages.clear();
        EXPECT_FALSE(w.LoadImage(bad));
        EXPECT_FALSE(w.LastLoadError.empty());
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, QString::fromStdString("The image file [" + bad
                                                                   + "] cannot be opened: " + w.LastLoadError));
        // Without this refresh the title would be the old one in any case, and the check below
        // would prove nothing.
        w.atFile_ExitUpdate();
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Zel Image Icon Convertor 5 - good.png"));
        EXPECT_EQ(w.SourceImage().width(), 400);
        EXPECT_EQ(view().Page().width(), 400);
        EXPECT_EQ(view().WorkImage().toImage(), work.toImage());
        EXPECT_EQ(w.RecentFiles, std::vector<std::string>{good});
        EXPECT_EQ(panel(1), QStringLiteral("Image size: 400 X 300"));
    }
}

TEST_F(Graph, PagesOfAnAnimationKeepTheWorkingImage)
{
    TfrmGraph &w = make({QString::fromStdString(dataPath("qvgraph/gif-three-frames.gif"))});
    ASSERT_EQ(w.combPage->count(), 3);
    EXPECT_EQ(w.combPage->itemText(0), QStringLiteral("0"));
    EXPECT_EQ(w.combPage->itemText(2), QStringLiteral("2"));
    // Kept from page 0, to show that turning the pages changes what is displayed but not the image
    // the icon is made from.
    const QImage work = view().WorkImage().toImage();
    const QString title = view().lbPreviewTitle->text();
    w.combPage->setCurrentIndex(2);
    // Qt emits activated() for a user's choice and not for setCurrentIndex(), so the signal is
    // sent by hand for the window to react.
    emit w.combPage->activated(2);
    EXPECT_EQ(w.CurrentPage(), 2);
    // The first page is the source image itself and the others are its sub-images, so page n is
    // item n - 1: page 2 shows item 1.
    EXPECT_EQ(view().Page().toImage(), w.SourceImage().SubImages().GetItem(1).Bitmap.toImage());
    // Guards the check above: if the two frames were alike, a page that had not changed would pass
    // as well.
    EXPECT_NE(view().Page().toImage(), w.SourceImage().toImage());
    EXPECT_EQ(view().WorkImage().toImage(), work);
    w.atFile_ExitUpdate();
    EXPECT_EQ(view().lbPreviewTitle->text(), title);
    EXPECT_EQ(panel(2), QStringLiteral("Scaling: 100%"));
}

// The list holds four files, oldest first. Five are loaded here, and the list is followed from
// memory into Config(), on to the ini file and back into a new window.
TEST_F(Graph, RecentFilesDropTheOldestAndAreSavedWhenTheWindowGoes)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 5; ++i)
        paths.push_back(copyOf("convertor/position-100x100.png", "p" + std::to_string(i) + ".png"));
    TfrmGraph &w = make();
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(w.LoadImage(paths[std::size_t(i)]));
    ASSERT_TRUE(w.LoadImage(paths[1])); // already listed: not moved
    EXPECT_EQ(w.RecentFiles, (std::vector<std::string>{paths[0], paths[1], paths[2], paths[3]}));
    ASSERT_TRUE(w.LoadImage(paths[4]));
    // The fifth file pushes out the front entry. p1 becomes the front although it was loaded again
    // just before, because loading a listed file does not change its place.
    EXPECT_EQ(w.RecentFiles, (std::vector<std::string>{paths[1], paths[2], paths[3], paths[4]}));
    w.atFile_RecentUpdate();
    EXPECT_TRUE(w.atFile_Recent[0]->isVisible());
    EXPECT_EQ(w.atFile_Recent[0]->text(), QStringLiteral("&1 p1.png"));
    EXPECT_EQ(w.atFile_Recent[3]->statusTip(), QString::fromStdString("Open image file - " + paths[4]));
    // The menu entry starts its load on the worker and returns, unlike the direct LoadImage calls
    // above, so the test has to wait before it reads the name.
    w.atFile_Recent[0]->trigger();
    waitForLoad();
    EXPECT_EQ(w.ImageFileName, "p1.png");
    view().SetPreviewColour(QColor(10, 20, 30));

    // The window hands its recent files and preview colour to Config() as it is destroyed; Save()
    // then writes them to disk. In the other order the file would lack them.
    window.reset();
    ASSERT_TRUE(Config().Save());
    const std::string ini = test::readFile(Config().FileName());
    // p0 has dropped out, so FileName0 holds p1 and, in general, entry i holds path i + 1.
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(ini.find("FileName" + std::to_string(i) + "=" + paths[std::size_t(i) + 1]), std::string::npos) << ini;
    // Blue goes in the high byte and red in the low one, the reverse of QRgb. For the colour 10,
    // 20, 30 that makes 1966080 + 5120 + 10 = 1971210.
    EXPECT_EQ(Config().GetInt("Convertor_Preview", "Color"), (30 << 16) | (20 << 8) | 10);

    // Read back by the next window; a negative colour reads as the default.
    Config().SetInt("Convertor_Preview", "Color", -5);
    // Config() still holds the recent files written by the first window, so the new one starts
    // with the same four.
    TfrmGraph &next = make();
    EXPECT_EQ(next.RecentFiles, (std::vector<std::string>{paths[1], paths[2], paths[3], paths[4]}));
    EXPECT_EQ(view().PreviewColour().rgb(), GraphView::kDefaultPreviewColour);
    next.atFile_RecentUpdate();
    EXPECT_TRUE(next.atFile_Recent[3]->isVisible());
}

TEST_F(Graph, PasteFollowsTheClipboard)
{
    TfrmGraph &w = make();
    QApplication::clipboard()->setText(QStringLiteral("words"));
    // Clipboard changes may arrive through the event loop, so the state is waited for and not read
    // at once. Text comes first to show the action turned off before an image turns it on.
    EXPECT_TRUE(test::waitUntil([&] { return !w.atFile_Paste->isEnabled(); }));
    QImage picture(50, 40, QImage::Format_RGB32);
    picture.fill(QColor(200, 100, 50));
    QApplication::clipboard()->setImage(picture);
    ASSERT_TRUE(test::waitUntil([&] { return w.atFile_Paste->isEnabled(); }));
    w.atFile_Paste->trigger();
    EXPECT_EQ(w.SourceImage().width(), 50);
    EXPECT_EQ(w.SourceImage().height(), 40);
    EXPECT_TRUE(w.ImageFileName.empty());
    // A pasted picture has no path, so there is nothing to list.
    EXPECT_TRUE(w.RecentFiles.empty());
    EXPECT_EQ(view().TargetWidth(), 50);
    EXPECT_EQ(QColor(view().PreviewBitmap().toImage().pixel(3, 3)), QColor(200, 100, 50));
    // The clipboard belongs to the whole program; an image left there would reach the tests that
    // follow.
    QApplication::clipboard()->clear();
}

TEST_F(Graph, HelpHomeAndMailReachTheOpener)
{
    ScratchFolder program;
    // The help file is looked for in the program folder. An empty scratch one makes "not
    // installed" certain, whatever the machine has.
    test::ScopedProgramFolder programSet(program.path());
    // Records what would be opened, so no browser or mail program starts during the test.
    test::RecordingUrlStarter opener;
    TfrmGraph &w = make();
    w.atHelp_Help->trigger(); // no help file: the user is told so, nothing is opened
    EXPECT_TRUE(opener.started.empty());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text.toStdString(), "The help file " + program.file("brill35.chm") + " is not installed.");
    // The content is of no matter, as the file is handed to the opener and not read.
    test::writeFile(program.file("brill35.chm"), "help");
    w.atHelp_Help->trigger();
    w.atHelp_Home->trigger();
    w.atHelp_SendEmail->trigger();
    // The whole list is compared, so the order counts and the first, failed Help call must have
    // added nothing. The spaces of the subject must arrive as %20.
    EXPECT_EQ(opener.started, (std::vector<std::string>{program.file("brill35.chm"), "https://www.zelicon.example/",
                                                        "mailto:support@zelicon.example?subject=About%20ZelIcon%20Pro%205"}));
}

// icotool's list line of each image.
std::string icoList(const std::string &file) { return test::runTool("icotool", {"-l", file}).output; }

// The images of an .ico file as icotool extracts them.
std::vector<QImage> icoImages(const std::string &file, const ScratchFolder &dir)
{
    // Each icon file gets a folder named after its stem, so images of different files do not mix.
    // Two files with the same stem in one `dir` would share a folder, and the count of images
    // would be wrong.
    const std::string out = dir.file("x-" + fs::path(file).stem().string());
    fs::create_directories(out);
    EXPECT_EQ(test::runTool("icotool", {"-x", "-o", out, file}).exitCode, 0);
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(out))
        names.push_back(entry.path().string());
    // The order of directory_iterator is unspecified; sorting by name gives the same order on each
    // run.
    std::sort(names.begin(), names.end());
    std::vector<QImage> images;
    // A single format for all images, whatever depth icotool wrote, so that pixels and alpha can
    // be compared directly.
    for (const std::string &name : names)
        images.push_back(QImage(QString::fromStdString(name)).convertToFormat(QImage::Format_ARGB32));
    return images;
}

// Counts the pixels whose colour or alpha differs. Images of unequal size give -1, which also
// fails a check for 0 and cannot be mistaken for a match.
int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

// Where every radio of the right-hand column lies in the window.
std::vector<QPoint> radioPlaces(const GraphView &view)
{
    // Positions are mapped to the window and not to the parent, so a radio also counts as moved
    // when the box around it shifts.
    std::vector<QPoint> places;
    for (const QRadioButton *radio : view.paneClientLeft->findChildren<QRadioButton *>())
        places.push_back(radio->mapTo(view.window(), QPoint(0, 0)));
    return places;
}

TEST_F(Graph, NoRadioMovesWhenTheSizeOrDepthChanges)
{
    // A 640 × 480 picture checks "Custom" and shows "(128X96)"; "48 X 48" empties that label.
    TfrmGraph &w = make({QString::fromStdString(dataPath("convertor/position-640x480.png"))});
    w.show();
    ASSERT_TRUE(test::waitUntil([&] { return view().paneClientLeft->isVisible(); }));
    QCoreApplication::processEvents();
    ASSERT_TRUE(view().lbCustomSize->isVisible());
    const std::vector<QPoint> before = radioPlaces(view());
    // Makes sure that the radios were found; two empty lists would compare equal in the checks
    // below.
    ASSERT_EQ(before.size(), 15u);
    const QRect labelBefore = view().lbCustomSize->geometry();
    for (QRadioButton *size : {view().rbtn48, view().rbtn16, view().rbtn128, view().rbtn24}) {
        // A radio button reacts to clicks on its indicator and text, not on the blank rest of its
        // width. Five pixels from the left edge hits the indicator even when the button is
        // stretched.
        QTest::mouseClick(size, Qt::LeftButton, {}, QPoint(5, size->height() / 2));
        w.atFile_ExitUpdate();
        QCoreApplication::processEvents();
        SCOPED_TRACE(size->text().toStdString());
        EXPECT_TRUE(size->isChecked());
        EXPECT_FALSE(view().lbCustomSize->isVisible());
        // If the hidden label gave up its room, the layout would close the gap and the radios
        // below would jump under the user's mouse.
        EXPECT_EQ(view().lbCustomSize->geometry(), labelBefore); // its place stays kept
        EXPECT_EQ(radioPlaces(view()), before);
    }
    for (QRadioButton *depth : view().bitCountButtons) {
        QTest::mouseClick(depth, Qt::LeftButton, {}, QPoint(5, depth->height() / 2));
        w.atFile_ExitUpdate();
        QCoreApplication::processEvents();
        SCOPED_TRACE(depth->text().toStdString());
        EXPECT_TRUE(depth->isChecked());
        EXPECT_EQ(radioPlaces(view()), before);
    }
}

TEST_F(Graph, TransparentPixelsShowTheFillInTheDisplayAndTheWorkingImage)
{
    ZELICON_REQUIRE_TOOL("icotool");
    // Transparent all round, an opaque blue block and a column of half-transparent red.
    QImage picture(40, 30, QImage::Format_ARGB32);
    // The picture has three kinds of pixel: clear ones, which become the fill, opaque blue, which
    // must stay as it is, and the half-transparent red column at x = 5, which must be mixed with
    // the fill.
    picture.fill(Qt::transparent);
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 30; ++x)
            picture.setPixel(x, y, qRgba(0, 0, 255, 255));
    for (int y = 0; y < 30; ++y)
        picture.setPixel(5, y, qRgba(255, 0, 0, 128));
    const std::string path = home.file("alpha.png");
    ASSERT_TRUE(picture.save(QString::fromStdString(path)));

    TfrmGraph &w = make({QString::fromStdString(path)});
    ASSERT_EQ(view().Page().width(), 40);
    const QRgb fill = view().FillColour().rgb();
    // Alpha 128 leaves a weight of 127 for the fill, and the added 127 rounds to the nearest
    // value. A fill green of 100 gives (12700 + 127) / 255 = 50, where plain division would cut
    // 49.8 down to 49.
    const QRgb half = qRgb((255 * 128 + qRed(fill) * 127 + 127) / 255, (qGreen(fill) * 127 + 127) / 255,
                           (qBlue(fill) * 127 + 127) / 255);
    const ImageViewEngine &display = view().imageMain->engine();
    EXPECT_EQ(display.displayPixel(0, 0), fill);
    EXPECT_EQ(display.displayPixel(5, 3), half);
    EXPECT_EQ(display.displayPixel(15, 15), qRgb(0, 0, 255));
    // The alpha bits are forced on before comparing, so the check concerns the colour alone. The
    // far corner shows that the fill reaches the last row and column.
    EXPECT_EQ(view().WorkImage().pixel(39, 29) | 0xFF000000, fill);
    EXPECT_EQ(view().WorkImage().pixel(5, 3) | 0xFF000000, half);

    // The fill is a colour of the preview like any other: picked, it is what the icon leaves out.
    view().SetBitCountIndex(4);
    // A click at the corner of the preview, which was clear in the file and now shows the fill.
    // Entry 4 is 24 bits, so the fill has not been rounded to a palette colour that other pixels
    // might share.
    view().imagePreviewMouseUp(0, 0);
    ASSERT_TRUE(view().UseTransparent());
    EXPECT_EQ(view().PreviewPixelColor(0, 0) | 0xFF000000, fill);
    const std::string file = home.file("alpha.ico");
    w.SaveIconFile(file);
    const std::vector<QImage> images = icoImages(file, home);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(qAlpha(images[0].pixel(0, 0)), 0);
    // The blue block differs from the picked fill, so it has to stay opaque and keep its exact
    // colour.
    EXPECT_EQ(qAlpha(images[0].pixel(15, 15)), 255);
    EXPECT_EQ(images[0].pixel(15, 15), qRgb(0, 0, 255));
}

TEST_F(Graph, RecentFilesKeepTheFullPathOfARelativeName)
{
    const std::string path = copyOf("convertor/position-100x100.png", "near.png");
    const QString before = QDir::currentPath();
    TfrmGraph &w = make();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(home.path())));
    // The result is kept and checked after the folder has changed, so the name is resolved while
    // home is current and the entry is read back when it no longer is.
    const bool loaded = w.LoadImage("near.png");
    // From the root folder the bare name "near.png" no longer leads to the copy, so an entry
    // stored as given could not be reopened.
    ASSERT_TRUE(QDir::setCurrent(QStringLiteral("/")));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(w.RecentFiles, std::vector<std::string>{path});
    EXPECT_EQ(w.ImageFileName, "near.png");

    // From another folder the entry still opens.
    ASSERT_TRUE(w.LoadImage(dataPath("convertor/position-400x300.png")));
    w.atFile_RecentUpdate();
    // Entry 0 is the oldest, near.png; the picture loaded in between stands behind it.
    w.atFile_Recent[0]->trigger();
    waitForLoad();
    QDir::setCurrent(before);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(w.ImageFileName, "near.png");
    EXPECT_EQ(view().Page().width(), 100);
}

TEST_F(Graph, StatusPanelsAreWideEnoughForTheirTexts)
{
    TfrmGraph &w = make({QString::fromStdString(dataPath("convertor/position-400x300.png"))});
    w.show();
    ASSERT_TRUE(test::waitUntil([&] { return w.statusBar()->isVisible(); }));
    // Long numbers: zoomed in a few times, and a fixed marquee of a large custom size.
    for (int i = 0; i < 6; ++i)
        view().imageMain->engine().zoom(true);
    // The fixed marquee follows the mouse once its tool is chosen. Its size is the icon's target
    // size, 128 x 96 for this 400 x 300 picture, and the two moves bring it onto the image.
    view().tbtnToolClick(kToolMarqueeFixed);
    view().imageMainMouseMove(QPoint(200, 200));
    view().imageMainMouseMove(QPoint(201, 201));
    view().UpdateStatus();
    QCoreApplication::processEvents();
    // Six steps of a quarter each, cut to whole pixels every time: 400, 500, 625, 781, 976, 1220,
    // 1525 across and 300, 375, 468, 585, 731, 913, 1141 down.
    ASSERT_EQ(panel(1), QStringLiteral("Image size: 1525 X 1141"));
    EXPECT_EQ(panel(3), QStringLiteral("Selected size: 128 X 96"));
    for (int i = 1; i < 4; ++i) {
        const QLabel *label = view().StatusPanel(i);
        SCOPED_TRACE(label->text().toStdString());
        // contentsRect() leaves out the frame and margins, so this compares the text with the room
        // that is really there for it.
        EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()));
    }
    EXPECT_GE(view().StatusPanel(1)->width(), 120);
    EXPECT_GE(view().StatusPanel(2)->width(), 80);
    EXPECT_GE(view().StatusPanel(3)->width(), 150);
}

TEST_F(Graph, FirstWindowIsCentredOnTheScreen)
{
    TfrmGraph &w = make();
    const QRect room = w.screen()->availableGeometry();
    // One pixel of slack, because halving an odd width or height rounds the centre.
    EXPECT_LE(std::abs(w.frameGeometry().center().x() - room.center().x()), 1);
    EXPECT_LE(std::abs(w.frameGeometry().center().y() - room.center().y()), 1);
    w.show();
    ASSERT_TRUE(test::waitUntil([&] { return w.isVisible(); }));
    // The position is checked again after showing, since the frame can change or the window be
    // moved at that moment.
    QCoreApplication::processEvents();
    EXPECT_LE(std::abs(w.frameGeometry().center().x() - room.center().x()), 1);
    EXPECT_LE(std::abs(w.frameGeometry().center().y() - room.center().y()), 1);
}

TEST_F(Graph, ThePreviewTellsHowToPickTheTransparentColour)
{
    make();
    EXPECT_EQ(view().imagePreview->toolTip(), QStringLiteral("Click left mouse button to select transparent color"));
    EXPECT_EQ(view().imagePreview->statusTip(), view().imagePreview->toolTip());
}

// For each depth the preview is the expected result: what the user sees is what the file must
// hold, pixel by pixel and with full alpha.
TEST_F(Graph, SaveWritesThePreviewAtEachDepth)
{
    ZELICON_REQUIRE_TOOL("icotool");
    const std::string path = copyOf("convertor/position-640x480.png", "photo.png");
    TfrmGraph &w = make({QString::fromStdString(path)});
    view().rbtn32->setChecked(true);
    // In the order of SetBitCountIndex, so depths[entry] is the bit count that the saved file must
    // report.
    const int depths[] = {1, 4, 8, 16, 24, 32};
    for (int entry = 0; entry < int(std::size(depths)); ++entry) {
        SCOPED_TRACE(entry);
        view().SetBitCountIndex(entry);
        const QImage preview = view().PreviewBitmap().toImage().convertToFormat(QImage::Format_ARGB32);
        const std::string file = home.file("d" + std::to_string(entry) + ".ico");
        // Queued before the action is triggered, because the save dialog takes its answer while
        // trigger() is still running.
        dialogs.fileAnswers.push_back({{QString::fromStdString(file)}, 0});
        w.atFile_SaveIconFile->trigger();
        ASSERT_EQ(dialogs.fileRequests.back().kind, FileDialogKind::Save);
        EXPECT_EQ(dialogs.fileRequests.back().caption, QStringLiteral("Save to Icon File"));
        EXPECT_EQ(dialogs.fileRequests.back().defaultSuffix, QStringLiteral("ico"));
        EXPECT_TRUE(dialogs.fileRequests.back().filter.startsWith(QStringLiteral("Icon (")));
        EXPECT_TRUE(dialogs.messages.empty());
        // Parsed by the test's own reader, which covers the 16-bit entry as well; that one is
        // skipped for icotool further down.
        const std::vector<test::IcoImage> entries = test::readIco(test::readBytes(file));
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].bitCount, depths[entry]);
        if (depths[entry] == 16) // icotool reads no 16-bit images
            continue;
        EXPECT_NE(icoList(file).find("--width=32 --height=32 --bit-depth=" + std::to_string(depths[entry])),
                  std::string::npos)
            << icoList(file);
        const std::vector<QImage> images = icoImages(file, home);
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(differingPixels(images[0], preview), 0);
    }
}

TEST_F(Graph, SaveWritesThePreviewAtEverySquareSize)
{
    ZELICON_REQUIRE_TOOL("icotool");
    const std::string path = copyOf("convertor/position-640x480.png", "photo.png");
    TfrmGraph &w = make({QString::fromStdString(path)});
    const int depths[] = {1, 4, 8, 16, 24, 32};
    for (QRadioButton *size : {view().rbtn24, view().rbtn64, view().rbtn80, view().rbtn96}) {
        size->setChecked(true);
        // The side is read from the button's caption: the part before the first space of a text
        // such as "48 X 48".
        const int side = size->text().section(QLatin1Char(' '), 0, 0).toInt();
        for (int entry = 0; entry < int(std::size(depths)); ++entry) {
            SCOPED_TRACE(std::to_string(side) + " at entry " + std::to_string(entry));
            view().SetBitCountIndex(entry);
            const TBitmap &shown = view().PreviewBitmap();
            ASSERT_EQ(QSize(shown.width(), shown.height()), QSize(side, side));
            if (depths[entry] >= 24) { // the working image at the stretch rule, colours untouched
                // Mismatches are counted and checked once, so a wrong stretch reports one number
                // and not thousands of failed lines.
                int differing = 0;
                for (int y = 0; y < side; ++y)
                    for (int x = 0; x < side; ++x)
                        differing += shown.pixel(x, y)
                                     != test::positionColour(qvicon::sourcePosition(x, 640, side),
                                                             qvicon::sourcePosition(y, 480, side));
                EXPECT_EQ(differing, 0);
            }
            const QImage preview = shown.toImage().convertToFormat(QImage::Format_ARGB32);
            const std::string file = home.file("s" + std::to_string(side) + "-" + std::to_string(entry) + ".ico");
            // Calls the save directly, without the dialog, whose caption and filter the previous
            // test has covered.
            w.SaveIconFile(file);
            const std::vector<test::IcoImage> entries = test::readIco(test::readBytes(file));
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_EQ(entries[0].bitCount, depths[entry]);
            if (depths[entry] == 16) // icotool reads no 16-bit images
                continue;
            const std::vector<QImage> images = icoImages(file, home);
            ASSERT_EQ(images.size(), 1u);
            EXPECT_EQ(differingPixels(images[0], preview), 0);
        }
    }
}

TEST_F(Graph, ViewMenuTogglesTheBarsAndHidesTheFixedMarquee)
{
    TfrmGraph &w = make({QString::fromStdString(dataPath("convertor/position-400x300.png"))});
    w.show();
    ASSERT_TRUE(test::waitUntil([&] { return w.statusBar()->isVisible(); }));
    ASSERT_TRUE(w.mView->actions().contains(w.atView_Toolbar));
    ASSERT_TRUE(w.mView->actions().contains(w.atView_StatusBar));
    // Selects the tool and moves the mouse twice to put the frame on the image. An ASSERT inside
    // the lambda leaves only the lambda; the test itself goes on.
    const auto showFixedMarquee = [&] {
        view().atTool_MarqueeFixed->trigger();
        view().imageMainMouseMove(QPoint(60, 60));
        view().imageMainMouseMove(QPoint(61, 61));
        ASSERT_EQ(view().ToolMode(), kToolMarqueeFixed);
    };
    struct Case {
        QAction *action;
        QWidget *bar;
    };
    for (const Case &c : {Case {w.atView_Toolbar, w.ToolBar1}, Case {w.atView_StatusBar, w.statusBar()}}) {
        SCOPED_TRACE(c.action->text().toStdString());
        EXPECT_TRUE(c.action->isChecked());
        // Both bars start visible, so the first trigger hides the bar and the second brings it
        // back.
        for (const bool shownAfter : {false, true}) {
            // Each toggle takes the marquee away, so it has to be shown again for the next round
            // to have something to remove.
            showFixedMarquee();
            c.action->trigger();
            EXPECT_EQ(c.bar->isVisible(), shownAfter);
            EXPECT_EQ(c.action->isChecked(), shownAfter);
            EXPECT_EQ(view().ToolMode(), kToolZoomIn); // the frame went with the change of layout
            EXPECT_EQ(view().MarqueeEnd().x(), ImageViewEngine::kOffImage);
            // The tool mode falls back to zooming while the marquee's action stays checked, so the
            // two may differ after a change of layout.
            EXPECT_TRUE(view().atTool_MarqueeFixed->isChecked());
        }
    }
}

// Plays a successful capture: it hands over `picture`, which the test sets beforehand, and returns
// true.
class ReturningCapture final : public FormatDialogHook {
public:
    TBitmap picture;
    int asked = 0;
    bool captureScreen(TBitmap &bitmap, TCaptureStyle &) override
    {
        ++asked;
        bitmap = picture;
        return true;
    }
};

TEST_F(Graph, CaptureScreenFromTheFileMenuLoadsTheCapture)
{
    ReturningCapture capture;
    capture.picture = test::positionPage(100, 100);
    ScopedFormatDialogHook captureInstalled(capture);
    TfrmGraph &w = make({QString::fromStdString(dataPath("convertor/position-400x300.png"))});
    // Copied before the capture, which has no file behind it and so must leave the list as it was.
    const std::vector<std::string> recent = w.RecentFiles;
    ASSERT_TRUE(w.mFile->actions().contains(w.atFile_ScreenCapture));
    w.atFile_ScreenCapture->trigger();
    EXPECT_EQ(capture.asked, 1);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(w.SourceImage().toImage(), capture.picture.toImage());
    EXPECT_EQ(view().Page().width(), 100);
    // 100 x 100 lies within the 128 limit, so the working image is the capture itself, unscaled.
    EXPECT_EQ(view().WorkImage().toImage(), capture.picture.toImage());
    EXPECT_TRUE(w.ImageFileName.empty());
    EXPECT_EQ(w.RecentFiles, recent);
    w.atFile_ExitUpdate();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Zel Image Icon Convertor 5"));
    EXPECT_EQ(panel(1), QStringLiteral("Image size: 100 X 100"));
}

TEST_F(Graph, APickedColourIsTransparentExactlyWhereThePreviewHasIt)
{
    ZELICON_REQUIRE_TOOL("icotool");
    TfrmGraph &w = make({QString::fromStdString(dataPath("convertor/position-400x300.png"))});
    view().rbtn16->setChecked(true);
    view().SetBitCountIndex(1); // 16 colours: many pixels share the picked colour
    view().imagePreviewMouseUp(3, 3);
    ASSERT_TRUE(view().UseTransparent());
    // Read after the pick, so that the comparison uses the preview which the save is going to
    // write.
    const QImage preview = view().PreviewBitmap().toImage();
    const QRgb picked = preview.pixel(3, 3);
    const std::string file = home.file("t.ico");
    w.SaveIconFile(file);
    const std::vector<QImage> images = icoImages(file, home);
    ASSERT_EQ(images.size(), 1u);
    int transparent = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool clear = preview.pixel(x, y) == picked;
            transparent += clear;
            EXPECT_EQ(qAlpha(images[0].pixel(x, y)), clear ? 0 : 255) << x << "," << y;
        }
    // With none or all of the 16 x 16 = 256 pixels transparent, the loop above would not show that
    // the picked colour is told apart from the others.
    EXPECT_GT(transparent, 0);
    EXPECT_LT(transparent, 256);
}

TEST_F(Graph, AMonoSaveLeavesTheWorkingImageInColour)
{
    ZELICON_REQUIRE_TOOL("icotool");
    TfrmGraph &w = make({QString::fromStdString(dataPath("convertor/position-400x300.png"))});
    const QImage work = view().WorkImage().toImage();
    // Entry 0 is 1 bit. If saving reduced the working image and not a copy of it, the loss would
    // show in the comparison and again in the second icon.
    view().SetBitCountIndex(0);
    w.SaveIconFile(home.file("mono.ico"));
    EXPECT_EQ(view().WorkImage().toImage(), work);
    view().SetBitCountIndex(4);
    w.SaveIconFile(home.file("colour.ico"));
    const std::vector<QImage> images = icoImages(home.file("colour.ico"), home);
    ASSERT_EQ(images.size(), 1u);
    std::set<QRgb> colours;
    for (int y = 0; y < images[0].height(); ++y)
        for (int x = 0; x < images[0].width(); ++x)
            colours.insert(images[0].pixel(x, y));
    // An icon made from an image already reduced to black and white could hold two colours at
    // most. The 128 x 96 working image has 12288 pixels, plenty for more than a thousand.
    EXPECT_GT(colours.size(), 1000u);
}

TEST_F(Graph, AFailedSaveShowsTheIconsText)
{
    TfrmGraph &w = make({QString::fromStdString(dataPath("convertor/position-100x100.png"))});
    const std::string file = home.file("no such folder/i.ico");
    // The same icon is built and saved to the same impossible path here, so the expected message
    // comes from the icon class and is not copied into the test.
    TQVIcon icon;
    TBitmap image = w.IconImage();
    ASSERT_TRUE(icon.AddFromBitmap(image, true, 100, 100));
    ASSERT_FALSE(icon.SaveToIco(file, false, 100, 100));
    w.SaveIconFile(file);
    EXPECT_EQ(messageTexts(), std::vector<QString>{QString::fromStdString(icon.LastError())});
    // The missing folder must not be created to make the save succeed.
    EXPECT_FALSE(fs::exists(file));
}

class AddToLibrary : public Graph {
protected:
    // Writes a library list with one folder that names the given library and a count of three
    // icons. The tests call it before make(), so the list is in place whenever the window reads
    // it.
    void list(const std::string &libraryPath)
    {
        test::writeFile(home.file(kLibraryListFile),
                        test::ListBytes().folder("Libraries", 0).libraries(1).library(libraryPath, 3).text());
    }
};

TEST_F(AddToLibrary, AppendsOneIconThroughTheMenu)
{
    ZELICON_REQUIRE_TOOL("wrestool");
    const std::string library = copyOf("library/three-icons.icl", "three.icl");
    const std::string before = test::readFile(library);
    list(library);
    TfrmGraph &w = make({QString::fromStdString(dataPath("convertor/position-100x100.png"))});
    w.atFile_AddToLib->trigger();
    const QList<QAction *> entries = w.pmLibs->actions();
    // The entry is found by part of its caption, which keeps the test free of the exact text and
    // position in the menu.
    const auto entry = std::find_if(entries.begin(), entries.end(), [](QAction *a) { return a->text().contains("three"); });
    ASSERT_NE(entry, entries.end());
    // The action is triggered from code and not by a click, so the popup would stay open; it is
    // closed by hand first.
    w.pmLibs->hide();
    (*entry)->trigger();
    EXPECT_EQ(messageTexts(), std::vector<QString>{QString::fromStdString("The icon has saved to icon library [" + library + "]")});
    ASSERT_EQ(test::wrestoolIconGroups(library).size(), 4u);
    // Adding an icon rewrites the library, so the three old groups are compared byte for byte with
    // an untouched copy. Each round makes its copy under a new name, because copyOf cannot
    // overwrite.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(test::wrestoolIconGroupBytes(library, i),
                  test::wrestoolIconGroupBytes(copyOf("library/three-icons.icl", "orig" + std::to_string(i) + ".icl"), i))
            << i;
    // The catalogue: the names of the three icons stay.
    TQVIcl reader;
    // The names are compared through the library reader, since the bytes of the icon groups say
    // nothing about the catalogue. orig0.icl is the first of the copies made above.
    TQVIconList original, now;
    int count = 0;
    ASSERT_TRUE(reader.LoadFromFile(home.file("orig0.icl"), original, count));
    ASSERT_TRUE(reader.LoadFromFile(library, now, count));
    ASSERT_EQ(now.Count(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(now.Icon(i)->Name(), original.Icon(i)->Name());
    EXPECT_NE(test::readFile(library), before);
}

TEST_F(AddToLibrary, TheSavedMessageIsInTheUsersLanguage)
{
    ScratchFolder programs;
    fs::create_directories(programs.file("Language"));
    // The key is the English text with its %s still in place. The library's path is filled in
    // after translation, so the translated text needs a %s of its own.
    test::writeFile(programs.file("Language/test.lan"),
                    "[General]\nLanguageName=Test\n[Strings]\n"
                    "The icon has saved to icon library [%s]=Das Symbol ist in [%s] gespeichert\n");
    const test::ScopedProgramFolder programFolder(programs.path());
    Config().SetString("General", "Language", "test.lan");
    const std::string library = copyOf("library/three-icons.icl", "three.icl");
    list(library);
    TfrmGraph &w = make({QString::fromStdString(dataPath("convertor/position-100x100.png"))});
    // Config() is shared with the other tests, so the choice is taken back as soon as the window
    // exists. The message below must still be German, which shows that the language read at
    // creation stays in use.
    Config().SetString("General", "Language", "");
    w.AddIconToLibrary(QString::fromStdString(library));
    EXPECT_EQ(messageTexts(), std::vector<QString>{QString::fromStdString("Das Symbol ist in [" + library + "] gespeichert")});
}

TEST_F(AddToLibrary, AMissingLibraryShowsTheReadersTextAndMakesNoFile)
{
    const std::string library = home.file("gone.icl");
    TfrmGraph &w = make({QString::fromStdString(dataPath("convertor/position-100x100.png"))});
    TQVIcl reader;
    TQVIconList icons;
    int count = 0;
    // Asks the reader about the same missing file first, so its own text can be expected from the
    // window word for word.
    ASSERT_FALSE(reader.LoadFromFile(library, icons, count));
    w.AddIconToLibrary(QString::fromStdString(library));
    EXPECT_EQ(messageTexts(), std::vector<QString>{QString::fromStdString(reader.LastError)});
    EXPECT_FALSE(fs::exists(library));
}

TEST_F(AddToLibrary, AFileThatIsNoLibraryStaysUntouched)
{
    // The bytes are those of a library that the other tests accept; only the extension differs, so
    // the refusal must come from the name.
    const std::string dll = copyOf("library/three-icons.icl", "three.dll");
    const std::string before = test::readFile(dll);
    TfrmGraph &w = make({QString::fromStdString(dataPath("convertor/position-100x100.png"))});
    w.AddIconToLibrary(QString::fromStdString(dll));
    EXPECT_EQ(messageTexts(), std::vector<QString>{QString::fromStdString("The file [" + dll + "] is not an icon library.")});
    EXPECT_EQ(test::readFile(dll), before);
}

TEST_F(AddToLibrary, ADamagedLibraryIsLeftAsItWasAndTheUserToldWhy)
{
    const std::string library = copyOf("library/three-icons.icl", "cut.icl");
    {
        const std::string whole = test::readFile(library);
        test::writeFile(library, whole.substr(0, whole.size() / 3));
    }
    const std::string before = test::readFile(library);
    TQVIcl reader;
    TQVIconList icons;
    int count = 0;
    // The reader returns true for a library cut to a third and reports the loss through Damaged.
    // Code that looked at the return value alone would write back the icons that were read and
    // lose the rest.
    ASSERT_TRUE(reader.LoadFromFile(library, icons, count));
    ASSERT_TRUE(reader.Damaged);
    list(library);
    TfrmGraph &w = make({QString::fromStdString(dataPath("convertor/position-100x100.png"))});
    w.atFile_AddToLib->trigger();
    const QList<QAction *> entries = w.pmLibs->actions();
    const auto entry = std::find_if(entries.begin(), entries.end(), [](QAction *a) { return a->text().contains("cut"); });
    ASSERT_NE(entry, entries.end());
    w.pmLibs->hide();
    (*entry)->trigger();
    EXPECT_EQ(messageTexts(), std::vector<QString>{QStringLiteral("Some icons of cut.icl could not be read; the file may be damaged.")});
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Error);
    // The file must stay as it is: what is left of it may still be rescued, and a rewrite would
    // end that chance.
    EXPECT_EQ(test::readFile(library), before);
}

TEST_F(AddToLibrary, AFileOfRandomBytesIsNamedInEnglish)
{
    const std::string library = home.file("noise.icl");
    // The length is given because the bytes contain a zero; without it the string would end after
    // the first four.
    test::writeFile(library, std::string("\x91\x07\xe3\x5a\x00\xff random bytes", 19));
    TfrmGraph &w = make({QString::fromStdString(dataPath("convertor/position-100x100.png"))});
    w.AddIconToLibrary(QString::fromStdString(library));
    EXPECT_EQ(messageTexts(), std::vector<QString>{QString::fromStdString("The format of " + library + " is not recognised.")});
}

// An icon file naming `blocks` in order; an empty block stands for an entry pointing past the end.
std::string iconFileOf(const std::vector<std::string> &blocks)
{
    // The six-byte header of an icon file: two zero bytes, type 1 and the number of images, each
    // low byte first. The count is written as one byte and a zero, so this works for up to 255
    // blocks.
    std::string file = std::string("\0\0\1\0", 4) + char(blocks.size()) + '\0';
    // Image data starts after the header and one 16-byte entry per block: for three blocks at 6 +
    // 48 = 54.
    std::uint32_t offset = std::uint32_t(6 + 16 * blocks.size());
    std::string data;
    for (const std::string &block : blocks) {
        // An empty block still gets an entry, with a size of 100 and an offset far beyond the end
        // of a small test file.
        const std::uint32_t size = block.empty() ? 100 : std::uint32_t(block.size());
        const std::uint32_t at = block.empty() ? 0x7FFFFF00u : offset;
        // The first half of an entry: 16 x 16, no palette count, one plane, 32 bits. Every block
        // gets the same values, whatever its data holds. The explicit length keeps the zero bytes.
        file += std::string("\x10\x10\0\0\1\0\x20\0", 8);
        // Size and offset complete the entry, four bytes each, lowest first: 100 becomes 0x64 and
        // three zeros.
        for (const std::uint32_t v : {size, at})
            for (int i = 0; i < 4; ++i)
                file += char((v >> (8 * i)) & 0xFF);
        // An empty block adds no data, so the offset of the block after it must not move.
        if (!block.empty())
            offset += size;
        data += block;
    }
    return file + data;
}

TEST_F(Graph, AnIconFileOpensWithTheImagesThatReadAndSaysHowManyWereLeftOut)
{
    // Three images: a 16 x 16 PNG, a block of random bytes, and an entry past the end of the file.
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(qRgba(20, 120, 220, 255));
    const std::string png = home.file("p.png");
    ASSERT_TRUE(picture.save(QString::fromStdString(png), "PNG"));
    // 600 bytes that are not an image, with an entry that points to them correctly, so the failure
    // lies in the content and not in the directory.
    const std::string noise = std::string("\x13\x9a\x00\x7f", 4) + std::string(596, '\x5c');
    const std::string ico = home.file("three.ico");
    test::writeFile(ico, iconFileOf({test::readFile(png), noise, ""}));
    TfrmGraph &w = make();
    // One readable image is enough for the load to succeed; the loss is reported as a warning and
    // not as an error.
    ASSERT_TRUE(w.LoadImage(ico));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("2 of the 3 images in three.ico could not be read and were left out."));
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Warning);
    // The images left out get no page, so the list has one entry and not three.
    EXPECT_EQ(w.combPage->count(), 1);
    EXPECT_EQ(w.SourceImage().width(), 16);

    // Of one whose one image is random bytes, nothing: the file named, as any picture that fails.
    test::writeFile(ico, iconFileOf({noise}));
    // The warning from the first half is still recorded, and the last check expects a single
    // message.
    dialogs.messages.clear();
    EXPECT_FALSE(w.LoadImage(ico));
    EXPECT_EQ(messageTexts(), std::vector<QString>{QString::fromStdString("The image file [" + ico +
                                                                          "] cannot be opened: The file is bad image.")});
}

} // namespace
} // namespace zelicon::convertor
