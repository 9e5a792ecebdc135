/*
 * Makes a plain label behave as a link: the enter and leave events switch its colour through
 * setHot, and a left-button release inside it opens the stored address. The address also decides
 * the cursor and tooltip, so it is changed through setAddress.
 */
#include "core/ui/UrlLabel.h"

#include "platform/UrlOpener.h"

#include <QGuiApplication>
#include <QMouseEvent>

namespace zelicon {

TUrlLabel::TUrlLabel(QWidget *parent) : QLabel(parent)
{
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    setForegroundRole(QPalette::Link);
}

void TUrlLabel::setAddress(const QString &address)
{
    m_address = address;
    setCursor(address.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    setToolTip(address);
}

void TUrlLabel::setHot(bool hot)
{
    m_hot = hot;
    QPalette colours = palette();
    // The normal colour comes from the application's palette, because the label's own Link entry
    // is red after the first hover.
    colours.setColor(QPalette::Link, hot ? QColor(Qt::red) : QGuiApplication::palette().color(QPalette::Link));
    setPalette(colours);
}

void TUrlLabel::enterEvent(QEnterEvent *event)
{
    setHot(true);
    QLabel::enterEvent(event);
}

void TUrlLabel::leaveEvent(QEvent *event)
{
    setHot(false);
    QLabel::leaveEvent(event);
}

void TUrlLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // A press that is dragged off the label and released outside opens nothing.
    if (event->button() != Qt::LeftButton || m_address.isEmpty() || !rect().contains(event->position().toPoint()))
        return;
    std::string error;
    openAddress(m_address.toStdString(), error);  // a refused address stays as inert as a blank one
}

} // namespace zelicon
