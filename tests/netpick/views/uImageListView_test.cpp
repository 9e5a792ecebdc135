// The thumbnail grid driven as a user would, on the offscreen platform, over a fake source that records
// its calls.

#include "netpick/views/uImageListView.h"

#include "ClickScript.h"
#include "FakeThumbList.h"
#include "WidgetTest.h"

#include <QAction>
#include <QDialog>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace zelicon::netpick {
namespace {

using test::ClickScript;
using test::FakeThumbList;

// Shows the widget in a dialog for one test. The grid is a child of owner and also a member, so
// owner must come first: the grid is then destroyed before it and leaves the dialog's child list,
// and the dialog does not delete it a second time.
struct ShownGrid {
    QDialog owner;
    FakeThumbList source{ClickScript::kCount, ClickScript::kCellWidth, ClickScript::kCellHeight};
    TQVImageListView grid{&owner};
    // Found as child objects of the grid, so its constructor must have made the bar and the timer
    // by now; the constructor body below uses bar at once.
    QScrollBar *bar = grid.findChild<QScrollBar *>();
    QTimer *timer = grid.findChild<QTimer *>();
    int selectedChanges = 0;
    int refreshes = 0;
    std::vector<QWidget *> senders;

    ShownGrid()
    {
        owner.resize(400, 300);
        // The bar's width depends on the style, so the grid is made wider by what the bar asks
        // for. That keeps 160 + 30 pixels for the cells and the strip whatever the style.
        grid.setGeometry(0, 0, ClickScript::width(bar->sizeHint().width()), ClickScript::kHeight);
        QObject::connect(&grid, &TQVImageListView::OnSelectedChange, [this](QWidget *sender) {
            ++selectedChanges;
            senders.push_back(sender);
        });
        QObject::connect(&grid, &TQVImageListView::OnRefresh, [this](QWidget *sender) {
            ++refreshes;
            senders.push_back(sender);
        });
        grid.SetSource(&source);
        owner.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&owner));
        grid.setFocus();
    }
    void click(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(&grid, Qt::LeftButton, modifiers, at);
    }
    void wheel(QPoint delta) { test::sendWheel(&grid, delta); }
    QRect barPart(QStyle::SubControl part) const { return test::scrollBarPart(bar, part); }
    void clickBar(QStyle::SubControl part) { test::clickScrollBarPart(bar, part); }
    int topRow() const { return bar->value(); }
};

// Row r counts from the top of the view, so the item hit is (top row + r) * 4 + c. With top row 4,
// cell(0, 1) is item 17.
QPoint cell(int r, int c) { return ClickScript::cell(r, c); }

TEST(ThumbGridWidget, ClicksWithCtrlShiftAndBothNameTheOwner)
{
    struct Step {
        QPoint at;
        Qt::KeyboardModifiers modifiers;
        std::vector<int> selected;
        int current;
    };
    // Each step starts from the result of the one before. Ctrl on 6 makes it the anchor, so Shift
    // on 9 spans rows 1 to 2 and item 1 drops out. Ctrl+Shift toggles 3 and moves the anchor
    // there, so Shift on 10 spans rows 0 to 2 and columns 2 to 3: 2, 3, 6, 7, 10, 11.
    const Step steps[] = {
        {cell(0, 1), Qt::NoModifier, {1}, 1},
        {cell(1, 2), Qt::ControlModifier, {1, 6}, 6},
        {cell(2, 1), Qt::ShiftModifier, {5, 6, 9, 10}, 9},        // the block of rows 1..2, columns 1..2
        {cell(0, 3), Qt::ControlModifier | Qt::ShiftModifier, {3, 5, 6, 9, 10}, 3}, // Ctrl wins
        {cell(2, 2), Qt::ShiftModifier, {2, 3, 6, 7, 10, 11}, 10},
        {cell(1, 2), Qt::ControlModifier, {2, 3, 7, 10, 11}, 6},
    };
    ShownGrid shown;
    shown.senders.clear();
    for (const Step &step : steps) {
        SCOPED_TRACE(step.current);
        shown.click(step.at, step.modifiers);
        EXPECT_EQ(shown.source.selectedIndices(), step.selected);
        EXPECT_EQ(shown.grid.CurrentSelected(), step.current);
    }
    EXPECT_EQ(shown.selectedChanges, 6);
    // The event names the owner and not the grid. As OnRefresh adds to senders too, exactly six
    // entries also mean that the clicks raised no refresh.
    EXPECT_EQ(shown.senders, std::vector<QWidget *>(6, &shown.owner));
    for (const auto &call : shown.source.setCalls)
        EXPECT_NE(call.value, call.before) << "item " << call.index << " reached SetSelected unchanged";

    shown.grid.RefreshView();
    EXPECT_EQ(shown.senders.back(), &shown.owner);
}

