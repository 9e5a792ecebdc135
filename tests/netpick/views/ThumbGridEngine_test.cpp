/*
 * Drives the grid engine directly, with no widget, and checks its layout, selection, scrolling,
 * keys, wheel and animation. Grid joins an engine to a FakeThumbList, which supplies the items and
 * records calls on them, and to a FakeHost, which records what the engine asks of its control. A
 * test calls the engine, then compares its state with those records. The records grow from setup
 * onwards, so tests that count calls clear them just before the step they check. Tests that shrink
 * the item list call invalidate() so that the layout follows.
 */
#include "netpick/views/ThumbGridEngine.h"

#include "FakeThumbList.h"

#include <QImage>

#include <gtest/gtest.h>

namespace zelicon::netpick {
namespace {

using test::FakeThumbList;

// Records what the engine asks of its control.
class FakeHost final : public ThumbGridHost {
public:
    std::vector<QRect> repainted;
    bool barVisible = false;
    int barMaximum = -1;
    int barPosition = -1;
    int focusTaken = 0;
    int selectedChanges = 0;

    void invalidateRect(const QRect &rect) override { repainted.push_back(rect); }
    void setScrollBar(bool visible, int maximum, int position) override
    {
        barVisible = visible;
        barMaximum = maximum;
        barPosition = position;
    }
    void takeFocus() override { ++focusTaken; }
    void selectedChanged() override { ++selectedChanges; }
};

// Cells of 40 x 30 beside a bar of 16; `extraWidth` and `extraHeight` leave a strip at the right and a
// partial row at the bottom.
constexpr int kBar = 16;
constexpr int kCellWidth = 40;
constexpr int kCellHeight = 30;

// Engine, source and host for one test. The engine takes a reference to host and a pointer to
// source, so both are declared before it: members are destroyed in reverse order, which keeps the
// two alive as long as the engine.
struct Grid {
    FakeThumbList source;
    FakeHost host;
    ThumbGridEngine engine{host};

