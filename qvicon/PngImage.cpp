// PNG images are read with libpng itself rather than through Qt's image reader, which lets libpng print its
// errors on standard error: here they become the failure's text (base/PngRead.h).
#include "PngImage.h"

#include "base/PngRead.h"

#include <vector>

namespace qvicon {

namespace {

// Asks libpng for 8-bit rows of blue, green, red and alpha (ARGB32 in memory) and reads them into `rows`,
// one per line of a `width` x `height` image. No C++ object with a destructor lives in this frame.
bool readArgbRows(png_structp png, png_infop info, png_uint_32 width, png_uint_32 height, png_bytep *rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    if (png_get_image_width(png, info) != width || png_get_image_height(png, info) != height)
        return false;
    png_set_expand(png);    // palette and grey below 8 bits to 8 bits, tRNS to alpha
    png_set_scale_16(png);  // 16 bits to 8, rounded
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t(width) * 4)
        return false;
    png_read_image(png, rows);
    return true;
}

// The image as ARGB32 (straight alpha), or why it could not be read.
ReadResult<QImage> readPngImage(ByteView bytes)
{
    // The size check runs before the decoder sees the data, so no header can make it allocate much.
    const auto size = readPngSize(bytes);
    if (!size)
        return size.failure();
    QImage image(size->width, size->height, QImage::Format_ARGB32);
    if (image.isNull())
        return ReadFailure::tooLarge(16);
    std::vector<png_bytep> rows(std::size_t(image.height()));
    for (int y = 0; y < image.height(); ++y)
        rows[std::size_t(y)] = image.scanLine(y);
    zelicon::PngRead read(bytes, std::uint32_t(kMaxIconSide));
    if (!read.ready())
        return ReadFailure::tooLarge(0);
    if (!readArgbRows(read.png(), read.info(), png_uint_32(size->width), png_uint_32(size->height), rows.data()))
        return ReadFailure::corrupt(0, read.failureText());
    return image;
}

} // namespace

QImage decodePngBlock(ByteView bytes)
{
    auto image = readPngImage(bytes);
    return image ? std::move(image.value()) : QImage();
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
    const auto image = readPngImage(bytes);
    if (!image)
        return ReadFailure::corrupt(0, image.failure().message);
    return argbImageToBlock(image.value());
}

} // namespace qvicon