TEST(ThumbGridWidget, EmptyCellsAndTheStrip)
{
    ShownGrid shown;
    QTest::keyClick(&shown.grid, Qt::Key_End, Qt::ControlModifier); // items 16..24 and three empty cells
    ASSERT_EQ(shown.topRow(), 4);
    shown.source.select({0, 3, 17});
    shown.click(cell(0, 1)); // item 17
    shown.selectedChanges = 0;

    // Ctrl on an empty cell changes nothing but the anchor.
    shown.source.setCalls.clear();
    // This is position 16 + 2 * 4 + 2 = 26, past the last item, 24. The event is still raised and
    // is the first of the two counted below.
    shown.click(cell(2, 2), Qt::ControlModifier);
    EXPECT_EQ(shown.source.selectedIndices(), std::vector<int>{17});
    EXPECT_TRUE(shown.source.setCalls.empty());
    EXPECT_EQ(shown.grid.CurrentSelected(), -1);

    // A plain click on an empty cell clears the selection, out of view too, with one event.
    shown.source.select({0, 3});
    shown.click(cell(2, 3));
    EXPECT_TRUE(shown.source.selectedIndices().empty());
    EXPECT_EQ(shown.selectedChanges, 2);

    // The strip and the partial row raise nothing.
    shown.source.select({20});
    shown.click(cell(0, 0));
    const int changes = shown.selectedChanges;
    // The first point has x 170, between the end of the cells at 160 and the bar at 190; the
    // second has y 95, below the third row's end at 90. Both drop the current item but keep item
    // 16 selected.
    for (QPoint at : {QPoint(4 * ClickScript::kCellWidth + 10, 10), QPoint(10, 3 * ClickScript::kCellHeight + 5)}) {
        shown.click(at);
        EXPECT_EQ(shown.grid.CurrentSelected(), -1);
        EXPECT_EQ(shown.source.selectedIndices(), std::vector<int>{16});
    }
    EXPECT_EQ(shown.selectedChanges, changes);
}

TEST(ThumbGridWidget, ClickScriptOffscreen)
{
    ShownGrid shown;
    shown.click(ClickScript::plain());
    shown.click(ClickScript::ctrl(), Qt::ControlModifier);
    shown.click(ClickScript::shift(), Qt::ShiftModifier);
    // Three notches move the top row from 0 to 3, short of the maximum of 4. Item 9, in row 2, is
    // out of view by then and stays current: scrolling does not touch the selection.
    for (int i = 0; i < ClickScript::kWheelClicksDown; ++i)
        shown.wheel(QPoint(0, -120));
    EXPECT_EQ(shown.source.selectedIndices(), ClickScript::selection());
    EXPECT_EQ(shown.grid.CurrentSelected(), ClickScript::kCurrentSelected);
    EXPECT_EQ(shown.topRow(), ClickScript::kTopRow);
}

