#pragma once
// The drawable image that H3 makes from one icon image: what the programs paint in their grids and
// previews. It holds copies of the pixels, so it outlives the block it was made from; the caller owns it.
// Made and read on any thread; drawing follows the rules of the QPainter it is given (a QImage painter
// may run on a worker thread).
//
// Drawing follows the icon rules. A 32-bit image with any non-zero alpha is drawn by its alpha, and so is a
// PNG image. Otherwise the mask decides: mask 0 shows the colour, mask 1 over colour 0 leaves what is
// underneath, mask 1 over another colour inverts what is underneath (an XOR, on raster targets; where the
// target cannot XOR, those pixels are left as they are).

#include "qvicon/DibLayout.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <memory>

class QPainter;

namespace qvicon {

class DrawableIcon {
public:
    // Null when the block is neither a checked bitmap block nor a decodable PNG image.
    static std::unique_ptr<DrawableIcon> fromBlock(ByteView block);

    QSize size() const;
    bool drawsByAlpha() const { return !m_argb.isNull(); }

    void draw(QPainter &painter, QPoint at) const;
    // Draws stretched to `target` by the suite's nearest-neighbour rule.
    void draw(QPainter &painter, const QRect &target) const;

    // The image as ARGB32 over nothing: every masked pixel transparent.
    QImage toImage() const;

    // The two halves of an icon as the system keeps them: the colours (RGB32; under a mask bit 1 the colour
    // that inverts, for an alpha image its colours without alpha) and the mask (RGB32, white where the mask
    // bit is 1; for an alpha image where alpha is 0).
    QImage colourImage() const;
    QImage maskImage() const;

private:
    DrawableIcon() = default;
    DrawableIcon scaled(QSize size) const;

    QImage m_argb;    // alpha images: ARGB32
    QImage m_andMask; // mask images: RGB32, white where the mask is 1, black elsewhere
    QImage m_colour;  // mask images: RGB32 colours
};

} // namespace qvicon
