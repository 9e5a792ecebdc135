// The Create icons dialogs offscreen: creation, the filter, deleting, saving icon files (icotool as the
// oracle), the folder history, errors, a hostile page title, adding to a library (wrestool as the oracle)
// and stopping the work from the progress dialog. The images are Adwaita PNGs and JPG, GIF and BMP files
// made by ImageMagick; messages and the folder dialog are answered by the scripted hook, and the data
// folder is a scratch ZELICON_HOME.

#include "netpick/harvest/CreateIconsRules.h"
#include "netpick/harvest/IconMaker.h"
#include "netpick/fImpWebPage.h"
#include "netpick/fSaveIcons.h"
#include "netpick/views/uImageListView.h"
#include "netpick/views/uImgFileList.h"

#include "core/config/uConf.h"
#include "core/formats/uIconIO.h"
#include "core/icon/uIcon.h"
#include "core/icon/uIconList.h"
#include "core/library/LibraryListFile.h"
#include "core/library/uICL.h"
#include "core/app/IdleUpdater.h"

#include "ScopedOverrides.h"
#include "ScriptedDialogHook.h"
#include "IcoFile.h"
#include "TestSupport.h"
#include "WrestoolGroups.h"
#include "WidgetTest.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace zelicon::netpick {
namespace {

namespace fs = std::filesystem;
using test::ScratchFolder;

// Root of the installed icon theme. The tests only read from it; one that spoils or deletes its
// input first takes copies through copiedPngs.
const char *const kAdwaita = "/usr/share/icons/Adwaita";

// The configuration is made once per program: its file lives in a data folder of its own.
const ScratchFolder &configHome()
{
    // A function-local static is built on the first call, so the folder exists whenever another
    // static's initialiser asks for it, whatever order the statics of the program are set up in.
    static ScratchFolder home;
    return home;
}
// The initialiser runs for its side effect: ZELICON_HOME is set during static initialisation,
// before a test can touch the configuration. The 1 replaces a value inherited from the shell, so a
// developer's own data folder is not used. The CreateIcons fixture later overrides the variable
// for each test with a folder of its own.
const bool kHomeSet = [] {
    setenv("ZELICON_HOME", configHome().path().c_str(), 1);
    return true;
}();

// One generated file and the facts the tests work out their expectations from. The sides are those
// asked of ImageMagick, not read back from the file.
struct Picture {
    std::string path;
    std::string ext;
    int width;
    int height;
};

// ImageMagick's JPG, GIF and BMP files, with sides on either side of the size classes' bounds, made once.
const std::vector<Picture> &madePictures()
{
    // The result is a flat list in a fixed order, format first and size second: six JPGs, six
    // GIFs, then six BMPs. The filter tests rely on that order when they compare whole lists. If
    // one conversion fails the list is empty rather than partial, which REQUIRE_PICTURES reports
    // as a failure.
    static ScratchFolder dir;
    static const std::vector<Picture> pictures = [] {
        std::vector<Picture> made;
        // Two sizes for each class. 128x128 and 60x40 are small, 129x129 and 256x200 are medium,
        // 257x257 and 100x300 are large. 100x300 is large by its height alone, so a filter that
        // looked only at the width would put it among the small ones.
        const std::pair<int, int> sizes[] = {{128, 128}, {60, 40}, {129, 129}, {256, 200}, {257, 257}, {100, 300}};
        for (const char *ext : {"jpg", "gif", "bmp"}) {
            for (const auto &[w, h] : sizes) {
                const std::string path = dir.file(std::to_string(w) + "x" + std::to_string(h) + "." + ext);
                const test::ToolResult result = test::runTool(
                    "convert", {"-size", std::to_string(w) + "x" + std::to_string(h), "gradient:red-navy", path});
                if (result.exitCode != 0)
                    return std::vector<Picture>{};
                made.push_back({path, ext, w, h});
            }
        }
        return made;
    }();
    return pictures;
}

// Returns at most count paths in name order, and fewer, or none, when the theme has not got that
// many. REQUIRE_PICTURES vouches only for three of 48x48, so a test that needs another size or
// more files has to check the number itself.
QStringList adwaitaPngs(const char *size, int count)
{
    const QDir folder(QString(kAdwaita) + "/" + size + "/places");
    QStringList files = folder.entryList({"*.png"}, QDir::Files, QDir::Name);
    // remove_if keeps the order of the names that stay, so two calls with the same size give the
    // same files at the same indexes. TheIconsAreMadeFromThePicturesTheListKept depends on this
    // when it pairs its copies with the originals.
    files.erase(std::remove_if(files.begin(), files.end(), [](const QString &f) { return f.contains("symbolic"); }),
                files.end());
    QStringList paths;
    for (int i = 0; i < count && i < files.size(); ++i)
        paths += folder.filePath(files[i]);
    return paths;
}

// A macro and not a function, because GTEST_SKIP and ASSERT_FALSE return from the function they
// stand in: inside a helper they would leave the helper and the test would run on. convert is
// asked for first, since madePictures runs it. A missing tool or theme skips the test, while a
// convert that is there but fails makes the test fail.
#define REQUIRE_PICTURES()                                                                             \
    do {                                                                                               \
        ZELICON_REQUIRE_TOOL("convert");                                                               \
        if (adwaitaPngs("48x48", 3).size() < 3)                                                        \
            GTEST_SKIP() << "adwaita-icon-theme is not installed (scripts/setup-debian.sh)";           \
        ASSERT_FALSE(madePictures().empty()) << "ImageMagick could not make the pictures";             \
    } while (0)

// Goes through GetCount and GetItem, which see only the images the filter lets through. Tests that
// mean the hidden images as well read list.Items instead.
std::vector<std::string> shownPaths(TQVImageFileList &list)
{
    std::vector<std::string> paths;
    for (int i = 0; i < list.GetCount(); ++i)
        paths.push_back(list.GetItem(i)->Path);
    return paths;
}

// Every regular file below `folder`, as paths relative to it, sorted.
std::vector<std::string> filesBelow(const std::string &folder)
{
    // Folders themselves are not listed, so a missing folder and an empty one give the same empty
    // result. Where the difference matters, the tests ask fs::exists too.
    std::vector<std::string> files;
    if (!fs::exists(folder))
        return files;
    for (const auto &entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(fs::relative(entry.path(), folder).string());
    std::sort(files.begin(), files.end());
    return files;
}

// Picks the two combo boxes' entries as a user would.
void chooseFilterOn(TfrmImpWebPage &w, int type, int size)
{
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is sent by hand. The indexes follow the boxes' entries: type 1 is JPG, 2 GIF, 3
    // BMP, 4 PNG; size 1 is Small, 2 Medium, 3 Large; 0 means no limit. Type 2 with size 3
    // therefore asks for large GIFs. Between the two signals the new type is paired with the old
    // size.
    w.combType->setCurrentIndex(type);
    emit w.combType->activated(type);
    w.combSize->setCurrentIndex(size);
    emit w.combSize->activated(size);
}

// Fixture for the dialog tests. The order of the members matters: homeSet needs the path of home,
// and hookInstalled needs dialogs. The form comes last because it points at list, and members are
// destroyed in reverse order, so the form goes before the images it shows.
class CreateIcons : public ::testing::Test {
protected:
    ScratchFolder home;
    test::ScopedEnv homeSet {"ZELICON_HOME", home.path().c_str()};
    test::ScriptedDialogHook dialogs;
    ScopedDialogHook hookInstalled {dialogs};
    TQVImageFileList list;
    std::unique_ptr<TfrmImpWebPage> form;

    // Every suite built on this fixture names the same file in configHome, not in the test's own
    // home. The configuration thus outlives a single test, which is why SetUp has to clean it.
    static void SetUpTestSuite() { IconIO().Init(configHome().file("Netpick.ini")); }

    void SetUp() override
    {
        // Clears what an earlier test may have left in the shared configuration: the last folder,
        // the number of history entries and the entries themselves. Otherwise the folder dialog
        // would start on another test's folder, and checks that HistPath0 is empty would depend on
        // the order of the tests.
        Config().SetString(kImpNetpickSection, "HistPath", "");
        Config().SetInt(kImpNetpickSection, "HistPathCount", 0);
        for (int i = 0; i < 10; ++i)
            Config().SetString(kImpNetpickSection, "HistPath" + std::to_string(i), "");
    }

    // The file is decoded at this moment and its picture is kept in the list. What a test does to
    // the file afterwards shows in the icons only if it also calls forgetPictures.
    void add(const std::string &path, const std::string &name) { list.Add(path, name); }
    void addMade()
    {
        for (const Picture &p : madePictures())
            add(p.path, fs::path(p.path).filename().string());
    }
    // Copies of Adwaita PNGs of `size` into the scratch folder, so a test may spoil them.
    std::vector<std::string> copiedPngs(const char *size, int count)
    {
        // The numbering starts at png0.png on each call, and copy_file throws when its target
        // exists, so a test can call this only once. The stems png0, png1 and so on are also what
        // some tests expect as icon names.
        std::vector<std::string> paths;
        int n = 0;
        for (const QString &png : adwaitaPngs(size, count)) {
            const std::string path = home.file("png" + std::to_string(n++) + ".png");
            fs::copy_file(png.toStdString(), path);
            paths.push_back(path);
        }
        return paths;
    }

    // Puts a fresh dialog over the same list, replacing the one from an earlier call, so a test
    // can go through several cases with the same images. The idle update is run by hand so that
    // the enabled state of the actions is right before the test looks at it.
    TfrmImpWebPage &open(const QString &title = "Page")
    {
        form = std::make_unique<TfrmImpWebPage>();
        form->SetImages(title, list);
        form->show();
        idleUpdater().updateNow();
        return *form;
    }

    // Answers the folder dialog with `folder` typed into its box (or Cancel), then runs Save to the end.
    void save(const QString &folder, bool cancel = false)
    {
        // When the folder dialog is cancelled or the save is refused at once, nothing is being
        // made and the wait ends immediately. A failed ASSERT here leaves only this helper; the
        // test itself goes on to its own checks.
        startSave(folder, cancel);
        ASSERT_TRUE(test::waitUntil([this] { return !form->IsMaking(); }));
    }
    // Save up to the start of its work: the folder dialog answered as save does it.
    void startSave(const QString &folder, bool cancel = false)
    {
        // The answer has to be arranged before the action runs, because the modal dialog holds up
        // the call until it is closed. folder and cancel are captured by value, so the handler
        // does not depend on the arguments still being there.
        test::onNextModal([folder, cancel](QWidget *modal) {
            auto *dialog = qobject_cast<TfrmSaveIcons *>(modal);
            ASSERT_NE(dialog, nullptr);
            if (cancel) {
                dialog->btnCancel->click();
                return;
            }
            dialog->editPath->setText(folder);
            // The Create button is enabled or disabled in the idle update, from the text in the
            // box. Without this call the click could meet a state worked out from the earlier
            // text, and a disabled button ignores click.
            idleUpdater().updateNow();
            dialog->btnCreate->click();
        });
        form->atExtract_IconsExecute();
    }
    void addToLibrary(const std::string &library)
    {
        // Goes straight to the form's method, past the menu of libraries, so that a test can also
        // name a file the menu might not offer.
        form->AddToLibrary(QString::fromStdString(library));
        ASSERT_TRUE(test::waitUntil([this] { return !form->IsMaking(); }));
    }

    // The cell counts the shown images, not the whole list: under the BMP filter, cell 0 is the
    // first BMP.
    void select(int cell) { list.SetSelected(cell, true); }
    // As when the picture budget of a load was spent: the icons are made by decoding the files again.
    void forgetPictures()
    {
        // Walks Items and not the shown images, so pictures hidden by a filter are dropped as
        // well. The files must still be readable afterwards for icons to come out.
        for (const auto &item : list.Items)
            item->Picture = TBitmap();
    }
    void chooseFilter(int type, int size) { chooseFilterOn(*form, type, size); }

    std::vector<QString> messageTexts() const { return dialogs.messageTexts(); }
    // The dialog is still up for another try.
    bool staysOpen() const { return form->isVisible() && form->result() != QDialog::Accepted; }
};

TEST_F(CreateIcons, CreationShowsTheWindowsTextsWithTheFilterOffAndTheGridAnimating)
{
    REQUIRE_PICTURES();
    addMade();
    list.SetFilter(true, "GIF", 0, 0);  // left by an earlier showing
    // Counted from Items, since the GIF filter set just above hides part of the list from
    // GetCount.
    const int all = int(list.Items.size());

    // The second round starts from what the first one left behind: the handler switches on GIF and
    // Large just before it cancels. The same checks passing again shows that a showing does not
    // inherit the filter of the one before.
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        // The checks run inside the handler because ShowImpWebPage returns only once the dialog is
        // closed. The click on Cancel at the end is what lets it return, and with false.
        test::onNextModal([&](QWidget *modal) {
            auto *w = qobject_cast<TfrmImpWebPage *>(modal);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->windowTitle(), "Create icons -- Zel Netpick Extractor");
            // The dialog's given sizes, grown to what the captions need in the font on screen.
            EXPECT_EQ(w->minimumSize(), QSize(500, 288).expandedTo(w->minimumSizeHint()));
            EXPECT_EQ(w->size(), QSize(500, 370).expandedTo(w->minimumSize()));
            EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
            EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
            EXPECT_EQ(w->Panel1->text(), "Image type:");
            EXPECT_EQ(w->Panel2->text(), "Image size:");
            const auto entries = [](QComboBox *box) {
                QStringList texts;
                for (int i = 0; i < box->count(); ++i)
                    texts += box->itemText(i);
                return texts;
            };
            EXPECT_EQ(entries(w->combType), QStringList({"All Formats", "JPG", "GIF", "BMP", "PNG"}));
            EXPECT_EQ(entries(w->combSize), QStringList({"All Sizes", "Small", "Medium", "Large"}));
            EXPECT_EQ(w->combType->currentIndex(), 0);
            EXPECT_EQ(w->combSize->currentIndex(), 0);
            EXPECT_EQ(w->btnExtract->text(), "Create Icons && Save to &Icon Files >>");
            EXPECT_EQ(w->btnAddLibs->text(), "Create Icons && Add to Icon &Library >>");
            EXPECT_EQ(w->btnCancel->text(), "&Cancel");
            EXPECT_EQ(w->atDelete->text(), "&Delete");
            EXPECT_EQ(w->atDelete->shortcut(), QKeySequence(Qt::Key_Delete));
            EXPECT_EQ(w->atSelectAll->text(), "Select &All");
            EXPECT_EQ(w->atSelectAll->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
            // Compares the whole list of actions, so an added entry or a changed order fails as
            // well as a missing one.
            EXPECT_EQ(w->PopupMenu1->actions(), QList<QAction *>({w->atDelete, w->atSelectAll}));
            // The buttons' given widths, grown where a caption needs more, so every caption shows whole.
            for (QPushButton *button : {w->btnExtract, w->btnAddLibs, w->btnCancel}) {
                EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
            }
            EXPECT_GE(w->btnExtract->width(), 185);
            EXPECT_GE(w->btnAddLibs->width(), 185);
            EXPECT_GE(w->btnCancel->width(), 75);
            EXPECT_EQ(w->paneButtons->height(), 35);
            EXPECT_EQ(w->PageTitle, "Title");
            EXPECT_EQ(w->Images, &list);
            EXPECT_EQ(w->Grid->Source(), &list);
            EXPECT_TRUE(w->Grid->IsAnimate());
            EXPECT_EQ(w->Grid->BackColor(), QColor(0x80, 0x80, 0x80));
            EXPECT_EQ(w->Grid->parentWidget(), w->paneIcons);
            EXPECT_FALSE(list.FilterActive) << "a new showing shows every image";
            EXPECT_EQ(list.GetCount(), all);
            chooseFilterOn(*w, 2, 3);
            EXPECT_TRUE(list.FilterActive);
            w->btnCancel->click();
        });
        EXPECT_FALSE(ShowImpWebPage("Title", list));
    }
}

TEST_F(CreateIcons, TheFolderDialogStartsOnTheDataFolderWithoutHistory)
{
    TfrmSaveIcons dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Create icons && Save to Icon Files");
    // A group box treats & as a mnemonic mark and draws && as one ampersand, so these four are
    // seen as two. A window title is taken literally, so its two ampersands look the same on
    // screen.
    EXPECT_EQ(dialog.GroupBox1->title(), "Create Icons &&&& Save to Icon Files ");
    EXPECT_EQ(dialog.size(), QSize(386, 228));
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(dialog.btnCreate->text(), "&Create");
    EXPECT_TRUE(dialog.btnCreate->isDefault());
    EXPECT_EQ(dialog.btnCancel->text(), "&Cancel");
    EXPECT_EQ(dialog.editPath->text(), QString::fromStdString(home.path() + "/"));
    EXPECT_EQ(dialog.listbHist->count(), 0);

    // A path of blanks counts as empty, so Create is off. Blanks around a real path, as in the
    // next step, do not disable it. Both states appear only after an idle update.
    dialog.editPath->setText("   ");
    idleUpdater().updateNow();
    EXPECT_FALSE(dialog.btnCreate->isEnabled());
    dialog.editPath->setText(" /x ");
    idleUpdater().updateNow();
    EXPECT_TRUE(dialog.btnCreate->isEnabled());
    dialog.sbtnBrow->click();
    EXPECT_TRUE(dialogs.folderRequests.empty()) << "the browse button does nothing";
}

TEST_F(CreateIcons, TheFolderDialogLoadsTheHistoryTrimmedAndOnceEachExactly)
{
    // Five stored entries come down to three. The first is trimmed to /out/a, which makes the
    // third a duplicate; the fourth is empty and dropped; /out/A stays, because the comparison
    // respects case as Linux paths do.
    Config().SetInt(kImpNetpickSection, "HistPathCount", 5);
    const char *stored[] = {" /out/a ", "/out/b", "/out/a", "", "/out/A"};
    for (int i = 0; i < 5; ++i)
        Config().SetString(kImpNetpickSection, "HistPath" + std::to_string(i), stored[i]);
    {
        TfrmSaveIcons dialog(nullptr);
        EXPECT_EQ(dialog.History(), QStringList({"/out/a", "/out/b", "/out/A"}));
        EXPECT_EQ(dialog.editPath->text(), "/out/a") << "no last folder: the first entry";
        dialog.listbHist->setCurrentRow(2);
        dialog.listbHistClick();
        EXPECT_EQ(dialog.editPath->text(), "/out/A");
    }
    // With a last folder stored, the box starts on it, trimmed, and not on the first history entry
    // as the dialog above did.
    Config().SetString(kImpNetpickSection, "HistPath", " /out/last ");
    TfrmSaveIcons dialog(nullptr);
    EXPECT_EQ(dialog.editPath->text(), "/out/last");
    dialog.listbHist->setCurrentRow(1);
    // A single click only fills the box; a double click also confirms the dialog. Row 1 is /out/b,
    // and that is what gets stored as the last folder, replacing /out/last.
    dialog.listbHistDblClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Config().GetString(kImpNetpickSection, "HistPath"), "/out/b");
}