TEST(ThumbGridWidget, KeysWheelAndTheBar)
{
    ShownGrid shown;
    struct Step {
        const char *what;
        std::function<void(ShownGrid &)> act;
        int row;
    };
    // The steps follow on from each other, so one cannot be moved or taken out alone. A page is
    // three rows, held to 0 to 4: down from 0 gives 3, and the trough below the thumb takes row 1
    // to 4. The last step returns to row 0, where the drag below begins.
    const Step steps[] = {
        {"Page Down", [](ShownGrid &s) { QTest::keyClick(&s.grid, Qt::Key_PageDown); }, 3},
        {"Down at the bottom", [](ShownGrid &s) { QTest::keyClick(&s.grid, Qt::Key_Down); }, 4},
        {"Ctrl+Home", [](ShownGrid &s) { QTest::keyClick(&s.grid, Qt::Key_Home, Qt::ControlModifier); }, 0},
        {"Down", [](ShownGrid &s) { QTest::keyClick(&s.grid, Qt::Key_Down); }, 1},
        {"End without Ctrl", [](ShownGrid &s) { QTest::keyClick(&s.grid, Qt::Key_End); }, 1},
        {"Right", [](ShownGrid &s) { QTest::keyClick(&s.grid, Qt::Key_Right); }, 1},
        {"Ctrl+End", [](ShownGrid &s) { QTest::keyClick(&s.grid, Qt::Key_End, Qt::ControlModifier); }, 4},
        {"Up", [](ShownGrid &s) { QTest::keyClick(&s.grid, Qt::Key_Up); }, 3},
        {"Page Up", [](ShownGrid &s) { QTest::keyClick(&s.grid, Qt::Key_PageUp); }, 0},
        {"wheel -120", [](ShownGrid &s) { s.wheel(QPoint(0, -120)); }, 1},
        {"wheel +120", [](ShownGrid &s) { s.wheel(QPoint(0, 120)); }, 0},
        {"wheel -40 three times", [](ShownGrid &s) { for (int i = 0; i < 3; ++i) s.wheel(QPoint(0, -40)); }, 1},
        {"wheel +40 three times", [](ShownGrid &s) { for (int i = 0; i < 3; ++i) s.wheel(QPoint(0, 40)); }, 0},
        {"wheel sideways", [](ShownGrid &s) { s.wheel(QPoint(-120, 0)); }, 0},
        {"bar's down arrow", [](ShownGrid &s) { s.clickBar(QStyle::SC_ScrollBarAddLine); }, 1},
        {"bar's trough below the thumb", [](ShownGrid &s) { s.clickBar(QStyle::SC_ScrollBarAddPage); }, 4},
        {"bar's up arrow", [](ShownGrid &s) { s.clickBar(QStyle::SC_ScrollBarSubLine); }, 3},
        {"bar's trough above the thumb", [](ShownGrid &s) { s.clickBar(QStyle::SC_ScrollBarSubPage); }, 0},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.act(shown);
        EXPECT_EQ(shown.topRow(), step.row);
        EXPECT_EQ(shown.bar->sliderPosition(), step.row);
    }

    // The thumb dragged to the bottom and released.
    const QRect thumb = shown.barPart(QStyle::SC_ScrollBarSlider);
    const QRect groove = shown.barPart(QStyle::SC_ScrollBarGroove);
    QTest::mousePress(shown.bar, Qt::LeftButton, Qt::NoModifier, thumb.center());
    QTest::mouseMove(shown.bar, QPoint(thumb.center().x(), groove.center().y()));
    // Read before the button is let go: the grid must follow the thumb while it is dragged, not
    // just on release.
    const int tracked = shown.topRow();
    EXPECT_GT(tracked, 0);
    QTest::mouseMove(shown.bar, QPoint(thumb.center().x(), groove.bottom() + 20));
    QTest::mouseRelease(shown.bar, Qt::LeftButton, Qt::NoModifier, QPoint(thumb.center().x(), groove.bottom() + 20));
    EXPECT_EQ(shown.topRow(), 4);
    shown.source.drawn.clear();
    // repaint() paints at once, so drawn is filled here. Its first item must be 4 * 4 = 16, which
    // shows that the cells moved with the bar.
    shown.grid.repaint();
    ASSERT_FALSE(shown.source.drawn.empty());
    EXPECT_EQ(shown.source.drawn.front().index, 16);
}

