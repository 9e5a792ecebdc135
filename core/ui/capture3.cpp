/*
 * Highlights the listed window under the pointer. The first highlight goes through the timer;
 * after that mouseMoveEvent switches records directly and the timer stays stopped.
 */
#include "core/ui/capture3.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

namespace zelicon {

TForm3::TForm3(const TWindowLocator &locator, QWidget *parent) : TCaptureOverlay(parent)
{
    // The overlay is not shown yet, so it is not in the list.
    m_records = collectWindowRecords(locator, width(), height());
    setCursor(Qt::PointingHandCursor);
    // Without tracking, moves would arrive only while a button is held.
    setMouseTracking(true);
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &TForm3::Timer1Timer);
}

void TForm3::makeCurrent(int record)
{
    const TScreenRect before = m_current >= 0 ? m_records[std::size_t(m_current)].rect : TScreenRect{};
    m_current = record;
    repaintRects(before, m_records[std::size_t(record)].rect);
}

void TForm3::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = screenPosition(event);
    const int found = findWindowRecord(m_records, at.x(), at.y());
    // Over a spot with no record the last highlight stays.
    if (found < 0 || found == m_current)
        return;
    if (m_current >= 0)
        makeCurrent(found);
    else
        Timer1.start();
}

void TForm3::Timer1Timer()
{
    if (m_current >= 0)
        return;
    const QPoint at = QCursor::pos();
    const int found = findWindowRecord(m_records, at.x(), at.y());
    // The timer keeps running, so the next tick tries again.
    if (found < 0)
        return;
    makeCurrent(found);
    Timer1.stop();
}

void TForm3::mouseReleaseEvent(QMouseEvent *) { accept(); }

void TForm3::paintChoice(QPainter &painter)
{
    if (m_current >= 0)
        drawInvertedFrame(painter, toWidget(m_records[std::size_t(m_current)].rect), 2);
}

} // namespace zelicon
