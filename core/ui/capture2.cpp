/*
 * Tracks one rectangle through press, move and release, and repaints the old and new places at
 * each change so that no stale frame stays behind. The selection outlives the drag for the caller
 * to read.
 */
#include "core/ui/capture2.h"

#include <QMouseEvent>
#include <QPainter>

namespace zelicon {

TForm2::TForm2(QWidget *parent) : TCaptureOverlay(parent) { setCursor(Qt::CrossCursor); }

void TForm2::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = screenPosition(event);
    const TScreenRect before = m_selection;
    m_selecting = true;
    // Both corners start at the press point; moves shift only right and bottom.
    m_selection = {at.x(), at.y(), at.x(), at.y()};
    repaintRects(before, m_selection);
}

void TForm2::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_selecting)
        return;
    const QPoint at = screenPosition(event);
    const TScreenRect before = m_selection;
    m_selection.right = at.x();
    m_selection.bottom = at.y();
    repaintRects(before, m_selection);
}

void TForm2::mouseReleaseEvent(QMouseEvent *)
{
    if (m_selecting) {
        m_selecting = false;
        // Runs after m_selecting is cleared, so paintChoice draws no frame and the last one is
        // erased.
        repaintRects(m_selection, m_selection);
    }
    accept();
}

void TForm2::paintChoice(QPainter &painter)
{
    if (m_selecting)
        drawInvertedFrame(painter, toWidget(m_selection), 1);
}

} // namespace zelicon
