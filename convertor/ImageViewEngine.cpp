/*
 * Works out which pixels the image area shows and which region a marquee selects. Zooming changes
 * only the display size; the page keeps its pixels and is sampled afresh for each rectangle
 * painted. Marquee corners are client coordinates, independent of the scroll offset. The frame is
 * not stored but derived from the tool mode, the corners and the dragging flag, so it has to be
 * invalidated before any of these change, while its old place can still be computed.
 */
#include "convertor/ImageViewEngine.h"

#include "convertor/GraphRules.h"
#include "qvicon/ColourRules.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace zelicon::convertor {

namespace {

constexpr QRgb kFrameDark = 0xFF000000;
constexpr QRgb kFrameLight = 0xFFFFFFFF;

// The four strips a frame of `width` pixels takes along the inside of `outer`.
std::array<QRect, 4> frameStrips(const QRect &outer, int width)
{
    // QRect's bottom() and right() are the last pixels inside, hence the + 1: with top 0, height
    // 10 and width 2 the lower strip starts at 9 - 2 + 1 = 8.
    return {QRect(outer.left(), outer.top(), outer.width(), width),
            QRect(outer.left(), outer.bottom() - width + 1, outer.width(), width),
            QRect(outer.left(), outer.top(), width, outer.height()),
            QRect(outer.right() - width + 1, outer.top(), width, outer.height())};
}

// The pixels between two corners, whichever way the drag went: the far corner is exclusive.
QRect freeRegion(QPoint a, QPoint b)
{
    return {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(b.x() - a.x()), std::abs(b.y() - a.y())};
}

} // namespace

ImageViewEngine::ImageViewEngine(ImageViewHost &host) : m_host(host) {}

void ImageViewEngine::showPage(const TBitmap &page)
{
    m_page = page.isEmpty() ? TBitmap() : page;
    // Set before the host is told, since the host may read the display size back during the call
    // to refit its scroll bars.
    m_display = pageSize();
    m_host.displaySizeChanged();
    m_host.invalidateAll();
}

bool ImageViewEngine::zoom(bool zoomIn)
{
    const std::optional<QSize> next = zoomedSize(m_display, zoomIn);
    if (!next)
        return false;
    m_display = *next;
    m_host.displaySizeChanged();
    m_host.invalidateAll();
    m_host.statusChanged();
    return true;
}

QRgb ImageViewEngine::displayPixel(int x, int y) const
{
    if (!hasPicture() || x < 0 || y < 0 || x >= m_display.width() || y >= m_display.height())
        return m_background;
    const int sx = qvicon::sourcePosition(x, m_page.width(), m_display.width());
    const int sy = qvicon::sourcePosition(y, m_page.height(), m_display.height());
    return 0xFF000000 | m_page.pixel(sx, sy);
}

namespace {

// The display pixels of a client rectangle, without frames. The picture covers client columns
// [first, last) of each row it reaches; only those page pixels are read.
QImage renderDisplay(const TBitmap &page, QSize display, QPoint scroll, QRgb background, const QRect &client)
{
    QImage out(client.size(), QImage::Format_RGB32);
    const bool picture = !page.isEmpty() && display.width() > 0 && display.height() > 0;
    const int left = client.left() + scroll.x();
    // For a 300 pixel wide client at left 0 and a 200 pixel wide display, first is 0 and last 200,
    // leaving 200 to 299 as background. Using first as the lower bound of last keeps the count
    // from going negative when the picture lies wholly outside.
    const int first = picture ? std::clamp(-left, 0, client.width()) : 0;
    const int last = picture ? std::clamp(display.width() - left, first, client.width()) : 0;
    // The source columns are the same for each row, so they are worked out once.
    std::vector<int> columns(std::size_t(last - first));
    for (int i = first; i < last; ++i)
        columns[std::size_t(i - first)] = qvicon::sourcePosition(left + i, page.width(), display.width());
    for (int j = 0; j < client.height(); ++j) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(j));
        const int dy = client.top() + scroll.y() + j;
        if (!picture || dy < 0 || dy >= display.height() || columns.empty()) {
            std::fill(line, line + client.width(), background);
            continue;
        }
        std::fill(line, line + first, background);
        page.sampleRow(qvicon::sourcePosition(dy, page.height(), display.height()), columns, line + first);
        std::fill(line + last, line + client.width(), background);
    }
    return out;
}

} // namespace

void ImageViewEngine::paint(QPainter &painter, const QRect &dirty) const
{
    if (dirty.isEmpty())
        return;
    QImage image = renderDisplay(m_page, m_display, m_scroll, m_background, dirty);
    const QRect frame = frameRect();
    const QRect covered = frame.intersected(dirty);
    if (!covered.isEmpty()) {
        const QRect inner = frame.adjusted(frameWidth(), frameWidth(), -frameWidth(), -frameWidth());
        for (int y = covered.top(); y <= covered.bottom(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y - dirty.top()));
            // x and y stay client coordinates, so the dots line up between strips that are
            // repainted separately.
            for (int x = covered.left(); x <= covered.right(); ++x) {
                if (inner.contains(x, y))
                    continue;
                // Dotted: the frame's pixels alternate dark and light, seen on any picture.
                line[x - dirty.left()] = ((x + y) & 1) ? kFrameLight : kFrameDark;
            }
        }
    }
    painter.drawImage(dirty.topLeft(), image);
}

