/*
 * Keeps the grid's layout as a top item plus whole columns and rows, and derives drawing, hit
 * testing and scrolling from them. Changes of size, count or position end in invalidate, which
 * reconciles the top item with the scroll range before asking the host to repaint. Selection and
 * frames stay in the source; the engine changes them there and then invalidates the cells
 * concerned.
 */
#include "ThumbGridEngine.h"

#include <algorithm>
#include <limits>

namespace zelicon::netpick {

ThumbGridEngine::ThumbGridEngine(ThumbGridHost &host) : m_host(host) {}

int ThumbGridEngine::itemCount() const { return m_source ? std::max(0, m_source->GetCount()) : 0; }

int ThumbGridEngine::visibleEnd() const
{
    // Widened before multiplying, so a huge grid of tiny cells cannot overflow int.
    const long long end = m_topIndex + static_cast<long long>(m_cols) * m_rows;
    return int(std::min<long long>(end, itemCount()));
}

// ---- layout and painting -----------------------------------------------------------------------------

// A cell of no width or height would divide the layout by zero: it counts as one pixel.
void ThumbGridEngine::setCellSize(int width, int height)
{
    m_cellWidth = std::max(1, width);
    m_cellHeight = std::max(1, height);
    // Only whole cells count: a width of 500 with cells of 80 gives 6 columns, and the last 20
    // pixels stay background.
    m_cols = std::max(0, m_area.availWidth() / m_cellWidth);
    m_rows = std::max(0, m_area.height / m_cellHeight);
    invalidate();
}

void ThumbGridEngine::invalidate()
{
    // Without columns there is nothing to divide by. The top item is left alone, so the place in
    // the list is still known when columns return.
    if (m_cols <= 0) {
        m_maxScroll = 0;
        m_scrollPos = 0;
    } else {
        const long long count = itemCount();
        // When everything fits on one page, or the top item lies past the end, the view goes back
        // to the start.
        if (count < m_topIndex || count <= static_cast<long long>(m_cols) * m_rows)
            m_topIndex = 0;
        // Rounded up so a partly filled last row counts: 25 items in 6 columns make 5 rows, and
        // with 3 in view the scroll range is 2.
        const long long itemRows = (count + m_cols - 1) / m_cols;
        m_maxScroll = itemRows > m_rows ? int(itemRows - m_rows) : 0;
        // Also rounded up, since a new column count can leave the top item in mid-row: top item 12
        // in 5 columns gives row 3, which starts at item 15 if the range allows.
        const int topRow = (m_topIndex + m_cols - 1) / m_cols;
        // After the source has shrunk, the first row is held within the rows there are and the top item
        // follows it, so the bar and the picture agree and no page of blank rows is shown.
        m_scrollPos = std::min(topRow, m_maxScroll);
        m_topIndex = m_scrollPos * m_cols;
    }
    m_host.setScrollBar(m_maxScroll > 0, m_maxScroll, m_scrollPos);
    m_host.invalidateRect(QRect(0, 0, std::max(0, m_area.availWidth()), m_area.height));
}

void ThumbGridEngine::paint(QPainter &painter, const QRect &dirty)
{
    if (m_disablePaint)
        return;
    painter.fillRect(QRect(0, 0, m_area.width, m_area.height) & dirty, m_backColor);
    if (!m_source)
        return;
    const int end = visibleEnd();
    for (int i = m_topIndex; i < end; ++i) {
        const QRect rect = cellRect(i);
        if (rect.intersects(dirty))
            m_source->DrawCell(painter, i, m_source->GetAnimated(i) ? m_source->GetFrame(i) : 0, rect);
    }
}

int ThumbGridEngine::cellAt(QPoint point) const
{
    // Negative coordinates are refused before dividing, because integer division rounds toward
    // zero and -5 / 80 would land in column 0.
    if (point.x() < 0 || point.y() < 0)
        return -1;
    const int col = point.x() / m_cellWidth;
    const int row = point.y() / m_cellHeight;
    if (col >= m_cols || row >= m_rows)
        return -1;
    // With 6 columns, cells of 80 by 80 and top item 12, the point (170, 90) is column 2, row 1,
    // so item 12 + 6 + 2 = 20.
    return int(std::min<long long>(m_topIndex + static_cast<long long>(row) * m_cols + col, std::numeric_limits<int>::max()));
}

QRect ThumbGridEngine::cellRect(int index) const
{
    // The column test comes first and guards the division and remainder below.
    if (m_cols <= 0 || index < m_topIndex || index - m_topIndex >= static_cast<long long>(m_cols) * m_rows)
        return {};
    const int offset = index - m_topIndex;
    // The reverse of cellAt: item 20 under top item 12 has offset 8, so in 6 columns of 80-pixel
    // cells it starts at (160, 80).
    return QRect(offset % m_cols * m_cellWidth, offset / m_cols * m_cellHeight, m_cellWidth, m_cellHeight);
}

void ThumbGridEngine::invalidateCell(int index)
{
    const QRect rect = cellRect(index);
    if (!rect.isEmpty())
        m_host.invalidateRect(rect);
}

// ---- scrolling ---------------------------------------------------------------------------------------

void ThumbGridEngine::scroll(ScrollCode code, int position)
{
    if (itemCount() == 0)
        return;
    const int oldTopIndex = m_topIndex;
    m_scrollPos = scrolledRow(code, m_scrollPos, m_maxScroll, m_rows, position);
    m_topIndex = m_scrollPos * m_cols;
    // The bar is set even when the row did not move; only a changed top item costs a repaint.
    m_host.setScrollBar(m_maxScroll > 0, m_maxScroll, m_scrollPos);
    if (m_topIndex != oldTopIndex)
        invalidate();
}

void ThumbGridEngine::scrollToEdge(int edge)
{
    if (edge == 0) {
        m_topIndex = 0;
        invalidate();
        return;
    }
    const int count = itemCount();
    if (edge != 1 || m_cols <= 0 || static_cast<long long>(m_cols) * m_rows >= count)
        return;
    const int itemRows = (count + m_cols - 1) / m_cols;
    // For 100 items in 6 columns with 3 rows in view there are 17 rows, so the last page starts at
    // row 14, item 84.
    m_topIndex = std::max(0, itemRows - m_rows) * m_cols;
    invalidate();
}

bool ThumbGridEngine::keyDown(int key, bool ctrl)
{
    const ScrollCode code = scrollCodeOfKey(key, ctrl);
    if (code != ScrollCode::Other) {
        scroll(code);
        return true;
    }
    return key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_Left || key == Qt::Key_Right;
}

void ThumbGridEngine::wheel(int angleDelta)
{
    m_wheelRows.scrollLines(angleDelta, [this](ScrollCode code) { scroll(code); });
}

// ---- mouse and selection -----------------------------------------------------------------------------

void ThumbGridEngine::mouseRelease(bool leftButton, QPoint point, ClickModifiers modifiers)
{
    // An owner that starts a drag sets the flag, so that the release ending it leaves the selection alone.
    if (m_dragging) {
        m_dragging = false;
        return;
    }
    if (!leftButton)
        return;
    m_host.takeFocus();
    const int count = itemCount();
    if (count == 0)
        return;
    const int index = cellAt(point);
    if (index < 0) {
        // A click outside the whole cells forgets the anchor but leaves the selection as it was.
        m_currentSelected = -1;
        return;
    }
    // Ctrl wins when both modifiers are held. Shift without an anchor falls through to a single
    // selection.
    if (modifiers.ctrl) {
        if (index < count)
            toggleSelection(index);
    } else if (modifiers.shift && m_currentSelected != -1) {
        selectRange(m_currentSelected, index);
    } else {
        selectSingle(index);
    }
    // Each click on a cell becomes the anchor of the next shift-click, a shift-click included. An
    // empty cell past the last item leaves no anchor, and a plain click there clears the
    // selection.
    m_currentSelected = index < count ? index : -1;
    m_host.selectedChanged();
}

void ThumbGridEngine::toggleSelection(int index)
{
    if (!m_source)
        return;
    m_source->SetSelected(index, !m_source->GetSelected(index));
    invalidateCell(index);
}

void ThumbGridEngine::selectRange(int anchor, int index)
{
    if (!m_source || m_cols <= 0)
        return;
    selectBlock(itemCount(), anchor, index, m_cols, [this](int i) { invalidateCell(i); });
}

// The items in view are unselected one by one so their cells repaint; the source clears the rest.
void ThumbGridEngine::selectSingle(int index)
{
    if (!m_source)
        return;
    const int end = visibleEnd();
    for (int i = m_topIndex; i < end; ++i) {
        if (i != index && m_source->GetSelected(i)) {
            m_source->SetSelected(i, false);
            invalidateCell(i);
        }
    }
    // This may clear the clicked item too, so it is selected only afterwards.
    m_source->ClearSelection();
    if (index >= 0 && index < itemCount()) {
        m_source->SetSelected(index, true);
        invalidateCell(index);
    }
}

// ---- animation ---------------------------------------------------------------------------------------

void ThumbGridEngine::animateTick()
{
    if (!m_source)
        return;
    const int end = visibleEnd();
    // Items out of view are not advanced, so they resume at the frame they had when scrolled away.
    for (int i = m_topIndex; i < end; ++i) {
        if (m_source->GetAnimated(i)) {
            m_source->NextFrame(i);
            invalidateCell(i);
        }
    }
}

} // namespace zelicon::netpick
