// The drawable image of H3: the icon drawing rules on a raster target.
#include "IconBlocks.h"

#include "qvicon/DrawableIcon.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace qvicon;
using qvicon::test::makeIconBlock;

namespace {

// The three channels differ and none is 0 or 255, so leaving, inverting and XORing this background
// give three distinct results.
constexpr QRgb kUnder = 0xFF3366CC;

QImage drawOver(const DrawableIcon &icon, QRect target)
{
    // QRect::right() is left + width - 1, so adding 2 leaves one spare column and row beyond the
    // target, where drawing outside it would show. For QRect(1, 1, 5, 1) the canvas is 7 wide and
    // column 6 must stay untouched.
    QImage canvas(target.right() + 2, target.bottom() + 2, QImage::Format_RGB32);
    canvas.fill(kUnder);
    QPainter painter(&canvas);
    icon.draw(painter, target);
    return canvas;
}

} // namespace

TEST(DrawableIcon, MaskRules)
{
    // Left to right: mask 0 black, mask 0 red, mask 1 over black, mask 1 over white, mask 1 over red.
    const std::vector<Rgb> colours = {0x000000, 0xFF0000, 0x000000, 0xFFFFFF, 0xFF0000};
    const Bytes block = makeIconBlock({.width = 5, .height = 1, .bitCount = 24,
                                       .pixel = [&](int x, int) { return colours[x]; },
                                       .mask = [](int x, int) { return x >= 2; }});
    const auto icon = DrawableIcon::fromBlock(block);
    ASSERT_TRUE(icon);
    EXPECT_FALSE(icon->drawsByAlpha());
    // The target starts at (1, 1), so icon column n lands in canvas column n + 1; the x values of
    // the cases are canvas columns.
    const QImage canvas = drawOver(*icon, QRect(1, 1, 5, 1));
    struct Case { const char *rule; int x; QRgb expected; };
    // Under a mask bit 1 one rule covers three cases: the result is background XOR colour. Black
    // leaves 3366CC, white turns it into CC9933 and red into CC66CC.
    const Case cases[] = {
        {"mask 0 shows black", 1, 0xFF000000},
        {"mask 0 shows the colour", 2, 0xFFFF0000},
        {"mask 1 over black leaves what is under", 3, kUnder},
        {"mask 1 over white inverts", 4, 0xFF000000 | (~kUnder & 0xFFFFFF)},
        {"mask 1 over red XORs", 5, 0xFF000000 | ((kUnder ^ 0xFF0000) & 0xFFFFFF)},
        {"outside the icon untouched", 6, kUnder},
    };
    for (const Case &c : cases)
        EXPECT_EQ(canvas.pixel(c.x, 1), c.expected) << c.rule;
    EXPECT_EQ(canvas.pixel(0, 0), kUnder);

    // XOR needs a background to work on, and a standalone image has none. Column 3, white under
    // mask 1, therefore becomes transparent instead of inverting.
    const QImage alone = icon->toImage();
    EXPECT_EQ(alone.pixel(1, 0), 0xFFFF0000);
    EXPECT_EQ(qAlpha(alone.pixel(3, 0)), 0) << "without a raster target masked pixels are transparent";
}

TEST(DrawableIcon, AlphaRules)
{
    // Mask and alpha contradict each other on both pixels: the opaque green one is masked, the
    // fully transparent red one is not. Drawing by the mask would give 3399CC and red instead of
    // green and the background, so the result shows which of the two was used.
    const auto pixel = [](int x, int) { return x == 0 ? 0xFF00FF00u : 0x00FF0000u; };
    const Bytes withAlpha = makeIconBlock({.width = 2, .height = 1, .bitCount = 32, .pixel = pixel,
                                           .mask = [](int x, int) { return x == 0; }});
    const auto icon = DrawableIcon::fromBlock(withAlpha);
    ASSERT_TRUE(icon);
    EXPECT_TRUE(icon->drawsByAlpha());
    const QImage canvas = drawOver(*icon, QRect(0, 0, 2, 1));
    EXPECT_EQ(canvas.pixel(0, 0), 0xFF00FF00) << "alpha wins over the mask";
    EXPECT_EQ(canvas.pixel(1, 0), kUnder);

    // All alpha zero: the mask decides.
    const Bytes noAlpha = makeIconBlock({.width = 2, .height = 1, .bitCount = 32,
                                         .pixel = [](int, int) { return 0x0000FF00u; },
                                         .mask = [](int x, int) { return x == 1; }});
    const auto masked = DrawableIcon::fromBlock(noAlpha);
    ASSERT_TRUE(masked);
    EXPECT_FALSE(masked->drawsByAlpha());
    const QImage canvas2 = drawOver(*masked, QRect(0, 0, 2, 1));
    EXPECT_EQ(canvas2.pixel(0, 0), 0xFF00FF00);
    EXPECT_EQ(canvas2.pixel(1, 0), 0xFF000000 | ((kUnder ^ 0x00FF00) & 0xFFFFFF));
}

