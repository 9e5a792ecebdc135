// Icon records of legacy library files and packed bitmaps come from anywhere: loading, drawing, choosing,
// converting and rebuilding masks must end cleanly on any bytes.
#include "core/icon/uIcon.h"

#include <QImage>
#include <QPainter>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const zelicon::ByteView bytes = zelicon::asBytes(data, size);
    zelicon::ByteReader in(bytes);
    zelicon::TQVIcon icon;
    (void)icon.LoadFromStream(in);
    // The same bytes as a packed bitmap, at its own size and converted.
    (void)icon.AddFromDib(bytes, false, 0, 0, 0, true, 1, 1);
    (void)icon.AddFromDib(bytes, true, 20, 12, 4);

    QImage canvas(24, 24, QImage::Format_RGB32);
    QPainter painter(&canvas);
    for (int i = 0; i < icon.ImageCount(); ++i) {
        const qvicon::IconImageEntry *entry = icon.Entry(i);
        int width = entry->Width, height = entry->Height, bits = entry->BitCount;
        icon.Draw(painter, canvas.rect(), width, height, bits);
        (void)icon.FindImage(16, 16, 32);
        (void)icon.HasNonStandardSize();
        if (entry->Width <= 256 && entry->Height <= 256)
            (void)icon.AddRenderedImage(i, 16, 16, 8);
        (void)icon.SetTransparentPixel(i, QPoint(0, 0));
        if (icon.ImageCount() > 8)
            break;
    }
    return 0;
}
