/*
 * Moves a frame of fixed size with the pointer and closes on release. The first counted move sets
 * m_frameShown, and from then on paintChoice draws the frame.
 */
#include "core/ui/capture4.h"

#include <QMouseEvent>
#include <QPainter>

namespace zelicon {

TForm4::TForm4(QWidget *parent) : TCaptureOverlay(parent)
{
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
}

void TForm4::SetFrameSize(int width, int height)
{
    m_frameWidth = width;
    m_frameHeight = height;
}

void TForm4::mouseMoveEvent(QMouseEvent *event)
{
    if (!hasPainted())
        return;
    const QPoint at = screenPosition(event);
    const TScreenRect before = m_frame;
    // With the pointer at (100, 50) and a 32 x 32 frame this gives left 100, top 50, right 132,
    // bottom 82.
    m_frame = {at.x(), at.y(), at.x() + m_frameWidth, at.y() + m_frameHeight};
    m_frameShown = true;
    repaintRects(before, m_frame);
}

void TForm4::mouseReleaseEvent(QMouseEvent *) { accept(); }

void TForm4::paintChoice(QPainter &painter)
{
    if (m_frameShown)
        drawInvertedFrame(painter, toWidget(m_frame), 1);
}

} // namespace zelicon
