#pragma once
// GridRules: the rules the suite's item grids share, without widgets: the scroll requests of the scroll bar,
// the keys and the wheel; which keys scroll; how wheel turns add up to rows; the block a Shift+click
// selects and the modifiers a click looks at; the control's area; and what an engine asks of its control.
// Librarian's icon grid and Netpick's thumbnail grid both decide through these. Plain values, any thread;
// a host is called on the user-interface thread.

#include <QRect>
#include <Qt>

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
    // Adds the turn and asks `scroll` for one line up or down per row it completes.
    template <typename Scroll> void scrollLines(int angleDelta, Scroll &&scroll)
    {
        for (int rows = add(angleDelta); rows != 0; rows += rows > 0 ? -1 : 1)
            scroll(rows > 0 ? ScrollCode::LineUp : ScrollCode::LineDown);
    }

private:
    int m_remainder = 0;
};

// Whether `item` lies in the block of a grid of `cols` columns (counted from item 0) whose opposite
// corners are items `a` and `b`, both rows and both columns included: a Shift+click selects the block, not
// the run of indices between the two.
bool isInBlock(int item, int a, int b, int cols);

// The keyboard modifiers a click looks at.
struct ClickModifiers {
    bool ctrl = false;
    bool shift = false;
};
ClickModifiers clickModifiers(Qt::KeyboardModifiers modifiers);

// The control's size and the width of its scroll bar, which is taken off the width even while hidden.
struct GridArea {
    int width = 0;
    int height = 0;
    int scrollBarExtent = 0;
    int availWidth() const { return width - scrollBarExtent; }
};

// The first row after a scroll request from `row`: a line or a page of `pageRows` up or down (not past row 0
// or `maxRow`), the thumb's `position` held to 0..maxRow, the top or `maxRow`; Other keeps `row`.
int scrolledRow(ScrollCode code, int row, int maxRow, int pageRows, int position);

// The inputs every grid engine takes the same way: its source (borrowed), the control's area, and whether
// painting is held; with the wheel turns it adds up.
template <typename Source> class GridEngineInputs {
public:
    void setSource(Source *source) { m_source = source; }
    Source *source() const { return m_source; }
    void setSize(int width, int height, int scrollBarExtent) { m_area = {width, height, scrollBarExtent}; }
    void setDisablePaint(bool disable) { m_disablePaint = disable; }
    bool disablePaint() const { return m_disablePaint; }

protected:
    // Selects the items of the block between `a` and `b` in `cols` columns and unselects every other one
    // of the `count` items; `changed` is told each item whose state changed.
    template <typename Changed> void selectBlock(int count, int a, int b, int cols, Changed &&changed)
    {
        for (int i = 0; i < count; ++i) {
            const bool inside = isInBlock(i, a, b, cols);
            if (m_source->GetSelected(i) == inside)
                continue;
            m_source->SetSelected(i, inside);
            changed(i);
        }
    }

    Source *m_source = nullptr;
    GridArea m_area;
    bool m_disablePaint = false;
    WheelRows m_wheelRows;
};

// What every grid engine asks of the control it runs in.
class GridHost {
public:
    virtual ~GridHost() = default;
    // Marks a rectangle for repainting, without erasing.
    virtual void invalidateRect(const QRect &rect) = 0;
    // Shows the scroll bar with range 0..maximum at `position`, or hides it.
    virtual void setScrollBar(bool visible, int maximum, int position) = 0;
    virtual void takeFocus() = 0;
    virtual void selectedChanged() = 0;
};

} // namespace zelicon
