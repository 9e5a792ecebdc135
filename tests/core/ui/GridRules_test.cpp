/*
 * Checks the arithmetic behind an icon grid without creating a widget: which items a block
 * selection covers, which scroll request a key, wheel turn or scroll bar action stands for, and
 * which row a request leads to. Keys and scroll bar actions are translated into a ScrollCode, and
 * scrolledRow turns such a code into a row within the valid range. Wheel turns pass through a
 * WheelRows object, which keeps the unused part of a turn between calls, so the order of its calls
 * matters. Most tests are tables whose text names the mistake a row would reveal.
 */
#include "core/ui/GridRules.h"
#include "core/ui/GridWidget.h"

#include <Qt>

#include <gtest/gtest.h>

#include <vector>

namespace zelicon {
namespace {

TEST(GridRules, TheBlockBetweenTwoItemsSpansTheirRowsAndColumns)
{
    struct Case {
        const char *fault;
        int a;
        int b;
        int cols;
        std::vector<int> block; // of items 0..19
    };
    // With 4 columns, item 1 is row 0, column 1 and item 10 is row 2, column 2, so the block is
    // columns 1 to 2 of rows 0 to 2: 1, 2, 5, 6, 9, 10. A column count of 0 must select nothing
    // rather than divide by zero.
    const Case cases[] = {
        {"a block, not the run of indices", 1, 10, 4, {1, 2, 5, 6, 9, 10}},
        {"the corners in either order", 10, 1, 4, {1, 2, 5, 6, 9, 10}},
        {"an anchor right of the other corner", 3, 13, 5, {3, 8, 13}},
        {"one item", 7, 7, 4, {7}},
        {"one row", 4, 7, 4, {4, 5, 6, 7}},
        {"no columns select nothing", 1, 10, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        std::vector<int> block;
        for (int i = 0; i < 20; ++i) {
            if (isInBlock(i, c.a, c.b, c.cols))
                block.push_back(i);
        }
        EXPECT_EQ(block, c.block);
    }
}

TEST(GridRules, SixKeysScroll)
{
    struct Case {
        int key;
        bool ctrl;
        ScrollCode code;
    };
    // Home and End scroll only together with Ctrl; without it they give Other, as do keys that do
    // not scroll.
    const Case cases[] = {
        {Qt::Key_PageUp, false, ScrollCode::PageUp},   {Qt::Key_PageDown, false, ScrollCode::PageDown},
        {Qt::Key_Up, false, ScrollCode::LineUp},       {Qt::Key_Down, false, ScrollCode::LineDown},
        {Qt::Key_Home, true, ScrollCode::Top},         {Qt::Key_End, true, ScrollCode::Bottom},
        {Qt::Key_Home, false, ScrollCode::Other},      {Qt::Key_End, false, ScrollCode::Other},
        {Qt::Key_Left, false, ScrollCode::Other},      {Qt::Key_A, true, ScrollCode::Other},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(scrollCodeOfKey(c.key, c.ctrl), c.code);
    }
}

TEST(GridRules, WheelTurnsAddUpToRows)
{
    struct Case {
        const char *fault;
        std::vector<int> deltas;
        std::vector<int> rows;
    };
    // A row is 120 units. Three turns of 40 make one row and the fourth starts again from 0. A
    // change of direction drops the remainder: after 100, a turn of -120 gives -1, where a plain
    // sum of -20 would give 0.
    const Case cases[] = {
        {"a notch is a row", {120, -120}, {1, -1}},
        {"small turns wait for a whole row", {40, 40, 40, 40}, {0, 0, 1, 0}},
        {"a large turn is several rows", {-360}, {-3}},
        {"a turn back starts afresh", {100, -120, 20}, {0, -1, 0}},
        {"no vertical part is no row", {0}, {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        // Each case needs its own object, or the remainder of one case would count towards the
        // next.
        WheelRows wheel;
        std::vector<int> rows;
        for (int delta : c.deltas)
            rows.push_back(wheel.add(delta));
        EXPECT_EQ(rows, c.rows);
    }
}

TEST(GridRules, ScrollRequestsStayWithinTheRows)
{
    struct Case {
        const char *fault;
        ScrollCode code;
        int row;
        int position;
        int expected;
    };
    // Rows 0..10, pages of 4.
    const Case cases[] = {
        {"a line up above the first row", ScrollCode::LineUp, 0, 0, 0},
        {"a line up not taken", ScrollCode::LineUp, 5, 0, 4},
        {"a line down past the last row", ScrollCode::LineDown, 10, 0, 10},
        {"a line down not taken", ScrollCode::LineDown, 5, 0, 6},
        {"a page up above the first row", ScrollCode::PageUp, 3, 0, 0},
        {"a page up of another size", ScrollCode::PageUp, 9, 0, 5},
        {"a page down past the last row", ScrollCode::PageDown, 8, 0, 10},
        {"the thumb past the last row", ScrollCode::ThumbTrack, 2, 99, 10},
        {"the thumb above the first row", ScrollCode::ThumbPosition, 2, -3, 0},
        {"top not the first row", ScrollCode::Top, 7, 0, 0},
        {"bottom not the last row", ScrollCode::Bottom, 7, 0, 10},
        {"another request moving", ScrollCode::Other, 7, 3, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        // The last row is 10 and a page is 4 rows: a page up from 9 gives 5, a page down from 8
        // would give 12 and stops at 10. Only the thumb codes use the position; Other keeps row 7
        // although the position is 3.
        EXPECT_EQ(scrolledRow(c.code, c.row, 10, 4, c.position), c.expected);
    }
}

TEST(GridRules, AWheelTurnScrollsOneLinePerRow)
{
    WheelRows wheel;
    std::vector<ScrollCode> asked;
    const auto record = [&](ScrollCode code) { asked.push_back(code); };
    // 240 units are two lines up. The first -60 is half a row and asks for nothing; the second
    // completes -120 and asks for one line down.
    wheel.scrollLines(240, record);
    wheel.scrollLines(-60, record);
    wheel.scrollLines(-60, record);
    EXPECT_EQ(asked, (std::vector<ScrollCode>{ScrollCode::LineUp, ScrollCode::LineUp, ScrollCode::LineDown}));
}

TEST(GridRules, ScrollBarActionsAndClickModifiers)
{
    struct Case {
        int action;
        ScrollCode code;
    };
    const Case cases[] = {
        {QAbstractSlider::SliderSingleStepSub, ScrollCode::LineUp},
        {QAbstractSlider::SliderSingleStepAdd, ScrollCode::LineDown},
        {QAbstractSlider::SliderPageStepSub, ScrollCode::PageUp},
        {QAbstractSlider::SliderPageStepAdd, ScrollCode::PageDown},
        {QAbstractSlider::SliderMove, ScrollCode::ThumbTrack},
        {QAbstractSlider::SliderToMinimum, ScrollCode::Top},
        {QAbstractSlider::SliderToMaximum, ScrollCode::Bottom},
        {QAbstractSlider::SliderNoAction, ScrollCode::Other},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        EXPECT_EQ(scrollCodeOfAction(c.action), c.code);
    }
    // Alt is set in both inputs and must not show up as Ctrl or Shift.
    const ClickModifiers both = clickModifiers(Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_TRUE(both.ctrl && both.shift);
    const ClickModifiers none = clickModifiers(Qt::AltModifier);
    EXPECT_FALSE(none.ctrl || none.shift);
}

} // namespace
} // namespace zelicon
