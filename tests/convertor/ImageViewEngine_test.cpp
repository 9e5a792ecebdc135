/*
 * Checks the engine behind the image view without a window: the tests feed it zooms, scroll
 * offsets and mouse events, then read display pixels, copied areas, painted frames and repaint
 * requests. The engine reports to a recording host, whose rectangles are merged into one region
 * for comparison. The fixture first shows a page whose colours encode their coordinates, so a
 * displayed pixel can be decoded back to the source pixel it came from. Mouse positions are client
 * coordinates, and the scroll offset leads from there to the zoomed display.
 */
#include "convertor/ImageViewEngine.h"

#include "Pages.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace zelicon::convertor {
namespace {

using test::positionColour;
using test::positionOf;

struct RecordingHost : ImageViewHost {
    std::vector<QRect> rects;
    int all = 0;
    int sizes = 0;
    int statuses = 0;
    void invalidateAll() override { ++all; }
    void invalidateRect(const QRect &client) override { rects.push_back(client); }
    void displaySizeChanged() override { ++sizes; }
    void statusChanged() override { ++statuses; }
    // Merging makes the result independent of how the engine splits or overlaps its rectangles. A
    // call to invalidateAll adds nothing here.
    QRegion dirty() const
    {
        QRegion region;
        for (const QRect &rect : rects)
            region += rect;
        return region;
    }
};

struct Engine : ::testing::Test {
    RecordingHost host;
    ImageViewEngine engine{host};
    void SetUp() override
    {
        engine.showPage(test::positionPage(400, 300));
        // On a 400 × 300 page the blue byte is at most 0x11, so this colour with blue 0x56 cannot
        // be mistaken for a page pixel.
        engine.setBackground(QColor(0x12, 0x34, 0x56));
    }
};

TEST_F(Engine, DisplayPixelsFollowTheStretchRuleAndTheBackgroundOutside)
{
    // One step in enlarges by 5/4: 400 × 300 becomes 500 × 375.
    ASSERT_TRUE(engine.zoom(true));
    ASSERT_EQ(engine.displaySize(), QSize(500, 375));
    for (QPoint at : {QPoint(0, 0), QPoint(4, 4), QPoint(5, 5), QPoint(499, 374), QPoint(251, 100)}) {
        SCOPED_TRACE(at.x());
        EXPECT_EQ(positionOf(engine.displayPixel(at.x(), at.y()) & 0xFFFFFF),
                  QPoint(qvicon::sourcePosition(at.x(), 400, 500), qvicon::sourcePosition(at.y(), 300, 375)));
    }
    // Column 500 is the first one past the right edge, as the last is 499.
    EXPECT_EQ(engine.displayPixel(500, 0), QColor(0x12, 0x34, 0x56).rgb());
    EXPECT_EQ(engine.displayPixel(-1, 3), QColor(0x12, 0x34, 0x56).rgb());
}

TEST_F(Engine, FreeMarqueeRepaintsOnlyTheOldAndNewFrame)
{
    engine.selectTool(kToolMarqueeRandom);
    engine.mouseDown({50, 50});
    engine.mouseMove({90, 80});
    // Drops the requests made while the drag began, leaving those of the next move alone.
    host.rects.clear();
    engine.mouseMove({100, 90});
    // The old frame (just outside 50..89 × 50..79) and the new one, and nothing inside them.
    const QRegion expected = QRegion(QRect(49, 49, 42, 32)) - QRegion(QRect(50, 50, 40, 30)) +
                             (QRegion(QRect(49, 49, 52, 42)) - QRegion(QRect(50, 50, 50, 40)));
    EXPECT_EQ(host.dirty(), expected);
    EXPECT_EQ(engine.frameRect(), QRect(49, 49, 52, 42));
    const std::optional<QRect> selected = engine.mouseUp({100, 90});
    ASSERT_TRUE(selected);
    EXPECT_EQ(*selected, QRect(50, 50, 50, 40));
    EXPECT_TRUE(engine.frameRect().isEmpty());
}

TEST_F(Engine, FramesArePaintedOutsideTheirRegion)
{
    engine.selectTool(kToolMarqueeFixed);
    engine.mouseMove({1, 1});
    engine.mouseMove({60, 50});
    ASSERT_EQ(engine.toolMode(), kToolMarqueeFixed);
    QImage screen(200, 150, QImage::Format_RGB32);
    {
        // The painter has to finish before the pixels are read, hence the block.
        QPainter painter(&screen);
        engine.paint(painter, screen.rect());
    }
    // The pointer at (60, 50) is the exclusive corner of a 32 × 32 region: 60 - 32 = 28 and 50 -
    // 32 = 18.
    const QRect region(28, 18, 32, 32);
    const QRect frame = region.adjusted(-2, -2, 2, 2);
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            const QRgb shown = screen.pixel(x, y);
            if (frame.contains(x, y) && !region.contains(x, y))
                ASSERT_TRUE(shown == 0xFF000000 || shown == 0xFFFFFFFF) << x << "," << y;
            else
                ASSERT_EQ(shown & 0xFFFFFF, positionColour(x, y)) << x << "," << y;
        }
    }
}

TEST_F(Engine, SelectionCopiesTheDisplayModelAtTheScrollOffset)
{
    ASSERT_TRUE(engine.zoom(true));
    engine.setScrollOffset({37, 21});
    // The offset is added to the client rectangle: 37 + 10 = 47 and 21 + 20 = 41 are the first
    // display column and row copied.
    const TBitmap copy = engine.copyDisplay(QRect(10, 20, 40, 30));
    ASSERT_EQ(copy.width(), 40);
    ASSERT_EQ(copy.pixelFormat(), PixelFormat::Bits24);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(positionOf(copy.pixel(x, y)), QPoint(qvicon::sourcePosition(47 + x, 400, 500),
                                                           qvicon::sourcePosition(41 + y, 300, 375)));
    EXPECT_TRUE(engine.copyDisplay(QRect(10, 10, 0, 5)).isEmpty());
}

} // namespace
} // namespace zelicon::convertor