TBitmap ImageViewEngine::copyDisplay(const QRect &client) const
{
    if (client.isEmpty())
        return {};
    // Rendered without frames, so a marquee around the region never ends up in the copy; parts
    // beyond the picture come out in the background colour.
    return TBitmap::fromImage(renderDisplay(m_page, m_display, m_scroll, m_background, client), PixelFormat::Bits24);
}

// The marquee's end is the region's exclusive lower right corner: with a 32 x 32 size and the end
// at (100, 80), it covers columns 68 to 99 and rows 48 to 79.
QRect ImageViewEngine::fixedRegion() const
{
    return {m_marqueeEnd.x() - m_fixedSize.width(), m_marqueeEnd.y() - m_fixedSize.height(), m_fixedSize.width(),
            m_fixedSize.height()};
}

// An empty result means no frame, which paint() and invalidateFrame() both test for. A drag that
// has not moved yet still has one, as its 0 x 0 region grows to 2 x 2.
QRect ImageViewEngine::frameRect() const
{
    if (m_toolMode == kToolMarqueeFixed)
        return fixedRegion().adjusted(-2, -2, 2, 2);
    if (m_toolMode == kToolMarqueeRandom && m_dragging)
        return freeRegion(m_marqueeStart, m_marqueeEnd).adjusted(-1, -1, 1, 1);
    return {};
}

void ImageViewEngine::invalidateFrame()
{
    const QRect frame = frameRect();
    if (frame.isEmpty())
        return;
    for (const QRect &strip : frameStrips(frame, frameWidth()))
        m_host.invalidateRect(strip);
}

void ImageViewEngine::selectTool(int tag)
{
    // Must run while the mode still names the fixed tool, or frameRect() would find nothing to
    // invalidate.
    if (m_toolMode == kToolMarqueeFixed && tag != kToolMarqueeFixed)
        invalidateFrame();
    if (m_toolMode != kToolMarqueeFixed && tag == kToolMarqueeFixed)
        m_marqueeEnd = QPoint(kOffImage, kOffImage);
    m_toolMode = tag;
    m_checkedTool = tag;
    m_host.statusChanged();
    // For the fixed tool this drops the mode to zoom in at once, while m_checkedTool keeps the
    // choice. The first mouse move restores the mode and the second places the frame. Listeners
    // were told just before, so they saw the chosen tool.
    hideFixedMarquee();
    m_host.invalidateAll();
}

bool ImageViewEngine::hideFixedMarquee()
{
    if (m_toolMode != kToolMarqueeFixed)
        return false;
    invalidateFrame();
    m_toolMode = kToolZoomIn;
    m_marqueeEnd.setX(kOffImage);
    return true;
}

// Unlike hideFixedMarquee() this keeps the mode, so the very next move shows the frame again.
void ImageViewEngine::removeFixedFrame()
{
    if (m_toolMode != kToolMarqueeFixed)
        return;
    invalidateFrame();
    m_marqueeEnd = QPoint(kOffImage, kOffImage);
}

// With a 32 x 32 size a pointer at (10, 50) becomes (32, 50), so the region starts at column 0.
QPoint ImageViewEngine::clampedFixedPosition(QPoint at) const
{
    // The region never reaches left of or above the client origin.
    return {std::max(at.x(), m_fixedSize.width()), std::max(at.y(), m_fixedSize.height())};
}

void ImageViewEngine::mouseDown(QPoint at)
{
    switch (m_toolMode) {
    case kToolZoomIn:
    case kToolZoomOut:
        zoom(m_toolMode == kToolZoomIn);
        break;
    case kToolMarqueeRandom:
        invalidateFrame();
        m_marqueeStart = m_marqueeEnd = at;
        // Set before the second invalidateFrame(), as the free marquee has a frame only while
        // dragging.
        m_dragging = true;
        invalidateFrame();
        break;
    default:
        break;
    }
}

void ImageViewEngine::mouseMove(QPoint at)
{
    if (m_toolMode == kToolMarqueeRandom) {
        if (m_dragging) {
            invalidateFrame();
            m_marqueeEnd = at;
            invalidateFrame();
        }
        m_host.statusChanged();
    } else if (m_toolMode == kToolMarqueeFixed) {
        invalidateFrame();
        m_marqueeEnd = clampedFixedPosition(at);
        invalidateFrame();
    }
    // The fixed tool comes back with the move after the one that found it hidden.
    if (m_toolMode != kToolMarqueeFixed && m_checkedTool == kToolMarqueeFixed)
        m_toolMode = kToolMarqueeFixed;
}

std::optional<QRect> ImageViewEngine::mouseUp(QPoint at)
{
    if (m_toolMode == kToolMarqueeRandom && m_dragging) {
        // Comes before the flag is cleared, since afterwards there is no frame left to compute.
        invalidateFrame();
        m_marqueeEnd = at;
        m_dragging = false;
        m_host.statusChanged();
        // A drag from (50, 40) to (20, 60) gives 30 x 20 pixels at (20, 40). A click without
        // movement gives an empty rectangle, not nullopt, so callers have to check for both.
        return freeRegion(m_marqueeStart, at);
    }
    // The release point is not used here: the region is the one placed by the last move, and the
    // tool stays active.
    if (m_toolMode == kToolMarqueeFixed)
        return fixedRegion();
    return std::nullopt;
}

} // namespace zelicon::convertor
