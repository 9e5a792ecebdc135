/*
 * Paints an icon over a solid square in an off-screen image and returns it as a pixmap.
 */
#include "librarian/dialogs/IconPicture.h"

#include "core/icon/uIcon.h"

#include <QImage>
#include <QPainter>

namespace zelicon::librarian {

QPixmap iconPicture(const TQVIcon *icon, int side, const QColor &background)
{
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(background);
    if (icon) {
        // The painter must end before the image is converted.
        QPainter painter(&picture);
        int width = side, height = side, bitCount = 8;
        icon->Draw(painter, QRect(0, 0, side, side), width, height, bitCount);
    }
    return QPixmap::fromImage(picture);
}

} // namespace zelicon::librarian
