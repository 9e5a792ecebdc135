// H4: size and depth conversion of packed bitmaps.
#include "IconBlocks.h"

#include "qvicon/ImageConvert.h"
#include "qvicon/QVIcon.h"

#include <gtest/gtest.h>

using namespace qvicon;
using qvicon::test::BitmapSpec;
using qvicon::test::makePackedBitmap;
using qvicon::test::packedPixel;

namespace {

// Runs H4 twice, as a caller does: a null target asks for the size, then the same arguments fill a
// buffer of that size. On the second call size carries the capacity in, so it must not be reset
// between the two.
Bytes convert(const Bytes &src, int width, int height, int bitCount, int stretch)
{
    std::uint32_t size = 0;
    EXPECT_EQ(H4(src, nullptr, width, height, std::uint16_t(bitCount), stretch, &size), 1);
    Bytes dst(size);
    EXPECT_EQ(H4(src, dst.data(), width, height, std::uint16_t(bitCount), stretch, &size), 1);
    return dst;
}

// A 24-bit source whose pixel tells where it came from: red = x, green = y.
Bytes gradient(int width, int height)
{
    // The coordinates fit in a byte at the small sizes used here, so an expected colour names the
    // exact source pixel: rgb(6, 4, 0x80) came from (6, 4).
    return makePackedBitmap({.width = width, .height = height, .bitCount = 24,
                             .pixel = [](int x, int y) { return rgb(unsigned(x), unsigned(y), 0x80); }});
}

} // namespace

TEST(ImageConvert, SizeAndLayout)
{
    struct Case { int width, height, bitCount; std::uint32_t size; std::size_t tableBytes; };
    // The expected size is 1068 bytes plus the rows at every depth, though the real table differs.
    // At 32x32 and 1 bit, header, table and rows take 40 + 8 + 128 = 176 of the 1196 bytes. Rows
    // are padded to 4 bytes: 3 pixels at 24 bits are 9 bytes, stored as 12.
    const Case cases[] = {
        {32, 32, 1, 1068 + 4 * 32, 8},  {32, 32, 4, 1068 + 16 * 32, 64}, {32, 32, 8, 1068 + 32 * 32, 1024},
        {3, 2, 16, 1068 + 8 * 2, 0},    {3, 2, 24, 1068 + 12 * 2, 0},    {4096, 1, 32, 1068 + 16384, 0},
    };
    const Bytes src = gradient(8, 8);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.bitCount);
        const Bytes dst = convert(src, c.width, c.height, c.bitCount, 1);
        EXPECT_EQ(dst.size(), c.size);
        const auto layout = checkPackedBitmap(dst, kMaxBitmapSide);
        ASSERT_TRUE(layout) << "the result is a packed bitmap from its first byte";
        // The rows follow the table actually written, so the unused room lies after the rows and
        // not between table and rows.
        EXPECT_EQ(layout->colourOffset, 40 + c.tableBytes);
        EXPECT_EQ(layout->header.colorsUsed, 0u);
    }
}

TEST(ImageConvert, RefusesSizesAndDepthsOutOfRange)
{
    struct Case { int width, height, bitCount; const char *text; };
    // 4096 is accepted as a side in SizeAndLayout and 4097 is refused here, which fixes the limit
    // from both sides. The 0x7FFFFFFF case has to be refused before a row or image size is
    // computed from it in 32 bits.
    const Case cases[] = {
        {0, 16, 8, "Image size out of range"},     {16, -1, 8, "Image size out of range"},
        {4097, 16, 8, "Image size out of range"},  {16, 0x7FFFFFFF, 32, "Image size out of range"},
        {16, 16, 2, "Unsupported colour depth"},   {16, 16, 0, "Unsupported colour depth"},
    };
    const Bytes src = gradient(8, 8);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.bitCount);
        // A nonzero start value shows that a refused call sets the size to 0, so a caller that
        // ignores the result does not allocate from a stale number.
        std::uint32_t size = 99;
        EXPECT_EQ(H4(src, nullptr, c.width, c.height, std::uint16_t(c.bitCount), 1, &size), 0);
        EXPECT_EQ(size, 0u);
        EXPECT_STREQ(H1(), c.text);
    }
    Bytes cut = gradient(8, 8);
    // The full bitmap has 40 + 8 * 24 = 232 bytes, so the cut at 100 leaves the header whole and
    // the rows incomplete.
    cut.resize(100);
    std::uint32_t size = 0;
    EXPECT_EQ(H4(cut, nullptr, 8, 8, 24, 1, &size), 1) << "the size query does not need the source";
    Bytes dst(size);
    EXPECT_EQ(H4(cut, dst.data(), 8, 8, 24, 1, &size), 0);
    EXPECT_STREQ(H1(), "Invalid or unsupported icon image");
}