TEST_F(CreateIcons, GifLargeShowsTheLargeGifsAndTheFirstEntriesSwitchTheFilterOff)
{
    REQUIRE_PICTURES();
    addMade();
    // These PNGs are small, 48 pixels a side, so they must be missing from both filtered lists
    // below. They do count in the total that has to come back when the filter is switched off.
    for (const std::string &png : copiedPngs("48x48", 2))
        add(png, "png");
    open();
    const int all = list.GetCount();

    chooseFilter(2, 3);
    // The expected list is worked out from the sides of the pictures and not from the filter's own
    // code. One side of 257 or more is enough, which leaves 257x257 and 100x300; the count of 2
    // guards against comparing two empty lists.
    std::vector<std::string> largeGifs;
    for (const Picture &p : madePictures())
        if (p.ext == "gif" && (p.width >= 257 || p.height >= 257))
            largeGifs.push_back(p.path);
    ASSERT_EQ(largeGifs.size(), 2u);
    EXPECT_EQ(shownPaths(list), largeGifs);

    // The other half of the filter: any format, medium size. A medium picture has no side above
    // 256 and at least one of 129 or more, so 129x129 and 256x200 match in each of the three
    // formats, six in all.
    chooseFilter(0, 2);
    std::vector<std::string> medium;
    for (const Picture &p : madePictures())
        if (p.width <= 256 && p.height <= 256 && (p.width >= 129 || p.height >= 129))
            medium.push_back(p.path);
    EXPECT_EQ(shownPaths(list), medium);

    chooseFilter(0, 0);
    EXPECT_FALSE(list.FilterActive);
    EXPECT_EQ(list.GetCount(), all);
}

