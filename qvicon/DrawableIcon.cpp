/*
 * Decodes an icon block into Qt images once and then paints, stretches or exports them without the
 * block. An object is in one of two states: m_argb alone is filled, or m_colour and m_andMask
 * together, and a null m_argb is what selects the second. fromBlock sets the state and scaled
 * carries it over; the drawing and exporting methods branch on it through drawsByAlpha.
 */
#include "DrawableIcon.h"

#include "IconAlpha.h"
#include "PngImage.h"

#include <QPaintEngine>
#include <QPainter>

namespace qvicon {

namespace {

QImage stretched(const QImage &image, QSize size)
{
    QImage out(size, image.format());
    if (out.isNull())
        return out;  // no memory for a picture that large: nothing is drawn
    for (int y = 0; y < size.height(); ++y) {
        // Rows and columns are picked from the two sizes alone, so a colour picture and its mask
        // stretched to the same size stay aligned pixel for pixel. The casts to QRgb need a format
        // of 32 bits per pixel.
        const auto *from = reinterpret_cast<const QRgb *>(image.constScanLine(sourcePosition(y, image.height(), size.height())));
        auto *to = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            to[x] = from[sourcePosition(x, image.width(), size.width())];
    }
    return out;
}

} // namespace

std::unique_ptr<DrawableIcon> DrawableIcon::fromBlock(ByteView block)
{
    std::unique_ptr<DrawableIcon> icon(new DrawableIcon);
    if (isPngBlock(block)) {
        icon->m_argb = decodePngBlock(block);
        return icon->m_argb.isNull() ? nullptr : std::move(icon);
    }
    const auto checked = checkIconBlock(block);
    if (!checked)
        return nullptr;
    const DibLayout &layout = checked.value();
    const std::byte *colours = block.data() + layout.colourOffset;
    const ByteView mask = block.subspan(layout.maskOffset);
    // Once some alpha is non-zero, the block's mask is ignored, even if every pixel is opaque. A
    // 32-bit image whose alpha is 0 throughout goes on to the mask path, where reading it as ARGB
    // would make it invisible.
    if (alphaUse(colours, layout) != AlphaUse::None) {
        icon->m_argb = QImage(layout.width, layout.height, QImage::Format_ARGB32);
        for (int y = 0; y < layout.height; ++y) {
            auto *line = reinterpret_cast<QRgb *>(icon->m_argb.scanLine(y));
            for (int x = 0; x < layout.width; ++x)
                line[x] = rawPixel(colours, layout, x, y);
        }
        return icon;
    }
    icon->m_colour = QImage(layout.width, layout.height, QImage::Format_RGB32);
    icon->m_andMask = QImage(layout.width, layout.height, QImage::Format_RGB32);
    for (int y = 0; y < layout.height; ++y) {
        auto *colourLine = reinterpret_cast<QRgb *>(icon->m_colour.scanLine(y));
        auto *maskLine = reinterpret_cast<QRgb *>(icon->m_andMask.scanLine(y));
        for (int x = 0; x < layout.width; ++x) {
            // RGB32 expects 0xFF in the top byte, and toImage copies these values as opaque ARGB
            // pixels.
            colourLine[x] = 0xFF000000 | colourOfRaw(rawPixel(colours, layout, x, y), layout);
            maskLine[x] = maskBitAt(mask, layout.width, layout.height, x, y) ? 0xFFFFFFFF : 0xFF000000;
        }
    }
    return icon;
}

QSize DrawableIcon::size() const { return drawsByAlpha() ? m_argb.size() : m_colour.size(); }

DrawableIcon DrawableIcon::scaled(QSize size) const
{
    DrawableIcon out;
    if (drawsByAlpha()) {
        out.m_argb = stretched(m_argb, size);
    } else {
        out.m_colour = stretched(m_colour, size);
        out.m_andMask = stretched(m_andMask, size);
    }
    return out;
}

void DrawableIcon::draw(QPainter &painter, QPoint at) const
{
    if (drawsByAlpha()) {
        painter.drawImage(at, m_argb);
        return;
    }
    const QPaintEngine *engine = painter.paintEngine();
    // Without raster operations nothing can be inverted, so the masked pixels are drawn
    // transparent instead.
    if (engine == nullptr || !engine->hasFeature(QPaintEngine::RasterOpModes)) {
        painter.drawImage(at, toImage());
        return;
    }
    // (under AND mask) XOR colour: mask 0 gives the colour, mask 1 keeps or inverts what is under it.
    const QPainter::CompositionMode mode = painter.compositionMode();
    // The AND must come first: it blackens what lies under mask 0 so that the XOR leaves the plain
    // colour there. Under mask 1 and white, 0x336699 survives the AND and the XOR turns it into
    // 0xCC9966. The painter's own mode is put back afterwards.
    painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    painter.drawImage(at, m_andMask);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.drawImage(at, m_colour);
    painter.setCompositionMode(mode);
}

void DrawableIcon::draw(QPainter &painter, const QRect &target) const
{
    if (target.isEmpty())
        return;
    if (target.size() == size())
        draw(painter, target.topLeft());
    else
        scaled(target.size()).draw(painter, target.topLeft());
}

QImage DrawableIcon::toImage() const
{
    if (drawsByAlpha())
        return m_argb;
    QImage out(m_colour.size(), QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        const auto *colourLine = reinterpret_cast<const QRgb *>(m_colour.constScanLine(y));
        const auto *maskLine = reinterpret_cast<const QRgb *>(m_andMask.constScanLine(y));
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        // The top byte is left out of the test because a black mask pixel is 0xFF000000, which is
        // not zero.
        for (int x = 0; x < out.width(); ++x)
            line[x] = (maskLine[x] & 0xFFFFFF) ? 0u : colourLine[x];
    }
    return out;
}

QImage DrawableIcon::colourImage() const
{
    if (!drawsByAlpha())
        return m_colour;
    QImage out(m_argb.size(), QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(m_argb.constScanLine(y));
        auto *to = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            to[x] = 0xFF000000 | from[x];
    }
    return out;
}

QImage DrawableIcon::maskImage() const
{
    if (!drawsByAlpha())
        return m_andMask;
    QImage out(m_argb.size(), QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(m_argb.constScanLine(y));
        auto *to = reinterpret_cast<QRgb *>(out.scanLine(y));
        // Only an alpha of exactly 0 becomes white; a pixel with alpha 1 counts as shown, unlike
        // in maskFromAlpha, which divides at 128.
        for (int x = 0; x < out.width(); ++x)
            to[x] = qAlpha(from[x]) == 0 ? 0xFFFFFFFF : 0xFF000000;
    }
    return out;
}

} // namespace qvicon
