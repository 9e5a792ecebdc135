/*
 * Drives the image grid engine without a real control and compares what it does with values worked
 * out by hand. Grid joins a source of fake items, a host that records the engine's requests and
 * the engine itself, and lays them out once on construction. A gesture runs from press through
 * move to release; its effect shows in the source's selected flags and captions, in the engine's
 * current item, edit index and top row, and in the host's counters. The engine keeps reading the
 * source it was given, so tests change items in place and call refresh after changing sizes, count
 * or mode.
 */
#include "librarian/views/ImageGridEngine.h"

#include "FakeImageList.h"

#include <gtest/gtest.h>

namespace zelicon::librarian {
namespace {

using test::FakeImageList;

// Records what the engine asks of its control.
class FakeHost final : public ImageGridHost {
public:
    // Nothing resets these counts between steps. A test whose setup already repaints or selects
    // reads the count first and checks the difference.
    int fullRepaints = 0;
    std::vector<QRect> repainted;
    bool barVisible = false;
    // Starts at -1 so that an expected 0 can't pass unless setScrollBar was really called; the
    // same holds for the position.
    int barMaximum = -1;
    int barPosition = -1;
    bool editShown = false;
    // Works in both directions: showEditBox stores the caption here, a test overwrites it to stand
    // for typing, and editBoxText hands it back when the engine commits.
    QString editText;
    int dragsStarted = 0;
    int selectedChanges = 0;
    // One entry for each dropFiles call, so the size counts calls while each entry keeps the order
    // of its files.
    std::vector<QStringList> drops;

    void invalidateAll() override { ++fullRepaints; }
    void invalidateRect(const QRect &rect) override { repainted.push_back(rect); }
    void setScrollBar(bool visible, int maximum, int position) override
    {
        barVisible = visible;
        barMaximum = maximum;
        barPosition = position;
    }
    void showEditBox(const QString &text) override
    {
        editShown = true;
        editText = text;
    }
    // Leaves the text in place; the next showEditBox replaces it.
    void hideEditBox() override { editShown = false; }
    bool isEditBoxVisible() const override { return editShown; }
    QString editBoxText() const override { return editText; }
    void takeFocus() override {}
    void startDrag() override { ++dragsStarted; }
    void selectedChanged() override { ++selectedChanges; }
    void dropFiles(const QStringList &files) override { drops.push_back(files); }
};

// A bar of 16 pixels beside five columns of 72 x 64 cells, three rows high unless told.
constexpr int kBar = 16;
constexpr int kCellWidth = 72;
constexpr int kCellHeight = 64;
// 16 + 5 * 72 = 376 pixels. The columns fill x 0 to 359 exactly, so a point from x 360 on lies
// outside the cells.
constexpr int kFiveColumns = kBar + 5 * kCellWidth;

// Member order matters: the engine is built with the host, so the host must exist before it and
// outlive it. The engine is also handed the address of source, so a Grid has to stay where it was
// constructed.
struct Grid {
    FakeImageList source;
    FakeHost host;
    ImageGridEngine engine{host};