TEST_F(CreateIcons, SelectAllUnderAFilterSelectsHiddenImagesAndAFilterChangeClearsThem)
{
    REQUIRE_PICTURES();
    addMade();
    open();
    chooseFilter(1, 0);
    form->atSelectAll->trigger();
    // Looks at Items because the GIFs and BMPs are hidden by the JPG filter at this point, and the
    // rule under test is that Select All reaches them too.
    EXPECT_TRUE(std::all_of(list.Items.begin(), list.Items.end(), [](const auto &i) { return i->Selected; }));
    // Only the size changes here, and that is enough to clear the selection, on hidden images as
    // well. Otherwise images selected while out of sight could stay selected under a filter that
    // no longer matches them.
    chooseFilter(1, 1);
    EXPECT_TRUE(std::none_of(list.Items.begin(), list.Items.end(), [](const auto &i) { return i->Selected; }));
    EXPECT_EQ(list.SelectedCount, 0);
}

TEST_F(CreateIcons, CtrlClickedCellsLeaveTheListOnDelete)
{
    REQUIRE_PICTURES();
    addMade();
    TfrmImpWebPage &w = open();
    // Key presses reach the grid and the shortcuts of its actions only in an active window with
    // the right focus, so the test stops here if the window does not become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_FALSE(w.atDelete->isEnabled()) << "nothing is selected";

    const std::vector<std::string> before = shownPaths(list);
    // Works out the columns from the grid's width less the scroll bar, so the clicks land in the
    // right cells whatever width the dialog grew to in the font on screen.
    const int extent = w.Grid->findChild<QScrollBar *>()->sizeHint().width();
    const int columns = (w.Grid->width() - extent) / kImageCellWidth;
    ASSERT_GE(columns, 2);
    // Turns a cell number into the middle of that cell, counting row by row. With 4 columns, cell
    // 4 is column 0 of row 1, so the point is half a cell from the left and one and a half cells
    // from the top.
    const auto centre = [columns](int cell) {
        return QPoint(cell % columns * kImageCellWidth + kImageCellWidth / 2,
                      cell / columns * kImageCellHeight + kImageCellHeight / 2);
    };
    QTest::mouseClick(w.Grid, Qt::LeftButton, Qt::ControlModifier, centre(1));
    QTest::mouseClick(w.Grid, Qt::LeftButton, Qt::ControlModifier, centre(4));
    ASSERT_EQ(list.SelectedCount, 2);
    // The Delete action follows the selection only through the idle update, and its shortcut does
    // nothing while the action is disabled. The update therefore has to come before the key press.
    idleUpdater().updateNow();
    EXPECT_TRUE(w.atDelete->isEnabled());
    ASSERT_TRUE(w.Grid->hasFocus());
    QTest::keyClick(w.Grid, Qt::Key_Delete);

    std::vector<std::string> expected = before;
    // The higher index goes first. Erasing cell 1 first would move the later entries down by one,
    // and index 4 would then take out the wrong image.
    expected.erase(expected.begin() + 4);
    expected.erase(expected.begin() + 1);
    EXPECT_EQ(shownPaths(list), expected);
    EXPECT_EQ(list.SelectedCount, 0);
    idleUpdater().updateNow();
    EXPECT_FALSE(w.atDelete->isEnabled());

    QTest::keyClick(w.Grid, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(list.SelectedCount, list.GetCount()) << "Ctrl+A while the grid has the focus";
}

TEST_F(CreateIcons, DeleteUnderAFilterRemovesTheSelectedShownImagesOnly)
{
    REQUIRE_PICTURES();
    addMade();
    open();
    chooseFilter(3, 0);  // BMP
    const std::vector<std::string> bmps = shownPaths(list);
    ASSERT_EQ(bmps.size(), 6u);
    const std::size_t all = list.Items.size();
    // Selects the first and the last of the six BMPs by their shown positions. If Delete took
    // these as positions in the whole list, it would remove JPGs, which come first there, and the
    // IndexOf checks would fail.
    select(0);
    select(5);
    idleUpdater().updateNow();
    form->atDelete->trigger();
    EXPECT_EQ(list.Items.size(), all - 2);
    EXPECT_EQ(list.IndexOf(bmps[0]), -1);
    EXPECT_EQ(list.IndexOf(bmps[5]), -1);
    // The end of the range is exclusive, so this is bmps[1] to bmps[4]: the four that were not
    // selected, in their old order.
    EXPECT_EQ(shownPaths(list), std::vector<std::string>(bmps.begin() + 1, bmps.begin() + 5));
    EXPECT_TRUE(list.FilterActive) << "the filter stays";
}

// icotool's listing of an .ico file: one line per image.
std::vector<std::string> icoListing(const std::string &file)
{
    // Blank lines are dropped, so the number of lines can be used as the number of images in the
    // icon.
    const test::ToolResult result = test::runTool("icotool", {"-l", file});
    std::vector<std::string> lines;
    std::istringstream in(result.output);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// The first pixel where two images differ once premultiplied (a fully transparent pixel has no colour).
std::string firstDifference(const QImage &got, const QImage &want)
{
    // An empty result means the images are equal, so a test compares with "" and a failure prints
    // where they part. The sizes have to be compared first, because the loops below read both
    // images within the bounds of the first.
    if (got.size() != want.size())
        return "size " + std::to_string(got.width()) + "x" + std::to_string(got.height());
    const QImage a = got.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = want.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
    return {};
}

TEST_F(CreateIcons, SaveWritesOneIcoPerDecodableImageIntoTheTrimmedFolder)
{
    REQUIRE_PICTURES();
    ZELICON_REQUIRE_TOOL("icotool");
    const std::vector<std::string> pngs = copiedPngs("48x48", 3);
    const char *names[] = {"alpha", "beta", "gamma"};
    for (int i = 0; i < 3; ++i)
        add(pngs[std::size_t(i)], names[i]);
    // The order matters. The files had to be intact for add, the kept pictures must go so that
    // icons are made from the files, and only then is the second file spoiled. The image named
    // beta is still in the list but no longer decodes, which leaves two icons of three.
    forgetPictures();
    test::writeFile(pngs[1], "junk, no picture");
    open();

    // A real message box runs an event loop for a while.
    bool progressUpDuringMessage = false;
    // The hook normally answers at once, which would give a progress dialog with a delayed showing
    // no chance to appear. Running events for 400 ms makes such a late showing visible to the
    // check that follows.
    dialogs.onMessage = [&](const MessageRequest &) {
        QEventLoop loop;
        QTimer::singleShot(400, &loop, &QEventLoop::quit);
        loop.exec();
        const QList<QProgressDialog *> progress = form->findChildren<QProgressDialog *>();
        progressUpDuringMessage =
            std::any_of(progress.begin(), progress.end(), [](QProgressDialog *p) { return p->isVisible(); });
    };
    const std::string folder = home.file("new icons");
    save(QString::fromStdString("  " + folder + " "));
    EXPECT_EQ(messageTexts(), std::vector<QString>{"2 icons have exported"});
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Information);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    ASSERT_EQ(filesBelow(folder), (std::vector<std::string>{"alpha.ico", "gamma.ico"}));
    EXPECT_FALSE(progressUpDuringMessage) << "a progress dialog that was not up when the work ended stays down";

    for (const auto &[ico, png] : {std::pair{"alpha", pngs[0]}, std::pair{"gamma", pngs[2]}}) {
        SCOPED_TRACE(ico);
        const std::string file = folder + "/" + ico + ".ico";
        const std::vector<std::string> images = icoListing(file);
        ASSERT_EQ(images.size(), 1u);
        EXPECT_NE(images[0].find("--width=48 --height=48 --bit-depth=32"), std::string::npos) << images[0];
        const std::string out = home.file(std::string("x-") + ico);
        fs::create_directories(out);
        // icotool unpacks the icon into a folder of its own, made beforehand, so the single file
        // found there must be this icon's image. Its pixels are then compared with the PNG the
        // icon came from, which shows that alpha survives as well.
        ASSERT_EQ(test::runTool("icotool", {"-x", "-o", out, file}).exitCode, 0);
        const std::vector<std::string> extracted = filesBelow(out);
        ASSERT_EQ(extracted.size(), 1u);
        EXPECT_EQ(firstDifference(QImage(QString::fromStdString(out + "/" + extracted[0])),
                                  QImage(QString::fromStdString(png))),
                  "");
    }

    // The folder, trimmed, is the top of the history the next time and in HistPath0.
    EXPECT_EQ(Config().GetString(kImpNetpickSection, "HistPath0"), folder);
    EXPECT_EQ(Config().GetString(kImpNetpickSection, "HistPath"), folder);
    TfrmSaveIcons again(nullptr);
    ASSERT_FALSE(again.History().isEmpty());
    EXPECT_EQ(again.History().constFirst(), QString::fromStdString(folder));
}

// Each image is decoded once, when it is listed: its icon is made from the picture the list kept, so the
// icons come out as they would from the files even once the files are gone.
TEST_F(CreateIcons, TheIconsAreMadeFromThePicturesTheListKept)
{
    REQUIRE_PICTURES();
    ZELICON_REQUIRE_TOOL("icotool");
    const std::vector<std::string> pngs = copiedPngs("48x48", 3);
    const QStringList originals = adwaitaPngs("48x48", 3);
    for (const std::string &png : pngs)
        add(png, fs::path(png).stem().string());
    // The copies are deleted after add has decoded them and before the dialog opens. An icon that
    // needed its file again would be skipped and the count in the message would fall below three.
    for (const std::string &png : pngs)
        fs::remove(png);
    open();
    const std::string folder = home.file("kept");
    save(QString::fromStdString(folder));
    EXPECT_EQ(messageTexts(), std::vector<QString>{"3 icons have exported"});
    ASSERT_EQ(filesBelow(folder), (std::vector<std::string>{"png0.ico", "png1.ico", "png2.ico"}));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::string out = home.file("x" + std::to_string(i));
        fs::create_directories(out);
        ASSERT_EQ(test::runTool("icotool", {"-x", "-o", out, folder + "/png" + std::to_string(i) + ".ico"}).exitCode, 0);
        const std::vector<std::string> extracted = filesBelow(out);
        ASSERT_EQ(extracted.size(), 1u);
        // Compared with the theme's own files, since the copies are gone. The order of both lists
        // is the same, so png0 belongs to originals[0].
        EXPECT_EQ(firstDifference(QImage(QString::fromStdString(out + "/" + extracted[0])), QImage(originals[i])), "");
    }
}

