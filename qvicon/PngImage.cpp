#include "PngImage.h"

namespace qvicon {

QImage decodePngBlock(ByteView bytes)
{
    // The size check runs before the decoder sees the data, so no header can make it allocate much.
    const auto size = readPngSize(bytes);
    if (!size)
        return {};
    QImage image = QImage::fromData(reinterpret_cast<const uchar *>(bytes.data()), static_cast<int>(bytes.size()), "PNG");
    if (image.isNull() || image.width() != size->width || image.height() != size->height)
        return {};
    return image.convertToFormat(QImage::Format_ARGB32);
}

Bytes argbImageToBlock(const QImage &source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    DibHeader header;
    header.width = image.width();
    header.height = image.height() * 2;
    header.bitCount = 32;
    DibLayout layout;
    layout.header = header;
    layout.width = image.width();
    layout.height = image.height();
    layout.bitCount = 32;
    layout.rowBytes = static_cast<std::size_t>(DibRowBytes(header));
    layout.maskRowBytes = static_cast<std::size_t>(maskRowBytes(header.width));
    const std::size_t colourBytes = layout.rowBytes * std::size_t(layout.height);
    Bytes block(kInfoHeaderBytes + colourBytes + layout.maskRowBytes * std::size_t(layout.height));
    writeDibHeader(block, header);
    std::byte *colours = block.data() + kInfoHeaderBytes;
    const std::span<std::byte> mask(colours + colourBytes, block.size() - kInfoHeaderBytes - colourBytes);
    for (int y = 0; y < layout.height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < layout.width; ++x) {
            setRawPixel(colours, layout, x, y, line[x]);
            SetMaskBit(mask, layout.width, layout.height, x, y, qAlpha(line[x]) == 0);
        }
    }
    return block;
}

ReadResult<Bytes> pngToBitmapBlock(ByteView bytes)
{
    const QImage image = decodePngBlock(bytes);
    if (image.isNull())
        return ReadFailure::corrupt(0);
    return argbImageToBlock(image);
}

} // namespace qvicon
