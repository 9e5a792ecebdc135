#pragma once
// ImageViewEngine: everything Convertor's image area decides, without widgets. It keeps the page (a copy
// that shares the caller's pixels) and the display size, never a converted or zoomed copy: display column x
// shows page column sourcePosition(x, page width, display width), rows alike, which is the suite's one
// stretch rule, and only the pixels painted are read. It runs
// the four tools (zoom in, zoom out, free marquee, fixed marquee), keeps the marquee corners in client
// coordinates, paints the visible part with the frames drawn from its state, and copies a selection from
// the display model (client point + scroll offset), never from the screen.
//
// The control (ImageView) feeds it the scroll offset and the mouse, and carries out what it asks through
// ImageViewHost. The host outlives the engine. UI thread only.

#include "core/bitmap/uBitmap.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>
#include <optional>

class QPainter;

namespace zelicon::convertor {

// The tool modes; the tags of the four tool actions.
enum ToolMode : int { kToolZoomIn = 0, kToolZoomOut = 1, kToolMarqueeRandom = 2, kToolMarqueeFixed = 3 };

// What the engine asks of the control it runs in.
class ImageViewHost {
public:
    virtual ~ImageViewHost() = default;
    virtual void invalidateAll() = 0;
    virtual void invalidateRect(const QRect &client) = 0;
    // The display size changed: the scroll bars follow.
    virtual void displaySizeChanged() = 0;
    // What the status panels show changed.
    virtual void statusChanged() = 0;
};

class ImageViewEngine {
public:
    // MarqueeEnd's x while the fixed frame is off the image.
    static constexpr int kOffImage = -10;

    explicit ImageViewEngine(ImageViewHost &host);

    // The page, shown at 100 %. An empty bitmap shows nothing.
    void showPage(const TBitmap &page);
    bool hasPicture() const { return !m_page.isEmpty() && m_display.width() > 0 && m_display.height() > 0; }
    QSize pageSize() const { return {m_page.width(), m_page.height()}; }
    QSize displaySize() const { return m_display; }
    // One zoom step; whether it was taken.
    bool zoom(bool zoomIn);

    // Where the control's client area lies over the display.
    void setScrollOffset(QPoint offset) { m_scroll = offset; }
    QPoint scrollOffset() const { return m_scroll; }
    void setBackground(QColor colour) { m_background = colour.rgb(); }

    // What display pixel (x, y) shows: the page pixel it maps to, or the background outside the picture.
    QRgb displayPixel(int x, int y) const;
    // Paints the client rectangle `dirty`: the display pixels and the frames over them.
    void paint(QPainter &painter, const QRect &dirty) const;
    // The client rectangle as a 24-bit bitmap of the display pixels; empty for an empty rectangle.
    TBitmap copyDisplay(const QRect &client) const;

    // The tools. The checked tool is what the action group shows; the mode is what the mouse does now.
    int toolMode() const { return m_toolMode; }
    int checkedTool() const { return m_checkedTool; }
    QPoint marqueeStart() const { return m_marqueeStart; }
    QPoint marqueeEnd() const { return m_marqueeEnd; }
    bool dragging() const { return m_dragging; }
    // The fixed region's size: the target size.
    void setFixedSize(QSize size) { m_fixedSize = size; }
    QSize fixedSize() const { return m_fixedSize; }

    // Selecting a tool (the tool actions' handler): the frame goes, the mode and the checked tool change.
    void selectTool(int tag);
    // Mode 3 only: back to mode 0 with the frame off the image; whether it was in mode 3.
    bool hideFixedMarquee();
    // Mode 3 only: the frame goes and the fixed position moves off the image (the target size changes).
    void removeFixedFrame();

    // The mouse, in client coordinates. A release answers the client rectangle selected, if any.
    void mouseDown(QPoint at);
    void mouseMove(QPoint at);
    std::optional<QRect> mouseUp(QPoint at);

    // The client rectangle the current frame covers (the band just outside its region); empty when none.
    QRect frameRect() const;
    // The frame's pen width: 1 free, 2 fixed.
    int frameWidth() const { return m_toolMode == kToolMarqueeFixed ? 2 : 1; }

private:
    void invalidateFrame();
    QRect fixedRegion() const;
    QPoint clampedFixedPosition(QPoint at) const;
    bool isOnFrame(int x, int y, const QRect &frame, int width) const;

    ImageViewHost &m_host;
    TBitmap m_page;
    QSize m_display;
    QPoint m_scroll;
    QRgb m_background = 0xFF808080;

    int m_toolMode = kToolZoomIn;
    int m_checkedTool = kToolZoomIn;
    QPoint m_marqueeStart;
    QPoint m_marqueeEnd;
    bool m_dragging = false;
    QSize m_fixedSize {32, 32};
};

} // namespace zelicon::convertor
