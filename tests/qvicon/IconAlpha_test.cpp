// How 32-bit images use their alpha, and the two rules that keep alpha and mask one shape.
#include "IconBlocks.h"

#include "qvicon/IconAlpha.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qvicon;
using qvicon::test::makeIconBlock;

namespace {

DibLayout layoutOf(ByteView block)
{
    const auto checked = checkIconBlock(block);
    EXPECT_TRUE(checked.ok());
    // EXPECT does not leave the function, so a block that fails the check yields a default layout,
    // and the test goes on with a failure already recorded.
    return checked ? checked.value() : DibLayout {};
}

} // namespace

TEST(IconAlpha, AlphaUse)
{
    struct Case {
        const char *what;
        int bitCount;
        std::vector<std::uint32_t> pixels;  // 4 raw values
        // A mix of 0 and 255 is InUse, not Opaque, since some pixels have to stay invisible. A
        // single pixel that is neither is enough for InUse too.
        AlphaUse expected;
    } const cases[] = {
        {"every alpha 0", 32, {0x00FFFFFF, 0x00000000, 0x00123456, 0x00FF0000}, AlphaUse::None},
        {"every alpha 255", 32, {0xFFFFFFFF, 0xFF000000, 0xFF123456, 0xFFFF0000}, AlphaUse::Opaque},
        {"only 0 and 255, mixed", 32, {0xFF000000, 0x00000000, 0xFF000000, 0xFF000000}, AlphaUse::InUse},
        {"one half-transparent pixel", 32, {0x00000000, 0x00000000, 0x00000000, 0x80000000}, AlphaUse::InUse},
        {"24 bits have none", 24, {0xFFFFFF, 0, 0, 0}, AlphaUse::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes block = makeIconBlock({.width = 2, .height = 2, .bitCount = c.bitCount,
                                           .pixel = [&c](int x, int y) { return c.pixels[std::size_t(y * 2 + x)]; }});
        const DibLayout layout = layoutOf(block);
        EXPECT_EQ(alphaUse(block.data() + layout.colourOffset, layout), c.expected);
    }
}

TEST(IconAlpha, MaskFromAlphaAndAlphaFromMask)
{
    // Alpha 0, 127, 128 and 255: the mask shows a pixel from 128 on.
    const std::vector<std::uint32_t> argb = {0x00FF0000, 0x7FFF0000, 0x80FF0000, 0xFFFF0000};
    const Bytes alpha = makeIconBlock({.width = 4, .height = 1, .bitCount = 32, .pixel = [&](int x, int) { return argb[std::size_t(x)]; }});
    const DibLayout alphaLayout = layoutOf(alpha);
    for (const int bitCount : {32, 8}) {
        SCOPED_TRACE(bitCount);
        // Pure red: a 32-bit image keeps its colours, an 8-bit one turns its transparent pixels black.
        const std::uint32_t red = bitCount == 32 ? 0x80FF0000 : 249;
        Bytes block = makeIconBlock({.width = 4, .height = 1, .bitCount = bitCount, .pixel = [red](int, int) { return red; }});
        const DibLayout layout = layoutOf(block);
        maskFromAlpha(block, layout, alpha.data() + alphaLayout.colourOffset, alphaLayout);
        const ByteView mask = ByteView(block).subspan(layout.maskOffset);
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(x);
            // Mask 1 means transparent: alpha 0 and 127 set the bit, 128 and 255 clear it.
            EXPECT_EQ(maskBitAt(mask, 4, 1, x, 0), x < 2);
            // Raw 0 is the index of black. Under a mask bit 1 the colour is XORed with the
            // background, so leaving red there would tint pixels that should be invisible.
            EXPECT_EQ(rawPixel(block.data() + layout.colourOffset, layout, x, 0), bitCount == 8 && x < 2 ? 0u : red);
        }
    }

    Bytes block = makeIconBlock({.width = 3, .height = 1, .bitCount = 32, .pixel = [](int x, int) { return 0x00102030u + std::uint32_t(x); },
                                 .mask = [](int x, int) { return x == 1; }});
    const DibLayout layout = layoutOf(block);
    alphaFromMask(block, layout);
    // The opposite direction: mask 0 becomes alpha 255 and mask 1 becomes alpha 0. The low 24 bits
    // stay, also in the masked middle pixel, which remains 102031.
    const std::uint32_t expected[] = {0xFF102030, 0x00102031, 0xFF102032};
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(rawPixel(block.data() + layout.colourOffset, layout, x, 0), expected[x]) << x;
}
