#pragma once
// GridWidget: the widget part the item grids share, over their widget-free engines. It owns the grid's
// engine and its vertical scroll bar (a child along the right edge that never takes the focus and counts
// rows, hidden until the engine shows it), and hands the keys, the wheel turns and the bar's actions to
// the engine as scroll requests; a key that is not the grid's goes on to the window, so a dialog's Tab,
// Esc, Enter and shortcuts still work. Each grid derives from it, with its engine and the host the engine
// asks; a grid whose handlers must not let an exception out runs them through runHandler. UI thread only.

#include "core/ui/GridRules.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

#include <functional>

namespace zelicon {

// The scroll request of a scroll bar's action (a QAbstractSlider::SliderAction); Other for none.
inline ScrollCode scrollCodeOfAction(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return ScrollCode::LineUp;
    case QAbstractSlider::SliderSingleStepAdd: return ScrollCode::LineDown;
    case QAbstractSlider::SliderPageStepSub: return ScrollCode::PageUp;
    case QAbstractSlider::SliderPageStepAdd: return ScrollCode::PageDown;
    case QAbstractSlider::SliderMove: return ScrollCode::ThumbTrack;
    case QAbstractSlider::SliderToMinimum: return ScrollCode::Top;
    case QAbstractSlider::SliderToMaximum: return ScrollCode::Bottom;
    default: return ScrollCode::Other;
    }
}

template <typename Engine, typename Host> class GridWidget : public QWidget {
protected:
    // `host` is the deriving grid: the engine keeps the reference and calls it only after construction.
    GridWidget(QWidget *parent, Host &host)
        : QWidget(parent), m_engine(host), m_scrollBar(new QScrollBar(Qt::Vertical, this))
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
        m_scrollBar->setFocusPolicy(Qt::NoFocus);
        m_scrollBar->setRange(0, 100);
        m_scrollBar->setPageStep(1);
        m_scrollBar->hide();
        // The bar has moved its slider already; the engine sets the bar's value to the row it chose, which
        // the bar then keeps.
        QObject::connect(m_scrollBar, &QScrollBar::actionTriggered, this, [this](int action) {
            runHandler("scrollAction", [&] {
                if (const ScrollCode code = scrollCodeOfAction(action); code != ScrollCode::Other)
                    m_engine.scroll(code, code == ScrollCode::ThumbTrack ? m_scrollBar->sliderPosition() : 0);
            });
        });
        placeScrollBar();
    }

    // Runs one event handler's work; the default lets what it throws go on.
    virtual void runHandler(const char *handler, const std::function<void()> &work)
    {
        static_cast<void>(handler);
        work();
    }

    // Puts the bar along the right edge and gives the engine the size; the bar's width is taken off the
    // cells' width even while the bar is hidden.
    void placeScrollBar()
    {
        const int extent = m_scrollBar->sizeHint().width();
        m_scrollBar->setGeometry(width() - extent, 0, extent, height());
        m_engine.setSize(width(), height(), extent);
    }

    // The engine's scroll bar: shown with range 0..maximum at `position`, or hidden.
    void showScrollBar(bool visible, int maximum, int position)
    {
        m_scrollBar->setRange(0, maximum);
        m_scrollBar->setValue(position);
        m_scrollBar->setVisible(visible);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        bool handled = false;
        runHandler("keyPressEvent", [&] {
            handled = m_engine.keyDown(event->key(), event->modifiers().testFlag(Qt::ControlModifier));
        });
        if (!handled)
            QWidget::keyPressEvent(event);
    }

    void wheelEvent(QWheelEvent *event) override
    {
        runHandler("wheelEvent", [&] { m_engine.wheel(event->angleDelta().y()); });
        event->accept();
    }

    Engine m_engine;
    QScrollBar *m_scrollBar; // child, owned by this widget
};

} // namespace zelicon