TEST_F(CreateIcons, ALeadingTildeSavesBelowTheHomeFolder)
{
    REQUIRE_PICTURES();
    ScratchFolder userHome;
    test::ScopedEnv setHome("HOME", userHome.path().c_str());
    add(copiedPngs("48x48", 1)[0], "one");
    open();
    const QString working = QDir::currentPath();
    // The working folder is moved into the scratch folder so that, if the tilde were taken
    // literally, the folder named ~ would turn up where the last check looks. It is put back
    // straight after the save because it belongs to the whole process and later tests share it.
    QDir::setCurrent(QString::fromStdString(home.path()));
    save(QStringLiteral("~/tilde_icons"));
    QDir::setCurrent(working);
    EXPECT_EQ(messageTexts(), std::vector<QString>{"1 icons have exported"});
    EXPECT_EQ(filesBelow(userHome.file("tilde_icons")), std::vector<std::string>{"one.ico"});
    EXPECT_FALSE(fs::exists(home.file("~"))) << "no folder named \"~\" in the working folder";
}

TEST_F(CreateIcons, AFolderAlreadyInTheHistoryDoesNotMove)
{
    REQUIRE_PICTURES();
    const std::string first = home.file("first"), second = home.file("second");
    Config().SetInt(kImpNetpickSection, "HistPathCount", 2);
    Config().SetString(kImpNetpickSection, "HistPath0", first);
    Config().SetString(kImpNetpickSection, "HistPath1", second);
    add(copiedPngs("48x48", 1)[0], "one");
    open();
    save(QString::fromStdString(second));
    EXPECT_EQ(messageTexts(), std::vector<QString>{"1 icons have exported"});
    // Two things are kept apart here. The order of the history is unchanged, with second still
    // below first, while the box starts on second because the last confirmed folder is stored on
    // its own under HistPath.
    TfrmSaveIcons again(nullptr);
    EXPECT_EQ(again.History(), QStringList({QString::fromStdString(first), QString::fromStdString(second)}));
    EXPECT_EQ(again.editPath->text(), QString::fromStdString(second)) << "the last folder confirmed";
}

