/*
 * Pins down the arithmetic and the wording behind the image view without creating a widget:
 * fitting a page into an icon size, zoom steps, percentages, status and title texts, and blending
 * alpha over a fill. Most rules are checked through tables whose expected values sit where
 * rounding or a limit decides. The `fault` text in a table names what has gone wrong when that row
 * fails. Functions are called with plain values and keep nothing between calls, apart from
 * composeAlphaOverFill, which rewrites the bitmap it is given.
 */
#include "convertor/GraphRules.h"

#include <gtest/gtest.h>

namespace zelicon::convertor {
namespace {

TEST(GraphRules, TargetSizeFitsThePageInto128AndCheckedRadio)
{
    struct Case { const char *fault; QSize page; QSize target; int tag; };
    // The longer side is brought down to 128 and the shorter one scaled and truncated: 300 x 200
    // gives 200 * 128 / 300 = 85.3, so 85. A side that would truncate to 0, as in 1000 x 1,
    // becomes 1. Pages within 128 keep their size.
    const Case cases[] = {
        {"wide page not fitted", {640, 480}, {128, 96}, kCustomSizeTag},
        {"square size not checked", {48, 48}, {48, 48}, 3},
        {"shorter side not truncated", {300, 200}, {128, 85}, kCustomSizeTag},
        {"just above 128 not fitted", {130, 130}, {128, 128}, 7},
        {"tall page not fitted", {10, 512}, {2, 128}, kCustomSizeTag},
        {"thin page made an empty icon", {1000, 1}, {128, 1}, kCustomSizeTag},
        {"thin tall page made an empty icon", {1, 1000}, {1, 128}, kCustomSizeTag},
        {"small odd size taken for a radio", {20, 20}, {20, 20}, kCustomSizeTag},
        {"non-square radio size", {16, 24}, {16, 24}, kCustomSizeTag},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        const QSize target = targetSizeOfPage(c.page.width(), c.page.height());
        EXPECT_EQ(target, c.target);
        EXPECT_EQ(sizeTagOfTarget(target), c.tag);
    }
    EXPECT_EQ(iconSizeOfTag(0), 16);
    EXPECT_EQ(iconSizeOfTag(7), 128);
    // Tags outside 0 to 7 fall back to 16 instead of indexing past the sizes.
    EXPECT_EQ(iconSizeOfTag(8), 16);
    EXPECT_EQ(iconSizeOfTag(-1), 16);
}

TEST(GraphRules, FormatEntryFollowsThePagesPixelFormat)
{
    // Bits15 and Device have no entry of their own and share entry 4 with Bits24, so going to an
    // entry and back does not always return the same format.
    const std::pair<PixelFormat, int> cases[] = {
        {PixelFormat::Bits1, 0}, {PixelFormat::Bits4, 1}, {PixelFormat::Bits8, 2}, {PixelFormat::Bits16, 3},
        {PixelFormat::Bits24, 4}, {PixelFormat::Bits32, 5}, {PixelFormat::Bits15, 4}, {PixelFormat::Device, 4}};
    for (const auto &[format, entry] : cases) {
        SCOPED_TRACE(entry);
        EXPECT_EQ(formatEntryOfPixelFormat(format), entry);
    }
    const PixelFormat byEntry[] = {PixelFormat::Bits1, PixelFormat::Bits4, PixelFormat::Bits8,
                                   PixelFormat::Bits16, PixelFormat::Bits24, PixelFormat::Bits32};
    for (int entry = 0; entry < 6; ++entry)
        EXPECT_EQ(pixelFormatOfEntry(entry), byEntry[entry]);
}

TEST(GraphRules, ZoomStepsAndTheirLimits)
{
    QSize display(100, 100);
    // Each step multiplies the last truncated result by 5/4: 125 * 5 / 4 = 156.25 gives 156, and
    // 195 gives 243. Scaling the original 100 four times at once would give 244.
    for (int expected : {125, 156, 195, 243}) {
        display = *zoomedSize(display, true);
        EXPECT_EQ(display.width(), expected);
        EXPECT_EQ(scalingPercent(display.width(), 100), expected);
    }
    EXPECT_EQ(zoomedSize({100, 100}, false), QSize(80, 80));
    // A side that would reach 0 or pass 65,536 stops the step.
    EXPECT_FALSE(zoomedSize({1, 50}, false));
    // 60000 * 5 / 4 = 75000 is over the limit, though the other side would still fit; one side is
    // enough to refuse the step.
    EXPECT_FALSE(zoomedSize({60000, 10}, true));
    // The largest width that still steps up here: 52428 * 5 / 4 = 65535, while 10 becomes 12.
    EXPECT_EQ(zoomedSize({52428, 10}, true), QSize(65535, 12));
    EXPECT_EQ(zoomedSize({2, 50}, false), QSize(1, 40));
}

TEST(GraphRules, ScalingRoundsHalvesToEven)
{
    // Both cases lie exactly on a half: 12.5 goes down to 12 and 37.5 up to 38, the even neighbour
    // each time.
    EXPECT_EQ(scalingPercent(1, 8), 12);    // 12.5
    EXPECT_EQ(scalingPercent(3, 8), 38);    // 37.5
    EXPECT_EQ(scalingPercent(2, 3), 67);    // 66.67
    EXPECT_EQ(scalingPercent(100, 300), 33);
    // A page width of 0 gives 0 instead of a division by zero.
    EXPECT_EQ(scalingPercent(5, 0), 0);
}

TEST(GraphRules, StatusTexts)
{
    const StatusTexts none = statusTexts({});
    EXPECT_EQ(none.imageSize, "Image size: none");
    EXPECT_EQ(none.scaling, "Scaling: none");
    EXPECT_EQ(none.selectedSize, "Selected size: No");

    StatusState state;
    state.hasImage = true;
    state.display = {125, 100};
    state.page = {100, 80};
    state.target = {48, 48};
    EXPECT_EQ(statusTexts(state).imageSize, "Image size: 125 X 100");
    EXPECT_EQ(statusTexts(state).scaling, "Scaling: 125%");
    EXPECT_EQ(statusTexts(state).selectedSize, "Selected size: No");
    state.fixedShown = true;
    EXPECT_EQ(statusTexts(state).selectedSize, "Selected size: 48 X 48");
    // fixedShown is still true here, so this also shows that a running drag wins over the fixed
    // size. The sign is kept: it tells the drag direction.
    state.dragging = true;
    state.dragSize = {-40, -30};
    EXPECT_EQ(statusTexts(state).selectedSize, "Selected size: -40 X -30");

    EXPECT_EQ(statusPanelWidths(800), (std::array<int, 4>{450, 120, 80, 150}));
}

TEST(GraphRules, StatusPanelsGrowToTheirTextsAndPanelZeroTakesTheRest)
{
    EXPECT_EQ(statusPanelWidths(800, {100, 60, 140}), (std::array<int, 4>{450, 120, 80, 150}));
    // Panels 1 and 2 grow to 170 and 95, and panel 0 shrinks to 800 - 170 - 95 - 150 = 385.
    EXPECT_EQ(statusPanelWidths(800, {170, 95, 150}), (std::array<int, 4>{385, 170, 95, 150}));
}

TEST(GraphRules, AlphaIsComposedOverTheFillOnlyWherePagesCarryIt)
{
    const Rgb fill = 0x204060;
    // One row of 32-bit pixels, the fourth byte as given.
    const auto page = [](std::vector<std::uint32_t> argb, PixelFormat format = PixelFormat::Bits32) {
        TBitmap bitmap(int(argb.size()), 1, format);
        for (std::size_t x = 0; x < argb.size(); ++x) {
            // Bytes lie in memory as blue, green, red and alpha, the reverse of the 0xAARRGGBB
            // notation in the tables.
            std::uint8_t *pixel = bitmap.scanLine(0).data() + 4 * x;
            pixel[0] = std::uint8_t(argb[x]), pixel[1] = std::uint8_t(argb[x] >> 8);
            pixel[2] = std::uint8_t(argb[x] >> 16), pixel[3] = std::uint8_t(argb[x] >> 24);
        }
        return bitmap;
    };
    struct Case {
        const char *fault;
        std::vector<std::uint32_t> argb;
        bool changed;
        std::vector<Rgb> shown;
    };
    // Half red has alpha 128: red is 255 * 128/255 + 32 * 127/255 = 144 (0x90), green 64 * 127/255
    // rounds to 32 (0x20) and blue 96 * 127/255 to 48 (0x30). When every fourth byte is 0 the
    // alpha counts as unused, or such a bitmap would vanish entirely.
    const Case cases[] = {
        {"transparent shows the fill, opaque stays", {0x00000000, 0xFFFF0000}, true, {fill, 0xFF0000}},
        {"half red is blended", {0x80FF0000, 0xFF000000}, true, {0x902030, 0x000000}},
        {"all fourth bytes 0: a plain 32-bit bitmap", {0x00112233, 0x00445566}, false, {0x112233, 0x445566}},
        {"all opaque: nothing to do", {0xFF112233, 0xFF445566}, false, {0x112233, 0x445566}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        TBitmap bitmap = page(c.argb);
        // This copy shares its rows with `bitmap` until one is written to, which lets the pointer
        // comparison below detect a needless write. The const cast there matters, since a
        // non-const scanLine could itself separate the rows.
        const TBitmap shared = bitmap;
        EXPECT_EQ(composeAlphaOverFill(bitmap, fill), c.changed);
        for (std::size_t x = 0; x < c.shown.size(); ++x)
            EXPECT_EQ(bitmap.pixel(int(x), 0) & 0xFFFFFF, c.shown[x]) << x;
        if (c.changed)
            EXPECT_EQ(bitmap.scanLine(0)[3], 255);
        else // only read: the rows are still shared
            EXPECT_EQ(static_cast<const TBitmap &>(bitmap).scanLine(0).data(), shared.scanLine(0).data());
    }
    TBitmap colour(2, 1, PixelFormat::Bits24);
    EXPECT_FALSE(composeAlphaOverFill(colour, fill));
}

TEST(GraphRules, PreviewTitleNamesEachFormat)
{
    const char *titles[] = {"Preview [32x32 Mono]", "Preview [32x32 16 Colors]", "Preview [32x32 256 Colors]",
                            "Preview [32x32 16b Colors]", "Preview [32x32 True Colors]",
                            "Preview [32x32 Windows XP]"};
    for (int entry = 0; entry < 6; ++entry)
        EXPECT_EQ(previewTitle({32, 32}, entry), titles[entry]);
    EXPECT_EQ(customSizeLabel({20, 40}), "(20X40)");
}

TEST(GraphRules, CustomSizeAllows16To128)
{
    // Both limits are inclusive, and one side out of range is enough to refuse the size.
    EXPECT_TRUE(isCustomSizeAllowed(16, 128));
    EXPECT_FALSE(isCustomSizeAllowed(10, 32));
    EXPECT_FALSE(isCustomSizeAllowed(32, 129));
    EXPECT_FALSE(isCustomSizeAllowed(15, 15));
}

} // namespace
} // namespace zelicon::convertor
