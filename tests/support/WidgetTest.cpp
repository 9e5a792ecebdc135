/*
 * Drives widgets from within the test's own process. Mouse, key and wheel events are handled
 * before the sending call returns, while dialogs and repaints are awaited by polling. onNextModal
 * has to be called before the code that opens the dialog, because that code then blocks in the
 * dialog's own event loop, where the timer keeps ticking.
 */
#include "WidgetTest.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace zelicon::test {

void onNextModal(std::function<void(QWidget *)> action, int timeoutMs)
{
    auto *timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, action = std::move(action), timeoutMs] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            // Stopped before the action runs: an action that spins an event loop would otherwise
            // let the next tick run it again. The timer is still emitting here, hence deleteLater.
            timer->stop();
            timer->deleteLater();
            action(modal);
            return;
        }
        if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal window was shown within " << timeoutMs << " ms";
            if (modal)
                modal->close();
        }
    });
    timer->start();
}

QImage waitForPicture(const std::function<QImage()> &take, const std::function<bool(const QImage &)> &shows,
                      int timeoutMs)
{
    QImage picture;
    // The outcome of the wait is dropped, so after a timeout the caller gets the last picture
    // taken and has to check it itself.
    waitUntil([&] {
        picture = take();
        return shows(picture);
    }, timeoutMs);
    return picture;
}

void sendMouse(QWidget *window, QEvent::Type type, QPoint at, Qt::MouseButton button)
{
    // Qt expects the state after the event: a press already counts its button as held, a release
    // no longer does. Moves are sent as if dragging.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button)
                                  : type == QEvent::MouseMove      ? Qt::MouseButtons(button)
                                                                   : Qt::MouseButtons(Qt::NoButton);
    QMouseEvent event(type, QPointF(window->mapFromGlobal(at)), QPointF(at),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &event);
}

void drag(QWidget *window, QPoint from, QPoint to)
{
    sendMouse(window, QEvent::MouseButtonPress, from);
    sendMouse(window, QEvent::MouseMove, to);
    sendMouse(window, QEvent::MouseButtonRelease, to);
}

void sendKey(QWidget *window, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &press);
}

QRect scrollBarPart(const QScrollBar *bar, QStyle::SubControl part)
{
    QStyleOptionSlider option;
    // QScrollBar's own initStyleOption is protected, so the option is filled by hand.
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.subControls = QStyle::SC_All;
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
}

void clickScrollBarPart(QScrollBar *bar, QStyle::SubControl part)
{
    const QRect rect = scrollBarPart(bar, part);
    // ASSERT_FALSE returns from this function only; the caller carries on after the failure.
    ASSERT_FALSE(rect.isEmpty());
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, rect.center());
}

void sendWheel(QWidget *widget, QPoint angleDelta)
{
    QWheelEvent event(QPointF(50, 50), widget->mapToGlobal(QPointF(50, 50)), QPoint(), angleDelta, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace zelicon::test