TEST(DrawableIcon, StretchedDrawingUsesTheSamplingRule)
{
    const Bytes block = makeIconBlock({.width = 4, .height = 1, .bitCount = 24,
                                       .pixel = [](int x, int) { return rgb(unsigned(x) * 50, 0, 0); }});
    const auto icon = DrawableIcon::fromBlock(block);
    // Twice the size in both directions: columns 0 to 7 read source columns 0, 0, 1, 1, 2, 2, 3,
    // 3, giving reds of 0, 50, 100 and 150 with no blended values between them. The row checked is
    // the second one, which repeats the only source row.
    const QImage canvas = drawOver(*icon, QRect(0, 0, 8, 2));
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(canvas.pixel(x, 1), 0xFF000000 | rgb(unsigned(sourcePosition(x, 4, 8)) * 50, 0, 0)) << x;
}

TEST(DrawableIcon, BrokenBlocksDrawAsNothing)
{
    Bytes block = makeIconBlock({.width = 8, .height = 8, .bitCount = 8});
    // One byte short is enough to refuse the block, since its mask is then incomplete.
    block.resize(block.size() - 1);
    EXPECT_FALSE(DrawableIcon::fromBlock(block));
    EXPECT_FALSE(DrawableIcon::fromBlock({}));
    // Signature, chunk length 13, IHDR, then width and height of 16. That is enough for the size
    // to be read, so the refusal has to come from the decoding that follows.
    Bytes png = {std::byte(0x89), std::byte('P'), std::byte('N'), std::byte('G'), std::byte(13), std::byte(10),
                 std::byte(26), std::byte(10), std::byte{0}, std::byte{0}, std::byte{0}, std::byte{13},
                 std::byte('I'), std::byte('H'), std::byte('D'), std::byte('R'), std::byte{0}, std::byte{0},
                 std::byte{0}, std::byte{16}, std::byte{0}, std::byte{0}, std::byte{0}, std::byte{16}};
    EXPECT_FALSE(DrawableIcon::fromBlock(png)) << "a PNG header without image data";
}

TEST(DrawableIcon, ColourAndMaskHalves)
{
    // A mask image keeps the colour under a mask bit 1 (it inverts when drawn); an alpha image's mask is
    // where alpha is 0, and its colours lose their alpha.
    const Bytes masked = makeIconBlock({.width = 3, .height = 1, .bitCount = 24,
                                        .pixel = [](int x, int) { return x == 0 ? 0xFF0000u : x == 1 ? 0x00FF00u : 0u; },
                                        .mask = [](int x, int) { return x >= 1; }});
    const Bytes alpha = makeIconBlock({.width = 3, .height = 1, .bitCount = 32,
                                       .pixel = [](int x, int) { return x == 0 ? 0x800000FFu : x == 1 ? 0x0000FF00u : 0xFF123456u; }});
    // The block is held by reference, so the blocks above must outlive the table. The expected
    // mask is white where transparent is true and black elsewhere.
    struct Case {
        const char *what;
        const Bytes &block;
        QRgb colours[3];
        bool transparent[3];
    } const cases[] = {
        {"mask image", masked, {0xFFFF0000, 0xFF00FF00, 0xFF000000}, {false, true, true}},
        {"alpha image", alpha, {0xFF0000FF, 0xFF00FF00, 0xFF123456}, {false, true, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto icon = DrawableIcon::fromBlock(c.block);
        ASSERT_TRUE(icon);
        const QImage colour = icon->colourImage();
        const QImage mask = icon->maskImage();
        ASSERT_EQ(colour.size(), QSize(3, 1));
        ASSERT_EQ(mask.size(), QSize(3, 1));
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(colour.pixel(x, 0), c.colours[x]) << x;
            EXPECT_EQ(mask.pixel(x, 0), c.transparent[x] ? 0xFFFFFFFFu : 0xFF000000u) << x;
        }
    }
}