TEST_F(CreateIcons, CancelInTheFolderDialogWritesNothing)
{
    REQUIRE_PICTURES();
    add(copiedPngs("48x48", 1)[0], "one");
    open();
    // Taken after open, so the comparison shows only what the save itself would have written,
    // anywhere below the scratch folder.
    const auto before = filesBelow(home.path());
    save({}, true);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(filesBelow(home.path()), before);
    EXPECT_TRUE(staysOpen());
}

// Six icons that cannot be saved give one message for all of them, naming the folder, the reason and how
// many were not saved.
TEST_F(CreateIcons, IconsThatCannotBeSavedGiveOneMessageForTheBatch)
{
    REQUIRE_PICTURES();
    // A regular file stands where a parent folder is needed, so making the folder fails with "Not
    // a directory". Unlike removed write permission, this also stops a test run as root.
    const std::string blocker = home.file("a file");
    test::writeFile(blocker, "x");
    const std::string folder = blocker + "/icons";
    const std::vector<std::string> pngs = copiedPngs("48x48", 6);
    ASSERT_EQ(pngs.size(), 6u);
    for (int i = 0; i < 6; ++i)
        add(pngs[std::size_t(i)], "icon" + std::to_string(i + 1));
    open();
    save(QString::fromStdString(folder));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Error);
    // The reason and path quoted are those of the first icon, icon1.ico, while the count covers
    // the whole batch.
    EXPECT_EQ(dialogs.messages[0].text.toStdString(),
              "6 of 6 icons were not saved in " + folder + ":\nError Opening File for Writing\nCannot save \"" + folder
                  + "/icon1.ico\": Not a directory");
    EXPECT_TRUE(staysOpen());
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(Config().GetString(kImpNetpickSection, "HistPath0"), "") << "no failed folder is recorded";
}