    Grid(int count, int cols, int rows, int extraWidth = 0, int extraHeight = 0)
        : source(count, kCellWidth, kCellHeight)
    {
        engine.setSource(&source);
        // The wanted columns are what remains beside the bar: 4 columns give 16 + 160 = 176, and
        // (176 - 16) / 40 is 4 again. An extra smaller than a cell side leaves the counts
        // unchanged.
        engine.setSize(kBar + cols * kCellWidth + extraWidth, rows * kCellHeight + extraHeight, kBar);
        engine.setCellSize(source.GetCellWidth(), source.GetCellHeight());
    }
    // The centre of the cell in row r, column c of the view.
    static QPoint cell(int r, int c) { return QPoint(c * kCellWidth + 20, r * kCellHeight + 15); }
    void click(QPoint at, ClickModifiers modifiers = {}) { engine.mouseRelease(true, at, modifiers); }
    // The items a paint of the whole control draws, in order.
    std::vector<int> painted()
    {
        // Larger than the grids built here, which reach 176 x 90, so nothing is clipped. drawn is
        // emptied first, so the result holds just the cells of this one paint.
        QImage image(400, 400, QImage::Format_RGB32);
        QPainter painter(&image);
        source.drawn.clear();
        engine.paint(painter, image.rect());
        std::vector<int> items;
        for (const auto &call : source.drawn)
            items.push_back(call.index);
        return items;
    }
};

std::vector<int> range(int first, int last)
{
    std::vector<int> items;
    for (int i = first; i <= last; ++i)
        items.push_back(i);
    return items;
}

// 25 items take seven rows, the last with a single item, so with three in view the top row can
// reach 7 - 3 = 4. The second page down would go from row 3 to 6 and is held there.
TEST(ThumbGridLayout, TwentyFiveItemsInFourByThree)
{
    Grid grid(25, 4, 3);
    EXPECT_EQ(grid.engine.cols(), 4);
    EXPECT_EQ(grid.engine.rows(), 3);
    EXPECT_EQ(grid.engine.maxScroll(), 4);
    EXPECT_TRUE(grid.host.barVisible);
    EXPECT_EQ(grid.host.barMaximum, 4);
    EXPECT_EQ(grid.painted(), range(0, 11));

    grid.engine.scroll(ScrollCode::PageDown);
    EXPECT_EQ(grid.engine.scrollPos(), 3);
    grid.engine.scroll(ScrollCode::PageDown);
    EXPECT_EQ(grid.engine.scrollPos(), 4);
    EXPECT_EQ(grid.engine.topIndex(), 16);
    EXPECT_EQ(grid.host.barPosition, 4);
    // The last page: items 16 to 24 and three empty cells.
    EXPECT_EQ(grid.painted(), range(16, 24));
    EXPECT_EQ(grid.engine.cellAt(Grid::cell(2, 0)), 24);
    // cellAt answers by position and is not held to the item count: 16 + 2 * 4 + 1 = 25 is one
    // past the last item, so a caller has to compare the result with the count.
    EXPECT_EQ(grid.engine.cellAt(Grid::cell(2, 1)), 25);
}

TEST(ThumbGridLayout, ClicksOutsideTheWholeCellsSelectNothing)
{
    struct Case {
        const char *fault;
        int width;
        QPoint at;
    };
    // Four columns and three rows, a strip of 30 pixels and a partial row of 20.
    const Case cases[] = {
        {"a click in the strip right of the last column selects", kBar + 4 * kCellWidth + 30, {4 * kCellWidth + 5, 10}},
        {"a click in the partial bottom row selects", kBar + 4 * kCellWidth + 30, {10, 3 * kCellHeight + 5}},
        {"a control narrower than a cell and the bar has no column to select", kBar + kCellWidth - 1, {5, 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        FakeThumbList source(25, kCellWidth, kCellHeight);
        FakeHost host;
        ThumbGridEngine engine(host);
        engine.setSource(&source);
        engine.setSize(c.width, 3 * kCellHeight + 20, kBar);
        engine.setCellSize(kCellWidth, kCellHeight);
        // In the two wide cases this lands on item 3, since 125 / 40 is 3, and makes it current,
        // so the -1 below must come from the click under test. In the narrow case it hits no cell,
        // and select() gives that case the same starting selection.
        engine.mouseRelease(true, QPoint(3 * kCellWidth + 5, 5), {});
        source.select({3});
        source.setCalls.clear();
        host.selectedChanges = 0;
        engine.mouseRelease(true, c.at, {});
        // A click outside the whole cells drops the current item but leaves the selected flags
        // alone and raises no event, unlike a click on an empty cell within the grid.
        EXPECT_EQ(engine.currentSelected(), -1);
        EXPECT_EQ(source.selectedIndices(), std::vector<int>{3});
        EXPECT_TRUE(source.setCalls.empty());
        EXPECT_EQ(host.selectedChanges, 0);
    }
}

// Dividing the items by the columns has no answer here. The expected result is a maximum of 0, a
// hidden bar and a top row that stays 0 through both scroll calls.
TEST(ThumbGridLayout, ZeroColumnsDrawNothingAndHideTheBar)
{
    Grid grid(25, 0, 3, kCellWidth - 1);
    EXPECT_EQ(grid.engine.cols(), 0);
    EXPECT_EQ(grid.engine.maxScroll(), 0);
    EXPECT_FALSE(grid.host.barVisible);
    EXPECT_TRUE(grid.painted().empty());
    grid.engine.scroll(ScrollCode::LineDown);
    grid.engine.scrollToEdge(1);
    EXPECT_EQ(grid.engine.topIndex(), 0);
    grid.engine.animateTick();
    EXPECT_TRUE(grid.source.nextFrames.empty());
}

// Twelve items fill exactly three rows, so the maximum falls from 4 to 0 and the old top item, 16,
// no longer exists. The source sends no notice of its own; invalidate() makes the engine count
// again.
TEST(ThumbGridLayout, ShrinkingSoAllFitGoesBackToTheTop)
{
    Grid grid(25, 4, 3);
    grid.engine.scroll(ScrollCode::Bottom);
    grid.source.items.resize(12);
    grid.engine.invalidate();
    EXPECT_EQ(grid.engine.topIndex(), 0);
    EXPECT_EQ(grid.engine.scrollPos(), 0);
    EXPECT_FALSE(grid.host.barVisible);
}

TEST(ThumbGridSelection, ClicksByModifier)
{
    // Items 0 to 10 leave cell 11 as the one empty cell in view. The anchor is set by a real click
    // but the earlier selection by writing flags, so a case with anchor -1 can have selected items
    // and still no anchor for Shift.
    struct Case {
        const char *fault;
        int anchor; // clicked plainly first, or -1
        std::vector<int> before;
        int clicked; // item at the top left counted in view
        ClickModifiers modifiers;
        std::vector<int> after;
        int current;
    };
    // Item 1 is in row 0, column 1 and item 10 in row 2, column 2, so the block is columns 1 and 2
    // of rows 0 to 2. A run of indices would have added 3, 4, 7 and 8. The corners may come in
    // either order.
    const Case cases[] = {
        {"Shift selects the block, not the run of indices", 1, {}, 10, {false, true}, {1, 2, 5, 6, 9, 10}, 10},
        {"Shift from a later anchor selects the same block", 10, {}, 1, {false, true}, {1, 2, 5, 6, 9, 10}, 1},
        {"Shift with no anchor is a plain click", -1, {4, 7}, 6, {false, true}, {6}, 6},
        {"Ctrl adds to the selection", 1, {}, 6, {true, false}, {1, 6}, 6},
        {"Ctrl removes from the selection", 1, {}, 1, {true, false}, {}, 1},
        {"Ctrl wins over Shift", 1, {}, 6, {true, true}, {1, 6}, 6},
        {"Ctrl on an empty cell changes nothing", 1, {}, 11, {true, false}, {1}, -1},
        {"a plain click on an empty cell clears the selection", -1, {0, 3}, 11, {}, {}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        Grid grid(11, 4, 3);
        if (c.anchor >= 0)
            grid.click(Grid::cell(c.anchor / 4, c.anchor % 4));
        for (int i : c.before)
            grid.source.items[std::size_t(i)].selected = true;
        grid.source.setCalls.clear();
        grid.host.selectedChanges = 0;
        grid.click(Grid::cell(c.clicked / 4, c.clicked % 4), c.modifiers);
        EXPECT_EQ(grid.source.selectedIndices(), c.after);
        EXPECT_EQ(grid.engine.currentSelected(), c.current);
        EXPECT_EQ(grid.host.selectedChanges, 1);
        // SetSelected may be called only for items whose flag changes. In the first case item 1 is
        // already selected by the anchor click, so it must not be set again.
        for (const auto &call : grid.source.setCalls)
            EXPECT_NE(call.value, call.before) << "item " << call.index << " did not change";
    }
}

TEST(ThumbGridSelection, DraggingFlagSwallowsOneReleaseOfEitherButton)
{
    for (bool left : {true, false}) {
        SCOPED_TRACE(left ? "left" : "right");
        Grid grid(11, 4, 3);
        grid.click(Grid::cell(0, 1));
        // The end of a drag must not be taken for a click. The release on item 5 clears the flag
        // and does nothing else, so the selection, current item and event count are still those of
        // the click on item 1.
        grid.engine.setDragging(true);
        grid.engine.mouseRelease(left, Grid::cell(1, 1), {});
        EXPECT_FALSE(grid.engine.isDragging());
        EXPECT_EQ(grid.source.selectedIndices(), std::vector<int>{1});
        EXPECT_EQ(grid.engine.currentSelected(), 1);
        EXPECT_EQ(grid.host.selectedChanges, 1);
        grid.engine.mouseRelease(false, Grid::cell(1, 1), {});
        EXPECT_EQ(grid.source.selectedIndices(), std::vector<int>{1}) << "the right button never selects";
    }
}

TEST(ThumbGridSelection, RangeRepaintsOnlyChangedCellsInView)
{
    Grid grid(25, 4, 3);
    grid.engine.scroll(ScrollCode::LineDown); // items 4..15 in view
    grid.source.select({0, 5});
    grid.host.repainted.clear();
    grid.engine.selectRange(5, 10); // rows 1..2, columns 1..2: 5, 6, 9, 10
    EXPECT_EQ(grid.source.selectedIndices(), (std::vector<int>{5, 6, 9, 10}));
    // Rectangles are relative to the view. Item 6 is in item row 1, column 2, and row 1 is at the
    // top, so it lies at x 80, y 0. Item 5 was selected before and stays so, and is not repainted.
    const std::vector<QRect> expected = {QRect(80, 0, 40, 30), QRect(40, 30, 40, 30), QRect(80, 30, 40, 30)};
    EXPECT_EQ(grid.host.repainted, expected); // 6, 9, 10; item 0 changed out of view
}

TEST(ThumbGridScroll, EachCodeAtItsBounds)
{
    struct Case {
        const char *fault;
        int from;
        ScrollCode code;
        int position;
        int to;
    };
    // 25 items in four columns and three rows: rows 0 to 4 can be at the top.
    const Case cases[] = {
        {"line up at the top stays", 0, ScrollCode::LineUp, 0, 0},
        {"line up", 2, ScrollCode::LineUp, 0, 1},
        {"line down at the bottom stays", 4, ScrollCode::LineDown, 0, 4},
        {"line down", 3, ScrollCode::LineDown, 0, 4},
        {"page up from as many rows as fit goes to the top", 3, ScrollCode::PageUp, 0, 0},
        {"page up by the rows that fit", 4, ScrollCode::PageUp, 0, 1},
        {"page down by the rows that fit", 0, ScrollCode::PageDown, 0, 3},
        {"page down stops at MaxScroll", 3, ScrollCode::PageDown, 0, 4},
        {"thumb position", 0, ScrollCode::ThumbPosition, 2, 2},
        {"thumb track", 4, ScrollCode::ThumbTrack, 1, 1},
        {"thumb below 0 is held at the top", 2, ScrollCode::ThumbTrack, -3, 0},
        {"thumb past MaxScroll is held at the bottom", 0, ScrollCode::ThumbPosition, 99, 4},
        {"top", 3, ScrollCode::Top, 0, 0},
        {"bottom", 0, ScrollCode::Bottom, 0, 4},
        {"other codes change nothing", 2, ScrollCode::Other, 0, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        Grid grid(25, 4, 3);
        grid.engine.scroll(ScrollCode::ThumbTrack, c.from);
        grid.host.repainted.clear();
        // A page is three rows, and the result is held to 0 to 4: down from 3 gives 6, held to 4,
        // and up from 4 gives 1.
        grid.engine.scroll(c.code, c.position);
        EXPECT_EQ(grid.engine.scrollPos(), c.to);
        EXPECT_EQ(grid.engine.topIndex(), c.to * 4);
        EXPECT_EQ(grid.host.barPosition, c.to);
        EXPECT_EQ(grid.host.repainted.empty(), c.from == c.to) << "a repaint exactly when the top row moved";
    }
}

TEST(ThumbGridScroll, NothingScrollsWithoutItems)
{
    Grid grid(0, 4, 3);
    grid.engine.scroll(ScrollCode::Bottom);
    EXPECT_EQ(grid.engine.topIndex(), 0);
    grid.engine.setSource(nullptr);
    grid.engine.scroll(ScrollCode::Bottom);
    grid.click(Grid::cell(0, 0));
    EXPECT_EQ(grid.engine.topIndex(), 0);
    EXPECT_EQ(grid.host.selectedChanges, 0);
}

TEST(ThumbGridScroll, ScrollToEdge)
{
    // 24 items make exactly six rows, so the last page starts at row 6 - 3 = 3, item 12. The 25th
    // item adds a seventh row and moves it to row 4, item 16. Starting from item 8 makes a call
    // that does nothing visible as well.
    struct Case {
        const char *fault;
        int count;
        int edge;
        int topIndex;
    };
    // From row 2 of four columns and three rows.
    const Case cases[] = {
        {"edge 0 shows the first page", 25, 0, 0},
        {"edge 1 shows the last page", 25, 1, 16},
        {"edge 1 on whole rows shows the last three", 24, 1, 12},
        {"edge 2 does nothing", 25, 2, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        Grid grid(c.count, 4, 3);
        grid.engine.scroll(ScrollCode::ThumbTrack, 2);
        grid.engine.scrollToEdge(c.edge);
        EXPECT_EQ(grid.engine.topIndex(), c.topIndex);
        EXPECT_EQ(grid.engine.scrollPos(), c.topIndex / 4);
        EXPECT_EQ(grid.host.barPosition, c.topIndex / 4);
    }
}

TEST(ThumbGridScroll, KeysAndWheel)
{
    struct Case {
        const char *fault;
        int key;
        bool ctrl;
        // What keyDown returns: false leaves the key to the window. The arrows, Home and End are
        // taken even where they scroll nothing.
        bool taken;
        int to;
    };
    // From row 2 of 25 items in four columns and three rows.
    const Case cases[] = {
        {"Page Up", Qt::Key_PageUp, false, true, 0},
        {"Page Down", Qt::Key_PageDown, false, true, 4},
        {"Up", Qt::Key_Up, false, true, 1},
        {"Down", Qt::Key_Down, false, true, 3},
        {"Ctrl+Home", Qt::Key_Home, true, true, 0},
        {"Ctrl+End", Qt::Key_End, true, true, 4},
        {"Home is taken and does nothing", Qt::Key_Home, false, true, 2},
        {"End is taken and does nothing", Qt::Key_End, false, true, 2},
        {"Left is taken and does nothing", Qt::Key_Left, false, true, 2},
        {"Right is taken and does nothing", Qt::Key_Right, false, true, 2},
        {"Delete goes on to the window", Qt::Key_Delete, false, false, 2},
        {"Ctrl+A goes on to the window", Qt::Key_A, true, false, 2},
        {"Escape goes on to the window", Qt::Key_Escape, false, false, 2},
        {"Tab goes on to the window", Qt::Key_Tab, false, false, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        Grid grid(25, 4, 3);
        grid.engine.scroll(ScrollCode::ThumbTrack, 2);
        EXPECT_EQ(grid.engine.keyDown(c.key, c.ctrl), c.taken);
        EXPECT_EQ(grid.engine.scrollPos(), c.to);
    }

    // A row takes 120 units, positive upwards, and smaller turns are added up: three of 40 move
    // from row 2 to 1, while two make 80 and move nothing yet. A change of direction drops what
    // was saved; otherwise 100 - 120 would leave -20 and not scroll.
    struct WheelCase {
        const char *fault;
        std::vector<int> deltas;
        int to;
    };
    const WheelCase wheels[] = {
        {"a notch up scrolls a row up", {120}, 1},
        {"a notch down scrolls a row down", {-120}, 3},
        {"three small turns add up to a row", {40, 40, 40}, 1},
        {"two small turns are not a row yet", {40, 40}, 2},
        {"a turn back starts afresh", {100, -120}, 3},
        {"a large turn scrolls its rows", {-240}, 4},
        {"no vertical part scrolls nothing", {0}, 2},
    };
    for (const WheelCase &c : wheels) {
        SCOPED_TRACE(c.fault);
        Grid grid(25, 4, 3);
        grid.engine.scroll(ScrollCode::ThumbTrack, 2);
        for (int delta : c.deltas)
            grid.engine.wheel(delta);
        EXPECT_EQ(grid.engine.scrollPos(), c.to);
    }
}

TEST(ThumbGridMends, ACellSideOfZeroOrBelowCountsAsOne)
{
    struct Case {
        const char *fault;
        int cellWidth;
        int cellHeight;
    };
    // The source reports these sides as they stand, and the engine raises those below 1 to 1,
    // which keeps the column and row counts from dividing by zero. 40 x 0 becomes 40 x 1: 2
    // columns and 60 rows.
    const Case cases[] = {{"zero width", 0, 30}, {"zero height", 40, 0}, {"negative sides", -5, -7}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        FakeThumbList source(25, c.cellWidth, c.cellHeight);
        FakeHost host;
        ThumbGridEngine engine(host);
        engine.setSource(&source);
        engine.setSize(kBar + 100, 60, kBar);
        engine.setCellSize(source.GetCellWidth(), source.GetCellHeight());
        EXPECT_EQ(engine.cellWidth(), std::max(1, c.cellWidth));
        EXPECT_EQ(engine.cellHeight(), std::max(1, c.cellHeight));
        EXPECT_EQ(engine.cols(), 100 / engine.cellWidth());
        EXPECT_EQ(engine.rows(), 60 / engine.cellHeight());
        engine.mouseRelease(true, QPoint(0, 0), {});
        EXPECT_EQ(source.selectedIndices(), std::vector<int>{0});
    }
}

TEST(ThumbGridMends, AfterTheSourceShrinksTheTopRowIsHeldToMaxScroll)
{
    Grid grid(25, 4, 3);
    grid.engine.scroll(ScrollCode::Bottom);
    ASSERT_EQ(grid.engine.topIndex(), 16);
    // The shorter list still needs scrolling, so the top row must move from 4 to the new maximum,
    // 5 - 3 = 2, and not to 0.
    grid.source.items.resize(17);
    grid.engine.invalidate();
    // Five item rows, three in view: rows 2 to 4, items 8 to 16, with the bar at its bottom.
    EXPECT_EQ(grid.engine.maxScroll(), 2);
    EXPECT_EQ(grid.engine.scrollPos(), 2);
    EXPECT_EQ(grid.engine.topIndex(), 8);
    EXPECT_EQ(grid.host.barMaximum, 2);
    EXPECT_EQ(grid.host.barPosition, 2);
    EXPECT_EQ(grid.painted(), range(8, 16));
}

TEST(ThumbGridAnimation, ATickAdvancesVisibleAnimatedItemsAndRepaintsTheirCells)
{
    Grid grid(25, 4, 3);
    for (int i : {1, 6, 14, 20})
        grid.source.items[std::size_t(i)].animated = true;
    grid.engine.scroll(ScrollCode::LineDown); // items 4..15 in view
    grid.host.repainted.clear();
    grid.engine.animateTick();
    EXPECT_EQ(grid.source.nextFrames, (std::map<int, int>{{6, 1}, {14, 1}}));
    // Item 14 is in item row 3, column 2, so with row 1 at the top it lies at x 80, y 60. Items 1
    // and 20 are above and below the view and must not advance.
    const std::vector<QRect> expected = {QRect(80, 0, 40, 30), QRect(80, 60, 40, 30)};
    EXPECT_EQ(grid.host.repainted, expected);
    // A repaint shows the animated items at their frame, the others at frame 0.
    grid.source.items[7].frame = 5;
    grid.painted();
    // Item 7 has a stored frame of 5 but is not animated, so it is drawn at 0. The tick moved
    // items 6 and 14 to frame 1.
    for (const auto &call : grid.source.drawn)
        EXPECT_EQ(call.frame, call.index == 6 || call.index == 14 ? 1 : 0) << "item " << call.index;
}

} // namespace
} // namespace zelicon::netpick