    // The refresh comes last because a layout needs both the items and the size. Tests therefore
    // start from a finished layout with row 0 at the top.
    explicit Grid(int count, int width = kFiveColumns, int height = 3 * kCellHeight)
    {
        source.items = FakeImageList::uniform(count);
        engine.setSource(&source);
        engine.setSize(width, height, kBar);
        engine.refresh();
    }
    int hit(int x, int y, HitPart *part = nullptr) const { return engine.hitTest(QPoint(x, y), part); }
    // A left press and release on one point with no move between, so it can't start a drag. The
    // first modifier is Ctrl and the second Shift: {false, true} is a Shift click.
    void click(int x, int y, ClickModifiers modifiers = {})
    {
        engine.mousePress(true, QPoint(x, y));
        engine.mouseRelease(QPoint(x, y), modifiers);
    }
    // The top left corner of item i while row 0 is at the top.
    static QPoint cell(int i) { return QPoint((i % 5) * kCellWidth, (i / 5) * kCellHeight); }
    // The picture covers x 20 to 52 and y 3 to 34 of a 72 x 64 cell, so (36, 20) is well inside
    // it.
    static QPoint picture(int i) { return cell(i) + QPoint(36, 20); }
    // The caption area starts at y 42 of the cell, so y 55 hits it. Like cell, this holds only for
    // five columns of the default size.
    static QPoint caption(int i) { return cell(i) + QPoint(36, 55); }
};

// Rows are items divided by columns, rounded up, and the greatest top row is rows minus whole rows
// in view plus one, not below 0. For 35 items in five columns with three rows in view that is 7 -
// 3 + 1 = 5. Columns and rows in view count as at least one here.
TEST(GridLayout, ColumnsRowsAndTheLastRow)
{
    struct Case {
        const char *fault;
        int count;
        int cellWidth;
        int cellHeight;
        int width;
        int height;
        int rowBefore; // the top row scrolled to before the layout is computed again
        int maxTopRow;
        int topRow;
        int topIndex;
    };
    const Case cases[] = {
        {"exactly cols x rows items fill the view: the last row can still scroll up", 15, 72, 64, kFiveColumns, 192, 0, 1, 0, 0},
        {"one row more than fits", 16, 72, 64, kFiveColumns, 192, 0, 2, 0, 0},
        {"thirty-five items in seven rows", 35, 72, 64, kFiveColumns, 192, 0, 5, 0, 0},
        {"a control narrower than a cell still has one column", 4, 72, 64, 50, 192, 0, 2, 0, 0},
        {"a control lower than a cell still has one row", 10, 72, 64, kFiveColumns, 30, 0, 2, 0, 0},
        {"the top row is kept when the list still scrolls", 35, 72, 64, kFiveColumns, 192, 3, 5, 3, 15},
        {"the top row is cut to the new maximum", 35, 72, 64, kFiveColumns * 2, 192, 5, 2, 2, 20},
        {"a list that fits resets the top index", 15, 72, 64, kFiveColumns, 192, 1, 1, 0, 0},
        {"a cell of width 0 counts as 1 (no division by zero)", 10, 0, 64, kBar + 4, 192, 0, 1, 0, 0},
        {"a cell of height -5 counts as 1", 10, 72, -5, kFiveColumns, 4, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        Grid grid(c.count, kFiveColumns, 192);
        for (auto &item : grid.source.items) {
            item.cellWidth = c.cellWidth;
            item.cellHeight = c.cellHeight;
        }
        // The items were changed behind the engine's back, so it must lay out again before the
        // scroll below can use the right maximum.
        grid.engine.refresh();
        grid.engine.scroll(ScrollCode::ThumbTrack, c.rowBefore);
        // Doubling the width leaves 736 pixels for cells, which is ten columns. The 35 items then
        // take four rows and the maximum drops to 4 - 3 + 1 = 2, so a start at row 5 is cut to row
        // 2, whose first item is 20.
        grid.engine.setSize(c.width, c.height, kBar);
        // Fifteen items in three rows have a maximum of 1, so row 1 could be kept, but as all rows
        // fit the layout goes back to row 0.
        grid.engine.calcLayout();
        EXPECT_EQ(grid.engine.maxTopRow(), c.maxTopRow);
        EXPECT_EQ(grid.engine.topRow(), c.topRow);
        EXPECT_EQ(grid.engine.topIndex(), c.topIndex);
    }
}

TEST(GridLayout, EmptyOrMissingSourceLaysOutNothing)
{
    Grid grid(35);
    // Leaves row 0 first; otherwise the zero expected after the list is emptied would prove
    // nothing.
    grid.engine.scroll(ScrollCode::Bottom);
    grid.source.items.clear();
    grid.engine.refresh();
    EXPECT_EQ(grid.engine.topIndex(), 0);
    EXPECT_EQ(grid.engine.maxTopRow(), 0);
    EXPECT_FALSE(grid.host.barVisible);
    EXPECT_EQ(grid.hit(10, 10), -1);

    // This engine never gets a source. Layout, hit test, scrolling and clicks must all cope with
    // that and report no selection change.
    FakeHost host;
    ImageGridEngine engine(host);
    engine.setSize(400, 300, kBar);
    engine.calcLayout();
    EXPECT_EQ(engine.hitTest(QPoint(10, 10), nullptr), -1);
    engine.scroll(ScrollCode::LineDown);
    engine.mousePress(true, QPoint(10, 10));
    engine.mouseRelease(QPoint(10, 10), {});
    EXPECT_EQ(host.selectedChanges, 0);
}

TEST(FlowLayout, RowsBreakWhereTheWidthRunsOut)
{
    // Available width 200: widths 80 80 | 120 | 300 | 50 50 50 | 90.
    Grid grid(0, 200 + kBar, 100);
    // Mode 2 selects the flow layout, where a row takes cells until the next one would pass the
    // available width.
    grid.source.mode = 2;
    const int widths[] = {80, 80, 120, 300, 50, 50, 50, 90};
    for (int width : widths)
        grid.source.items.push_back({width, 40, 32, 32, "x", false});
    grid.source.items[5].cellHeight = 70; // the row of items 4 to 6 is 70 high
    grid.engine.refresh();
    // 80 + 80 = 160 leaves no room for 120, 120 none for 300, 300 stands alone, and 3 * 50 = 150
    // leaves none for 90. That makes five rows starting at items 0, 2, 3, 4 and 7.
    EXPECT_EQ(grid.engine.rowStartCount(), 5);
    // Here the last row can be scrolled to the top, so the maximum is rows minus one, whatever
    // number of rows fits in the view.
    EXPECT_EQ(grid.engine.maxTopRow(), 4);

    struct Case {
        const char *fault;
        int row;
        QPoint point;
        int expected;
    };
    const Case cases[] = {
        {"first item of a row", 0, {79, 10}, 0},
        {"right edge belongs to the cell", 0, {80, 10}, 0},
        {"next cell", 0, {81, 10}, 1},
        {"right of the last cell of a row of two", 0, {170, 10}, -1},
        {"a one-item row is hit anywhere in it", 1, {190, 10}, 2},
        {"an item wider than the control has a row of its own", 2, {10, 10}, 3},
        {"the row height is its tallest cell", 3, {10, 65}, 4},
        {"below the tallest cell comes the next row", 3, {10, 75}, 7},
        {"below the last row", 3, {10, 115}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        // Puts the tested row at the top, so each y counts from that row's upper edge. In row 3, y
        // 65 still belongs to item 4, although it is only 40 high, because item 5 makes the row 70
        // high. Item 7 follows from 70 to 110, and y 115 is below everything.
        grid.engine.scroll(ScrollCode::ThumbTrack, c.row);
        EXPECT_EQ(grid.hit(c.point.x(), c.point.y()), c.expected);
    }
}

// In flow layout a new width moves items to other rows, so the top index is what stays and the top
// row is worked out from it. A kept row 4 would show item 16 after the change.
TEST(FlowLayout, TopRowFollowsTheTopIndexAcrossARelayout)
{
    Grid grid(20, kBar + 200, 100);
    grid.source.mode = 2;
    grid.engine.refresh(); // two 72-wide cells a row: ten rows
    EXPECT_EQ(grid.engine.maxTopRow(), 9);
    grid.engine.scroll(ScrollCode::ThumbTrack, 4);
    EXPECT_EQ(grid.engine.topIndex(), 8);
    grid.engine.setSize(kBar + 300, 100, kBar); // four a row: item 8 is in row 2
    grid.engine.calcLayout();
    EXPECT_EQ(grid.engine.topRow(), 2);
    EXPECT_EQ(grid.engine.topIndex(), 8);
}

TEST(Scrolling, CodesKeysAndEdges)
{
    struct Case {
        const char *fault;
        int startRow;
        int key; // 0: use the code; a key that scrolls reports itself handled
        bool ctrl;
        ScrollCode code;
        int expectedRow;
    };
    // Thirty-five items in five columns, three rows in view: MaxTopRow 5.
    const Case cases[] = {
        {"line up at the top stays", 0, 0, false, ScrollCode::LineUp, 0},
        {"line down", 0, 0, false, ScrollCode::LineDown, 1},
        {"line down stops at MaxTopRow", 5, 0, false, ScrollCode::LineDown, 5},
        {"page down by the rows in view", 1, 0, false, ScrollCode::PageDown, 4},
        {"page down stops at MaxTopRow", 4, 0, false, ScrollCode::PageDown, 5},
        {"page up by the rows in view", 4, 0, false, ScrollCode::PageUp, 1},
        {"page up to the top when fewer rows are above", 2, 0, false, ScrollCode::PageUp, 0},
        {"bottom", 0, 0, false, ScrollCode::Bottom, 5},
        {"top", 4, 0, false, ScrollCode::Top, 0},
        {"Page Down", 0, Qt::Key_PageDown, false, ScrollCode::Other, 3},
        {"Page Up", 3, Qt::Key_PageUp, false, ScrollCode::Other, 0},
        {"Down", 0, Qt::Key_Down, false, ScrollCode::Other, 1},
        {"Up", 2, Qt::Key_Up, false, ScrollCode::Other, 1},
        {"Ctrl+End shows row 5", 0, Qt::Key_End, true, ScrollCode::Other, 5},
        {"Ctrl+Home", 4, Qt::Key_Home, true, ScrollCode::Other, 0},
        {"Home does nothing", 3, Qt::Key_Home, false, ScrollCode::Other, 3},
        {"End does nothing", 3, Qt::Key_End, false, ScrollCode::Other, 3},
        {"Left does nothing", 3, Qt::Key_Left, false, ScrollCode::Other, 3},
        {"Right does nothing", 3, Qt::Key_Right, false, ScrollCode::Other, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        Grid grid(35);
        ASSERT_EQ(grid.engine.maxTopRow(), 5);
        // ThumbTrack takes an absolute row, which makes it the way to set up a starting position.
        grid.engine.scroll(ScrollCode::ThumbTrack, c.startRow);
        if (c.key != 0) {
            // Every key in the table that scrolls starts where it can still move, so a changed row
            // also tells whether the key should be reported as handled.
            EXPECT_EQ(grid.engine.keyDown(c.key, c.ctrl), c.expectedRow != c.startRow);
        } else {
            grid.engine.scroll(c.code);
        }
        EXPECT_EQ(grid.engine.topRow(), c.expectedRow);
        // Holds because the grid has five columns; the index must move with the row, and the bar's
        // position with both.
        EXPECT_EQ(grid.engine.topIndex(), c.expectedRow * 5);
        EXPECT_EQ(grid.host.barPosition, c.expectedRow);
    }
}

// With a maximum of 5 the lower edge is row 4, one less than ScrollCode::Bottom reaches. With a
// maximum of 1 the result is row 1, not 0, so a short list can still move.
TEST(Scrolling, ScrollToEdgeStopsOneRowAboveTheBottom)
{
    Grid grid(35);
    grid.engine.scrollToEdge(1);
    EXPECT_EQ(grid.engine.topRow(), 4);
    EXPECT_EQ(grid.engine.topIndex(), 20);
    grid.engine.scrollToEdge(0);
    EXPECT_EQ(grid.engine.topRow(), 0);

    Grid exact(15); // MaxTopRow 1: the edge is row 1 itself
    exact.engine.scrollToEdge(1);
    EXPECT_EQ(exact.engine.topRow(), 1);
    EXPECT_EQ(exact.engine.topIndex(), 5);
}

TEST(Scrolling, PagesMoveAtLeastOneRowInAControlLowerThanACell)
{
    Grid grid(35, kFiveColumns, 40);
    // No whole row of 64 fits into 40 pixels. A page step taken straight from this 0 would never
    // move, hence the minimum of one row.
    EXPECT_EQ(grid.engine.rowsInView(0), 0);
    grid.engine.keyDown(Qt::Key_PageDown, false);
    EXPECT_EQ(grid.engine.topRow(), 1);
    grid.engine.keyDown(Qt::Key_PageUp, false);
    EXPECT_EQ(grid.engine.topRow(), 0);
}

TEST(Scrolling, WheelTurnsOfTouchpadsAddUp)
{
    Grid grid(35);
    grid.engine.wheel(-120);
    EXPECT_EQ(grid.engine.topRow(), 1);
    grid.engine.wheel(-60);
    // Half a turn is only stored; the second half completes 120 and moves the row.
    EXPECT_EQ(grid.engine.topRow(), 1);
    grid.engine.wheel(-60);
    EXPECT_EQ(grid.engine.topRow(), 2);
    // Three turns at once move three rows, from 2 to the maximum of 5.
    grid.engine.wheel(-360);
    EXPECT_EQ(grid.engine.topRow(), 5);
    grid.engine.wheel(-40); // a leftover the other way does not eat the next turn up
    // If the leftover of -40 were added, only 80 would remain and the row would stay at 5.
    grid.engine.wheel(120);
    EXPECT_EQ(grid.engine.topRow(), 4);
}

TEST(Scrolling, ARowChangeRepaintsAndTheBarFollows)
{
    Grid grid(35);
    EXPECT_TRUE(grid.host.barVisible);
    EXPECT_EQ(grid.host.barMaximum, 5);
    // Construction may already have repainted, so only the change from here on counts.
    const int before = grid.host.fullRepaints;
    grid.engine.scroll(ScrollCode::LineUp); // already at the top: nothing to repaint
    EXPECT_EQ(grid.host.fullRepaints, before);
    grid.engine.scroll(ScrollCode::LineDown);
    EXPECT_EQ(grid.host.fullRepaints, before + 1);
}

TEST(HitTest, EdgesOfColumnsRowsAndParts)
{
    // Five columns; 220 pixels high: three whole rows and a partial fourth. Pictures 32 x 32.
    Grid grid(40, kFiveColumns, 220);
    struct Case {
        const char *fault;
        QPoint point;
        int index;
        HitPart part;
    };
    // The bounds come from the cell: a picture of 32 in a width of 72 starts at (72 - 32) / 2 = 20
    // and its right bound 52 still hits. Vertically it spans y 3 to 34. The caption spans x 5 to
    // 67 and starts 22 pixels above the cell's end, at y 42.
    const Case cases[] = {
        {"last pixel of the last column", {359, 10}, 4, HitPart::Elsewhere},
        {"the strip right of the last column misses", {360, 10}, -1, HitPart::Elsewhere},
        {"the strip under the scroll bar misses", {370, 10}, -1, HitPart::Elsewhere},
        {"the partial bottom row hits", {10, 200}, 15, HitPart::Elsewhere},
        {"picture: the top bound is exclusive", {36, 2}, 0, HitPart::Elsewhere},
        {"picture: one below the top bound", {36, 3}, 0, HitPart::Picture},
        {"picture: the bottom bound is inclusive", {36, 34}, 0, HitPart::Picture},
        {"picture: one below the bottom bound", {36, 35}, 0, HitPart::Elsewhere},
        {"picture: one left of the left bound", {19, 20}, 0, HitPart::Elsewhere},
        {"picture: the left bound", {20, 20}, 0, HitPart::Picture},
        {"picture: the right bound", {52, 20}, 0, HitPart::Picture},
        {"picture: one right of the right bound", {53, 20}, 0, HitPart::Elsewhere},
        {"caption: one above the top bound", {36, 41}, 0, HitPart::Elsewhere},
        {"caption: the top bound", {36, 42}, 0, HitPart::Caption},
        {"caption: the last line of the cell", {36, 63}, 0, HitPart::Caption},
        {"caption: the bottom bound is the next cell", {36, 64}, 5, HitPart::Elsewhere},
        {"caption: one left of the left bound", {4, 50}, 0, HitPart::Elsewhere},
        {"caption: the left bound", {5, 50}, 0, HitPart::Caption},
        {"caption: the right bound", {67, 50}, 0, HitPart::Caption},
        {"caption: one right of the right bound", {68, 50}, 0, HitPart::Elsewhere},
        {"second column's picture", {72 + 36, 20}, 1, HitPart::Picture},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        HitPart part = HitPart::Elsewhere;
        EXPECT_EQ(grid.hit(c.point.x(), c.point.y(), &part), c.index);
        // The part is compared only when an item was hit.
        if (c.index >= 0) {
            EXPECT_EQ(part, c.part);
        }
    }
}

TEST(HitTest, PastTheLastItemAndAfterScrolling)
{
    Grid grid(12);
    EXPECT_EQ(grid.hit(2 * 72 + 10, 2 * 64 + 10), -1); // row 2 holds items 10 and 11 only
    EXPECT_EQ(grid.hit(1 * 72 + 10, 2 * 64 + 10), 11);
    Grid scrolled(35);
    // Row 2 is now at the top, so the first cell on screen is item 2 * 5 = 10.
    scrolled.engine.scroll(ScrollCode::ThumbTrack, 2);
    EXPECT_EQ(scrolled.hit(10, 10), 10);
}

// Item 1 is at row 0, column 1 and item 7 at row 1, column 2. Shift selects the rectangle between
// those corners, so 3, 4 and 5 stay out although their indices lie between 1 and 7.
TEST(Selection, ShiftSelectsABlockOfTheGridAndNothingInFlowLayout)
{
    Grid grid(20);
    grid.click(Grid::picture(1).x(), Grid::picture(1).y());
    grid.click(Grid::picture(7).x(), Grid::picture(7).y(), {false, true});
    EXPECT_EQ(grid.source.selectedIndices(), (std::vector<int>{1, 2, 6, 7}));
    EXPECT_EQ(grid.engine.currentSelected(), 7);

    // Five cells of 72 fill the 360 pixels in flow layout too, so the same points hit items 1 and
    // 7. The Shift click moves the current item but leaves the selection as it was.
    Grid flow(20);
    flow.source.mode = 2;
    flow.engine.refresh();
    flow.click(Grid::picture(1).x(), Grid::picture(1).y());
    flow.click(Grid::picture(7).x(), Grid::picture(7).y(), {false, true});
    EXPECT_EQ(flow.source.selectedIndices(), (std::vector<int>{1}));
    EXPECT_EQ(flow.engine.currentSelected(), 7);
}

TEST(Selection, CtrlTogglesOnlyWithMultiSelect)
{
    Grid grid(20);
    grid.click(Grid::picture(1).x(), Grid::picture(1).y());
    grid.click(Grid::picture(3).x(), Grid::picture(3).y(), {true, false});
    EXPECT_EQ(grid.source.selectedIndices(), (std::vector<int>{1, 3}));
    grid.click(Grid::picture(1).x(), Grid::picture(1).y(), {true, false});
    EXPECT_EQ(grid.source.selectedIndices(), (std::vector<int>{3}));

    Grid single(20);
    // setOptions replaces the whole set, so naming voDragOut alone turns multi-select off.
    single.engine.setOptions(TQVImageListView2Options(voDragOut));
    single.click(Grid::picture(1).x(), Grid::picture(1).y());
    const int changes = single.host.selectedChanges;
    single.click(Grid::picture(3).x(), Grid::picture(3).y(), {true, false});
    // Ctrl without multi-select leaves the selected flags alone, yet item 3 becomes current and
    // the host is told once.
    EXPECT_EQ(single.source.selectedIndices(), (std::vector<int>{1}));
    EXPECT_EQ(single.engine.currentSelected(), 3);
    EXPECT_EQ(single.host.selectedChanges, changes + 1);
}

// The distance is measured on each axis by itself: ten up and ten left is about 14 pixels in a
// straight line and still starts nothing.
TEST(Mouse, ADragStartsAtElevenPixelsNotAtTen)
{
    struct Case {
        const char *fault;
        QPoint move;
        bool leftDown;
        bool starts;
    };
    const Case cases[] = {
        {"ten to the right", {10, 0}, true, false},
        {"eleven to the right", {11, 0}, true, true},
        {"ten up and ten left", {-10, -10}, true, false},
        {"eleven down", {0, 11}, true, true},
        {"eleven left", {-11, 0}, true, true},
        {"button up", {20, 20}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        Grid grid(20);
        // A press arms a drag only if something is selected. It need not be the pressed item: item
        // 2 is selected here while the press lands on item 0.
        grid.source.select({2});
        const QPoint from = Grid::picture(0);
        grid.engine.mousePress(true, from);
        EXPECT_TRUE(grid.engine.prepareDrag());
        grid.engine.mouseMove(from + c.move, c.leftDown);
        EXPECT_EQ(grid.engine.dragStarted(), c.starts);
        EXPECT_EQ(grid.host.dragsStarted, c.starts ? 1 : 0);
    }
}

TEST(Mouse, APressArmsADragOnlyWithASelectionAndDragOut)
{
    Grid grid(20);
    grid.engine.mousePress(true, Grid::picture(0));
    EXPECT_FALSE(grid.engine.prepareDrag());
    grid.source.select({4});
    // Removes voDragOut while item 4 stays selected, so the option alone decides this step.
    grid.engine.setOptions(TQVImageListView2Options(voMultiSelect));
    grid.engine.mousePress(true, Grid::picture(0));
    EXPECT_FALSE(grid.engine.prepareDrag());
    grid.engine.setOptions(kDefaultGridOptions);
    // The first argument says whether the left button is down; any other button arms nothing even
    // with a selection and the default options.
    grid.engine.mousePress(false, Grid::picture(0));
    EXPECT_FALSE(grid.engine.prepareDrag());
    grid.engine.mousePress(true, Grid::picture(0));
    EXPECT_TRUE(grid.engine.prepareDrag());
    EXPECT_FALSE(grid.engine.bandActive());
    grid.engine.mousePress(true, Grid::cell(0) + QPoint(2, 40)); // part 2: a band, no drag
    EXPECT_FALSE(grid.engine.prepareDrag());
    EXPECT_TRUE(grid.engine.bandActive());
}

// The order is band, then Ctrl, then Shift, then plain click. In the band case the rectangle runs
// from (2, 10) to (252, 84). The centres of items 0 to 3 at y 32 are inside, with item 3's x 252
// right on the edge, while row 1's centres at y 96 are not. Item 8 under the release still becomes
// current.
TEST(Mouse, ReleasePrecedence)
{
    struct Case {
        const char *fault;
        std::vector<int> selectedBefore;
        int currentBefore; // clicked first, -1 for none
        QPoint press;
        QPoint release;
        ClickModifiers modifiers;
        std::vector<int> selectedAfter;
        int currentAfter;
        int selectedChanges;
    };
    const QPoint p3 = Grid::picture(3), p7 = Grid::picture(7), p8 = Grid::picture(8);
    const QPoint gap0 = Grid::cell(0) + QPoint(2, 10); // part 2 of item 0: starts a band
    const QPoint strip(365, 10);
    const Case cases[] = {
        {"a plain click selects one", {1, 3}, -1, p7, p7, {}, {7}, 7, 1},
        {"a band beats Ctrl", {1}, -1, gap0, p8, {true, false}, {0, 1, 2, 3}, 8, 1},
        {"Ctrl beats Shift", {1}, 1, p3, p3, {true, true}, {1, 3}, 3, 1},
        {"Shift with an anchor", {}, 1, p7, p7, {false, true}, {1, 2, 6, 7}, 7, 1},
        {"Shift without an anchor is a plain click", {4}, -1, p3, p3, {false, true}, {3}, 3, 1},
        {"a band that never moved is a click", {1}, -1, gap0, gap0, {}, {0}, 0, 1},
        {"a release on no item changes nothing", {1}, 1, strip, strip, {}, {1}, -1, 0},
        {"a band released outside every cell selects nothing", {1}, -1, gap0, strip, {}, {1}, -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        Grid grid(20);
        // Makes the item current in the engine, where it serves as the Shift anchor; the selected
        // flags are then set separately in the source.
        if (c.currentBefore >= 0)
            grid.click(Grid::picture(c.currentBefore).x(), Grid::picture(c.currentBefore).y());
        grid.source.ClearSelection();
        for (int i : c.selectedBefore)
            grid.source.items[std::size_t(i)].selected = true;
        // Taken after the setup click, whose own notification must not count.
        const int changes = grid.host.selectedChanges;
        grid.engine.mousePress(true, c.press);
        // Where press and release share a point this move has no length, so it neither starts a
        // drag nor makes a band count as moved.
        grid.engine.mouseMove(c.release, true);
        grid.engine.mouseRelease(c.release, c.modifiers);
        EXPECT_EQ(grid.source.selectedIndices(), c.selectedAfter);
        EXPECT_EQ(grid.engine.currentSelected(), c.currentAfter);
        EXPECT_EQ(grid.host.selectedChanges - changes, c.selectedChanges);
    }
}

TEST(Mouse, TheReleaseThatEndsADragOutDoesNothingElse)
{
    Grid grid(20);
    grid.source.select({2, 3});
    grid.engine.mousePress(true, Grid::picture(2));
    grid.engine.mouseMove(Grid::picture(2) + QPoint(30, 0), true);
    ASSERT_EQ(grid.host.dragsStarted, 1);
    // Handled as a plain click, this release would reduce the selection to one item.
    grid.engine.mouseRelease(Grid::picture(2) + QPoint(30, 0), {});
    EXPECT_EQ(grid.source.selectedIndices(), (std::vector<int>{2, 3}));
    EXPECT_EQ(grid.host.selectedChanges, 0);
    EXPECT_FALSE(grid.engine.dragStarted());
}

TEST(Mouse, BandSelectsWhollyVisibleCellsWhoseCentresItCovers)
{
    Grid grid(40, kFiveColumns, 220); // rows 0-2 whole, row 3 partly shown
    grid.engine.scroll(ScrollCode::LineDown);
    // Items 0, 1 and 39 are out of view after the scroll, which shows that the band replaces the
    // whole selection and not just the visible part.
    grid.source.select({0, 1, 39});
    // From item 5's gap to below the partial row, over columns 0 and 1: items 5, 6, 10, 11, 15, 16;
    // 20 and 21 lie in the partly shown row and stay unselected.
    grid.engine.mousePress(true, QPoint(2, 10));
    grid.engine.mouseMove(QPoint(110, 219), true);
    EXPECT_TRUE(grid.engine.bandActive());
    // QRect built from two points includes both corners, so this rectangle is 109 pixels wide and
    // not 108.
    EXPECT_EQ(grid.engine.bandRect(), QRect(QPoint(2, 10), QPoint(110, 219)));
    grid.engine.mouseRelease(QPoint(110, 219), {});
    EXPECT_FALSE(grid.engine.bandActive());
    EXPECT_EQ(grid.source.selectedIndices(), (std::vector<int>{5, 6, 10, 11, 15, 16}));
}

// The first click makes item 2 current, and only a later click on the caption of that same item
// opens the box. A first click on a caption just selects.
TEST(Rename, CaptionClickOnTheCurrentItemOpensTheBox)
{
    struct Case {
        const char *fault;
        TQVImageListView2Options options;
        QPoint second;
        bool opens;
    };
    const Case cases[] = {
        {"caption of the current item", kDefaultGridOptions, Grid::caption(2), true},
        {"picture of the current item", kDefaultGridOptions, Grid::picture(2), false},
        {"caption of another item", kDefaultGridOptions, Grid::caption(3), false},
        {"read-only", kDefaultGridOptions | voReadonly, Grid::caption(2), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        Grid grid(20);
        grid.engine.setOptions(c.options);
        grid.click(Grid::picture(2).x(), Grid::picture(2).y());
        grid.click(c.second.x(), c.second.y());
        EXPECT_EQ(grid.engine.isEditing(), c.opens);
        EXPECT_EQ(grid.engine.editIndex(), c.opens ? 2 : -1);
        if (c.opens) {
            EXPECT_EQ(grid.host.editText, "Item 2");
        }
    }
}

TEST(Rename, CommitEscapeAndClickElsewhere)
{
    Grid grid(20);
    // Clicks the picture first so the item is current before its caption is clicked. The lambda
    // returns nothing because ASSERT_TRUE can only be used in a void function.
    const auto openOn = [&](int i) {
        grid.click(Grid::picture(i).x(), Grid::picture(i).y());
        grid.click(Grid::caption(i).x(), Grid::caption(i).y());
        ASSERT_TRUE(grid.engine.isEditing());
    };
    openOn(2);
    grid.host.editText = "Renamed";
    grid.engine.editEnter();
    EXPECT_EQ(grid.source.captionsSet, (std::vector<std::pair<int, QString>>{{2, "Renamed"}}));
    EXPECT_FALSE(grid.engine.isEditing());

    openOn(4);
    grid.engine.editEnter(); // unchanged: no rename, and the box goes all the same
    EXPECT_EQ(grid.source.captionsSet.size(), 1u);
    EXPECT_FALSE(grid.engine.isEditing());
    EXPECT_EQ(grid.engine.editIndex(), -1);

    openOn(5);
    grid.host.editText = "Dropped";
    // Escape drops the typed text without calling SetCaption, which is why the total at the end is
    // 2 and not 3.
    grid.engine.editEscape();
    EXPECT_EQ(grid.source.items[5].caption, "Item 5");
    EXPECT_FALSE(grid.engine.isEditing());

    openOn(6);
    grid.host.editText = "Kept";
    // A click on another item commits the open box first, so the new caption goes to item 6 and
    // not to item 9.
    grid.click(Grid::picture(9).x(), Grid::picture(9).y());
    EXPECT_EQ(grid.source.items[6].caption, "Kept");
    EXPECT_FALSE(grid.engine.isEditing());
    EXPECT_EQ(grid.source.captionsSet.size(), 2u);
}

TEST(Painting, DrawsFromTheTopIndexToTheBottomEdgeAndHidesABoxScrolledAway)
{
    Grid grid(40, kFiveColumns, 150); // two whole rows and a partial third
    grid.engine.scroll(ScrollCode::LineDown);
    QImage image(kFiveColumns, 150, QImage::Format_RGB32);
    QPainter painter(&image);
    TEditPlacement placement;
    grid.engine.paint(painter, placement, image.rect());
    std::vector<int> expected;
    // The top index is 5, and two whole rows plus the partial third hold 15 items, so drawing ends
    // at 19.
    for (int i = 5; i < 20; ++i)
        expected.push_back(i);
    EXPECT_EQ(grid.source.drawn, expected);
    EXPECT_FALSE(placement.isPlaced());
    EXPECT_EQ(image.pixelColor(365, 5), QColor(Qt::white)); // background under the bar's strip too

    grid.source.drawn.clear();
    grid.engine.beginEdit(6, true);
    // With row 1 at the top, item 6 appears where item 1 was. Limiting the update to that one cell
    // must draw this item and no neighbour.
    grid.engine.paint(painter, placement, QRect(Grid::cell(1), QSize(72, 64)));
    EXPECT_EQ(grid.source.drawn, std::vector<int>{6});
    EXPECT_TRUE(placement.isPlaced());
    // The fake source places the box on the caption line: 5 pixels in from the cell's left edge,
    // 20 above its bottom, and 72 - 10 = 62 wide.
    EXPECT_EQ(placement.rect(), QRect(72 + 5, 64 - 20, 62, 18));

    // The last top row is 7, starting at item 35, so item 6 is no longer drawn and the paint hides
    // its box.
    grid.engine.scroll(ScrollCode::Bottom);
    TEditPlacement after;
    grid.engine.paint(painter, after, image.rect());
    EXPECT_FALSE(grid.engine.isEditing());
    EXPECT_EQ(grid.engine.editIndex(), 6); // not committed: the next release commits it

    grid.source.drawn.clear();
    grid.engine.setDisablePaint(true);
    grid.engine.paint(painter, after, image.rect());
    EXPECT_TRUE(grid.source.drawn.empty());
}

// With voDragEnter a drag must offer files; without it the formats don't matter. The grid's own
// drag is refused even though it offers files.
TEST(Drops, EntryDependsOnTheOfferedFormatsAndTheSource)
{
    struct Case {
        const char *fault;
        TQVImageListView2Options options;
        bool offersFiles;
        bool fromThisGrid;
        bool accepted;
    };
    const Case cases[] = {
        {"files from elsewhere", kDefaultGridOptions, true, false, true},
        {"no file list with voDragEnter", kDefaultGridOptions, false, false, false},
        {"no file list without voDragEnter", TQVImageListView2Options(voMultiSelect), false, false, true},
        {"the grid's own drag", kDefaultGridOptions, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        Grid grid(5);
        grid.engine.setOptions(c.options);
        EXPECT_EQ(grid.engine.acceptsDragEnter(c.offersFiles, c.fromThisGrid), c.accepted);
    }
}

TEST(Drops, LocalFilesInOrderOnlyAndDragSelect)
{
    Grid grid(5);
    // The web address is skipped and the two local files keep the order they were dropped in, not
    // alphabetical order.
    grid.engine.drop({QUrl("https://example.org/a.ico"), QUrl::fromLocalFile("/tmp/b c.ico"),
                      QUrl::fromLocalFile("/tmp/a.ico")});
    // With no local file left, the host is not called at all, so there is still one entry and no
    // empty list.
    grid.engine.drop({QUrl("https://example.org/only.ico")});
    ASSERT_EQ(grid.host.drops.size(), 1u);
    EXPECT_EQ(grid.host.drops[0], (QStringList{"/tmp/b c.ico", "/tmp/a.ico"}));

    grid.source.select({0, 1});
    grid.engine.dragOver(Grid::picture(3));
    EXPECT_EQ(grid.source.selectedIndices(), (std::vector<int>{0, 1}));
    // Only with voDragSelect does hovering select: item 3 replaces items 0 and 1. The first
    // dragOver had no effect, so the single notification comes from the second.
    grid.engine.setOptions(kDefaultGridOptions | voDragSelect);
    grid.engine.dragOver(Grid::picture(3));
    EXPECT_EQ(grid.source.selectedIndices(), (std::vector<int>{3}));
    EXPECT_EQ(grid.host.selectedChanges, 1);
}

} // namespace
} // namespace zelicon::librarian
