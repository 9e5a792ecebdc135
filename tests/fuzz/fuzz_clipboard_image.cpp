// The clipboard holds whatever another program put there: arbitrary bytes under any of the MIME types a
// picture comes under must end cleanly in the icon editor's paste (the device-independent bitmap, size
// query then copy) and in the image converter's paste (the clipboard's picture made a 24-bit bitmap). The
// first byte picks the type; the rest is the data. An image type is also offered as Qt's own picture
// type, as the desktop's clipboard converts it.
#include "core/bitmap/uBitmap.h"
#include "qvicon/QVIcon.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

const char *const kTypes[] = {qvicon::kDibMimeType, "image/bmp", "image/png", "image/x-icon", "image/gif",
                              "image/jpeg", "image/x-xpixmap", "application/x-qt-image"};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QString type = QString::fromLatin1(kTypes[data[0] % std::size(kTypes)]);
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    auto *mime = new QMimeData;
    mime->setData(type, bytes);
    if (type.startsWith("image/"))
        mime->setData("application/x-qt-image", bytes);
    QGuiApplication::clipboard()->setMimeData(mime);

    std::uint32_t needed = 0;
    if (qvicon::H10(nullptr, &needed) == 1 && needed > 0 && needed <= (64u << 20)) {
        std::vector<std::byte> bitmap(needed);
        std::uint32_t written = needed;
        (void)qvicon::H10(bitmap.data(), &written);
    }
    const QImage image = QGuiApplication::clipboard()->image();
    if (!image.isNull() && std::int64_t(image.width()) * image.height() <= 16 << 20)
        (void)zelicon::TBitmap::fromImage(image, zelicon::PixelFormat::Bits24);
    return 0;
}
