/*
 * Checks the rules behind a screen capture: which style and icon size an index means, which size
 * controls are enabled, which selections are usable, and which window lies under a point. The
 * window tests feed a fake locator to collectWindowRecords, which probes a grid and returns a list
 * of records. findWindowRecord then searches such a list and gives an index into it, or -1, so the
 * order of the records matters to the expected numbers.
 */
#include "core/formats/CaptureRules.h"

#include <gtest/gtest.h>

#include <map>

namespace zelicon {
namespace {

TEST(CaptureRules, StyleIndexMapsOtherValuesToDesktop)
{
    const std::map<int, TCaptureStyle> cases{{-1, TCaptureStyle::Desktop}, {0, TCaptureStyle::Desktop},
                                             {1, TCaptureStyle::Area},     {2, TCaptureStyle::WindowOrControl},
                                             {3, TCaptureStyle::Icon},     {4, TCaptureStyle::Desktop}};
    for (const auto &[index, style] : cases)
        EXPECT_EQ(captureStyleFromIndex(index), style) << "index " << index;
}

TEST(CaptureRules, SizeListGivesSquaresThenTheCustomSize)
{
    const int squares[] = {16, 24, 32, 48, 64, 80, 96, 128};
    // The custom size is deliberately not square: if 20 or 100 leaked into a listed size, the
    // comparison with a square would fail.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(iconFrameSize(i, 20, 100), QSize(squares[i], squares[i])) << "index " << i;
    EXPECT_EQ(iconFrameSize(kCustomSizeIndex, 20, 100), QSize(20, 100));
}

TEST(CaptureRules, SizeControlsAreEnabledOnlyForTheIconStyle)
{
    struct Case {
        TCaptureStyle style;
        int sizeIndex;
        bool sizeEnabled;
        bool customEnabled;
    };
    // The custom size fields need both conditions, the Icon style and the custom index. Desktop
    // and Area with kCustomSizeIndex show that the index alone enables nothing.
    const Case cases[] = {
        {TCaptureStyle::Desktop, 2, false, false},          {TCaptureStyle::Desktop, kCustomSizeIndex, false, false},
        {TCaptureStyle::Area, kCustomSizeIndex, false, false}, {TCaptureStyle::WindowOrControl, 0, false, false},
        {TCaptureStyle::Icon, 2, true, false},              {TCaptureStyle::Icon, 7, true, false},
        {TCaptureStyle::Icon, kCustomSizeIndex, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << int(c.style) << " size " << c.sizeIndex);
        const CaptureControlStates states = captureControlStates(c.style, c.sizeIndex);
        EXPECT_EQ(states.iconSizeEnabled, c.sizeEnabled);
        EXPECT_EQ(states.customSizeEnabled, c.customEnabled);
    }
}

TEST(CaptureRules, EmptyOrReversedSelectionsAreRefused)
{
    struct Case {
        const char *what;
        TScreenRect rect;
        bool usable;
    };
    // The numbers are left, top, right and bottom. A usable selection has its right edge beyond
    // the left and its bottom beyond the top: {5, 5, 6, 6} is one pixel wide and passes, while
    // equal edges leave nothing.
    const Case cases[] = {
        {"drag down and right", {100, 100, 164, 132}, true},
        {"one pixel", {5, 5, 6, 6}, true},
        {"click without a drag", {100, 100, 100, 100}, false},
        {"drag up and left", {164, 132, 100, 100}, false},
        {"drag up only", {100, 132, 164, 100}, false},
        {"drag left only", {164, 100, 100, 132}, false},
        {"frame never placed", {}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isUsableSelection(c.rect), c.usable) << c.what;
}

// A screen described as windows stacked bottom first; the window at a point is the topmost that covers it.
class FakeScreen final : public TWindowLocator {
public:
    FakeScreen(std::initializer_list<TWindowRecord> stack) : m_stack(stack) {}
    std::optional<TWindowRecord> windowAt(int x, int y) const override
    {
        ++calls;
        // The stack is stored bottom first, so it is walked backwards and the first hit is the
        // topmost window.
        for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it) {
            if (it->rect.covers(x, y))
                return *it;
        }
        return std::nullopt;
    }
    mutable int calls = 0;

private:
    std::vector<TWindowRecord> m_stack;
};

TEST(WindowRecords, NestedWindowsEachGiveOneRecordInGridOrder)
{
    const TWindowRecord desktop{1, {0, 0, 100, 60}};
    const TWindowRecord frame{2, {20, 10, 80, 50}};
    const TWindowRecord button{3, {40, 20, 60, 30}};
    const FakeScreen screen({desktop, frame, button});
    const std::vector<TWindowRecord> records = collectWindowRecords(screen, 100, 60);
    // x is the outer loop: the desktop at (0,0), the frame first met at (20,10), the button at (40,20).
    EXPECT_EQ(records, (std::vector<TWindowRecord>{desktop, frame, button}));
    // The grid step is 5 pixels: 100 / 5 gives 20 columns and 60 / 5 gives 12 rows, with one
    // lookup for each point.
    EXPECT_EQ(screen.calls, 20 * 12);

    // The smallest area holding the point wins: the button has 20 x 10 = 200, the frame 60 x 40 =
    // 2400 and the desktop 6000.
    EXPECT_EQ(findWindowRecord(records, 50, 25), 2) << "the button lies inside the frame inside the desktop";
    EXPECT_EQ(findWindowRecord(records, 30, 40), 1);
    EXPECT_EQ(findWindowRecord(records, 5, 5), 0);
    EXPECT_EQ(findWindowRecord(records, 60, 30), 2) << "right and bottom edges count as inside";
    EXPECT_EQ(findWindowRecord(records, 61, 30), 1);
    EXPECT_EQ(findWindowRecord(records, 101, 5), -1) << "off every record";
}

TEST(WindowRecords, PointsWithoutAWindowAddNothing)
{
    const FakeScreen screen({{7, {10, 10, 20, 20}}});
    const std::vector<TWindowRecord> records = collectWindowRecords(screen, 50, 50);
    EXPECT_EQ(records, (std::vector<TWindowRecord>{{7, {10, 10, 20, 20}}}));
}

// A window whose reported rectangle does not hold every point where it is found (as a window with a
// shaped region) is recorded again at a point outside its record.
TEST(WindowRecords, AWindowFoundOutsideItsRecordIsRecordedAgain)
{
    struct Shaped final : TWindowLocator {
        std::optional<TWindowRecord> windowAt(int x, int) const override
        {
            return TWindowRecord{9, x < 10 ? TScreenRect{0, 0, 5, 5} : TScreenRect{10, 0, 15, 5}};
        }
    };
    // A 20 x 5 area is probed at x = 0, 5, 10 and 15 with y = 0. The first two points give one
    // rectangle and the last two the other, so window 9 appears twice but neither rectangle is
    // repeated.
    const std::vector<TWindowRecord> records = collectWindowRecords(Shaped(), 20, 5);
    EXPECT_EQ(records, (std::vector<TWindowRecord>{{9, {0, 0, 5, 5}}, {9, {10, 0, 15, 5}}}));
}

TEST(WindowRecords, TiesGoToTheEarlierRecord)
{
    // Each record has an area of 100, so size cannot decide. The point (7, 7) lies in all three
    // and goes to index 0; (12, 7) lies in the last two and goes to index 1.
    const std::vector<TWindowRecord> records{{1, {0, 0, 10, 10}}, {2, {5, 5, 15, 15}}, {3, {5, 0, 15, 10}}};
    EXPECT_EQ(findWindowRecord(records, 7, 7), 0);
    EXPECT_EQ(findWindowRecord(records, 12, 7), 1);
    EXPECT_EQ(findWindowRecord(records, 12, 3), 2);
}

TEST(WindowRecords, AreasOfFourMillionOrMoreAreNeverChosen)
{
    const std::vector<TWindowRecord> records{
        {1, {0, 0, 2560, 1600}},   // 4,096,000: a bare desktop of that size
        {2, {0, 0, 2000, 2000}},   // exactly 4,000,000
        {3, {0, 0, 1999, 2001}},   // 3,999,999
        {4, {100, 100, 200, 200}},
    };
    EXPECT_EQ(findWindowRecord(records, 50, 50), 2);
    EXPECT_EQ(findWindowRecord(records, 150, 150), 3);
    // This point lies beyond the right edge of every record but the first, and that one is too
    // large to be chosen, so the answer is -1 although a window covers the point.
    EXPECT_EQ(findWindowRecord(records, 2100, 50), -1);
    EXPECT_EQ(findWindowRecord({records[0], records[1]}, 50, 50), -1);
}

TEST(WindowRecords, HugeRectanglesDoNotOverflowTheArea)
{
    // The area is 19,600,000,000, which does not fit in 32 bits. Cut to a signed 32-bit number it
    // would be -1,874,836,480, pass as smaller than four million and be chosen at (-5, -5).
    const std::vector<TWindowRecord> records{{1, {-70000, -70000, 70000, 70000}}, {2, {0, 0, 10, 10}}};
    EXPECT_EQ(records[0].rect.area(), std::int64_t(140000) * 140000);
    EXPECT_EQ(findWindowRecord(records, -5, -5), -1);
    EXPECT_EQ(findWindowRecord(records, 5, 5), 1);
}

} // namespace
} // namespace zelicon