TEST_F(CreateIcons, ErrorsAreShownAndTheDialogStaysOpen)
{
    REQUIRE_PICTURES();
    const std::vector<std::string> pngs = copiedPngs("48x48", 2);
    struct Case {
        const char *fault;
        std::function<void()> prepare;
        QString text;
    };
    // The order counts, because both cases work on the same list and files. The first only hides
    // the images: the list holds PNGs and the filter asks for JPG. The second overwrites the files
    // for good, so nothing that needs them can follow it.
    const Case cases[] = {
        {"no image is shown", [&] { chooseFilter(1, 0); }, "No images"},
        {"no image decodes any more",
         [&] {
             // Both steps are needed. With the kept pictures still in the list, the icons would be
             // made without looking at the spoiled files and the save would succeed.
             forgetPictures();
             for (const auto &p : pngs)
                 test::writeFile(p, "junk");
         },
         "Cannot find any icons"},
    };
    for (const std::string &png : pngs)
        add(png, fs::path(png).stem().string());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        dialogs.messages.clear();
        // A new dialog starts with the filter off. The second case relies on it: under the JPG
        // filter left by the first, the answer would again be "No images".
        open();
        c.prepare();
        save(QString::fromStdString(home.file("out")));
        EXPECT_EQ(messageTexts(), std::vector<QString>{c.text});
        EXPECT_EQ(dialogs.messages.back().kind, MessageKind::Error);
        EXPECT_TRUE(staysOpen());
        EXPECT_FALSE(fs::exists(home.file("out")));
    }
    EXPECT_EQ(Config().GetString(kImpNetpickSection, "HistPath0"), "") << "no failed folder is recorded";
}

TEST_F(CreateIcons, AHostileTitleAndNamesStayInsideTheChosenFolder)
{
    REQUIRE_PICTURES();
    const std::vector<std::string> pngs = copiedPngs("48x48", 3);
    // Two equal names and one that means the parent folder. Three files must still come out, so
    // the second icon may not overwrite the first, and ".." has to become a usable file name.
    add(pngs[0], "图片");
    add(pngs[1], "图片");
    add(pngs[2], "..");
    open("../../x");
    // The folder lies two levels below home on purpose. A title of ../../x applied to
    // home/deep/inside would lead to home/x, which is still inside the scratch folder, where the
    // search further down would find the stray icons.
    const std::string folder = home.file("deep/inside");
    save(QString::fromStdString(folder));
    EXPECT_EQ(messageTexts(), std::vector<QString>{"3 icons have exported"});
    const std::vector<std::string> written = filesBelow(folder);
    EXPECT_EQ(written.size(), 3u);
    for (const std::string &file : written)
        EXPECT_EQ(file.find('/'), std::string::npos) << file;
    const std::vector<std::string> everything = filesBelow(home.path());
    // Counts the icon files below the whole scratch folder. Three were found in the chosen folder,
    // so a total of three means none was written beside it.
    EXPECT_EQ(std::count_if(everything.begin(), everything.end(),
                            [](const std::string &f) { return f.ends_with(".ico"); }),
              3);
}

// Adds the library files to the dialog fixture. SetUp only fixes the paths; a test that needs the
// files calls makeLibraries, and the file behind missing is never created.
class CreateIconsLibrary : public CreateIcons {
protected:
    std::string library;
    std::string dll;
    std::string missing;
    std::string original;

    void SetUp() override
    {
        // The base SetUp must be called by hand, as overriding it would otherwise leave the shared
        // history uncleared.
        CreateIcons::SetUp();
        library = home.file("Games.icl");
        dll = home.file("Other.dll");
        missing = home.file("gone.icl");
        original = home.file("original.icl");
    }

