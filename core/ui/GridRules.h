#pragma once
// GridRules: the rules the suite's item grids share, without widgets: the scroll requests of the scroll bar,
// the keys and the wheel; which keys scroll; how wheel turns add up to rows; and the block a Shift+click
// selects. Librarian's icon grid and Netpick's thumbnail grid both decide through these. Plain values; any
// thread.

#include <cstdint>

namespace zelicon {

// The scroll requests, in the order of their codes (line up is 0 … bottom is 7).
enum class ScrollCode : std::uint8_t { LineUp, LineDown, PageUp, PageDown, ThumbPosition, ThumbTrack, Top, Bottom, Other };

// Page Up, Page Down, Up, Down, Ctrl+Home and Ctrl+End scroll; for any other key (a Qt::Key), Other.
ScrollCode scrollCodeOfKey(int key, bool ctrl);

// Adds up wheel turns in eighths of a degree: every 120 units are one row, smaller turns wait for more. A
// turn back the other way starts afresh, so leftovers of a touchpad swipe do not swallow it.
class WheelRows {
public:
    static constexpr int kUnitsPerRow = 120;
    // The rows this turn completes: above 0 up, below 0 down.
    int add(int angleDelta);

private:
    int m_remainder = 0;
};

// Whether `item` lies in the block of a grid of `cols` columns (counted from item 0) whose opposite
// corners are items `a` and `b`, both rows and both columns included: a Shift+click selects the block, not
// the run of indices between the two.
bool isInBlock(int item, int a, int b, int cols);

} // namespace zelicon