TEST(ImageConvert, CropAndStretch)
{
    const Bytes src = gradient(8, 6);
    struct Case {
        const char *what;
        int width, height, stretch;
        int x, y;            // a target pixel
        std::uint32_t expected;
    };
    // Stretching takes one source pixel for each target pixel, with the division truncated. In the
    // 4x3 case, (3, 2) reads x = 3 * 8 / 4 = 6 and y = 2 * 6 / 3 = 4. In the 16x12 case, (15, 11)
    // gives 7.5 and 5.5, which become 7 and 5; rounding up would leave the 8x6 source. Without
    // stretch, target and source share their top-left corner.
    const Case cases[] = {
        {"same size copies unscaled, stretch or not", 8, 6, 1, 5, 4, rgb(5, 4, 0x80)},
        {"same size without stretch", 8, 6, 0, 7, 5, rgb(7, 5, 0x80)},
        {"smaller target without stretch keeps the top-left", 4, 3, 0, 3, 2, rgb(3, 2, 0x80)},
        {"larger target without stretch: the rest stays zero", 12, 9, 0, 9, 2, 0},
        {"larger target without stretch: below the source stays zero", 12, 9, 0, 2, 7, 0},
        {"larger target without stretch: copied part", 12, 9, 0, 7, 5, rgb(7, 5, 0x80)},
        {"stretch down samples x * 8 / 4", 4, 3, 1, 3, 2, rgb(6, 4, 0x80)},
        {"stretch up samples x * 8 / 16", 16, 12, 1, 15, 11, rgb(7, 5, 0x80)},
        {"stretch up, odd ratio: 5 * 8 / 13 = 3", 13, 6, 1, 5, 0, rgb(3, 0, 0x80)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes dst = convert(src, c.width, c.height, 24, c.stretch);
        EXPECT_EQ(packedPixel(dst, c.x, c.y), c.expected);
    }
}

TEST(ImageConvert, TargetPalettes)
{
    const Bytes src24 = makePackedBitmap({.width = 4, .height = 1, .bitCount = 24,
                                          .pixel = [](int x, int) { return std::array<Rgb, 4>{0xFFFFFF, 0x000000, 0x00FF00, 0x7F7F7F}[x]; }});
    const Bytes to8 = convert(src24, 4, 1, 8, 1);
    const auto halftone = halftonePalette();
    for (int x = 0; x < 4; ++x) {
        const auto layout = checkPackedBitmap(to8, kMaxBitmapSide);
        // Compares the colours behind the two indexes, so the check holds whichever of several
        // equal table entries was chosen.
        EXPECT_EQ(layout->palette[packedPixel(to8, x, 0)], halftone[nearestIndex(halftone, packedPixel(src24, x, 0))]);
    }
    const auto table8 = checkPackedBitmap(to8, kMaxBitmapSide)->palette;
    EXPECT_TRUE(std::equal(table8.begin(), table8.end(), halftone.begin())) << "24 -> 8 uses the halftone table";

    const Bytes to4 = convert(src24, 4, 1, 4, 1);
    const auto layout4 = checkPackedBitmap(to4, kMaxBitmapSide);
    EXPECT_EQ(layout4->palette[packedPixel(to4, 0, 0)], 0xFFFFFFu) << "white exists in the 16-colour table";
    EXPECT_EQ(packedPixel(to4, 0, 0), 15u);
    EXPECT_EQ(packedPixel(to4, 2, 0), 10u) << "pure green";
    EXPECT_EQ(packedPixel(to4, 3, 0), 7u) << "7F7F7F nearest to 808080";

    const Bytes to1 = convert(src24, 4, 1, 1, 1);
    // In the two-colour table white is index 1 and black index 0.
    EXPECT_EQ(packedPixel(to1, 0, 0), 1u);
    EXPECT_EQ(packedPixel(to1, 1, 0), 0u);

    // A same-depth source keeps its own table; one shorter than its depth allows reads black past its end.
    const Bytes src8 = makePackedBitmap({.width = 3, .height = 1, .bitCount = 8, .palette = {0x123456, 0x00FF00},
                                         .colorsUsed = 2, .pixel = [](int x, int) { return std::uint32_t(x); }});
    // Equal depths copy indexes without matching colours. The target table is filled up to 256
    // entries with black, so index 2 now names a real entry and still shows black.
    const Bytes same8 = convert(src8, 3, 1, 8, 1);
    const auto sameTable = checkPackedBitmap(same8, kMaxBitmapSide)->palette;
    EXPECT_EQ(sameTable[0], 0x123456u);
    EXPECT_EQ(sameTable[1], 0x00FF00u);
    EXPECT_EQ(sameTable[2], 0u);
    EXPECT_EQ(sameTable[255], 0u);
    EXPECT_EQ(packedPixel(same8, 2, 0), 2u) << "indexes copied as they are";
    // Another depth goes through colours: index 1 is pure green, found at 10 in the 16-colour
    // table, and the index past the source table counts as black, found at 0.
    const Bytes from8to4 = convert(src8, 3, 1, 4, 1);
    EXPECT_EQ(packedPixel(from8to4, 1, 0), 10u);
    EXPECT_EQ(packedPixel(from8to4, 2, 0), 0u);

    // The source's own table is used just when the depths agree. From 8 to 4 bits the standard 16
    // colours are taken instead, and a 24-bit target has no table.
    const auto table4 = FillTargetColorTable(4, checkPackedBitmap(src8, kMaxBitmapSide).value());
    EXPECT_TRUE(std::equal(table4.begin(), table4.end(), standardPalette16().begin()));
    EXPECT_TRUE(FillTargetColorTable(24, checkPackedBitmap(src8, kMaxBitmapSide).value()).empty());
}

TEST(ImageConvert, EveryPixelReducedAsTheRuleSays)
{
    // Rows of new colours, copied, cropped or padded to each palette depth, each pixel checked against the
    // rule; odd widths leave half-filled bytes at 4 and 1 bits.
    const auto pixel = [](int x, int y) { return rgb(unsigned(x * 37 + y * 11) & 0xFF, unsigned(x * 91 + y * 53) & 0xFF, unsigned(x * 13 + y * 71) & 0xFF); };
    // Red equals the index, so the 256 entries are all different colours and a wrong index cannot
    // hide behind an equal colour.
    std::vector<Rgb> ownTable(256);
    for (unsigned i = 0; i < 256; ++i)
        ownTable[i] = rgb(i, (i * 7) & 0xFF, 255 - i);
    const struct { int bitCount; std::vector<Rgb> palette; } sources[] = {{24, {}}, {16, {}}, {8, ownTable}, {4, {}}};
    for (const auto &source : sources) {
        const Bytes src = makePackedBitmap({.width = 9, .height = 4, .bitCount = source.bitCount, .palette = source.palette,
                                            .pixel = [&](int x, int y) {
                                                // The raw value depends on the depth: an index kept
                                                // below 2, 16 or 256 by the modulo, a 5-5-5 value at
                                                // 16 bits, or the colour itself at 24.
                                                return source.bitCount <= 8 ? std::uint32_t(x * 5 + y * 3) % (1u << source.bitCount)
                                                     : source.bitCount == 16 ? toRgb555(pixel(x, y)) : pixel(x, y);
                                            }});
        const auto sourceLayout = checkPackedBitmap(src, kMaxBitmapSide).value();
        for (const int bitCount : {1, 4, 8}) {
            // Equal depths copy indexes and the table, so the nearest-colour rule does not apply
            // to them.
            if (bitCount == source.bitCount)
                continue;
            const auto table = FillTargetColorTable(bitCount, sourceLayout);
            // The source is 9x4: the first size copies it whole, the second crops it, and the
            // third leaves two columns and one row without a source.
            for (const auto &[width, height] : {std::pair {9, 4}, {7, 3}, {11, 5}}) {
                SCOPED_TRACE(testing::Message() << source.bitCount << " -> " << bitCount << " at " << width << "x" << height);
                const Bytes dst = convert(src, width, height, bitCount, 0);
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x) {
                        const bool copied = x < 9 && y < 4;
                        // The clamp keeps the read inside the source for padded pixels. The colour
                        // it gives there is not used, as the expected index is then 0.
                        const Rgb colour = colourOfRaw(packedPixel(src, std::min(x, 8), std::min(y, 3)), sourceLayout);
                        ASSERT_EQ(packedPixel(dst, x, y), copied ? std::uint32_t(nearestIndex(table, colour)) : 0u) << x << "," << y;
                    }
            }
        }
    }
}

