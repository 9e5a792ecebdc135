#include "uImageListView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

namespace zelicon {

TQVImageListView::TQVImageListView(QWidget *Owner)
    : QWidget(Owner),
      m_owner(Owner),
      m_engine(*this),
      m_scrollBar(new QScrollBar(Qt::Vertical, this)),
      m_timer(new QTimer(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);

    m_scrollBar->setFocusPolicy(Qt::NoFocus);
    m_scrollBar->setRange(0, 100);
    m_scrollBar->setPageStep(1);
    connect(m_scrollBar, &QScrollBar::actionTriggered, this, &TQVImageListView::WMVScroll);
    connect(m_scrollBar, &QScrollBar::sliderReleased, this, &TQVImageListView::thumbReleased);

    m_timer->setInterval(m_animateIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &TQVImageListView::AnimateTimer);

    const int extent = m_scrollBar->sizeHint().width();
    m_engine.setSize(width(), height(), extent);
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
    m_timer->stop();
    takeCellSizeFromSource();
    emit OnRefresh(m_owner);
    startTimerWhenAnimating();
}

void TQVImageListView::takeCellSizeFromSource()
{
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
    const int extent = m_scrollBar->sizeHint().width();
    m_scrollBar->setGeometry(width() - extent, 0, extent, height());
    m_engine.setSize(width(), height(), extent);
    SetCellSize(m_engine.cellWidth(), m_engine.cellHeight());
}

void TQVImageListView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    m_engine.paint(painter, event->rect());
}

void TQVImageListView::setScrollBar(bool visible, int maximum, int position)
{
    m_scrollBar->setRange(0, maximum);
    m_scrollBar->setValue(position);
    m_scrollBar->setVisible(visible);
}

// The bar has moved its slider already; the engine sets the bar's value to the row it chose, which the bar
// then keeps.
void TQVImageListView::WMVScroll(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: m_engine.scroll(ScrollCode::LineUp); break;
    case QAbstractSlider::SliderSingleStepAdd: m_engine.scroll(ScrollCode::LineDown); break;
    case QAbstractSlider::SliderPageStepSub: m_engine.scroll(ScrollCode::PageUp); break;
    case QAbstractSlider::SliderPageStepAdd: m_engine.scroll(ScrollCode::PageDown); break;
    case QAbstractSlider::SliderMove: m_engine.scroll(ScrollCode::ThumbTrack, m_scrollBar->sliderPosition()); break;
    case QAbstractSlider::SliderToMinimum: m_engine.scroll(ScrollCode::Top); break;
    case QAbstractSlider::SliderToMaximum: m_engine.scroll(ScrollCode::Bottom); break;
    default: break;
    }
}

void TQVImageListView::thumbReleased() { m_engine.scroll(ScrollCode::ThumbPosition, m_scrollBar->sliderPosition()); }

// ---- keys, wheel and mouse ---------------------------------------------------------------------------

// Keys that are not the grid's go on to the window, so a dialog's Tab, Esc, Enter and shortcuts still work.
void TQVImageListView::keyPressEvent(QKeyEvent *event)
{
    if (!m_engine.keyDown(event->key(), event->modifiers().testFlag(Qt::ControlModifier)))
        QWidget::keyPressEvent(event);
}

void TQVImageListView::wheelEvent(QWheelEvent *event)
{
    m_engine.wheel(event->angleDelta().y());
    event->accept();
}

void TQVImageListView::mouseReleaseEvent(QMouseEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    m_engine.mouseRelease(event->button() == Qt::LeftButton, event->position().toPoint(),
                          {modifiers.testFlag(Qt::ControlModifier), modifiers.testFlag(Qt::ShiftModifier)});
}

} // namespace zelicon