    // A 3-icon library with the catalogue "\Games", a .dll copy of it, and the list file naming those and
    // a library that is not there.
    void makeLibraries()
    {
        TQVIconList icons;
        const QStringList pngs = adwaitaPngs("32x32", 3);
        ASSERT_EQ(pngs.size(), 3);
        for (int i = 0; i < 3; ++i)
            icons.Add(makeIconFromFile(pngs[i].toStdString(), "Icon " + std::to_string(i)));
        TQVIcl writer;
        writer.Catalogue = "\\Games";
        ASSERT_TRUE(writer.SaveToFile(library, icons)) << writer.LastError;
        // An untouched copy, so that a test can later compare the changed library with what it
        // held at the start.
        fs::copy_file(library, original);
        fs::copy_file(library, dll);

        // This writer hides the fixture's image list, also called list, until the end of the
        // method.
        LibraryListWriter list(4);
        list.folderStart("Libraries", 0);
        list.libraries(3);
        list.library(library, 3, 0);
        list.library(dll, 3, 0);
        list.library(missing, 3, 0);
        const Bytes bytes = list.take();
        // Written into the scratch folder that ZELICON_HOME names during the test, so the dialog
        // finds this list of libraries and not one of the user's.
        test::writeFile(home.file(kLibraryListFile),
                        std::string(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
    }
};

TEST_F(CreateIconsLibrary, TheMenuEntryAppendsTheShownImagesAfterTheLibrarysIcons)
{
    REQUIRE_PICTURES();
    ZELICON_REQUIRE_TOOL("wrestool");
    makeLibraries();
    for (const std::string &png : copiedPngs("48x48", 2))
        add(png, fs::path(png).stem().string());
    TfrmImpWebPage &w = open();
    w.atExtract_Library->trigger();
    const QList<QAction *> entries = w.pmLibs->actions();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_FALSE(entries[0]->icon().isNull());
    const auto entry = std::find_if(entries.begin(), entries.end(), [](QAction *a) { return a->text() == "Games"; });
    ASSERT_NE(entry, entries.end());
    // The popup opened by the action is still on screen. It is closed first and the entry then
    // triggered directly, which stands in for a click on it.
    w.pmLibs->hide();
    (*entry)->trigger();
    ASSERT_TRUE(test::waitUntil([&] { return !w.IsMaking(); }));

    EXPECT_EQ(messageTexts(),
              std::vector<QString>{QString::fromStdString("2 icons have created and save to icon library [" + library + "]")});
    EXPECT_EQ(dialogs.messages.back().kind, MessageKind::Information);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // Three icons were there and two were added. The first three groups are then compared byte for
    // byte with the saved copy, which shows that the old icons were neither re-encoded nor moved.
    ASSERT_EQ(test::wrestoolIconGroups(library).size(), 5u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(test::wrestoolIconGroupBytes(library, i), test::wrestoolIconGroupBytes(original, i)) << i;
    TQVIcl reader;
    TQVIconList now;
    int count = 0;
    ASSERT_TRUE(reader.LoadFromFile(library, now, count));
    EXPECT_EQ(reader.Catalogue, "\\Games");
    ASSERT_EQ(now.Count(), 5);
    // The new icons follow the old ones in the order of the page, and carry the names the images
    // were added under: the stems of the copied files.
    EXPECT_EQ(now.Icon(3)->Name(), "png0");
    EXPECT_EQ(now.Icon(4)->Name(), "png1");
}

TEST_F(CreateIconsLibrary, AFailedLibraryIsLeftAsItWasAndTheDialogStaysOpen)
{
    REQUIRE_PICTURES();
    makeLibraries();
    TQVIcl reader;
    TQVIconList none;
    int count = 0;
    // Loading the missing library here gives the text that the dialog should show for it. The
    // expectation is taken from the reader's LastError, so it does not depend on how the system
    // words the reason.
    ASSERT_FALSE(reader.LoadFromFile(missing, none, count));
    const std::string dllBytes = test::readFile(dll);

    struct Case {
        const char *fault;
        // Points at the fixture's path, so the loop can pass it on without a copy in the table.
        std::string *path;
        QString text;
    };
    const Case cases[] = {
        {"a library that is gone", &missing, QString::fromStdString(reader.LastError)},
        {"a .dll is no icon library", &dll, QString::fromStdString("The file [" + dll + "] is not an icon library.")},
    };
    add(copiedPngs("48x48", 1)[0], "one");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        dialogs.messages.clear();
        open();
        addToLibrary(*c.path);
        EXPECT_EQ(messageTexts(), std::vector<QString>{c.text});
        EXPECT_EQ(dialogs.messages.back().kind, MessageKind::Error);
        EXPECT_TRUE(staysOpen());
    }
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_EQ(test::readFile(dll), dllBytes);

    SCOPED_TRACE("no image shown");
    dialogs.messages.clear();
    // Uses the dialog left open by the last case. The list holds only a PNG, so the JPG filter
    // leaves nothing to add, and the library, valid this time, must keep its bytes.
    chooseFilter(1, 0);
    addToLibrary(library);
    EXPECT_EQ(messageTexts(), std::vector<QString>{"No images"});
    EXPECT_EQ(test::readFile(library), test::readFile(original));
}

TEST_F(CreateIcons, CancelInTheProgressDialogWritesNothingAndTheDialogStaysOpen)
{
    REQUIRE_PICTURES();
    // Small pictures load quickly; big ones then take their place, so making icons takes a while.
    const std::string big = home.file("big.jpg");
    ASSERT_EQ(test::runTool("convert", {"-size", "3000x2000", "plasma:", "-seed", "7", big}).exitCode, 0);
    const std::string small = madePictures().front().path;
    std::vector<std::string> paths;
    for (int i = 0; i < 40; ++i) {
        const std::string path = home.file("p" + std::to_string(i) + ".jpg");
        fs::copy_file(small, path);
        add(path, "p" + std::to_string(i));
        paths.push_back(path);
    }
    // The list holds 40 quickly loaded small pictures. Once these are forgotten and the files
    // replaced, each icon means decoding a 3000x2000 JPG, which gives the progress dialog time to
    // come up and be cancelled.
    forgetPictures();
    for (const std::string &path : paths)
        fs::copy_file(big, path, fs::copy_options::overwrite_existing);
    open();
    const std::string folder = home.file("out");
    test::onNextModal([folder](QWidget *modal) {
        auto *dialog = qobject_cast<TfrmSaveIcons *>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->editPath->setText(QString::fromStdString(folder));
        dialog->btnCreate->click();
    });
    form->atExtract_IconsExecute();
    ASSERT_TRUE(form->IsMaking());
    QProgressDialog *progress = nullptr;
    // The wait also ends when the work is over, so a machine that is too fast fails at the next
    // assertion with a clear message and not after a long timeout.
    ASSERT_TRUE(test::waitUntil([&] {
        progress = form->findChild<QProgressDialog *>();
        return !form->IsMaking() || (progress && progress->isVisible());
    }));
    ASSERT_TRUE(form->IsMaking()) << "the icons were made before the progress dialog came up";
    const QList<QPushButton *> buttons = progress->findChildren<QPushButton *>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), "&Cancel");
    buttons[0]->click();
    // Checked without waiting: the click itself has to end the work as far as the form is
    // concerned.
    EXPECT_FALSE(form->IsMaking());
    // Leaves time for results that were still under way when Cancel was clicked. If one were still
    // acted upon, it would show as a message or as the output folder.
    QTest::qWait(300);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(staysOpen());
}

// The icon files are written beside the window: while they are, the dialog's events are served (a
// written file is seen while the save still runs) and closing the dialog waits for the last of them.
TEST_F(CreateIcons, TheWindowAnswersWhileTheIconFilesAreWritten)
{
    REQUIRE_PICTURES();
    const std::vector<std::string> pngs = copiedPngs("48x48", 1);
    ASSERT_EQ(pngs.size(), 1u);
    // The same small picture 400 times under different names, so there are many files to write and
    // the window has many chances to handle events in between.
    constexpr int kIcons = 400;
    for (int i = 0; i < kIcons; ++i) {
        const std::string path = home.file("same" + std::to_string(i) + ".png");
        fs::copy_file(pngs[0], path);
        add(path, "icon" + std::to_string(i));
    }
    open();
    const std::string folder = home.file("many");
    // Looks at the folder whenever the progress bar moves: the writer reports each file written, and its
    // reports reach the window before its end does.
    bool servedWhileWriting = false;
    bool closedWhileWriting = false;
    // Only starts the work, unlike save, so that the test can connect to the progress bar before
    // events run and the first reports arrive.
    startSave(QString::fromStdString(folder));
    auto *bar = form->findChild<QProgressBar *>();
    ASSERT_NE(bar, nullptr) << "no progress bar while the icons are made";
    QObject::connect(bar, &QProgressBar::valueChanged, [&] {
        // The bar also moves while the icons are being made. Only a folder that already holds a
        // file proves that the writing has begun, so earlier reports are passed over.
        if (!form->IsMaking() || !fs::exists(folder) || fs::is_empty(folder))
            return;
        servedWhileWriting = true;
        form->reject();  // Cancel, Escape or the close button
        // Collected over every report: once the dialog has been seen closed too early, a later
        // report cannot clear it.
        closedWhileWriting = closedWhileWriting || !form->isVisible();
    });
    ASSERT_TRUE(test::waitUntil([this] { return !form->IsMaking(); }));
    EXPECT_TRUE(servedWhileWriting) << "no event was served while the icon files were written";
    EXPECT_FALSE(closedWhileWriting) << "the dialog closed before its icons were written";
    EXPECT_EQ(messageTexts(), std::vector<QString>{"400 icons have exported"});
    EXPECT_EQ(filesBelow(folder).size(), std::size_t(kIcons));
    // The attempts to close the dialog during the writing did not turn the outcome into a cancel.
    EXPECT_EQ(form->result(), QDialog::Accepted);
}

