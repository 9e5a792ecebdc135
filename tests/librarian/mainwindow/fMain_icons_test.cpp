// The main window's icon commands offscreen, on the real window: the internal clipboard, the selection
// text, rename, the popup menus, transparency, duplicates, view modes and colours, the favourites file,
// Save as, the drag-out files and the outside editor. Written files are read back with icotool and the
// library reader.

#include "MainWindowFixture.h"

#include "librarian/dialogs/fCamera.h"
#include "librarian/dialogs/fExport.h"
#include "librarian/panes/fIconPreview.h"
#include "librarian/panes/fIconSearchOpt.h"
#include "librarian/dialogs/fShellEdit.h"
#include "librarian/dialogs/fShellEditWait.h"
#include "librarian/views/uImageListView2.h"

#include "base/TempFolder.h"
#include "base/TextUtil.h"
#include "core/library/uICL.h"

#include "IconBlocks.h"
#include "IcoFile.h"
#include "WidgetTest.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>

namespace zelicon::librarian {
namespace {

namespace fs = std::filesystem;
using qvicon::test::makeIconBlock;

// A 24-bit solid icon of `side` pixels whose top-left colour also fills a cross in its middle.
std::unique_ptr<TQVIcon> crossIcon(const std::string &name)
{
    auto icon = std::make_unique<TQVIcon>();
    icon->SetName(name);
    // The corner pixel touches no other pixel of the cross: at side 16 the cross is column 8 and
    // row 8, so (0,0) is isolated. A command that cleared only the area connected to the corner
    // would leave the cross opaque.
    const auto onCross = [](int side, int x, int y) { return (x == 0 && y == 0) || x == side / 2 || y == side / 2; };
    // 8 bits: index 249 (red in the fixed palette) on index 252 (blue); 24 bits: green on grey.
    EXPECT_TRUE(icon->AddImage(makeIconBlock({.width = 16, .height = 16, .bitCount = 8, .pixel = [&](int x, int y) {
        return onCross(16, x, y) ? 249u : 252u;
    }})));
    // The second image has another corner colour than the first, so each image must be cleared by
    // its own top-left pixel. One colour taken from the first image and applied to both would not
    // pass.
    EXPECT_TRUE(icon->AddImage(makeIconBlock({.width = 32, .height = 32, .bitCount = 24, .pixel = [&](int x, int y) {
        return onCross(32, x, y) ? 0x00C000u : 0x808080u;
    }})));
    return icon;
}

// Keeps list order and repeated names, so one comparison checks both which icons are present and
// where they stand.
std::vector<std::string> names(const TQVIconList &list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list.Icon(i)->Name());
    return out;
}

// Bare names of the entries directly in `folder`, sub-folders included but not entered. The set is
// sorted, so directory order cannot affect a comparison. A folder that does not exist makes the
// iterator throw, which fails the test.
std::set<std::string> filesIn(const std::string &folder)
{
    std::set<std::string> files;
    for (const auto &entry : fs::directory_iterator(folder))
        files.insert(entry.path().filename().string());
    return files;
}

// Shared helpers for the icon tests. Those that use `window` dereference it directly, so a test
// must call start() or startWith() before model(), select() or run().
class MainWindowIcons : public MainWindow {
protected:
    TVNIconList2 &model() { return window->MainModel(); }
    // Replaces the selection with `entries`, which count from 0; an empty list just clears it.
    // Without `in` it works on the main grid and also calls the window's selection handler, which
    // the status text and preview checks depend on. With `in`, such as the favourites model, that
    // handler is not called. The closing update() brings the idle-updated state up to date before
    // the test looks at it.
    void select(std::initializer_list<int> entries, TVNIconList2 *in = nullptr)
    {
        TVNIconList2 &m = in ? *in : model();
        m.ClearSelection();
        for (const int entry : entries)
            m.SetSelected(entry, true);
        if (!in)
            window->ViewSelectedChange();
        update();
    }
    // Triggers a command as the menus would. The first update() refreshes the enabled state, which
    // may still describe the situation before the last change; the second lets the results reach
    // the widgets. A failed ASSERT leaves only this helper, so the calling test carries on with
    // the command not run.
    void run(QAction *action)
    {
        update();
        ASSERT_TRUE(action->isEnabled()) << action->objectName().toStdString();
        action->trigger();
        update();
    }
    // Opens a library, written to `name` in the scratch folder, of the icons `fill` adds.
    void startWith(const std::string &name, const std::function<void(TQVIconList &)> &fill)
    {
        // The icons go through a file and the library reader, so the test works on what the window
        // read back and not on the objects that `fill` made.
        TQVIconList list;
        fill(list);
        const std::string path = dir.file(name);
        test::writeLibrary(path, list);
        start({q(path)});
    }
    // A point on the picture of entry `index` of `view`.
    QPoint pictureOf(TQVImageListView2 *view, int index)
    {
        // Scans a 60 x 60 area from the entry's position, row by row, and returns the first point
        // that HitTest gives to this entry with part 0, the picture. `part` is set to 2 before
        // each probe, so a call that left it alone could not pass for a picture hit. If nothing is
        // found the test is marked failed and (0,0) comes back.
        int x = 0;
        int y = 0;
        EXPECT_TRUE(view->GetItemPos(index, x, y));
        for (int dy = 0; dy < 60; ++dy) {
            for (int dx = 0; dx < 60; ++dx) {
                std::uint8_t part = 2;
                if (view->HitTest(x + dx, y + dy, part) == index && part == 0)
                    return QPoint(x + dx, y + dy);
            }
        }
        ADD_FAILURE() << "no picture found for entry " << index;
        return {};
    }
    // Uses object names, which do not change with the interface language, and writes each
    // separator as "-", so a single list comparison covers order and grouping too.
    std::vector<QString> menuItems(const QMenu *menu)
    {
        std::vector<QString> items;
        for (const QAction *action : menu->actions())
            items.push_back(action->isSeparator() ? QStringLiteral("-") : action->objectName());
        return items;
    }
};

TEST_F(MainWindowIcons, ClipboardCutUndeleteAndPaste)
{
    // Entries count from 0 and the names from 1: selecting 1 and 3 picks "Colour 2" and "Colour
    // 4".
    start({library("a.icl", 5)});
    TQVIconList &icons = window->Library();
    select({1, 3});

    // The selection has to survive a refusal, or the second round would find the command disabled
    // or ask about another number of icons.
    for (const DialogButton answer : {DialogButton::No, DialogButton::Cancel}) {
        hook.buttonAnswers = {answer};
        run(window->ui().atIcon_Delete);
        EXPECT_EQ(icons.Count(), 5) << "only Yes deletes";
    }
    EXPECT_EQ(messages().back(), "Are you sure you want to delete these 2 items?");

    run(window->ui().atIcon_Cut);
    EXPECT_EQ(names(icons), (std::vector<std::string>{"Colour 1", "Colour 3", "Colour 5"}));
    EXPECT_EQ(window->IconClipboard().Count(), 2);
    EXPECT_EQ(window->ui().frmPreview->Icon(), nullptr);
    // Undelete appends and does not restore the old places: 1, 3, 5 becomes 1, 3, 5, 2, 4. It
    // works once per deletion, so the command is disabled afterwards.
    run(window->ui().atIcon_Undelete);
    EXPECT_EQ(names(icons), (std::vector<std::string>{"Colour 1", "Colour 3", "Colour 5", "Colour 2", "Colour 4"}));
    EXPECT_FALSE(window->ui().atIcon_Undelete->isEnabled());
    // Two pastes of two icons take the list from 5 to 9. The first fills entries 5 and 6, the
    // second 7 and 8, so entries 5 and 7 are both "Colour 2" and must be different objects.
    run(window->ui().atIcon_Paste);
    run(window->ui().atIcon_Paste);
    EXPECT_EQ(icons.Count(), 9) << "the clipboard keeps its icons";
    EXPECT_EQ(names(icons)[5], "Colour 2");
    EXPECT_EQ(names(icons)[8], "Colour 4");
    EXPECT_NE(icons.Icon(5), icons.Icon(7)) << "each paste is a copy";
    EXPECT_EQ(model().Count(), 9);
    // All nine icons have the same size and depth, so the format box has a single entry however
    // many icons there are.
    EXPECT_EQ(window->ui().combFormats->count(), 1);

    // Only the last deletion comes back.
    hook.buttonAnswers = {DialogButton::Yes, DialogButton::Yes};
    // The list is now 1, 3, 5, 2, 4, 2, 4, 2, 4. Deleting the first entry twice removes "Colour 1"
    // and then "Colour 3"; undelete brings back "Colour 3" at the end, which leaves 8 icons with
    // "Colour 5" in front.
    select({0});
    run(window->ui().atIcon_Delete);
    select({0});
    run(window->ui().atIcon_Delete);
    run(window->ui().atIcon_Undelete);
    EXPECT_EQ(icons.Count(), 8);
    EXPECT_EQ(names(icons).front(), "Colour 5");
    EXPECT_EQ(names(icons).back(), "Colour 3");
    EXPECT_TRUE(window->IsModified());
}

// Walks the three forms of the status text: details for one icon, the help hint for none, and a
// count for several. The preview holds an icon in the first form only.
TEST_F(MainWindowIcons, SelectionTextAndPreviewFollowTheSelection)
{
    start({library("a.icl", 5)});
    select({1});
    const TQVIcon *icon = window->Library().Icon(1);
    // A 32 x 32 24-bit block is 40 + 3072 + 128 bytes; the name adds 8.
    EXPECT_EQ(status(0), "Colour 2   - images(1) size(3,248)");
    EXPECT_EQ(window->ui().frmPreview->Icon(), icon);

    select({});
    EXPECT_EQ(status(0), "For Help, press F1");
    EXPECT_EQ(window->ui().frmPreview->Icon(), nullptr);

    select({0, 2, 4});
    EXPECT_EQ(status(0), "3 icons selected");
    EXPECT_EQ(window->ui().frmPreview->Icon(), nullptr);

    run(window->ui().atIcon_SelectAll);
    EXPECT_EQ(status(0), "5 icons selected");
    // Inverting a full selection must leave nothing selected.
    run(window->ui().atIcon_InvertSelect);
    EXPECT_EQ(model().SelectedCount(), 0);
}

TEST_F(MainWindowIcons, ADeletedIconLeavesNothingInThePreview)
{
    start({library("a.icl", 5)});
    TfrmIconPreview *preview = window->ui().frmPreview;
    // Both commands run on the same window. The first round removes "Colour 2", so entry 1 of the
    // second round is "Colour 3" and a fresh icon is previewed each time.
    for (QAction *command : {window->ui().atIcon_Delete, window->ui().atIcon_Cut}) {
        SCOPED_TRACE(command->objectName().toStdString());
        select({1});
        // Without a picture drawn beforehand, the null checks below would pass without proving
        // anything.
        ASSERT_FALSE(preview->Picture().isNull());
        hook.buttonAnswers = {DialogButton::Yes};
        run(command);
        EXPECT_EQ(preview->Icon(), nullptr);
        // The stored picture and the pixmap on the label are checked apart from the icon pointer,
        // because clearing the pointer alone could leave the deleted icon on the screen.
        EXPECT_TRUE(preview->Picture().isNull());
        EXPECT_TRUE(preview->imgFormat->pixmap().isNull());
    }
}

// A selection is made of entry numbers, which mean other icons once the library is replaced. The
// test covers both ways of replacing it: opening a file and starting a new library.
TEST_F(MainWindowIcons, SelectionTextForgetsIconsThatWereReplaced)
{
    const QString other = library("other.icl", 4);
    struct Case {
        const char *fault;
        std::function<void(TfrmMain &)> replace;
        // The number of icons after the replacement. It differs from the 5 at the start, so the
        // wait below cannot be satisfied by the old library.
        int count;
    };
    const Case cases[] = {
        {"opening another library", [&](TfrmMain &w) { w.OpenFile(other); }, 4},
        {"a new library", [](TfrmMain &w) { w.ui().atFile_New->trigger(); }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        start({library("a.icl", 5)});
        select({0, 2});
        EXPECT_EQ(status(0), "2 icons selected");
        c.replace(*window);
        // The grid model and the library are both awaited, since opening a file ends later than
        // the call that starts it.
        ASSERT_TRUE(test::waitUntil([&] { return model().Count() == c.count && window->Library().Count() == c.count; }, 120000));
        update();
        EXPECT_EQ(model().SelectedCount(), 0);
        EXPECT_EQ(status(0), "For Help, press F1");
        EXPECT_EQ(window->ui().frmPreview->Icon(), nullptr);
        // Destroys the window before the next case. start() builds the new window before its
        // assignment frees the old one, so without this two main windows would exist at once.
        window.reset();
    }
}

TEST_F(MainWindowIcons, RenameNeedsTheIconInViewAndItsBoxKeepsItsKeys)
{
    // With 300 icons in a 700 x 400 window the last entry lies below the visible part. Selecting
    // it through the model does not scroll to it, which gives a selected icon that is out of view.
    start({library("a.icl", 300)});
    window->resize(700, 400);
    window->activateWindow();
    QApplication::processEvents();
    select({299});
    EXPECT_FALSE(window->ui().atIcon_Rename->isEnabled()) << "scrolled out";
    EXPECT_FALSE(window->ui().atIcon_Properties->isEnabled());

    select({0});
    EXPECT_TRUE(window->ui().atIcon_Properties->isEnabled());
    run(window->ui().atIcon_Rename);
    ASSERT_TRUE(window->ui().View->IsEditing());
    auto *box = window->ui().View->findChild<QLineEdit *>();
    ASSERT_NE(box, nullptr);
    box->setFocus();
    box->setCursorPosition(0);
    bool shellEdited = false;
    QObject::connect(window->ui().atIcon_UserShell, &QAction::triggered, [&] { shellEdited = true; });
    // Delete and Shift+E are command keys of the window, but the open name box must get them
    // first. With the cursor at 0, Delete turns "Colour 1" into "olour 1", and the typed E makes
    // it "Eolour 1".
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClick(box, 'E', Qt::ShiftModifier);
    EXPECT_EQ(box->text().toStdString(), "Eolour 1");
    EXPECT_TRUE(hook.messages.empty()) << "Delete edited the text";
    EXPECT_FALSE(shellEdited);

    // So does the search box, with the window's Ctrl+A and Ctrl+Z.
    window->ui().View->CommitEdit();
    window->ui().pgNav->setCurrentIndex(1);
    window->ui().frmSearch->editKey->setText(QStringLiteral("abc"));
    window->ui().frmSearch->editKey->setFocus();
    update();
    // Ctrl+A must select the box's text, so that the typed E replaces all of "abc". Setting the
    // text in code clears the box's undo history, so the single Ctrl+Z below goes back to "abc"
    // and no further.
    QTest::keyClick(window->ui().frmSearch->editKey, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window->ui().frmSearch->editKey, 'E', Qt::ShiftModifier);
    EXPECT_EQ(window->ui().frmSearch->editKey->text().toStdString(), "E");
    QTest::keyClick(window->ui().frmSearch->editKey, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(window->ui().frmSearch->editKey->text().toStdString(), "abc");
    // Entry 0 is still the only selected one; had the window taken Ctrl+A, all 300 would be.
    EXPECT_EQ(model().SelectedCount(), 1) << "Select All stayed out of the box";
    window->ui().pgNav->setCurrentIndex(0);

    // Outside the boxes the same keys are the commands.
    window->ui().View->CommitEdit();
    window->ui().View->setFocus();
    window->ShellEdit().Command = QStringLiteral("true");
    update();
    hook.buttonAnswers = {DialogButton::No};
    QTest::keyClick(window->ui().View, Qt::Key_Delete);
    // The whole message list is compared, so this also shows that the Delete pressed in the name
    // box asked nothing. The text says "items" even for one icon.
    EXPECT_EQ(messages(), std::vector<QString>{"Are you sure you want to delete these 1 items?"});
}

TEST_F(MainWindowIcons, PopupMenusShowTheirItems)
{
    start({library("a.icl", 3)});
    // Three icons leave the lower right corner of the grid free. The check below confirms that the
    // point hits no entry before it is used.
    const QPoint empty(window->ui().View->width() - 40, window->ui().View->height() - 10);
    std::uint8_t part = 0;
    ASSERT_EQ(window->ui().View->HitTest(empty.x(), empty.y(), part), -1);
    test::sendMouse(window->ui().View, QEvent::MouseButtonPress, window->ui().View->mapToGlobal(empty),
                    Qt::RightButton);
    EXPECT_EQ(menuItems(window->ui().pmIcon), (std::vector<QString>{"atView_BackColor", "-", "atFile_Properties"}));
    window->ui().pmIcon->hide();

    select({0, 2});
    // The press lands on entry 1, which is not part of the selection. With two icons selected the
    // right button must open the menu without changing what its commands will act on.
    test::sendMouse(window->ui().View, QEvent::MouseButtonPress,
                    window->ui().View->mapToGlobal(pictureOf(window->ui().View, 1)), Qt::RightButton);
    EXPECT_EQ(model().SelectedCount(), 2) << "the selection stays";
    EXPECT_TRUE(model().GetSelected(0) && model().GetSelected(2));
    const std::vector<QString> onIcon = menuItems(window->ui().pmIcon);
    EXPECT_EQ(onIcon.front(), "atIcon_UserShell");
    EXPECT_EQ(onIcon.back(), "atIcon_AddFav");
    EXPECT_EQ(std::count(onIcon.begin(), onIcon.end(), "-"), 6);
    window->ui().pmIcon->hide();

    select({0});
    // With just one icon selected the opposite holds: pressing on entry 2 moves the selection
    // there, so the menu acts on the icon under the pointer.
    test::sendMouse(window->ui().View, QEvent::MouseButtonPress,
                    window->ui().View->mapToGlobal(pictureOf(window->ui().View, 2)), Qt::RightButton);
    EXPECT_TRUE(model().GetSelected(2) && !model().GetSelected(0)) << "one selected: the press acts as a click";
    window->ui().pmIcon->hide();

    // The favourites menu is read without being opened, so its items must be in place from the
    // start.
    EXPECT_EQ(menuItems(window->ui().pmFav),
              (std::vector<QString>{"atFav_CopyTo", "-", "atFav_CleanUp", "atFav_Delete", "atFav_DeleteAll", "-",
                                    "atFav_Rename", "-", "atFav_SaveICO", "atFav_SaveBMP", "atFav_SaveJPG",
                                    "atFav_SavePNG", "atFav_Export", "-", "atFav_SelectAll", "atFav_InvertSelect"}));
    EXPECT_EQ(window->ui().pmFav->defaultAction(), window->ui().atFav_CopyTo);
}

// Saves the changed icon and unpacks it with icotool, so the transparency is judged from the
// written file and not from the program's own drawing.
TEST_F(MainWindowIcons, TransparencyClearsTheTopLeftColourInEveryImage)
{
    ZELICON_REQUIRE_TOOL("icotool");
    TQVIconList list;
    list.Add(crossIcon("cross"));
    const std::string path = dir.file("cross.icl");
    test::writeLibrary(path, list);
    start({q(path)});
    select({0});
    run(window->ui().atIcon_Transparent);
    EXPECT_TRUE(window->IsModified());

    const std::string saved = dir.file("cross.ico");
    hook.fileAnswers = {FileAnswer{{q(saved)}, 0}};
    run(window->ui().atTool_SaveICO);
    ASSERT_TRUE(fs::exists(saved)) << messages().size();
    const std::string out = dir.file("png");
    fs::create_directories(out);
    ASSERT_EQ(test::runTool("icotool", {"-x", "-o", out, saved}).exitCode, 0);
    int images = 0;
    for (const std::string &file : filesIn(out)) {
        // ARGB32 gives every pixel an alpha value, whatever format the unpacked picture had.
        const QImage image = QImage(q(out + "/" + file)).convertToFormat(QImage::Format_ARGB32);
        SCOPED_TRACE(file);
        ++images;
        const int side = image.width();
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                // The same geometry as crossIcon(), taken from the width of the unpacked image:
                // centre 8 for 16 pixels, 16 for 32. The comparison works both ways, so a cross
                // pixel left opaque and a background pixel made clear both fail.
                const bool cross = (x == 0 && y == 0) || x == side / 2 || y == side / 2;
                ASSERT_EQ(qAlpha(image.pixel(x, y)) == 0, cross) << x << "," << y;
            }
        }
    }
    // Guards the loop above, which would pass without checking anything if no picture had been
    // unpacked.
    EXPECT_EQ(images, 2);
}

TEST_F(MainWindowIcons, DuplicatesAreCountedAndRemoved)
{
    struct Case {
        const char *fault;
        // Indexes into the test colours, one per icon. Equal numbers make equal pictures: 0, 1, 0
        // has one duplicate, and the third icon goes.
        std::vector<int> colours;
        int left;
        const char *message;
    };
    const Case cases[] = {
        {"a later equal icon must go", {0, 1, 0}, 2, "1 duplicate icons has deleted"},
        {"no duplicates still says so", {0, 1, 2}, 3, "0 duplicate icons has deleted"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        TQVIconList list;
        // All icons share one name, so the case with three different colours also shows that an
        // equal name alone does not make a duplicate.
        for (const int colour : c.colours)
            list.Add(test::solidIcon(test::kSolidColours[static_cast<std::size_t>(colour)], "same name"));
        const std::string path = dir.file("dup.icl");
        test::writeLibrary(path, list);
        // Each case compares the complete message list, so messages of the previous case must not
        // remain in it.
        hook.messages.clear();
        start({q(path)});
        run(window->ui().atTool_Clean);
        EXPECT_EQ(window->Library().Count(), c.left);
        EXPECT_EQ(model().Count(), c.left);
        EXPECT_EQ(messages(), std::vector<QString>{c.message});
        hook.buttonAnswers = {DialogButton::No};
        window.reset();
    }
}

TEST_F(MainWindowIcons, ViewModesAndBackgroundColour)
{
    start({library("a.icl", 3)});
    EXPECT_TRUE(window->ui().atView_Windows->isChecked());
    // Sorting by format is available in the Species mode only. The test checks it off in the
    // Windows mode, on after switching to Species, and off again in the All mode.
    EXPECT_FALSE(window->ui().atView_SortFormat->isEnabled());
    run(window->ui().atView_Species);
    EXPECT_EQ(model().ViewMode(), TVNIconList2::kSpecificMode);
    EXPECT_TRUE(window->ui().atView_Species->isChecked());
    EXPECT_FALSE(window->ui().atView_Windows->isChecked());
    EXPECT_TRUE(window->ui().atView_SortFormat->isEnabled());
    EXPECT_TRUE(window->ui().combFormats->isEnabled());
    // Has to run before the switch to the All mode, because run() requires an enabled command.
    run(window->ui().atView_SortFormat);
    run(window->ui().atView_All);
    EXPECT_EQ(model().ViewMode(), TVNIconList2::kRawMode);
    EXPECT_FALSE(window->ui().atView_SortFormat->isEnabled());

    const QColor navy(0, 0, 128);
    hook.colourAnswers = {navy};
    run(window->ui().atView_BackColor);
    EXPECT_EQ(model().BackColor, navy);
    EXPECT_EQ(window->ui().frmPreview->BackColor(), navy);
    EXPECT_EQ(window->FavoritesModel().BackColor, QColor(Qt::white)) << "the favourites keep their own";
    // Reads a pixel of the painted grid near the lower right corner, where three icons do not
    // reach, so the colour is proved on the screen as well as in the model.
    const QImage grid = window->ui().View->grab().toImage();
    EXPECT_EQ(QColor(grid.pixel(grid.width() - 30, grid.height() - 5)), navy);
}

TEST_F(MainWindowIcons, CameraTakesWhatTheGridShows)
{
    start({library("a.icl", 3)});
    // Starts as an invalid size, so the comparison fails if the camera dialog never appears.
    QSize pictured;
    // The handler is set before the command runs, because the command does not return while its
    // modal dialog is open.
    test::onNextModal([&](QWidget *modal) {
        if (auto *camera = qobject_cast<TfrmCamera *>(modal)) {
            pictured = QSize(camera->editWidth->value(), camera->editHeight->value());
            camera->reject();
        }
    });
    run(window->ui().atTool_Camera);
    EXPECT_EQ(pictured, window->ui().View->size());
    window->ui().View->hide();
    update();
    EXPECT_FALSE(window->ui().atTool_Camera->isEnabled()) << "a hidden grid has no picture";
}

// Follows the favourites through three windows' worth of state: filled and written on closing,
// read by a second window and copied from, then emptied and written again.
TEST_F(MainWindowIcons, FavouritesAreKeptInTheirFile)
{
    ZELICON_REQUIRE_TOOL("wrestool");
    const QString a = library("a.icl", 4);
    start({a});
    select({1, 2});
    run(window->ui().atIcon_AddFav);
    EXPECT_EQ(names(window->Favorites()), (std::vector<std::string>{"Colour 2", "Colour 3"}));
    update();
    EXPECT_EQ(window->ui().atFav_CopyTo->text(), "Copy selected icons to a.icl");
    // Closing writes the favourites file, so the window has to be gone before the file is
    // examined.
    window->close();
    window.reset();
    const std::string file = dir.file("Favorties.icl");
    // Type 14 is the icon group resource. wrestool prints one line per resource, so two newlines
    // mean two icons in the file.
    const test::ToolResult listed = test::runTool("wrestool", {"-l", "-t14", file});
    EXPECT_EQ(std::count(listed.output.begin(), listed.output.end(), '\n'), 2) << listed.output;

    start();
    EXPECT_EQ(names(window->Favorites()), (std::vector<std::string>{"Colour 2", "Colour 3"}));
    EXPECT_EQ(window->ui().atFav_CopyTo->text(), "Copy selected icons to Untitled");
    // Selects in the favourites, not in the main grid. Entry 1 is "Colour 3", the icon that
    // arrives in the untitled library.
    select({1}, &window->FavoritesModel());
    run(window->ui().atFav_CopyTo);
    EXPECT_EQ(names(window->Library()), std::vector<std::string>{"Colour 3"});
    // A double click copies the selected favourite again, so the library grows from 1 to 2.
    window->FavDblClick();
    EXPECT_EQ(window->Library().Count(), 2);
    hook.buttonAnswers = {DialogButton::Yes};
    run(window->ui().atFav_DeleteAll);
    EXPECT_EQ(window->Favorites().Count(), 0);
    EXPECT_EQ(window->FavoritesModel().Count(), 0);
    EXPECT_EQ(messages().back(), "Are you sure you want to delete all icons in favorites?");
    // The untitled library holds two copied icons and counts as changed. No drops them, yet the
    // emptied favourites must still be written.
    hook.buttonAnswers = {DialogButton::No};
    window->close();
    window.reset();
    // `count` starts at -1, so the 0 checked below must come from the reader. Empty favourites are
    // kept as a readable library with no icons, not as a missing file.
    TQVIconList back;
    int count = -1;
    TQVIcl reader;
    ASSERT_TRUE(reader.LoadFromFile(file, back, count));
    EXPECT_EQ(count, 0);
}

TEST_F(MainWindowIcons, NsisIconsKeepEveryImageThroughClipboardAndFavourites)
{
    ZELICON_REQUIRE_NSIS_ICONS();
    const std::string path = dir.file("nsis.icl");
    test::writeNsisLibrary(path);
    start({q(path)});
    const int count = window->Library().Count();
    // An empty library would let the comparing loops pass without a single comparison.
    ASSERT_GT(count, 0);
    run(window->ui().atIcon_SelectAll);
    run(window->ui().atIcon_Copy);
    run(window->ui().atIcon_Paste);
    run(window->ui().atIcon_AddFav);
    ASSERT_EQ(window->Library().Count(), 2 * count);
    // The pasted icons follow the originals, so entry count + i is the copy of entry i. SameAs
    // compares the icons and the names are compared separately.
    for (int i = 0; i < count; ++i) {
        EXPECT_TRUE(window->Library().Icon(count + i)->SameAs(*window->Library().Icon(i))) << i;
        EXPECT_EQ(window->Library().Icon(count + i)->Name(), window->Library().Icon(i)->Name());
    }
    hook.buttonAnswers = {DialogButton::No};
    window->close();
    window.reset();

    // The earlier window closed without saving, so the file still has the original icons and
    // serves as the reference for the favourites that were written and read back.
    start({q(path)});
    ASSERT_EQ(window->Favorites().Count(), count);
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(window->Favorites().Icon(i)->SameAs(*window->Library().Icon(i))) << i;
}

TEST_F(MainWindowIcons, UntouchedFavouritesAreRewrittenUnderTheirOwnSpelling)
{
    const std::string file = dir.file("favorties.icl");
    test::writeSolidLibrary(file, 2);
    // Dating the file a day back makes the rewrite visible however coarse the file system's time
    // stamps are.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(file, old);
    start();
    EXPECT_EQ(window->Favorites().Count(), 2);
    window->close();
    window.reset();
    // The file is written on closing even though no favourite changed, and under the spelling
    // found on the disk. On a file system that tells case apart, writing the usual spelling would
    // leave two favourites files.
    EXPECT_GT(fs::last_write_time(file), old);
    EXPECT_EQ(filesIn(dir.path()).count("Favorties.icl"), 0u) << "no second spelling";
}

TEST_F(MainWindowIcons, UnreadableFavouritesSurviveUntilTheyChange)
{
    const std::string file = dir.file("Favorties.icl");
    test::writeFile(file, "not a library");
    start({library("a.icl", 2)});
    EXPECT_EQ(window->Favorites().Count(), 0);
    window->close();
    window.reset();
    // An unreadable file appears as empty favourites. Writing those back on closing would destroy
    // its content, so the untouched list leaves the file alone and makes no backup.
    EXPECT_EQ(test::readFile(file), "not a library");
    EXPECT_FALSE(fs::exists(file + ".bak"));

    start({library("a.icl", 2)});
    // One added favourite is a change worth writing. The old bytes must then move to the .bak file
    // before the new library takes their place.
    select({0});
    run(window->ui().atIcon_AddFav);
    window->close();
    window.reset();
    EXPECT_EQ(test::readFile(file + ".bak"), "not a library");
    TQVIconList back;
    int count = 0;
    TQVIcl reader;
    ASSERT_TRUE(reader.LoadFromFile(file, back, count));
    EXPECT_EQ(names(back), std::vector<std::string>{"Colour 1"});
}

TEST_F(MainWindowIcons, SaveAsWritesTheDerivedNamesAndReportsFailures)
{
    ZELICON_REQUIRE_TOOL("icotool");
    TQVIconList list;
    list.Add(test::solidIcon(QColor(255, 0, 0), "red"));
    list.Add(test::iconOfFormats({{16, 16, 4}, {32, 32, 8}, {48, 48, 24}}, "star"));
    const std::string path = dir.file("s.icl");
    test::writeLibrary(path, list);
    start({q(path)});

    const std::string out = dir.file("out");
    fs::create_directories(out);
    // A file already stands under the exact name the dialog returns. The icon goes to
    // "MyIcon.ico", without the blank, so this one must keep its content.
    test::writeFile(out + "/My Icon.ico", "keep me");
    select({0});
    hook.fileAnswers = {FileAnswer{{q(out + "/My Icon.ico")}, 0}};
    run(window->ui().atTool_SaveICO);
    EXPECT_EQ(test::readFile(out + "/My Icon.ico"), "keep me");
    ASSERT_TRUE(fs::exists(out + "/MyIcon.ico"));
    EXPECT_EQ(test::runTool("icotool", {"-l", out + "/MyIcon.ico"}).output,
              "--icon --index=1 --width=32 --height=32 --bit-depth=24 --palette-size=0\n");
    // The name chosen for the file must not stick to the icon, and writing a copy elsewhere does
    // not count as a change to the library.
    EXPECT_EQ(window->Library().Icon(0)->Name(), "red");
    EXPECT_FALSE(window->IsModified());

    select({1});
    // A bitmap file holds one image, so the icon's three images become three files. None may take
    // the plain name that was chosen.
    hook.fileAnswers = {FileAnswer{{q(out + "/star.bmp")}, 0}};
    run(window->ui().atTool_SaveBMP);
    std::set<std::string> bitmaps;
    for (const std::string &name : filesIn(out))
        if (endsWithAscii(name, ".bmp"))
            bitmaps.insert(name);
    EXPECT_EQ(bitmaps.size(), 3u);
    EXPECT_EQ(bitmaps.count("star.bmp"), 0u) << "every image file takes its size suffix";

    // A regular file stands where the target folder would be, so the write fails even for a user
    // with full rights.
    test::writeFile(dir.file("plain"), "a file, not a folder");
    hook.messages.clear();
    hook.fileAnswers = {FileAnswer{{q(dir.file("plain/x.ico"))}, 0}};
    run(window->ui().atTool_SaveICO);
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_FALSE(hook.messages.front().text.trimmed().isEmpty());
    // A failed save must also leave the icon's name and the modified state as they were.
    EXPECT_EQ(window->Library().Icon(1)->Name(), "star");
    EXPECT_FALSE(window->IsModified());
}

TEST_F(MainWindowIcons, DragOutWritesNamedFilesAndRemovesOnlyThose)
{
    ZELICON_REQUIRE_TOOL("icotool");
    TQVIconList list;
    list.Add(test::solidIcon(QColor(255, 0, 0), "sun"));
    // The same name as the icon before it, to force a clash between two files in one folder.
    list.Add(test::iconOfFormats({{16, 16, 4}, {32, 32, 8}}, "sun"));
    list.Add(test::solidIcon(QColor(0, 0, 255), " "));
    const std::string path = dir.file("d.icl");
    test::writeLibrary(path, list);
    start({q(path)});
    window->Library().Icon(2)->SetName(" "); // the reader names a nameless icon
    select({0, 1, 2});
    QStringList files;
    window->ViewGenerateTempFiles(files);
    ASSERT_EQ(files.size(), 3);
    const std::string folder = fs::path(files.front().toStdString()).parent_path().string();
    EXPECT_EQ(fs::path(folder).parent_path().string(), TempFolder::path());
    std::vector<std::string> named;
    for (const QString &file : files)
        named.push_back(file.toStdString());
    // The second "sun" gets a number, and the blank name is replaced by the icon's place in three
    // digits: the third icon becomes 003.ico.
    EXPECT_EQ(named, (std::vector<std::string>{folder + "/sun.ico", folder + "/sun1.ico", folder + "/003.ico"}));
    // The drag works in two steps: first the names are produced, then this call takes the same
    // list. The contents are checked only after the second step.
    window->ViewCopyTempFiles(files);
    const char *listings[] = {
        "--icon --index=1 --width=32 --height=32 --bit-depth=24 --palette-size=0\n",
        "--icon --index=1 --width=16 --height=16 --bit-depth=4 --palette-size=16\n"
        "--icon --index=2 --width=32 --height=32 --bit-depth=8 --palette-size=256\n",
        "--icon --index=1 --width=32 --height=32 --bit-depth=24 --palette-size=0\n",
    };
    // Every image of an icon goes into its one file, so the second listing has two lines.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(test::runTool("icotool", {"-l", files.at(i).toStdString()}).output, listings[i]) << i;

    QStringList second;
    window->ViewGenerateTempFiles(second);
    EXPECT_NE(fs::path(second.front().toStdString()).parent_path().string(), folder) << "a folder per drag";
    // A foreign file in the drag folder. Deleting must follow the given list and not clear the
    // folder, which therefore stays as long as this file is in it.
    test::writeFile(folder + "/other.ico", "not ours");
    window->DeleteTempFiles(files);
    EXPECT_EQ(filesIn(folder), std::set<std::string>{"other.ico"});
    window->DeleteTempFiles(second);
    EXPECT_FALSE(fs::exists(fs::path(second.front().toStdString()).parent_path())) << "an emptied drag folder goes";
}

TEST_F(MainWindowIcons, SaveAsWithSeveralIconsAsksForAFolder)
{
    ZELICON_REQUIRE_TOOL("icotool");
    startWith("s.icl", [](TQVIconList &list) {
        list.Add(test::solidIcon(QColor(255, 0, 0), "red"));
        list.Add(test::iconOfFormats({{16, 16, 4}, {32, 32, 8}}, "star"));
        list.Add(test::solidIcon(QColor(0, 0, 255), "blue"));
    });
    const std::string out = dir.file("chosen");
    fs::create_directories(out);

    // With more than one icon the command asks for a folder and names the files after the icons.
    select({0, 1});
    hook.folderAnswers = {q(out)};
    run(window->ui().atTool_SaveICO);
    EXPECT_TRUE(hook.fileRequests.empty()) << "several icons go to a folder, not to a file";
    ASSERT_EQ(hook.folderRequests.size(), 1u);
    EXPECT_EQ(filesIn(out), (std::set<std::string>{"red.ico", "star.ico"}));
    EXPECT_EQ(test::runTool("icotool", {"-l", out + "/star.ico"}).output,
              "--icon --index=1 --width=16 --height=16 --bit-depth=4 --palette-size=16\n"
              "--icon --index=2 --width=32 --height=32 --bit-depth=8 --palette-size=256\n");

    // An empty answer stands for a cancelled picker. The new selection includes "blue", so a save
    // that ran anyway would show up as blue.ico.
    hook.folderAnswers = {std::nullopt};
    select({1, 2});
    run(window->ui().atTool_SaveICO);
    EXPECT_EQ(filesIn(out), (std::set<std::string>{"red.ico", "star.ico"})) << "a cancelled picker writes nothing";
    EXPECT_FALSE(window->IsModified());
}

TEST_F(MainWindowIcons, FavouritesSaveAndExportUnderTheNameFavorites)
{
    start({library("a.icl", 3)});
    select({0, 1, 2});
    run(window->ui().atIcon_AddFav);
    for (int i = 0; i < window->Favorites().Count(); ++i)
        window->Favorites().Icon(i)->SetName(" ");  // nameless: the files take the base name
    TVNIconList2 &favourites = window->FavoritesModel();
    // The folder is not created here; the save command has to make it, or listing it below would
    // throw.
    const std::string saved = dir.file("saved");
    // Entries 0 and 2 become Favorites1 and Favorites2: the number counts the files written, not
    // the places in the list.
    select({0, 2}, &favourites);
    hook.folderAnswers = {q(saved)};
    run(window->ui().atFav_SaveICO);
    EXPECT_EQ(filesIn(saved), (std::set<std::string>{"Favorites1.ico", "Favorites2.ico"}));

    const std::string exported = dir.file("exported");
    // An ASSERT inside the handler ends only the handler. This flag lets the test itself stop if
    // the export dialog did not come up.
    bool shown = false;
    test::onNextModal([&](QWidget *modal) {
        auto *form = qobject_cast<TfrmExport *>(modal);
        ASSERT_NE(form, nullptr);
        shown = true;
        // Two favourites are still selected, so three files afterwards show that the choice of all
        // icons was followed.
        form->rbtnAll->click();
        form->editTargetFolder->setText(q(exported));
        form->btnOK->click();
        // The export goes on after the click, so the handler waits for the dialog to close itself
        // before it returns.
        EXPECT_TRUE(test::waitUntil([&] { return !form->isVisible(); }, 120000)) << "the dialog stays open";
    });
    run(window->ui().atFav_Export);
    ASSERT_TRUE(shown);
    ASSERT_TRUE(fs::is_directory(exported));
    const std::set<std::string> files = filesIn(exported);
    ASSERT_EQ(files.size(), 3u);
    for (const std::string &file : files)
        EXPECT_TRUE(file.starts_with("Favorites")) << file;
}

TEST_F(MainWindowIcons, ImagesChangedInThePreviewRefreshTheGrid)
{
    startWith("p.icl", [](TQVIconList &list) { list.Add(test::iconOfFormats({{16, 16, 4}, {32, 32, 8}}, "two")); });
    select({0});
    EXPECT_EQ(window->ui().combFormats->count(), 2);
    EXPECT_TRUE(status(0).contains("images(2)")) << status(0).toStdString();

    hook.buttonAnswers = {DialogButton::Yes};
    TfrmIconPreview *preview = window->ui().frmPreview;
    // The preview must hold the library's own icon and not a copy, because the deletion below is
    // expected to reach the library through it.
    ASSERT_EQ(preview->Icon(), window->Library().Icon(0));
    preview->combFormats->setCurrentIndex(0);
    // Qt sends `activated` only when the user picks an entry. Setting the index in code does not,
    // so the signal is sent by hand.
    emit preview->combFormats->activated(0);
    update();
    ASSERT_TRUE(preview->atDeleteFormat->isEnabled());
    preview->atDeleteFormat->trigger();
    update();
    EXPECT_EQ(window->Library().Icon(0)->ImageCount(), 1);
    EXPECT_EQ(window->ui().combFormats->count(), 1) << "the grid's formats were rebuilt";
    EXPECT_TRUE(status(0).contains("images(1)")) << status(0).toStdString();
    EXPECT_TRUE(window->IsModified());
    EXPECT_EQ(status(2), "Modified");
}

// The outside editor round trip with a stand-in editor that records its arguments and replaces the icon.
class MainWindowEditor : public MainWindowIcons {
protected:
    // The members build on one another in the order of declaration: `editor` needs `tools`, and
    // both need the base class's `dir`. The blanks in the folder and program names make every
    // command line depend on correct quoting.
    std::string tools = dir.file("My Tools");
    std::string args = dir.file("args");
    std::string editor = tools + "/edit icon";

    void SetUp() override
    {
        MainWindowIcons::SetUp();
        fs::create_directories(tools);
        // The editor script inherits this variable from the test process and finds its record file
        // through it. It is removed after the base class has closed the window.
        qputenv("EDITOR_ARGS", QByteArray::fromStdString(args));
    }
    void TearDown() override
    {
        MainWindowIcons::TearDown();
        qunsetenv("EDITOR_ARGS");
    }
    // The stand-in: writes each argument and a NUL to $EDITOR_ARGS, then runs `body` with $1 the file.
    void writeEditor(const std::string &body)
    {
        // NUL ends each argument because it cannot occur inside one, whereas blanks, quotes and
        // dollar signs can. The redirection empties the file at each run, so the record describes
        // the last run only.
        test::writeFile(editor, "#!/bin/sh\nfor a; do printf '%s\\0' \"$a\"; done > \"$EDITOR_ARGS\"\n" + body);
        fs::permissions(editor, fs::perms::owner_all);
    }
    void startWithIcon()
    {
        TQVIconList list;
        // The name has an apostrophe, a blank and a dollar sign, which a careless command line
        // would break at or expand.
        list.Add(test::iconOfFormats({{16, 16, 4}}, "Zel's $icon"));
        const std::string path = dir.file("e.icl");
        test::writeLibrary(path, list);
        start({q(path)});
        // Both the program and the %1 placeholder are quoted because of their blanks. The script
        // receives --open as its first argument and the icon's file as its second, which is why
        // the bodies below write to $2.
        window->ShellEdit().Command = q("\"" + editor + "\" --open \"%1\"");
        window->ShellEdit().Caption = QStringLiteral("Stand-in");
        select({0});
    }
};

TEST_F(MainWindowEditor, TheIconTakesTheEditedImagesAndKeepsItsName)
{
    // The replacement differs from the original in image count, two against one, and in name, so
    // the test can tell that the images were taken over and the name was not.
    const std::string replacement = dir.file("replacement.ico");
    TQVIcon edited;
    edited.SetName("other");
    ASSERT_TRUE(edited.AddImage(test::formatBlock({16, 16, 4})));
    ASSERT_TRUE(edited.AddImage(test::formatBlock({48, 48, 8})));
    ASSERT_TRUE(edited.SaveToIco(replacement));
    writeEditor("cp \"" + replacement + "\" \"$2\"\n");
    startWithIcon();
    EXPECT_EQ(window->ui().atIcon_UserShell->text(), "Shell Edit with Stand-in");
    run(window->ui().atIcon_UserShell);
    const std::string recorded = test::readFile(args);
    // The record reads "--open", NUL, path, NUL. The first NUL is at 6, so the path starts at 7
    // and runs up to the last NUL. A third argument would end up inside `file` and spoil the name
    // check.
    const std::string file = recorded.substr(recorded.find('\0') + 1, recorded.rfind('\0') - recorded.find('\0') - 1);
    EXPECT_EQ(recorded.substr(0, recorded.find('\0')), "--open");
    EXPECT_EQ(fs::path(file).filename(), "Zels$icon.ico") << "the name keeps the characters file names allow";
    const TQVIcon *icon = window->Library().Icon(0);
    EXPECT_EQ(icon->ImageCount(), 2);
    EXPECT_EQ(icon->Name(), "Zel's $icon");
    EXPECT_TRUE(window->IsModified());
}

TEST_F(MainWindowEditor, AbortOrAnUnreadableResultChangesNothing)
{
    // The editor ends normally but leaves a file that is no icon. That gives one message, and the
    // icon keeps its image.
    writeEditor("printf 'garbage' > \"$2\"\n");
    startWithIcon();
    run(window->ui().atIcon_UserShell);
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_FALSE(hook.messages.front().text.trimmed().isEmpty());
    EXPECT_EQ(window->Library().Icon(0)->ImageCount(), 1);
    EXPECT_FALSE(window->IsModified());

    // The sleep keeps the editor running, so the wait dialog is still open when the handler
    // cancels it. The garbage is written first: had the aborted result been read, it would have
    // brought up the message of the first part.
    writeEditor("printf 'garbage' > \"$2\"; sleep 5\n");
    hook.messages.clear();
    test::onNextModal([](QWidget *modal) {
        if (auto *wait = qobject_cast<TfrmShellEditWait *>(modal))
            wait->btnCancel->click();
    });
    run(window->ui().atIcon_UserShell);
    EXPECT_TRUE(hook.messages.empty());
    EXPECT_EQ(window->Library().Icon(0)->ImageCount(), 1);
    EXPECT_FALSE(window->IsModified());
}

TEST_F(MainWindowEditor, ADoubleClickOnAnIconOpensTheEditor)
{
    // An empty body leaves the icon's file as it was, so the icon must still have its one image at
    // the end.
    writeEditor("");
    startWithIcon();  // the icon is selected: the first press arms the drag-out that the double click reads
    const QPoint at = pictureOf(window->ui().View, 0);
    // A double click as the window system sends it: a press and a release, then the second press.
    QTest::mousePress(window->ui().View, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(window->ui().View, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(window->ui().View, Qt::LeftButton, Qt::NoModifier, at);
    // The script's redirection creates the record file, so its existence shows that the editor was
    // started.
    ASSERT_TRUE(test::waitUntil([&] { return fs::exists(args); }, 120000)) << "the editor never ran";
    const std::string recorded = test::readFile(args);
    EXPECT_EQ(recorded.substr(0, recorded.find('\0')), "--open");
    const std::string file = recorded.substr(recorded.find('\0') + 1);
    EXPECT_TRUE(file.find("Zels$icon") != std::string::npos && file.find(".ico") != std::string::npos)
        << file << ": the icon goes to the editor as a file";
    EXPECT_EQ(window->Library().Icon(0)->ImageCount(), 1);
}

TEST_F(MainWindowEditor, EditWithRunsTheChosenProgramOnceAndKeepsTheRememberedOne)
{
    writeEditor("");
    startWithIcon();
    // Kept for the comparison at the end: a program chosen for one edit must not replace the
    // stored command.
    const QString remembered = window->ShellEdit().Command;
    // The answer for the file dialog that the button for another program opens inside the form.
    hook.fileAnswers = {FileAnswer{{q(editor)}, 0}};
    bool shown = false;
    test::onNextModal([&](QWidget *modal) {
        auto *form = qobject_cast<TfrmShellEdit *>(modal);
        ASSERT_NE(form, nullptr);
        shown = true;
        form->btnOther->click();
        // Cleared after the program is chosen and before the form is accepted, so the choice
        // applies to this one edit.
        form->ckAlways->setChecked(false);
        ASSERT_TRUE(form->Button2->isEnabled());
        form->Button2->click();
    });
    run(window->ui().atIcon_EditWith);
    ASSERT_TRUE(shown);
    ASSERT_TRUE(test::waitUntil([&] { return fs::exists(args); }, 120000)) << "the editor never ran";
    const std::string recorded = test::readFile(args);
    // There is no --open here: a program chosen from the dialog is not run through the stored
    // command, so the file is the first argument.
    const fs::path file = recorded.substr(0, recorded.find('\0'));
    EXPECT_TRUE(file.stem().string().starts_with("Zels$icon")) << file << ": the chosen program gets the file alone";
    EXPECT_EQ(file.extension(), ".ico");
    // The first NUL is also the last byte of the record, so there was exactly one argument.
    EXPECT_EQ(recorded.find('\0'), recorded.size() - 1) << "and nothing else";
    EXPECT_EQ(window->ShellEdit().Command, remembered) << "not remembered without Always";
}

} // namespace
} // namespace zelicon::librarian
