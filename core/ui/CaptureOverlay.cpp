#include "core/ui/CaptureOverlay.h"

#include "core/formats/ScrnCap.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace zelicon {

TCaptureOverlay::TCaptureOverlay(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint)
{
    // Past the window manager, so that no panel or placement rule moves or shrinks the overlay; it then
    // takes the keyboard itself once it is on the screen, so that Escape reaches it.
    setAttribute(Qt::WA_QuitOnClose, false);
    // The snapshot covers every pixel: the window system must not clear the window first, or the screen
    // would flash.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    const TScreenRect desktop = desktopRect();
    m_snapshot = CaptureDesktop().toImage();
    setGeometry(desktop.left, desktop.top, desktop.width(), desktop.height());
}

void TCaptureOverlay::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    raise();
    activateWindow();
}

void TCaptureOverlay::hideEvent(QHideEvent *event)
{
    releaseKeyboard();
    QDialog::hideEvent(event);
}

void TCaptureOverlay::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    if (m_snapshot.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawImage(0, 0, m_snapshot);
    paintChoice(painter);
    if (!m_painted) {
        m_painted = true;
        // Painting means the window is on the screen: only now can the keyboard be taken.
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                grabKeyboard();
        });
    }
}

QPoint TCaptureOverlay::screenPosition(const QMouseEvent *event) { return event->globalPosition().toPoint(); }

QRect TCaptureOverlay::toWidget(const TScreenRect &rect) const
{
    return QRect(mapFromGlobal(QPoint(rect.left, rect.top)), QSize(rect.width(), rect.height()));
}

void TCaptureOverlay::repaintRects(const TScreenRect &before, const TScreenRect &after)
{
    // The frames are at most 2 pixels wide; a margin covers them on every side and for reversed rectangles.
    update(toWidget(before).normalized().adjusted(-3, -3, 3, 3));
    update(toWidget(after).normalized().adjusted(-3, -3, 3, 3));
}

void TCaptureOverlay::drawInvertedFrame(QPainter &painter, const QRect &rect, int penWidth)
{
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    QPen pen(Qt::white, penWidth, Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.normalized().adjusted(0, 0, -1, -1));
    painter.restore();
}

} // namespace zelicon
