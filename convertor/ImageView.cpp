/*
 * Joins a scroll area to the engine that draws its picture. Mouse events leave only as signals, so
 * whoever is connected has to hand them on to the engine; the engine answers through the host
 * callbacks, which repaint, refit the scroll bars or emit statusChange. The scroll offset lives
 * both in the bars and in the engine, and is copied from the bars after each scroll or range
 * change.
 */
#include "convertor/ImageView.h"

#include "base/BenchExit.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

namespace zelicon::convertor {

ImageView::ImageView(QWidget *parent) : QAbstractScrollArea(parent), m_engine(*this)
{
    m_engine.setBackground(QColor::fromRgb(kBackground));
    viewport()->setMouseTracking(true);
    // Qt then leaves the old pixels in place, so painting must cover the whole of each dirty
    // rectangle, background included.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void ImageView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    for (const QRect &rect : event->region())
        m_engine.paint(painter, rect);
    if (m_engine.hasPicture())
        exitAtBenchPoint("image-painted");
}

void ImageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void ImageView::scrollContentsBy(int, int)
{
    m_engine.setScrollOffset(QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()));
    // The whole viewport is repainted, because a frame keeps its client position while the picture
    // moves beneath it.
    viewport()->update();
    emit scrolled();
}

void ImageView::mousePressEvent(QMouseEvent *event)
{
    emit mouseDown(event->position().toPoint());
}

void ImageView::mouseMoveEvent(QMouseEvent *event)
{
    emit mouseMove(event->position().toPoint());
}

void ImageView::mouseReleaseEvent(QMouseEvent *event)
{
    emit mouseUp(event->position().toPoint());
}

void ImageView::invalidateAll() { viewport()->update(); }

void ImageView::invalidateRect(const QRect &client) { viewport()->update(client); }

void ImageView::displaySizeChanged() { updateScrollBars(); }

void ImageView::statusChanged() { emit statusChange(); }

void ImageView::updateScrollBars()
{
    const QSize display = m_engine.displaySize();
    const QSize room = viewport()->size();
    horizontalScrollBar()->setPageStep(room.width());
    verticalScrollBar()->setPageStep(room.height());
    horizontalScrollBar()->setSingleStep(16);
    verticalScrollBar()->setSingleStep(16);
    // A 500 pixel wide picture in a 300 pixel room scrolls from 0 to 200.
    horizontalScrollBar()->setRange(0, std::max(0, display.width() - room.width()));
    verticalScrollBar()->setRange(0, std::max(0, display.height() - room.height()));
    m_engine.setScrollOffset(QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()));
}

} // namespace zelicon::convertor
