/*
 * Connects Qt to the thumbnail engine: paint, mouse and scroll bar events become engine calls, and
 * the engine reaches back through the host interface passed as *this. One timer drives the
 * animation ticks. Setting a source ends in RefreshView, which takes the cell size again and tells
 * the owner.
 */
#include "uImageListView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

namespace zelicon::netpick {

TQVImageListView::TQVImageListView(QWidget *Owner)
    : ThumbGridWidget(Owner, *this),
      m_owner(Owner),
      m_timer(new QTimer(this))
{
    connect(m_scrollBar, &QScrollBar::sliderReleased, this, &TQVImageListView::thumbReleased);

    m_timer->setInterval(m_animateIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &TQVImageListView::AnimateTimer);

    SetCellSize(ThumbGridEngine::kDefaultCellSide, ThumbGridEngine::kDefaultCellSide);
}

TQVImageListView::~TQVImageListView() = default;

void TQVImageListView::SetSource(TQVImageList *Value)
{
    m_timer->stop();
    m_engine.setSource(Value);
    takeCellSizeFromSource();
    startTimerWhenAnimating();
    RefreshView();
}

void TQVImageListView::RefreshView()
{
    // Stopped while the OnRefresh handlers run, so no tick arrives if one of them runs an event
    // loop. The restart also lets a full interval pass before the next tick.
    m_timer->stop();
    takeCellSizeFromSource();
    emit OnRefresh(m_owner);
    startTimerWhenAnimating();
}

void TQVImageListView::takeCellSizeFromSource()
{
    // Without a source the last cell size stays in force.
    if (TQVImageList *source = Source())
        SetCellSize(source->GetCellWidth(), source->GetCellHeight());
}

void TQVImageListView::startTimerWhenAnimating()
{
    if (m_isAnimate)
        m_timer->start();
}

void TQVImageListView::SetBackColor(const QColor &Value)
{
    m_engine.setBackColor(Value);
    RefreshView();
}

void TQVImageListView::SetIsAnimate(bool Value)
{
    m_isAnimate = Value;
    if (Value)
        m_timer->start();
    else
        m_timer->stop();
}

void TQVImageListView::SetAnimateInterval(int Value)
{
    m_animateIntervalMs = Value;
    m_timer->setInterval(Value);
}

void TQVImageListView::AnimateTimer() { m_engine.animateTick(); }

// ---- layout and painting -----------------------------------------------------------------------------

void TQVImageListView::resizeEvent(QResizeEvent *)
{
    placeScrollBar();
    SetCellSize(m_engine.cellWidth(), m_engine.cellHeight());
}

void TQVImageListView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    m_engine.paint(painter, event->rect());
}

// The slider position is read, not the value: with tracking off the value still lags behind when
// sliderReleased is emitted.
void TQVImageListView::thumbReleased() { m_engine.scroll(ScrollCode::ThumbPosition, m_scrollBar->sliderPosition()); }

// ---- mouse ------------------------------------------------------------------------------------------

void TQVImageListView::mouseReleaseEvent(QMouseEvent *event)
{
    // Releases of other buttons are passed on too, with false as the first argument.
    m_engine.mouseRelease(event->button() == Qt::LeftButton, event->position().toPoint(),
                          clickModifiers(event->modifiers()));
}

} // namespace zelicon::netpick
