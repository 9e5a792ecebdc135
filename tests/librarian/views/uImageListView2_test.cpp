// The grid widget driven as a user would, on the offscreen platform, over a fake source.

#include "librarian/views/uImageListView2.h"

#include "CapturedWarnings.h"
#include "FakeImageList.h"
#include "WidgetTest.h"

#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace zelicon::librarian {
namespace {

using test::FakeImageList;

constexpr int kCellWidth = 72;
constexpr int kCellHeight = 64;

// The source is declared before the grid, so it is destroyed after the grid that holds its
// address. The bar and the edit box are looked up among the grid's children, so they have to be
// declared after it.
struct ShownGrid {
    FakeImageList source;
    TQVImageListView2 grid;
    QScrollBar *bar = grid.findChild<QScrollBar *>();
    QLineEdit *edit = grid.findChild<QLineEdit *>();
    int selectedChanges = 0;

    // Five columns; `height` pixels high.
    explicit ShownGrid(int count, int height = 3 * kCellHeight)
    {
        source.items = FakeImageList::uniform(count);
        // Five cells take 360 pixels, and the bar's own width is added so that a visible bar does
        // not cost the fifth column.
        grid.resize(bar->sizeHint().width() + 5 * kCellWidth, height);
        grid.SetSource(&source);
        QObject::connect(&grid, &TQVImageListView2::selectedChange, [this] { ++selectedChanges; });
        grid.show();
        // EXPECT is used because gtest's ASSERT macros return from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }
    // A slot counts from the top left of the view, not from the first item. Slot 8 is column 3,
    // row 1, so (216, 64); after scrolling down one row it shows item 13.
    static QPoint cell(int slot) { return QPoint((slot % 5) * kCellWidth, (slot / 5) * kCellHeight); }
    static QPoint picture(int slot) { return cell(slot) + QPoint(36, 20); }
    static QPoint caption(int slot) { return cell(slot) + QPoint(36, 55); }
    // x is 364, past the fifth column's right edge at 360, so no cell contains the point.
    QPoint strip() const { return QPoint(5 * kCellWidth + 4, 10); }

    void click(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(&grid, Qt::LeftButton, modifiers, at);
    }
    // The stop at the midpoint gives the grid a move before the one that reaches the end, as a
    // real drag would.
    void band(QPoint from, QPoint to)
    {
        QTest::mousePress(&grid, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(&grid, (from + to) / 2);
        QTest::mouseMove(&grid, to);
        QTest::mouseRelease(&grid, Qt::LeftButton, Qt::NoModifier, to);
    }
    void wheel(int delta) { test::sendWheel(&grid, QPoint(0, delta)); }
    void clickBar(QStyle::SubControl part) { test::clickScrollBarPart(bar, part); }
    // Gives the item in the top left cell, which is the top row times five: 15 means that row 3 is
    // at the top.
    int topItem() const
    {
        std::uint8_t part = 0;
        return grid.HitTest(2, 2, part);
    }
    // Polls instead of looking once, so a box that is placed in a later turn of the event loop
    // still counts.
    bool editPlaced(QRect expected)
    {
        return test::waitUntil([&] { return !edit->isHidden() && edit->geometry() == expected; });
    }
};

TEST(GridWidget, ClicksCtrlAndShiftClicksAndTheStrip)
{
    ShownGrid shown(20);
    shown.click(ShownGrid::picture(1));
    EXPECT_EQ(shown.source.selectedIndices(), std::vector<int>{1});
    EXPECT_EQ(shown.grid.CurrentSelected(), 1);
    shown.click(ShownGrid::picture(3), Qt::ControlModifier);
    EXPECT_EQ(shown.source.selectedIndices(), (std::vector<int>{1, 3}));
    // The range is a rectangle from the current item 3 to item 8, both in column 3, so it holds
    // two items and not the run 3 to 8. Item 1 lies outside it and is unselected.
    shown.click(ShownGrid::picture(8), Qt::ShiftModifier); // rows 0..1, column 3
    EXPECT_EQ(shown.source.selectedIndices(), (std::vector<int>{3, 8}));
    EXPECT_EQ(shown.selectedChanges, 3);

    // A click beside the cells clears the current item but keeps the selection, so the change
    // count stays at 3.
    shown.click(shown.strip());
    EXPECT_EQ(shown.selectedChanges, 3);
    EXPECT_EQ(shown.grid.CurrentSelected(), -1);
    EXPECT_EQ(shown.source.selectedIndices(), (std::vector<int>{3, 8}));
}

TEST(GridWidget, BandSelectsCoveredCellsAndUnselectsTheRestAboveAndBelow)
{
    // Three rows take 192 pixels, which leaves 28 for the top of the fourth.
    ShownGrid shown(40, 220); // three whole rows and a partial fourth
    QTest::keyClick(&shown.grid, Qt::Key_Down);
    ASSERT_EQ(shown.topItem(), 5);
    // After the scroll items 0 and 1 lie above the view and 39 below it, so the band has to
    // unselect items it cannot touch.
    shown.source.select({0, 1, 39});
    // x 110 falls in column 1 and y 219 in the partial fourth row. Items 20 and 21 there stay
    // unselected, because the band takes whole rows only: 5, 10 and 15 with their right
    // neighbours.
    shown.band(QPoint(2, 10), QPoint(110, 219));
    EXPECT_EQ(shown.source.selectedIndices(), (std::vector<int>{5, 6, 10, 11, 15, 16}));
    EXPECT_EQ(shown.selectedChanges, 1);

    shown.band(QPoint(2, 10), shown.strip()); // released over empty space: nothing changes
    EXPECT_EQ(shown.source.selectedIndices(), (std::vector<int>{5, 6, 10, 11, 15, 16}));
    EXPECT_EQ(shown.grid.CurrentSelected(), -1);
    EXPECT_EQ(shown.selectedChanges, 1);
}

TEST(GridWidget, RenameOpensOnTheCurrentCaptionOnly)
{
    ShownGrid shown(20);
    shown.click(ShownGrid::picture(2));
    // A second click on the picture of the current item must not open the box; that takes a click
    // on its caption.
    shown.click(ShownGrid::picture(2));
    EXPECT_FALSE(shown.grid.IsEditing());
    shown.click(ShownGrid::caption(2));
    EXPECT_TRUE(shown.grid.IsEditing());
    // Cell 2 starts at (144, 0), so the box lies at (149, 44). Its width of 62 is the cell's 72
    // less 5 on either side.
    EXPECT_TRUE(shown.editPlaced(QRect(ShownGrid::cell(2) + QPoint(5, 44), QSize(62, 18))));
    EXPECT_EQ(shown.edit->text(), "Item 2");
    // The whole name starts out selected, so the first key typed replaces it. The typing in the
    // next test relies on this.
    EXPECT_EQ(shown.edit->selectedText(), "Item 2");

    ShownGrid readonly(20);
    // The flag is added to the defaults so that read-only is the one option that differs from the
    // first grid.
    readonly.grid.SetOptions(kDefaultGridOptions | voReadonly);
    readonly.click(ShownGrid::picture(2));
    readonly.click(ShownGrid::caption(2));
    EXPECT_FALSE(readonly.grid.IsEditing());
    // Pending events run first, so a box shown by a queued event would be caught by the check
    // below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(readonly.edit->isHidden());
}

TEST(GridWidget, RenameEnterEscapeAndClickElsewhere)
{
    ShownGrid shown(20);
    // The picture click makes the item current, which the caption click needs. A failed ASSERT in
    // here leaves only the lambda, and the test itself goes on.
    const auto open = [&](int i) {
        shown.click(ShownGrid::picture(i));
        shown.click(ShownGrid::caption(i));
        ASSERT_TRUE(shown.editPlaced(QRect(ShownGrid::cell(i) + QPoint(5, 44), QSize(62, 18))));
    };
    open(2);
    QTest::keyClicks(shown.edit, "Sunflower");
    QTest::keyClick(shown.edit, Qt::Key_Return);
    EXPECT_EQ(shown.source.captionsSet, (std::vector<std::pair<int, QString>>{{2, "Sunflower"}}));
    EXPECT_TRUE(shown.edit->isHidden());

    open(4); // Enter on an unchanged name renames nothing and still closes the box
    QTest::keyClick(shown.edit, Qt::Key_Return);
    EXPECT_EQ(shown.source.captionsSet.size(), 1u);
    EXPECT_TRUE(shown.edit->isHidden());
    EXPECT_FALSE(shown.grid.IsEditing());

    open(5);
    QTest::keyClicks(shown.edit, "Forgotten");
    QTest::keyClick(shown.edit, Qt::Key_Escape);
    EXPECT_EQ(shown.source.items[5].caption, "Item 5");
    EXPECT_TRUE(shown.edit->isHidden());

    open(6);
    QTest::keyClicks(shown.edit, "Kept");
    // Clicking another item commits the typed name, unlike Escape, which drops it.
    shown.click(ShownGrid::picture(9));
    EXPECT_EQ(shown.source.items[6].caption, "Kept");
    EXPECT_TRUE(shown.edit->isHidden());
    // Two renames reached the source in all, Sunflower and Kept; the unchanged name and the
    // escaped one added none.
    EXPECT_EQ(shown.source.captionsSet.size(), 2u);
}

TEST(GridWidget, WheelKeysAndScrollBarClicks)
{
    ShownGrid shown(35); // seven rows, three in view: MaxTopRow 5
    ASSERT_FALSE(shown.bar->isHidden());
    // Seven rows less three in view would be 4, but the top row may go one further. At 5 the view
    // holds rows 5 and 6 and an empty third.
    EXPECT_EQ(shown.bar->maximum(), 5);
    shown.wheel(-120);
    EXPECT_EQ(shown.topItem(), 5);
    // Two half notches of 60 add up to one row, so the grid has to carry the remainder from one
    // wheel event to the next.
    shown.wheel(-60);
    shown.wheel(-60);
    EXPECT_EQ(shown.topItem(), 10);
    shown.wheel(120);
    EXPECT_EQ(shown.topItem(), 5);

    QTest::keyClick(&shown.grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(shown.topItem(), 25);
    EXPECT_EQ(shown.bar->value(), 5);
    // A page is the three rows in view: from row 5 to row 2, whose first item is 10.
    QTest::keyClick(&shown.grid, Qt::Key_PageUp);
    EXPECT_EQ(shown.topItem(), 10);
    // Home without Ctrl does not scroll the view; only Ctrl+Home returns to the top.
    QTest::keyClick(&shown.grid, Qt::Key_Home);
    EXPECT_EQ(shown.topItem(), 10);
    QTest::keyClick(&shown.grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(shown.topItem(), 0);

    shown.clickBar(QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(shown.topItem(), 5);
    EXPECT_EQ(shown.bar->value(), 1);
    shown.clickBar(QStyle::SC_ScrollBarAddPage);
    EXPECT_EQ(shown.topItem(), 20);
    EXPECT_EQ(shown.bar->value(), 4);
    shown.clickBar(QStyle::SC_ScrollBarSubLine);
    EXPECT_EQ(shown.topItem(), 15);
    shown.bar->setSliderPosition(5); // dragging the thumb
    EXPECT_EQ(shown.topItem(), 25);

    shown.grid.ScrollToEdge(0);
    EXPECT_EQ(shown.topItem(), 0);
    // The far edge is row 4, where items 20 to 34 fill the view exactly. That is one row short of
    // where Ctrl+End and the thumb can go.
    shown.grid.ScrollToEdge(1);
    EXPECT_EQ(shown.topItem(), 20);
}

TEST(GridWidget, EmptyingTheSourceAndRefreshHideTheBar)
{
    ShownGrid shown(35);
    ASSERT_FALSE(shown.bar->isHidden());
    int refreshes = 0;
    QObject::connect(&shown.grid, &TQVImageListView2::refreshed, [&] { ++refreshes; });
    shown.source.items.clear();
    shown.grid.Refresh();
    EXPECT_TRUE(shown.bar->isHidden());
    EXPECT_EQ(refreshes, 1);
    // Detaching the source counts as a refresh of its own, so the count rises without a call to
    // Refresh.
    shown.grid.SetSource(nullptr);
    EXPECT_EQ(refreshes, 2);
}

TEST(GridWidget, DisablePaintDrawsNothing)
{
    ShownGrid shown(20);
    shown.grid.SetDisablePaint(true);
    // Showing the grid may already have drawn cells, so the record is emptied before the repaint
    // under test.
    shown.source.drawn.clear();
    shown.grid.repaint();
    EXPECT_TRUE(shown.source.drawn.empty());
    shown.grid.SetDisablePaint(false);
    shown.grid.repaint();
    // Only cells in view are drawn: five columns by three rows, although the source has 20 items.
    EXPECT_EQ(shown.source.drawn.size(), 15u);
}

TEST(GridWidget, ACellChangeRepaintsThatCellOnly)
{
    ShownGrid shown(20);
    // Painting everything now uses up any pending update, so what is drawn later comes from
    // InvalidateItem alone.
    shown.grid.repaint();
    shown.source.drawn.clear();
    shown.grid.InvalidateItem(7);
    ASSERT_TRUE(test::waitUntil([&] { return !shown.source.drawn.empty(); }));
    EXPECT_EQ(shown.source.drawn, std::vector<int>{7});
}

TEST(GridWidget, DropsDeliverLocalFilesAndRefuseOtherData)
{
    ShownGrid shown(5);
    std::vector<QStringList> drops;
    QObject::connect(&shown.grid, &TQVImageListView2::filesDropped,
                     [&](const QStringList &files) { drops.push_back(files); });

    QMimeData text;
    text.setText("not files");
    QDragEnterEvent refused(QPoint(20, 20), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&shown.grid, &refused);
    EXPECT_FALSE(refused.isAccepted());

    QMimeData files;
    // The web address between the two files must be left out, and b stays before a, since the
    // paths keep the order of the drop and are not sorted.
    files.setUrls({QUrl::fromLocalFile("/tmp/b.ico"), QUrl("https://example.org/x.ico"), QUrl::fromLocalFile("/tmp/a.ico")});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&shown.grid, &enter);
    EXPECT_TRUE(enter.isAccepted());
    // A drop event keeps a pointer to its mime data, so the data has to outlive the sending.
    // sendEvent returns after delivery, so the result can be checked at once.
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&shown.grid, &drop);
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0], (QStringList{"/tmp/b.ico", "/tmp/a.ico"}));
}

TEST(GridWidget, MouseEventsComeFirstAndADoubleClickBeforeItsPress)
{
    ShownGrid shown(20);
    shown.source.select({4});
    std::vector<std::string> seen;
    TQVImageListView2 &grid = shown.grid;
    // The handlers record the grid's state at the moment of each signal, which shows whether the
    // signal came before or after the grid's own handling.
    QObject::connect(&grid, &TQVImageListView2::mouseDown, [&](Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        seen.push_back(grid.PrepareDrag() ? "down (armed)" : "down");
    });
    QObject::connect(&grid, &TQVImageListView2::dblClick, [&] {
        seen.push_back(grid.PrepareDrag() ? "double (armed)" : "double");
    });
    QObject::connect(&grid, &TQVImageListView2::mouseUp, [&](Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        seen.push_back(grid.CurrentSelected() == -1 ? "up" : "up (current)");
    });
    QTest::mousePress(&shown.grid, Qt::LeftButton, Qt::NoModifier, ShownGrid::picture(2));
    QTest::mouseRelease(&shown.grid, Qt::LeftButton, Qt::NoModifier, ShownGrid::picture(2));
    QTest::mouseDClick(&shown.grid, Qt::LeftButton, Qt::NoModifier, ShownGrid::picture(2));
    // mouseDClick sends presses and releases of its own, so only the first two entries have fixed
    // places and the double click is counted wherever it falls.
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[0], "down");
    // Plain "up" means that no item was current yet when mouseUp was emitted, so the signal
    // precedes the selection made by the click.
    EXPECT_EQ(seen[1], "up");
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "double (armed)"), 1);
}

// Qt does not support exceptions passing through its event delivery, so the grid has to catch them
// in its event handler. The warning carries the category, the handler's name and the exception's
// text.
TEST(GridWidget, AHandlerThatThrowsIsLoggedAndTheGridGoesOn)
{
    ShownGrid shown(20);
    const test::CapturedWarnings warnings;
    QObject::connect(&shown.grid, &TQVImageListView2::dblClick, [] { throw std::runtime_error("the owner is gone"); });
    QTest::mouseDClick(&shown.grid, Qt::LeftButton, Qt::NoModifier, ShownGrid::picture(2));
    EXPECT_FALSE(warnings.find({"zelicon.librarian.grid", "mouseDoubleClickEvent", "the owner is gone"}).isEmpty())
        << warnings.lines().join('\n').toStdString();
    // An ordinary click must still select, which shows that the exception left no half-finished
    // mouse state behind.
    shown.click(ShownGrid::picture(6));
    EXPECT_EQ(shown.source.selectedIndices(), std::vector<int>{6});
}

} // namespace
} // namespace zelicon::librarian
