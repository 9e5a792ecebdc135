#pragma once
// ThumbGridEngine: everything the thumbnail grid decides, without widgets: the layout of equal cells in
// whole columns and rows, which items are drawn and at which frame, hit testing, scrolling by code, key and
// wheel, the selection clicks and the animation tick. The control (TQVImageListView) feeds it sizes and
// input and carries out what it asks through ThumbGridHost: repaints, the scroll bar, focus and the
// selection event.
//
// The engine borrows its source and its host; both outlive it or are unset first. UI thread only.

#include "ImageList.h"
#include "core/ui/GridRules.h"

#include <QColor>
#include <QPoint>
#include <QRect>

namespace zelicon::netpick {

// What the engine asks of the control it runs in: what every grid engine asks.
using ThumbGridHost = GridHost;

class ThumbGridEngine : public GridEngineInputs<TQVImageList> {
public:
    static constexpr int kDefaultCellSide = 80;

    explicit ThumbGridEngine(ThumbGridHost &host);

    // Inputs, beyond those of every grid engine.
    void setBackColor(const QColor &color) { m_backColor = color; }
    QColor backColor() const { return m_backColor; }
    void setDragging(bool dragging) { m_dragging = dragging; }
    bool isDragging() const { return m_dragging; }

    // State.
    int cols() const { return m_cols; }
    int rows() const { return m_rows; }
    int cellWidth() const { return m_cellWidth; }
    int cellHeight() const { return m_cellHeight; }
    int topIndex() const { return m_topIndex; }
    int maxScroll() const { return m_maxScroll; }
    int scrollPos() const { return m_scrollPos; }
    int currentSelected() const { return m_currentSelected; }

    // Layout and painting.
    // Stores the cell size (a side of 0 or below counts as 1), recomputes the columns and rows and
    // invalidates.
    void setCellSize(int width, int height);
    // Holds the first row within the rows there are, brings the scroll bar up to date and repaints the
    // cells' area.
    void invalidate();
    // The background, then every whole cell that meets `dirty`: an animated item at its current frame, any
    // other at frame 0.
    void paint(QPainter &painter, const QRect &dirty);
    // The item drawn at a client point, counted from TopIndex; -1 outside the whole cells. May be at or
    // past the count (an empty cell).
    int cellAt(QPoint point) const;
    // The rectangle of item `index` while it is in view; an empty one otherwise.
    QRect cellRect(int index) const;
    void invalidateCell(int index);

    // Scrolling. The thumb codes take `position`, held to the rows there are.
    void scroll(ScrollCode code, int position = 0);
    // 0: the first page; 1: the last page; anything else nothing.
    void scrollToEdge(int edge);
    // Whether the key is the grid's: the six scroll keys act, Home, End, Left and Right do nothing.
    bool keyDown(int key, bool ctrl);
    // A wheel turn in eighths of a degree; every 120 units scroll one row, smaller turns add up.
    void wheel(int angleDelta);

    // A button released at `point`.
    void mouseRelease(bool leftButton, QPoint point, ClickModifiers modifiers);
    void toggleSelection(int index);
    void selectRange(int anchor, int index);
    void selectSingle(int index);

    // One animation tick: every animated item in view goes to its next frame and its cell is repainted.
    void animateTick();

private:
    int itemCount() const;
    // Items in whole cells from TopIndex: one past the last, or TopIndex when no cell fits.
    int visibleEnd() const;

    ThumbGridHost &m_host;
    QColor m_backColor = Qt::white;
    bool m_dragging = false;

    int m_cellWidth = kDefaultCellSide;
    int m_cellHeight = kDefaultCellSide;
    int m_cols = 0;
    int m_rows = 0;
    int m_topIndex = 0;
    int m_maxScroll = 0;
    int m_scrollPos = 0;
    int m_currentSelected = -1;
};

} // namespace zelicon::netpick