// The icons a maker with three workers makes of `images`; null when it does not finish.
std::unique_ptr<TQVIconList> madeOnThreeWorkers(const std::vector<ImageToMake> &images)
{
    IconMaker maker(nullptr, 3);
    // The spy is attached before start, so the signal cannot be missed. The maker lives only
    // inside this function; the caller gets the icons because takeIcons hands over their
    // ownership.
    QSignalSpy finished(&maker, &IconMaker::finished);
    maker.start(images);
    if (!finished.wait(test::kEventWaitMs))
        return nullptr;
    return maker.takeIcons();
}

TEST(IconMaker, KeepsTheImagesOrderAndSkipsWhatDoesNotDecode)
{
    REQUIRE_PICTURES();
    ScratchFolder dir;
    const std::string junk = dir.file("junk.png");
    test::writeFile(junk, "no picture");
    std::vector<ImageToMake> images;
    std::vector<std::string> expected;
    for (const Picture &p : madePictures()) {
        const std::string name = fs::path(p.path).filename().string();
        images.push_back({p.path, name, {}});
        expected.push_back(name);
        // The size counts the junk entries too, so a junk file lands at indexes 5, 10, 15 and 20:
        // after the 5th, 9th, 13th and 17th picture. The 18 pictures become 22 images, of which 18
        // icons must come out, in the order they went in, although three workers finish at their
        // own pace.
        if (images.size() % 5 == 0)
            images.push_back({junk, "junk", {}});
    }
    const std::unique_ptr<TQVIconList> icons = madeOnThreeWorkers(images);
    ASSERT_TRUE(icons) << "the maker did not finish";
    ASSERT_EQ(icons->Count(), int(expected.size()));
    for (int i = 0; i < icons->Count(); ++i) {
        SCOPED_TRACE(expected[std::size_t(i)]);
        EXPECT_EQ(icons->Icon(i)->Name(), expected[std::size_t(i)]);
        // The junk gave no icon, so icon i belongs to picture i again.
        const Picture &p = madePictures()[std::size_t(i)];
        ASSERT_EQ(icons->Icon(i)->ImageCount(), 1);
        const qvicon::IconImageEntry *entry = icons->Icon(i)->Entry(0);
        // The longer side is limited to 128. Pictures already within that, such as 60x40, must
        // keep their exact size and not be scaled up.
        EXPECT_LE(std::max(entry->Width, entry->Height), 128);
        if (p.width <= 128 && p.height <= 128) {
            EXPECT_EQ(entry->Width, p.width);
            EXPECT_EQ(entry->Height, p.height);
        }
    }
}

// The icon made from a picture the list kept is the icon made by decoding the file, byte for byte, for
// every kind of picture a page shows (alpha PNGs, and JPG, GIF and BMP files); the maker takes the picture
// and does not need the file.
TEST(IconMaker, TheIconOfAKeptPictureIsTheIconOfItsFile)
{
    REQUIRE_PICTURES();
    ScratchFolder dir;
    std::vector<std::string> paths;
    for (const QString &png : adwaitaPngs("48x48", 2) + adwaitaPngs("256x256", 1))
        paths.push_back(png.toStdString());
    for (const Picture &p : madePictures())
        paths.push_back(p.path);
    std::vector<ImageToMake> images;
    std::vector<std::unique_ptr<TQVIcon>> fromFiles;
    for (const std::string &path : paths) {
        SCOPED_TRACE(path);
        TQVImageFileItem item;
        // Loads the image the way the list does, with the thumbnail bounds, and takes the picture
        // it kept. The reference icon is made from the file on its own path.
        ASSERT_TRUE(item.LoadFromFile(path, "n", kThumbMaxWidth, kThumbMaxHeight));
        ASSERT_FALSE(item.Picture.isEmpty());
        fromFiles.push_back(makeIconFromFile(path, "n"));
        ASSERT_TRUE(fromFiles.back());
        // The path names a file that was never made. A maker that turned to the file would get
        // nothing, and the number of icons would come out too small.
        images.push_back({dir.file("gone" + std::to_string(images.size()) + ".png"), "n", item.Picture});
    }
    // Format and pixels are recorded before the maker runs. The pictures handed over share their
    // pixels with those in images, so a worker that changed them in place would show up in the
    // comparison at the end.
    std::vector<PixelFormat> formats;
    std::vector<QImage> pixels;
    for (const ImageToMake &image : images) {
        formats.push_back(image.picture.pixelFormat());
        pixels.push_back(image.picture.toImage());
    }
    const std::unique_ptr<TQVIconList> icons = madeOnThreeWorkers(images);
    ASSERT_TRUE(icons) << "the maker did not finish";
    ASSERT_EQ(icons->Count(), int(paths.size()));
    for (int i = 0; i < icons->Count(); ++i) {
        SCOPED_TRACE(paths[std::size_t(i)]);
        EXPECT_TRUE(icons->Icon(i)->SameAs(*fromFiles[std::size_t(i)]));
        // The kept picture is left as it was: the icon is made from a copy, which shares its pixels.
        EXPECT_EQ(images[std::size_t(i)].picture.pixelFormat(), formats[std::size_t(i)]);
        EXPECT_EQ(images[std::size_t(i)].picture.toImage(), pixels[std::size_t(i)]);
    }
}

// The icon of an image whose file's bytes are in memory (a saved page's, its picture not kept) is the
// icon made by decoding the file, byte for byte; the maker needs no file.
TEST(IconMaker, TheIconOfAnImageInMemoryIsTheIconOfItsFile)
{
    REQUIRE_PICTURES();
    ScratchFolder dir;
    std::vector<std::string> paths;
    for (const QString &png : adwaitaPngs("48x48", 2))
        paths.push_back(png.toStdString());
    for (const Picture &p : madePictures())
        paths.push_back(p.path);
    std::vector<ImageToMake> images;
    std::vector<std::unique_ptr<TQVIcon>> fromFiles;
    for (const std::string &path : paths) {
        // The picture is empty, so the icon has to come from the bytes. The path has no extension,
        // and the last field gives the type without its dot: ".jpg" becomes "jpg". substr(1) would
        // throw on a path without an extension; the files used here have one.
        images.push_back({dir.file("gone" + std::to_string(images.size())), "n", {},
                          std::make_shared<const Bytes>(test::readBytes(path)),
                          fs::path(path).extension().string().substr(1)});
        fromFiles.push_back(makeIconFromFile(path, "n"));
        ASSERT_TRUE(fromFiles.back()) << path;
    }
    const std::unique_ptr<TQVIconList> icons = madeOnThreeWorkers(images);
    ASSERT_TRUE(icons) << "the maker did not finish";
    ASSERT_EQ(icons->Count(), int(paths.size()));
    for (int i = 0; i < icons->Count(); ++i) {
        SCOPED_TRACE(paths[std::size_t(i)]);
        // Compared with the icon decoded from the real file. Index i fits both lists because no
        // image here is expected to be skipped, which the count above has checked.
        EXPECT_TRUE(icons->Icon(i)->SameAs(*fromFiles[std::size_t(i)]));
    }
}

} // namespace
} // namespace zelicon::netpick
