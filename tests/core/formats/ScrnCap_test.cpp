/*
 * Checks how composeCapture turns a requested rectangle into a picture by giving it a fake screen
 * reader in place of a real one. The reader records the part it was asked for and paints each
 * pixel with its own screen position, so the tests can compare both the clipped request and where
 * the pixels land. Rectangles inside, across and outside the screen edge are covered, then those
 * that must give a null image.
 */
#include "core/formats/ScrnCap.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelicon {
namespace {

// A fake screen of 100 x 50 whose pixel at (x, y) has red x and green y.
constexpr TScreenRect kScreen{0, 0, 100, 50};

// Blue is fixed at 7 so that a grabbed pixel never equals the black fill, even at screen position
// (0, 0), where red and green are both 0.
QImage fakeGrab(const QRect &part, std::vector<QRect> &asked)
{
    asked.push_back(part);
    QImage image(part.size(), QImage::Format_RGB32);
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x)
            image.setPixel(x, y, qRgb(part.x() + x, part.y() + y, 7));
    return image;
}

TEST(ComposeCapture, InsideTheScreenIsAPlainCopy)
{
    std::vector<QRect> asked;
    const QImage picture =
        composeCapture({10, 5, 74, 37}, kScreen, [&](const QRect &part) { return fakeGrab(part, asked); });
    ASSERT_EQ(picture.size(), QSize(64, 32));
    // TScreenRect holds exclusive right and bottom edges while QRect takes a width and height: 74
    // - 10 = 64 and 37 - 5 = 32.
    EXPECT_EQ(asked, (std::vector<QRect>{QRect(10, 5, 64, 32)}));
    EXPECT_EQ(picture.pixel(0, 0), qRgb(10, 5, 7));
    EXPECT_EQ(picture.pixel(63, 31), qRgb(73, 36, 7));
}

TEST(ComposeCapture, PastTheEdgeKeepsTheAskedSizeWithBlackOutside)
{
    struct Case {
        const char *what;
        TScreenRect rect;
        QRect grabbed;  // the part asked from the screen
    };
    // In the last case the rectangle starts 8 left of and 4 above the screen, so only 24 x 28 of
    // its 32 x 32 is grabbed, and screen pixel (0, 0) must land at (8, 4) in the picture.
    const Case cases[] = {
        {"past the right edge", {80, 10, 112, 42}, QRect(80, 10, 20, 32)},
        {"past the bottom right corner", {90, 40, 122, 72}, QRect(90, 40, 10, 10)},
        {"past the top left corner", {-8, -4, 24, 28}, QRect(0, 0, 24, 28)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<QRect> asked;
        const QImage picture = composeCapture(c.rect, kScreen, [&](const QRect &part) { return fakeGrab(part, asked); });
        ASSERT_EQ(picture.size(), QSize(c.rect.width(), c.rect.height()));
        EXPECT_EQ(asked, (std::vector<QRect>{c.grabbed}));
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const int sx = c.rect.left + x;
                const int sy = c.rect.top + y;
                const QRgb expected = kScreen.covers(sx, sy) ? qRgb(sx, sy, 7) : qRgb(0, 0, 0);
                ASSERT_EQ(picture.pixel(x, y), expected) << "at " << x << "," << y;
            }
        }
    }
}

TEST(ComposeCapture, OffTheScreenIsAllBlackWithoutReading)
{
    std::vector<QRect> asked;
    const QImage picture =
        composeCapture({200, 0, 216, 16}, kScreen, [&](const QRect &part) { return fakeGrab(part, asked); });
    ASSERT_EQ(picture.size(), QSize(16, 16));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(picture.pixel(8, 8), qRgb(0, 0, 0));
}

TEST(ComposeCapture, NothingForEmptyOversizedOrUnreadableRectangles)
{
    // The null image returned here would satisfy isNull() by itself, so the recorded failure is
    // what reveals an unwanted read.
    const auto neverCalled = [](const QRect &) -> QImage {
        ADD_FAILURE() << "the screen was read";
        return {};
    };
    EXPECT_TRUE(composeCapture({10, 10, 10, 20}, kScreen, neverCalled).isNull()) << "empty";
    EXPECT_TRUE(composeCapture({20, 20, 10, 10}, kScreen, neverCalled).isNull()) << "reversed";
    EXPECT_TRUE(composeCapture({0, 0, kMaxBitmapSide + 1, 1}, kScreen, neverCalled).isNull()) << "too wide";
    EXPECT_TRUE(composeCapture({0, 0, 20000, 20000}, kScreen, neverCalled).isNull()) << "too many pixels";
    // This rectangle is valid, so the reader does run, and its null image must come back as null
    // and not as a black picture.
    EXPECT_TRUE(composeCapture({0, 0, 10, 10}, kScreen, [](const QRect &) { return QImage(); }).isNull())
        << "the screen could not be read";
}

} // namespace
} // namespace zelicon
