#pragma once
// The widget-test pattern. A form is tested by building it, setting its controls as a user would (the
// user-facing signals: QAbstractButton::click, QComboBox::activated, typing into a spin box) and reading
// its state back; the decisions behind it are tested apart, without widgets. A plain function that runs a
// dialog modally (EditJpegQuality, RunCaptureDialog) is tested with onNextModal: the action runs on the
// dialog once it is shown, inside its modal loop. Questions and messages are answered by
// ScriptedDialogHook.

#include "TestSupport.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QStyle>
#include <QWidget>

#include <functional>

class QScrollBar;

namespace zelicon::test {

// Runs `action` on the next modal widget that is shown (polling from the event loop). When none is shown
// within `timeoutMs`, the test fails and whatever modal widget is up by then is closed, so a broken test
// ends instead of hanging.
void onNextModal(std::function<void(QWidget *)> action, int timeoutMs = kEventWaitMs);

// The first visible top-level widget of type T, or null.
template <typename T> T *findTopLevel()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<T *>(widget); found && found->isVisible())
            return found;
    }
    return nullptr;
}

// Takes pictures with `take` until one shows what `shows` looks for, or until `timeoutMs` pass (serving
// events meanwhile); the last picture. A program on a real X server paints some time after it was told to,
// later still on a busy machine.
QImage waitForPicture(const std::function<QImage()> &take, const std::function<bool(const QImage &)> &shows,
                      int timeoutMs = kEventWaitMs);

// Mouse and key events sent to a window as the window system would deliver them. The mouse event is at a
// screen position, for a window that covers the screen from (0, 0); a drag is a press, a move and a release.
void sendMouse(QWidget *window, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton);
void drag(QWidget *window, QPoint from, QPoint to);
void sendKey(QWidget *window, int key);

// Where `part` of a vertical scroll bar lies, as its style lays it out; empty when the bar has no such part.
QRect scrollBarPart(const QScrollBar *bar, QStyle::SubControl part);
// A left click in the middle of `part` of a vertical scroll bar (the test fails when the bar has no such part).
void clickScrollBarPart(QScrollBar *bar, QStyle::SubControl part);
// A wheel turn of `angleDelta` (in eighths of a degree) at (50, 50) of `widget`, sent to it directly.
void sendWheel(QWidget *widget, QPoint angleDelta);

} // namespace zelicon::test