TEST(ThumbGridWidget, AParentsKeysStillWorkWhileTheGridHasFocus)
{
    ShownGrid shown;
    int deletes = 0;
    int selectAlls = 0;
    QAction del(&shown.owner);
    del.setShortcut(QKeySequence::Delete);
    QObject::connect(&del, &QAction::triggered, [&] { ++deletes; });
    shown.owner.addAction(&del);
    QAction selectAll(&shown.owner);
    selectAll.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    QObject::connect(&selectAll, &QAction::triggered, [&] { ++selectAlls; });
    shown.owner.addAction(&selectAll);
    shown.owner.activateWindow();
    // The shortcuts belong to the window and fire only while it is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.owner));
    shown.grid.setFocus();
    ASSERT_TRUE(shown.grid.hasFocus());

    QTest::keyClick(&shown.grid, Qt::Key_Delete);
    QTest::keyClick(&shown.grid, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(deletes, 1);
    EXPECT_EQ(selectAlls, 1);
    // This comes last because it closes the dialog. Rejected is also the result a dialog starts
    // with, so the check that it is hidden is what shows that the key arrived.
    QTest::keyClick(&shown.grid, Qt::Key_Escape);
    EXPECT_EQ(shown.owner.result(), QDialog::Rejected);
    EXPECT_FALSE(shown.owner.isVisible());
}

TEST(ThumbGridWidget, GrabShowsEveryCellAtItsRectangleOverTheBackColour)
{
    ShownGrid shown;
    // Cell colours keep each channel below 200, so this colour, with 250 and 240, cannot be
    // mistaken for a cell.
    const QColor back(250, 240, 10);
    shown.grid.SetBackColor(back);
    QTest::keyClick(&shown.grid, Qt::Key_End, Qt::ControlModifier); // items 16..24 and three empty cells
    const QImage image = shown.grid.grab().toImage();
    const int cells = ClickScript::kCols * ClickScript::kCellWidth;
    const int barLeft = shown.grid.width() - shown.bar->sizeHint().width();
    ASSERT_EQ(image.size(), shown.grid.size());
    int wrong = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < barLeft; ++x) {
            QColor expected = back; // the strip, the partial row and the empty cells
            if (x < cells && y < 3 * ClickScript::kCellHeight) {
                // For pixel (85, 65) this gives 16 + 2 * 4 + 2 = 26, past the last item, so the
                // back colour is expected there.
                const int index = 16 + (y / ClickScript::kCellHeight) * 4 + x / ClickScript::kCellWidth;
                if (index < ClickScript::kCount)
                    expected = FakeThumbList::colourOf(index);
            }
            // Counts the wrong pixels but reports just the first five, which keeps a failed run
            // readable.
            if (image.pixelColor(x, y).rgb() != expected.rgb() && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(ThumbGridWidget, DisablePaintDrawsNoCell)
{
    ShownGrid shown;
    shown.grid.SetDisablePaint(true);
    shown.source.drawn.clear();
    shown.grid.repaint();
    EXPECT_TRUE(shown.source.drawn.empty());
    shown.grid.SetDisablePaint(false);
    shown.grid.repaint();
    // Four columns by three rows, each cell drawn once; the partial row draws none.
    EXPECT_EQ(shown.source.drawn.size(), 12u);
}

TEST(ThumbGridWidget, AnimationTicksAdvanceVisibleAnimatedItemsOnly)
{
    ShownGrid shown;
    for (int i : {1, 6, 20})
        shown.source.items[std::size_t(i)].animated = true; // 20 is out of view
    int ticks = 0;
    shown.grid.SetAnimateInterval(10);
    shown.grid.SetIsAnimate(true);
    // No events run between starting the timer and this connection, so ticks counts from the first
    // timeout and can be compared exactly with the frame counts.
    QObject::connect(shown.timer, &QTimer::timeout, [&] { ++ticks; });
    ASSERT_TRUE(test::waitUntil([&] { return ticks >= 5; }));
    // More than five timeouts may have passed, so the counts are compared with ticks. The map gets
    // an entry on an item's first NextFrame, so the absence of 20 shows that it was not advanced.
    EXPECT_EQ(shown.source.nextFrames, (std::map<int, int>{{1, ticks}, {6, ticks}}));

    // Switched off, it stops at once.
    shown.grid.SetIsAnimate(false);
    EXPECT_FALSE(shown.timer->isActive());
    const auto frames = shown.source.nextFrames;
    // The condition never holds, so this runs out its time limit and gives a timer that was still
    // running the chance to fire.
    test::waitUntil([] { return false; }, 100);
    EXPECT_EQ(shown.source.nextFrames, frames);
    EXPECT_EQ(ticks, frames.at(1));

    // Without a source the timer runs and draws nothing.
    shown.grid.SetSource(nullptr);
    shown.source.drawn.clear();
    shown.grid.SetIsAnimate(true);
    EXPECT_TRUE(shown.timer->isActive());
    const int before = ticks;
    ASSERT_TRUE(test::waitUntil([&] { return ticks >= before + 3; }));
    EXPECT_TRUE(shown.source.drawn.empty());
    EXPECT_EQ(shown.source.nextFrames, frames);
}

} // namespace
} // namespace zelicon::netpick
