/*
 * Turns a rectangle in screen coordinates into a new bitmap. The desktop and window captures only
 * find a rectangle and hand it to CaptureScreenRect; composeCapture then clips it to the desktop,
 * grabs the visible part and paints that onto black. A null image from any of these steps reaches
 * the caller as an empty bitmap.
 */
#include "core/formats/ScrnCap.h"

#include "platform/XWindowTree.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

namespace zelicon {

namespace {

QRect toQRect(const TScreenRect &rect) { return QRect(rect.left, rect.top, rect.width(), rect.height()); }

QImage grabScreen(const QRect &part)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return {};
    return screen->grabWindow(0, part.x(), part.y(), part.width(), part.height()).toImage();
}

} // namespace

TScreenRect desktopRect()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return {};
    const QRect all = screen->virtualGeometry();
    // Right and bottom are exclusive here, while QRect::right() is left + width - 1, so they are
    // summed: a desktop 1920 wide at 0 gives 1920, not 1919.
    return {all.left(), all.top(), all.left() + all.width(), all.top() + all.height()};
}

QImage composeCapture(const TScreenRect &asked, const TScreenRect &screen,
                      const std::function<QImage(const QRect &)> &grab)
{
    if (!isUsableSelection(asked) || asked.width() > kMaxBitmapSide || asked.height() > kMaxBitmapSide ||
        asked.area() > kMaxBitmapPixels)
        return {};
    QImage picture(asked.width(), asked.height(), QImage::Format_RGB32);
    if (picture.isNull())
        return {};
    picture.fill(Qt::black);
    const QRect onScreen = toQRect(asked).intersected(toQRect(screen));
    // A rectangle wholly off the screen is no failure: it comes back black, without a grab.
    if (onScreen.isEmpty())
        return picture;
    const QImage part = grab(onScreen);
    if (part.isNull())
        return {};
    QPainter painter(&picture);
    // Shifts from screen to picture coordinates: with asked.left = -10 and a screen starting at 0,
    // the part lands at x = 10.
    painter.drawImage(onScreen.translated(-asked.left, -asked.top), part);
    return picture;
}

TBitmap CaptureScreenRect(const TScreenRect &rect)
{
    const QImage picture = composeCapture(rect, desktopRect(), grabScreen);
    return picture.isNull() ? TBitmap() : TBitmap::fromImage(picture, PixelFormat::Device);
}

TBitmap CaptureDesktop() { return CaptureScreenRect(desktopRect()); }

TBitmap CaptureWindow(TWindowId window)
{
    const std::optional<TScreenRect> frame = xWindowFrame(window);
    return frame ? CaptureScreenRect(*frame) : TBitmap();
}

} // namespace zelicon
