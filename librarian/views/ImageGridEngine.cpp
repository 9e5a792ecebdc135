/*
 * Lays out, paints, hit-tests, scrolls, selects and renames the items of a source, and reaches the
 * window through a host. There are two layouts: a grid whose cells all take the size of item 0,
 * and a flow (view mode 2) whose rows are listed in m_rowStarts. calcLayout fills those rows and
 * must run before flow rows are used. m_topRow and m_topIndex name the first row in view and its
 * first item, and have to change together. Painting, item positions and band selection share
 * walkDrawn, so they agree on where a cell lies.
 */
#include "ImageGridEngine.h"

#include "base/BenchExit.h"

#include <algorithm>
#include <cstdlib>

namespace zelicon::librarian {

ImageGridEngine::ImageGridEngine(ImageGridHost &host) : m_host(host) {}

// The band can be dragged in any direction, so the corner may lie above or left of the anchor.
QRect ImageGridEngine::bandRect() const { return QRect(m_bandAnchor, m_bandCorner).normalized(); }

// No source, or a negative count, reads as empty. A count above zero therefore proves that there
// is a source, and code behind such a check uses m_source without testing it.
int ImageGridEngine::itemCount() const { return m_source ? std::max(0, m_source->Count()) : 0; }

bool ImageGridEngine::isFlow() const { return m_source && m_source->ViewMode() == 2; }

// A cell of no width or height would divide the layout by zero: it counts as one pixel.
ImageGridEngine::ItemSize ImageGridEngine::itemSize(int index) const
{
    ItemSize size;
    m_source->GetItemSize(index, size.cellWidth, size.cellHeight, size.imageWidth, size.imageHeight);
    size.cellWidth = std::max(1, size.cellWidth);
    size.cellHeight = std::max(1, size.cellHeight);
    return size;
}

// Never below one, so it can be used as a divisor: a width of 250 with cells of 100 gives 2
// columns, a width of 60 gives 1.
int ImageGridEngine::gridColumns() const { return std::max(1, availWidth() / itemSize(0).cellWidth); }

int ImageGridEngine::gridRows() const { return std::max(1, m_area.height / itemSize(0).cellHeight); }

int ImageGridEngine::rowFirstIndex(int row) const
{
    // Computed in 64 bits and capped at the item count: with 4 columns and 10 items, row 3 gives
    // 10 and not 12.
    if (!isFlow())
        return int(std::min<long long>(static_cast<long long>(gridColumns()) * row, itemCount()));
    if (row < 0 || row >= int(m_rowStarts.size()))
        return 0;
    return m_rowStarts[std::size_t(row)];
}

// One past the last item of a flow-layout row.
int ImageGridEngine::rowEnd(int row) const
{
    return row + 1 < int(m_rowStarts.size()) ? m_rowStarts[std::size_t(row) + 1] : itemCount();
}

// The tallest cell sets the height of the row. The row must exist in m_rowStarts, as it is not
// checked here.
int ImageGridEngine::rowHeight(int row) const
{
    int height = 0;
    for (int i = m_rowStarts[std::size_t(row)]; i < rowEnd(row); ++i)
        height = std::max(height, itemSize(i).cellHeight);
    return height;
}

// ---- layout ------------------------------------------------------------------------------------------

void ImageGridEngine::calcLayout()
{
    const int count = itemCount();
    // An empty grid clears the old rows too, so nothing can index items that are gone.
    if (count == 0) {
        m_topIndex = 0;
        m_topRow = 0;
        m_maxTopRow = 0;
        m_rowStarts.clear();
        return;
    }
    if (isFlow())
        calcFlowLayout(count);
    else
        calcGridLayout(count);
    // Moves the top index to the start of its row, which walkDrawn and the hit tests take for
    // granted.
    m_topIndex = rowFirstIndex(m_topRow);
}

void ImageGridEngine::calcGridLayout(int count)
{
    const long long cols = gridColumns();
    const long long rows = gridRows();
    // When everything fits, or the old top item no longer exists, the view goes back to the first
    // item.
    if (m_topIndex > count || count <= cols * rows)
        m_topIndex = 0;
    // Both divisions round up. With 4 columns, 2 rows in view and 10 items, rowTotal is 3 and
    // m_maxTopRow is 2; an old top index of 5 becomes row 2, which starts at item 8.
    const long long rowTotal = (count + cols - 1) / cols;
    const long long topRow = (m_topIndex + cols - 1) / cols;
    // One more than the rows that do not fit: the last row can be scrolled up to the top but one.
    m_maxTopRow = rowTotal > rows - 1 ? int(rowTotal - (rows - 1)) : 0;
    m_topRow = int(std::min<long long>(topRow, m_maxTopRow));
}

void ImageGridEngine::calcFlowLayout(int count)
{
    const long long avail = availWidth();
    m_rowStarts.clear();
    int rowStart = 0;
    long long rowWidth = 0;
    int notedRow = -1;
    for (int i = 0; i < count; ++i) {
        const int width = itemSize(i).cellWidth;
        // Testing i > rowStart lets a cell wider than the area have a row of its own instead of
        // closing an empty one. Widths 60, 50 and 40 in 100 pixels give rows starting at items 0
        // and 1.
        if (i > rowStart && rowWidth + width > avail) {
            m_rowStarts.push_back(rowStart);
            rowStart = i;
            rowWidth = width;
        } else {
            rowWidth += width;
        }
        // The number of closed rows is the index of the row still open, so this notes the row that
        // holds the old top item. After a change of width that item stays in the top row.
        if (notedRow < 0 && i >= m_topIndex)
            notedRow = int(m_rowStarts.size());
    }
    // The loop closes a row only when the next one begins, so the last row is added here.
    m_rowStarts.push_back(rowStart);
    m_maxTopRow = int(m_rowStarts.size()) - 1;
    // No row was noted when the old top index lies past the last item; the view then starts at the
    // first row.
    m_topRow = notedRow < 0 ? 0 : std::min(notedRow, m_maxTopRow);
}

void ImageGridEngine::invalidate()
{
    m_host.setScrollBar(m_maxTopRow > 0, std::max(0, m_maxTopRow), m_topRow);
    m_host.invalidateAll();
}

void ImageGridEngine::refresh()
{
    if (m_source) {
        calcLayout();
        invalidate();
    }
}

// ---- painting and positions --------------------------------------------------------------------------

template <typename Visit> int ImageGridEngine::walkDrawn(Visit &&visit) const
{
    // Visits cells in reading order from m_topIndex until one begins below the area or the visitor
    // returns false. The result is the refused index, or else one past the last cell visited, and
    // callers use it as the end of what is in view.
    const int count = itemCount();
    const int avail = availWidth();
    int x = 0;
    int y = 0;
    int height = 0;
    int i = m_topIndex;
    for (; i < count && y < m_area.height; ++i) {
        const ItemSize size = itemSize(i);
        // A cell that would cross the right edge goes to a new row, placed under the tallest cell
        // of the row before it.
        if (x > 0 && x + size.cellWidth > avail) {
            x = 0;
            y += height;
            height = 0;
        }
        if (!visit(i, x, y, size))
            return i;
        x += size.cellWidth;
        height = std::max(height, size.cellHeight);
    }
    return i;
}

void ImageGridEngine::paint(QPainter &painter, TEditPlacement &placement, const QRect &dirty)
{
    if (m_disablePaint || !m_source)
        return;
    painter.fillRect(QRect(0, 0, m_area.width, m_area.height) & dirty, m_source->BackColor);
    const bool readonly = m_options.has(voReadonly);
    const int end = walkDrawn([&](int i, int x, int y, const ItemSize &size) {
        // Cells outside the dirty area are still walked, because later positions depend on them
        // and the end index is needed below.
        if (QRect(x, y, size.cellWidth, size.cellHeight).intersects(dirty))
            m_source->DrawItem(painter, placement, i, x, y, !readonly && i == m_editIndex);
        return true;
    });
    // The edited item has been scrolled out of view, so its box must not stay over other cells.
    // m_editIndex is kept, so a later commit still finds the item.
    if (m_host.isEditBoxVisible() && (m_editIndex < m_topIndex || m_editIndex >= end))
        m_host.hideEditBox();
    if (end > m_topIndex)
        exitAtBenchPoint("grid-painted");  // the whole-process benchmark's end: the first icons the user sees
}

bool ImageGridEngine::getItemPos(int index, int &x, int &y) const
{
    // On false, x and y keep the caller's values.
    if (!m_source || index < m_topIndex)
        return false;
    bool found = false;
    walkDrawn([&](int i, int left, int top, const ItemSize &) {
        if (i != index)
            return true;
        x = left;
        y = top;
        found = true;
        return false;
    });
    return found;
}

void ImageGridEngine::invalidateItem(int index)
{
    int x = 0;
    int y = 0;
    // An item outside the drawn cells needs no repaint, so callers may pass one that is scrolled
    // away.
    if (!getItemPos(index, x, y))
        return;
    const ItemSize size = itemSize(index);
    m_host.invalidateRect(QRect(x, y, size.cellWidth, size.cellHeight));
}

int ImageGridEngine::rowsInView(int row) const
{
    if (itemCount() == 0)
        return 0;
    // The grid counts whole rows only, which can give 0, while the flow loop below also counts the
    // row that crosses the bottom edge. With rows of 60 in a height of 150 the grid gives 2 and
    // the flow 3.
    if (!isFlow())
        return m_area.height / itemSize(0).cellHeight;
    int rows = 0;
    int bottom = 0;
    for (int r = std::max(0, row); r < int(m_rowStarts.size()); ++r) {
        ++rows;
        bottom += rowHeight(r);
        if (bottom > m_area.height)
            break;
    }
    return rows;
}

// ---- hit test ----------------------------------------------------------------------------------------

int ImageGridEngine::hitTest(QPoint point, HitPart *part) const
{
    if (itemCount() == 0)
        return -1;
    QPoint corner;
    const int index = isFlow() ? hitTestFlow(point, corner) : hitTestGrid(point, corner);
    // On a miss, part is left untouched, so a caller has to set it beforehand.
    if (index < 0 || !part)
        return index;
    const ItemSize size = itemSize(index);
    const int left = corner.x();
    const int top = corner.y();
    // The picture is centred across the cell: a 48 pixel image in a 100 pixel cell starts 26
    // pixels in.
    const int pictureLeft = left + (size.cellWidth - size.imageWidth) / 2;
    // The picture is tested first and so wins where a tall image reaches into the caption strip.
    if (top + 2 < point.y() && point.y() <= top + 2 + size.imageHeight && pictureLeft <= point.x()
        && point.x() <= pictureLeft + size.imageWidth)
        *part = HitPart::Picture;
    else if (top + size.cellHeight - 22 <= point.y() && point.y() < top + size.cellHeight && left + 5 <= point.x()
             && point.x() <= left + size.cellWidth - 5)
        *part = HitPart::Caption;
    else
        *part = HitPart::Elsewhere;
    return index;
}

// The partly shown row below the last whole one counts; the strip right of the last whole column does not.
int ImageGridEngine::hitTestGrid(QPoint point, QPoint &corner) const
{
    const ItemSize size = itemSize(0);
    const int col = point.x() / size.cellWidth;
    const int row = point.y() / size.cellHeight;
    const int cols = gridColumns();
    if (col < 0 || row < 0 || col >= cols || row > gridRows())
        return -1;
    // m_topIndex is the first item of the top row, so row and column just add to it: with 4
    // columns and top index 8, row 1 and column 2 give item 14.
    const long long index = static_cast<long long>(row) * cols + m_topIndex + col;
    if (index >= itemCount())
        return -1;
    corner = QPoint(col * size.cellWidth, row * size.cellHeight);
    return int(index);
}

int ImageGridEngine::hitTestFlow(QPoint point, QPoint &corner) const
{
    int row = m_topRow;
    int top = 0;
    for (;; ++row) {
        if (row < 0 || row >= int(m_rowStarts.size()))
            return -1;
        const int bottom = top + rowHeight(row);
        // Row heights are added up from the top row until one reaches the point. A point exactly
        // on the border belongs to the upper row.
        if (bottom >= point.y())
            break;
        top = bottom;
        if (top > m_area.height)
            return -1;
    }
    const int first = m_rowStarts[std::size_t(row)];
    const int end = rowEnd(row);
    // A row with one item takes the whole width, so a point to the right of its cell hits it as
    // well.
    if (end - first == 1) {
        corner = QPoint(0, top);
        return first;
    }
    int left = 0;
    for (int i = first; i < end; ++i) {
        const int right = left + itemSize(i).cellWidth;
        if (right >= point.x()) {
            corner = QPoint(left, top);
            return i;
        }
        left = right;
        if (left > availWidth())
            return -1;
    }
    return -1;
}

// ---- scrolling ---------------------------------------------------------------------------------------

void ImageGridEngine::scroll(ScrollCode code, int position)
{
    if (itemCount() == 0)
        return;
    // A page is at least one row, also when the control is lower than a cell.
    const int row = scrolledRow(code, m_topRow, m_maxTopRow, std::max(1, rowsInView(m_topRow)), position);
    m_topRow = row;
    // The scroll bar is set on every call, but the cells are repainted only when the first item in
    // view has changed.
    const int oldTopIndex = m_topIndex;
    m_topIndex = rowFirstIndex(row);
    m_host.setScrollBar(m_maxTopRow > 0, std::max(0, m_maxTopRow), m_topRow);
    if (m_topIndex != oldTopIndex)
        m_host.invalidateAll();
}

void ImageGridEngine::scrollToEdge(std::uint8_t edge)
{
    if (edge == 0) {
        m_topIndex = 0;
        m_topRow = 0;
        invalidate();
    } else if (edge == 1 && m_maxTopRow > 0) {
        // One row short of the maximum fills the view in the grid layout: with 10 rows and 4 in
        // view the maximum is 7, and row 6 shows rows 6 to 9.
        m_topRow = m_maxTopRow > 1 ? m_maxTopRow - 1 : m_maxTopRow;
        m_topIndex = rowFirstIndex(m_topRow);
        invalidate();
    }
}

bool ImageGridEngine::keyDown(int key, bool ctrl)
{
    const ScrollCode code = scrollCodeOfKey(key, ctrl);
    // False tells the caller that the key does not scroll; a scroll key returns true even when the
    // view is already at its end.
    if (code == ScrollCode::Other)
        return false;
    scroll(code);
    return true;
}

void ImageGridEngine::wheel(int angleDelta)
{
    m_wheelRows.scrollLines(angleDelta, [this](ScrollCode code) { scroll(code); });
}

// ---- mouse -------------------------------------------------------------------------------------------

void ImageGridEngine::mousePress(bool leftButton, QPoint point)
{
    if (!leftButton)
        return;
    // Clears what an earlier gesture may have left, as its release need not have arrived here.
    m_prepareDrag = false;
    m_bandActive = false;
    m_dragStarted = false;
    HitPart part = HitPart::Elsewhere;
    const int hit = hitTest(point, &part);
    // The empty parts of a cell start a band just like the space between items. With multiple
    // selection, a drag-out therefore has to start on a picture or a caption.
    if ((hit < 0 || part == HitPart::Elsewhere) && itemCount() > 0 && m_options.has(voMultiSelect)) {
        m_bandActive = true;
        m_bandAnchor = point;
        m_bandCorner = point;
        return;
    }
    // The drag-out carries the selection as it was before this press.
    if (m_source && m_source->SelectedCount() > 0 && m_options.has(voDragOut)) {
        m_prepareDrag = true;
        m_dragStartPoint = point;
        m_host.takeFocus();
    }
}

void ImageGridEngine::mouseMove(QPoint point, bool leftButtonDown)
{
    // Small movements during a click must not start a drag. m_dragStarted keeps later moves from
    // starting a second one until the button is released or pressed again.
    if (m_prepareDrag && !m_dragStarted && leftButtonDown
        && (std::abs(point.x() - m_dragStartPoint.x()) > kDragThreshold
            || std::abs(point.y() - m_dragStartPoint.y()) > kDragThreshold)) {
        m_dragStarted = true;
        m_host.startDrag();
        return;
    }
    if (m_bandActive) {
        // Repainted before and after the corner moves: the first call erases the old outline, the
        // second draws the new one.
        invalidateBand();
        m_bandCorner = point;
        invalidateBand();
    }
}

// The band is a one-pixel outline: only its four edges are repainted.
void ImageGridEngine::invalidateBand()
{
    const QRect band = bandRect();
    m_host.invalidateRect(QRect(band.left(), band.top(), band.width(), 1));
    m_host.invalidateRect(QRect(band.left(), band.bottom(), band.width(), 1));
    m_host.invalidateRect(QRect(band.left(), band.top(), 1, band.height()));
    m_host.invalidateRect(QRect(band.right(), band.top(), 1, band.height()));
}

void ImageGridEngine::mouseRelease(QPoint point, ClickModifiers modifiers)
{
    // The release that ends a drag-out is not a click and must leave the selection alone.
    if (m_dragStarted) {
        m_dragStarted = false;
        return;
    }
    bool endsBand = false;
    if (m_bandActive) {
        // The outline is erased while the old corner is still known. Anchor and corner keep their
        // values after the band is switched off, since the selection below needs them.
        invalidateBand();
        m_bandCorner = point;
        m_bandActive = false;
        endsBand = true;
    }
    m_host.takeFocus();
    const int count = itemCount();
    if (count == 0)
        return;
    HitPart part = HitPart::Elsewhere;
    const int hit = hitTest(point, &part);
    if (hit == -1) {
        // With no item under the pointer, a later shift-click has no start for its range and acts
        // as a plain click.
        m_currentSelected = -1;
        return;
    }
    const bool multiSelect = m_options.has(voMultiSelect);
    // A band that never moved is treated as a plain click on the item.
    if (endsBand && m_bandAnchor != m_bandCorner) {
        selectInRect(bandRect());
        hideEditBox();
    } else if (modifiers.ctrl) {
        if (multiSelect) {
            toggleSelected(hit);
            hideEditBox();
        }
    } else if (modifiers.shift && m_currentSelected != -1) {
        if (multiSelect) {
            // The range runs from the last clicked item to this one. This item then becomes
            // m_currentSelected, so the next shift-click starts from here.
            selectRange(m_currentSelected, hit);
            hideEditBox();
        }
    } else {
        // A rename needs a click on the caption of the item that is already current; the first
        // click only selects it. A click on the item being edited closes the box instead.
        // beginEdit need not repaint, because selectSingle does so right after.
        if (!m_options.has(voReadonly) && hit == m_currentSelected && hit != m_editIndex && part == HitPart::Caption)
            beginEdit(hit, false);
        else
            hideEditBox();
        selectSingle(hit);
    }
    m_currentSelected = hit < count ? hit : -1;
    // A click elsewhere has hidden the box: what was typed is kept.
    if (!m_host.isEditBoxVisible()) {
        // commitEdit returns early for an index out of range and leaves it set, so it is cleared
        // afterwards in any case.
        commitEdit();
        m_editIndex = -1;
    }
    m_host.selectedChanged();
}

// ---- selection ---------------------------------------------------------------------------------------

void ImageGridEngine::selectInRect(const QRect &rect)
{
    // A band selects among the cells in view only, so items above the top row lose their
    // selection, and so do those from the end of the walk on.
    for (int i = 0; i < m_topIndex; ++i)
        m_source->SetSelected(i, false);
    const int end = walkDrawn([&](int i, int x, int y, const ItemSize &size) {
        // The walk stops at the first cell that is not wholly in view, so a band cannot select a
        // cell cut off at the bottom.
        if (y + size.cellHeight > m_area.height)
            return false;
        // The centre decides: a 100 by 100 cell at the origin is left out by a band that ends at
        // 49 and taken by one that covers the point 50, 50.
        const QPoint centre(x + size.cellWidth / 2, y + size.cellHeight / 2);
        const bool inside = rect.contains(centre);
        if (m_source->GetSelected(i) != inside) {
            m_source->SetSelected(i, inside);
            m_host.invalidateRect(QRect(x, y, size.cellWidth, size.cellHeight));
        }
        return true;
    });
    for (int i = end; i < itemCount(); ++i)
        m_source->SetSelected(i, false);
}

void ImageGridEngine::selectRange(int a, int b)
{
    // A block is built from fixed columns, which flow rows do not have, so there the selection
    // stays as it is.
    if (isFlow())
        return;
    selectBlock(itemCount(), a, b, gridColumns(), [this](int i) {
        if (i >= m_topIndex)
            invalidateItem(i);
    });
}

void ImageGridEngine::selectSingle(int index)
{
    // Has to run before ClearSelection: it asks each drawn cell whether it was selected, and
    // repaints only those. ClearSelection then covers the items out of view.
    walkDrawn([&](int i, int x, int y, const ItemSize &size) {
        if (i != index && m_source->GetSelected(i)) {
            m_source->SetSelected(i, false);
            m_host.invalidateRect(QRect(x, y, size.cellWidth, size.cellHeight));
        }
        return true;
    });
    m_source->ClearSelection();
    if (index < itemCount()) {
        m_source->SetSelected(index, true);
        invalidateItem(index);
    }
}

void ImageGridEngine::toggleSelected(int index)
{
    m_source->SetSelected(index, !m_source->GetSelected(index));
    invalidateItem(index);
}

// ---- rename ------------------------------------------------------------------------------------------

void ImageGridEngine::beginEdit(int index, bool repaint)
{
    if (!m_source)
        return;
    // Set before any repaint, because paint tells the source by this index which item is being
    // edited.
    m_editIndex = index;
    QString caption;
    m_source->GetCaption(index, caption);
    m_host.showEditBox(caption);
    if (repaint)
        invalidateItem(index);
}

void ImageGridEngine::hideEditBox()
{
    if (m_host.isEditBoxVisible())
        m_host.hideEditBox();
}

// Every commit hides the box: after Enter with an unchanged name no repaint would hide it.
void ImageGridEngine::commitEdit()
{
    hideEditBox();
    if (!m_source || m_editIndex < 0 || m_editIndex >= itemCount())
        return;
    const int index = m_editIndex;
    // Cleared before the caption is written, so a commit reached again from the calls below would
    // find nothing to do.
    m_editIndex = -1;
    QString caption;
    m_source->GetCaption(index, caption);
    const QString text = m_host.editBoxText();
    // An unchanged name is not written back to the source.
    if (text != caption) {
        m_source->SetCaption(index, text);
        invalidateItem(index);
    }
}

void ImageGridEngine::editEscape()
{
    // The text of the box is never read here, so what was typed is dropped.
    hideEditBox();
    const int index = m_editIndex;
    m_editIndex = -1;
    // Also skips the value -1 of a grid with no edit going on, since the top index is never
    // negative.
    if (index >= m_topIndex)
        invalidateItem(index);
}

// ---- drags over the grid -----------------------------------------------------------------------------

bool ImageGridEngine::acceptsDragEnter(bool offersFileList, bool fromThisGrid) const
{
    if (fromThisGrid)
        return false;
    // Without voDragEnter any drag from elsewhere is accepted; with it, only one that offers a
    // file list.
    return offersFileList || !m_options.has(voDragEnter);
}

void ImageGridEngine::dragOver(QPoint point)
{
    if (!m_options.has(voDragSelect))
        return;
    const int hit = hitTest(point, nullptr);
    if (hit < 0)
        return;
    // The item under the pointer becomes the only one selected, so a drag shows where it would
    // land.
    selectSingle(hit);
    m_host.selectedChanged();
}

void ImageGridEngine::drop(const QList<QUrl> &urls)
{
    QStringList files;
    for (const QUrl &url : urls) {
        // Only local files are passed on: a drop of two files and a web address gives the host two
        // paths, and a drop without a local file does not reach it.
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    if (!files.isEmpty())
        m_host.dropFiles(files);
}

} // namespace zelicon::librarian