TEST(ImageConvert, HighColourTargets)
{
    // The right pixel has alpha 0x80, neither 0 nor 255, so an alpha that was dropped or forced to
    // opaque would show.
    const Bytes src32 = makePackedBitmap({.width = 2, .height = 1, .bitCount = 32,
                                          .pixel = [](int x, int) { return x ? 0x80FF8040u : 0x00000000u; }});
    const Bytes src24 = makePackedBitmap({.width = 2, .height = 1, .bitCount = 24,
                                          .pixel = [](int, int) { return 0xFF8040u; }});
    EXPECT_EQ(packedPixel(convert(src32, 2, 1, 32, 1), 1, 0), 0x80FF8040u) << "32 -> 32 keeps alpha";
    EXPECT_EQ(packedPixel(convert(src24, 2, 1, 32, 1), 1, 0), 0x00FF8040u) << "alpha 0 from another depth";
    EXPECT_EQ(packedPixel(convert(src24, 2, 1, 16, 1), 1, 0), toRgb555(0xFF8040));
    // Worked for FF8040: the top five bits are 31, 16 and 8. Widening computes v * 8 + v / 4,
    // giving 255, 132 and 66, which is FF8442.
    EXPECT_EQ(packedPixel(convert(convert(src24, 2, 1, 16, 1), 2, 1, 24, 1), 1, 0), 0xFF8442u)
        << "5-5-5 widens by repeating the top bits";
}
