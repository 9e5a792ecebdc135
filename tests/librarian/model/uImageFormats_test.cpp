// The decisions behind the preview pane and the property dialogs, without widgets; the library totals
// against icotool's listing of nsis-common's icons.

#include "librarian/model/uImageFormats.h"

#include "PreviewIcons.h"

namespace zelicon::librarian {
namespace {

TEST(ImageFormats, PaneDepthNamesAndFormatLines)
{
    const std::pair<int, const char *> names[] = {
        {1, "Mono"},         {4, "16 Color"},   {8, "256 Color"},  {15, "15-Bit Color"}, {16, "16-Bit Color"},
        {24, "True Color"},  {32, "Windows XP"}, {0, "Unknown"},   {2, "Unknown"},       {48, "Unknown"},
    };
    // Depths are matched exactly: 2 and 48 give Unknown instead of the nearest known depth.
    for (const auto &[bits, name] : names)
        EXPECT_EQ(paneDepthName(bits), name) << bits;
    EXPECT_EQ(paneFormatLine({48, 24, 8}), "48x24, 256 Color");
    // The pane has its own depth names: 1 bit is Mono there, while ColorDepthName gives
    // Monochrome.
    EXPECT_EQ(formatLine(16, 16, ColorDepthName(1)), "16x16, Monochrome");
}

TEST(ImageFormats, OddStoredHeightIsTruncated)
{
    Bytes block = test::formatBlock({20, 20, 24});
    // Offset 8 is the low byte of the bitmap header's little-endian height, which counts the
    // colour and mask rows together. Halving 41 must still give 20, so an odd value does not stop
    // the image from loading.
    block[8] = std::byte{41};  // the stored (doubled) height, 40 → 41
    TQVIcon icon;
    ASSERT_TRUE(icon.AddImage(block));
    EXPECT_EQ(imageFormatOf(icon, 0), (TImageFormat{20, 20, 24}));
    // The icon holds one image, so index 1 is the first past the end and gives a
    // default-constructed format.
    EXPECT_EQ(imageFormatOf(icon, 1), TImageFormat{}) << "outside the images";
}

TEST(ImageFormats, PreviewActionsFollowTheImageCount)
{
    const auto one = test::iconOfFormats({{16, 16, 4}});
    const auto two = test::iconOfFormats({{16, 16, 4}, {32, 32, 8}});
    TQVIcon none;
    // A null icon and an icon without images disable all four actions alike. The first flag needs
    // at least two images, the other three only one.
    EXPECT_EQ(previewActions(nullptr), (TPreviewActions{false, false, false, false})) << "no icon";
    EXPECT_EQ(previewActions(&none), (TPreviewActions{false, false, false, false})) << "no image";
    EXPECT_EQ(previewActions(one.get()), (TPreviewActions{false, true, true, true})) << "one image";
    EXPECT_EQ(previewActions(two.get()), (TPreviewActions{true, true, true, true})) << "two images";
}

TEST(ImageFormats, CentringTruncatesTowardsZero)
{
    struct Case { QSize panel, picture; QPoint origin; };
    // Each coordinate is half of panel minus picture, by integer division. For width 33 that is
    // (33 - 48) / 2 = -7, where rounding down would give -8; height 47 gives -1 / 2 = 0.
    const Case cases[] = {
        {{100, 50}, {48, 48}, {26, 1}},
        {{33, 50}, {48, 48}, {-7, 1}},
        {{33, 47}, {48, 48}, {-7, 0}},
        {{48, 48}, {48, 48}, {0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(centredOrigin(c.panel, c.picture), c.origin) << c.panel.width() << "x" << c.panel.height();
}

TEST(ConvertRules, PresetsFromTheSelectedImage)
{
    struct Case { const char *what; TImageFormat format; TConvertPreset preset; };
    // A preset holds the size index, the custom width and height, and the depth index. A listed
    // square sets only the index and leaves the custom sides at 32x32; other sizes take
    // kCustomSize and their own sides. 32x16 is custom although both sides are listed, because the
    // listed sizes are squares. Depths 15 and 32 share index 4 with 24.
    const Case cases[] = {
        {"listed square", {48, 48, 24}, {3, 32, 32, 4}},
        {"smallest", {16, 16, 1}, {0, 32, 32, 0}},
        {"largest", {128, 128, 4}, {7, 32, 32, 1}},
        {"non-square of listed sides", {32, 16, 8}, {kCustomSize, 32, 16, 2}},
        {"unlisted square", {20, 20, 16}, {kCustomSize, 20, 20, 3}},
        {"15 bits", {32, 32, 15}, {2, 32, 32, 4}},
        {"32 bits", {32, 32, 32}, {2, 32, 32, 4}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(convertPreset(c.format), c.preset) << c.what;
}

TEST(ConvertRules, TypedSidesAndChoices)
{
    // Sides are clamped to 8..128, and text that is not wholly a number gives 8, so "12x" is not
    // read as 12. Surrounding blanks are ignored. A number too large for an int still ends at the
    // upper bound, not at the fallback.
    const std::pair<const char *, int> sides[] = {
        {"200", 128}, {"128", 128}, {"8", 8}, {"7", 8}, {"-5", 8}, {"abc", 8}, {"", 8}, {" 64 ", 64},
        {"12x", 8},   {"99999999999999", 128},
    };
    for (const auto &[text, side] : sides)
        EXPECT_EQ(convertSide(text), side) << '"' << text << '"';
    // With a listed size the typed sides are ignored, hence the 99s; only kCustomSize reads them.
    EXPECT_EQ(convertChoice(1, 99, 99, 2), (TImageFormat{24, 24, 8}));
    EXPECT_EQ(convertChoice(kCustomSize, 128, 40, 0), (TImageFormat{128, 40, 1}));
    // Presets and choices are therefore not exact inverses: a 32-bit image presets depth index 4,
    // which converts to 24 bits.
    EXPECT_EQ(convertChoice(7, 0, 0, 4), (TImageFormat{128, 128, 24})) << "True Color is 24 bits, never 32";
    const auto icon = test::iconOfFormats({{48, 48, 24}});
    EXPECT_TRUE(holdsFormat(*icon, {48, 48, 24}));
    // The size alone is not enough; the depth must match too.
    EXPECT_FALSE(holdsFormat(*icon, {48, 48, 8}));
}

TEST(LibraryTotals, DistinctFormatsInOrderOfFirstAppearance)
{
    TQVIconList list;
    list.Add(test::iconOfFormats({{32, 32, 8}, {16, 16, 4}}, "ab"));
    list.Add(test::iconOfFormats({{16, 16, 4}, {48, 48, 32}, {32, 32, 8}}, ""));
    list.Add(test::iconOfFormats({}, "empty"));
    const TLibraryTotals totals = libraryTotals(list);
    EXPECT_EQ(totals.icons, 3);
    EXPECT_EQ(totals.images, 5);
    // Repeated formats count as images but are listed once, so the second icon adds only 48x48 at
    // 32 bits.
    EXPECT_EQ(totals.formats, (std::vector<TImageFormat>{{32, 32, 8}, {16, 16, 4}, {48, 48, 32}}));
    // The size is the name lengths, 2 for "ab" and 5 for "empty", plus the block of each image,
    // repeated formats included.
    std::int64_t bytes = 2 + 5;
    for (const TImageFormat &format : {TImageFormat{32, 32, 8}, {16, 16, 4}, {16, 16, 4}, {48, 48, 32}, {32, 32, 8}})
        bytes += static_cast<std::int64_t>(test::formatBlock(format).size());
    EXPECT_EQ(totals.sizeBytes, bytes);
    EXPECT_EQ(iconSizeBytes(*list.Icon(0)),
              static_cast<std::int64_t>(2 + test::formatBlock({32, 32, 8}).size() + test::formatBlock({16, 16, 4}).size()));
}

TEST(LibraryTotals, NsisIconsAgreeWithIcotool)
{
    ZELICON_REQUIRE_NSIS_ICONS();
    ZELICON_REQUIRE_TOOL("icotool");
    TQVIconList list;
    test::IcotoolListing listing;
    // A fatal failure inside the helper only returns from the helper; the wrapper ends the test
    // before partly filled data is compared.
    ASSERT_NO_FATAL_FAILURE(test::importNsisIcons(list, listing));
    ASSERT_EQ(test::nsisIconFiles().size(), 34u);
    const TLibraryTotals totals = libraryTotals(list);
    EXPECT_EQ(totals.icons, 34);
    EXPECT_EQ(totals.images, listing.images);
    // Vector equality also compares order, so the listing must collect its formats by first
    // appearance too.
    EXPECT_EQ(totals.formats, listing.formats);
}

} // namespace
} // namespace zelicon::librarian

