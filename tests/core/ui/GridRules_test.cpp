#include "core/ui/GridRules.h"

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
    const Case cases[] = {
        {"a notch is a row", {120, -120}, {1, -1}},
        {"small turns wait for a whole row", {40, 40, 40, 40}, {0, 0, 1, 0}},
        {"a large turn is several rows", {-360}, {-3}},
        {"a turn back starts afresh", {100, -120, 20}, {0, -1, 0}},
        {"no vertical part is no row", {0}, {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        WheelRows wheel;
        std::vector<int> rows;
        for (int delta : c.deltas)
            rows.push_back(wheel.add(delta));
        EXPECT_EQ(rows, c.rows);
    }
}

} // namespace
} // namespace zelicon
