// The pixel-format converters and the normalisation a caller applies after loading.
#include "Fixtures.h"
#include "qvgraph/Pixels.h"

#include "base/DibRules.h"

using namespace zelicon::test;
using namespace qvgraph;

namespace {

// A 5 x 3 body of `bits` whose pixels are all different where the depth allows.
ImageBody patternBody(int bits, std::uint32_t red = 0, std::uint32_t green = 0, std::uint32_t blue = 0)
{
    // The order matters to the callers: rows are filled top first, so tests that expect
    // kBottomRowFirst afterwards know that the order really changed.
    ImageBody body;
    body.rowOrder = kTopRowFirst;
    EXPECT_TRUE(body.allocate(5, 3, bits));
    if (bits <= 8) {
        // The palette is full, so each index the depth can hold has a colour.
        body.paletteCount = 1 << bits;
        // The step 0x010305 is odd, so no two entries are equal even after the cut to 24 bits, and
        // a wrong index shows up as a wrong colour. Entry 1 is 0x112335. At 8 bits the last
        // entries run past 24 bits, which is why the mask is needed.
        for (int i = 0; i < body.paletteCount; ++i)
            body.palette[std::size_t(i)] = std::uint32_t(i * 0x010305 + 0x102030) & 0xFFFFFF;
        // The 15 pixels count up from 0 and wrap at the palette size: 4 bits and more give 15
        // different indexes, 2 bits repeat 0 1 2 3.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                setIndex(body, x, y, (x + 5 * y) % body.paletteCount);
        return body;
    }
    // Above 8 bits the caller has to pass masks: with the default zeros the union below is 0 and
    // every pixel would be 0.
    body.redMask = red, body.greenMask = green, body.blueMask = blue;
    // The pixel size follows the storage depth, not the nominal one: a 12-bit body with the mask
    // 0x7C00 uses bit 14 and would not fit in 12 bits.
    const int bytes = storageBits(bits) / 8;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            // Bits outside the three masks are cleared. With 5-5-5 masks, pixel (1,1) is
            // 0x02222221 & 0x7FFF = 0x2221.
            const std::uint32_t value = (std::uint32_t(x) * 0x01234567u + std::uint32_t(y) * 0x00FEDCBAu) & (red | green | blue);
            // Low byte first: 0x2221 is stored as 21 22.
            for (int b = 0; b < bytes; ++b)
                body.row(y)[x * bytes + b] = std::uint8_t(value >> (8 * b));
        }
    return body;
}

} // namespace

TEST(Normalise, EveryBitCountEndsInADrawableDepthWithItsColours)
{
    struct Case {
        const char *what;
        ImageBody body;
        int expectedBits;
        int tolerance;  // channels narrower than the result's are scaled
    };
    // The tolerance is 0 throughout, so even 10-bit channels cut to 8 bits must give the same
    // picture before and after.
    const Case cases[] = {
        {"1 bit stays", patternBody(1), 1, 0},
        {"2 bits widen to 4", patternBody(2), 4, 0},
        {"3 bits widen to 4", patternBody(3), 4, 0},
        {"4 bits stay", patternBody(4), 4, 0},
        {"5 bits widen to 8", patternBody(5), 8, 0},
        {"7 bits widen to 8", patternBody(7), 8, 0},
        {"8 bits stay", patternBody(8), 8, 0},
        {"12 bits 5-5-5 to 16", patternBody(12, 0x7C00, 0x03E0, 0x001F), 16, 0},
        {"16 bits 5-5-5 stay", patternBody(16, 0x7C00, 0x03E0, 0x001F), 16, 0},
        {"12 bits (4-4-4) to 24, losing nothing", patternBody(12, 0xF00, 0x0F0, 0x00F), 24, 0},
        {"16 bits 5-6-5 to 24, losing nothing", patternBody(16, 0xF800, 0x07E0, 0x001F), 24, 0},
        {"18 bits (6-6-6) to 24", patternBody(18, 0x3F000, 0xFC0, 0x3F), 24, 0},
        {"24 bits red in the low byte", patternBody(24, 0xFF, 0xFF00, 0xFF0000), 24, 0},
        {"30 bits (10-10-10) to 32", patternBody(30, 0x3FF00000, 0xFFC00, 0x3FF), 32, 0},
        {"32 bits with swapped masks", patternBody(32, 0xFF, 0xFF00, 0xFF0000), 32, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // normaliseBody works in place and the cases are const, so each runs on a copy; the
        // picture is taken before the call for comparison.
        ImageBody body = c.body;
        const Picture before = pictureOf(body);
        ASSERT_TRUE(normaliseBody(body));
        EXPECT_EQ(body.bitCount, c.expectedBits);
        // patternBody stores the top row first, so depths that stay as they are must still have
        // their rows turned over.
        EXPECT_EQ(body.rowOrder, kBottomRowFirst);
        // Only results of 24 and 32 bits are held to the standard masks; for 16 bits the picture
        // comparison has to show that the masks still fit the pixels.
        if (c.expectedBits >= 24) {
            EXPECT_EQ(std::make_tuple(body.redMask, body.greenMask, body.blueMask),
                      std::make_tuple(kStandardRedMask, kStandardGreenMask, kStandardBlueMask));
        }
        EXPECT_EQ(comparePictures(before, pictureOf(body), c.tolerance), "");
    }
}

TEST(Normalise, StandardTwentyFourBitsAreLeftAsTheyAre)
{
    ImageBody body = patternBody(24, kStandardRedMask, kStandardGreenMask, kStandardBlueMask);
    // Only the label changes, the bytes stay put. Left at top row first, the body would be flipped
    // by normalisation and the byte comparison would fail.
    body.rowOrder = kBottomRowFirst;
    const std::vector<std::uint8_t> pixels = body.pixels;
    ASSERT_TRUE(normaliseBody(body));
    EXPECT_EQ(body.pixels, pixels);
}

TEST(Converters, RecordConvertersCopyEverythingButTheConvertedImage)
{
    INFOSTR record;
    // Assigning through the base class replaces the image part alone; the record's own fields are
    // set separately.
    static_cast<ImageBody &>(record) = patternBody(2);
    record.userValue = 7, record.imageKind = 2, record.formatCode = kFormatGif, record.frameDelay = 120;
    record.playOrder = {0, 1, 0};
    SUBIMGBLOCK block = isirw_alloc_SUBIMGBLOCK();
    static_cast<ImageBody &>(block) = patternBody(1);
    block.left = 3, block.top = 4, block.disposal = 2, block.delayMs = 50;
    record.subImages.push_back(block);
    // The count includes the main image: one main image and one sub-image.
    record.imageCount = 2;

    // The result is a new record. The source stays a 2-bit one, which the comparisons below and
    // the second conversion rely on.
    const InfoPtr four = _23to4(record);
    ASSERT_TRUE(four);
    EXPECT_EQ(four->bitCount, 4);
    EXPECT_EQ(comparePictures(pictureOf(record), pictureOf(*four)), "");
    EXPECT_EQ(std::make_tuple(four->userValue, four->imageKind, four->formatCode, four->frameDelay, four->playOrder),
              std::make_tuple(7, 2, std::int32_t(kFormatGif), 120, record.playOrder));
    ASSERT_EQ(four->subImages.size(), 1u);
    EXPECT_EQ(std::make_tuple(four->subImages[0].left, four->subImages[0].top, four->subImages[0].disposal),
              std::make_tuple(3, 4, 2));

    // The source depth is not tied to the ones in the converter's name: a 2-bit palette image is
    // taken to 32 bits too.
    const InfoPtr deep = _25_26_27_28_29_30_31to32(record);
    ASSERT_TRUE(deep);
    EXPECT_EQ(deep->bitCount, 32);
    EXPECT_EQ(comparePictures(pictureOf(record), pictureOf(*deep)), "");
}

// Widening works a row at a time; rows of several bytes with an odd width show every pixel keeps its index.
TEST(Converters, WideningKeepsEveryIndexAcrossWholeRows)
{
    for (const int from : {1, 2, 3, 4, 5, 7, 8})
        for (const int to : {4, 8}) {
            // Narrowing is left out, but equal depths are run: 4 to 4 and 8 to 8 must also keep
            // each index.
            if (from > to)
                continue;
            SCOPED_TRACE(std::to_string(from) + " bits to " + std::to_string(to));
            ImageBody body;
            ASSERT_TRUE(body.allocate(37, 3, from));
            const int colours = 1 << from;
            // The factor 7 shares no divisor with a power of two, so up to 5 bits a row of 37
            // pixels runs through every index; the 3 * y shifts each row against the one before.
            // At 3 bits, pixel (1,1) is 10 % 8 = 2.
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 37; ++x)
                    setIndex(body, x, y, (x * 7 + y * 3) % colours);
            ImageBody wide = body;
            ASSERT_TRUE(convertBody(wide, to));
            ASSERT_EQ(wide.bitCount, to);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 37; ++x)
                    ASSERT_EQ(indexAt(wide, x, y), indexAt(body, x, y)) << x << "," << y;
        }
}

TEST(Converters, ImpossibleConversionsGiveNothing)
{
    // Failure comes back as an empty pointer, so a caller has to test the result before using it.
    INFOSTR record;
    static_cast<ImageBody &>(record) = patternBody(24, kStandardRedMask, kStandardGreenMask, kStandardBlueMask);
    EXPECT_FALSE(_23to4(record));   // direct colour has no indexes to widen
    EXPECT_FALSE(_567to8(record));
    INFOSTR empty;
    EXPECT_FALSE(_17_18_19_20_21_22_23to24(empty));
}

TEST(Converters, VerticalConversionFlipsStorageButNotThePicture)
{
    INFOSTR record;
    static_cast<ImageBody &>(record) = patternBody(8);
    const Picture before = pictureOf(record);
    const std::vector<std::uint8_t> stored = record.pixels;
    _v_conv(record);
    EXPECT_EQ(record.rowOrder, kBottomRowFirst);
    // The rows hold 0-4, 5-9 and 10-14, so exchanging the first and last must change the bytes.
    // The picture stays the same because rowOrder changes along with them.
    EXPECT_NE(record.pixels, stored);
    EXPECT_EQ(comparePictures(before, pictureOf(record)), "");
    _v_conv(record);
    EXPECT_EQ(record.rowOrder, kTopRowFirst);
    EXPECT_EQ(record.pixels, stored);
}

TEST(Converters, CrossConversionUndoesItself)
{
    Loaded loaded = loadFixture(bmp_load_image, "bmp-1.bmp");
    ASSERT_EQ(loaded.code, kOk);
    const std::vector<std::uint8_t> stored = loaded.record.pixels;
    _1_to_cross(loaded.record);
    _1_to_cross(loaded.record);
    EXPECT_EQ(loaded.record.pixels, stored);
    // Equal bytes alone would not show a changed palette or row order; the reference picture does.
    EXPECT_EQ(comparePictures(readNetpbm(imageFixture("ref-bw.pbm")), pictureOf(loaded.record)), "");
}

// Frames of an animation go through the same rule as the main image: a 2-bit GIF frame would otherwise
// keep a depth no bitmap draws.
TEST(Normalise, SubImagesOfAnAnimationNormaliseLikeTheMainImage)
{
    Loaded loaded = loadFixture(gif_load_image, "gif-three-frames.gif");
    ASSERT_EQ(loaded.code, kOk);
    // The first of the three frames is the main image, so two are left here.
    ASSERT_EQ(loaded.record.subImages.size(), 2u);
    for (SUBIMGBLOCK &block : loaded.record.subImages) {
        SCOPED_TRACE(block.number);
        EXPECT_EQ(block.bitCount, 3);  // the file's colour table has 8 entries
        const Picture before = pictureOf(block);
        ASSERT_TRUE(normaliseBody(block));
        EXPECT_EQ(block.bitCount, 4);
        EXPECT_EQ(block.rowOrder, kBottomRowFirst);
        EXPECT_EQ(comparePictures(before, pictureOf(block)), "");
    }
}

// The same widening as every other 5-5-5 reader in the suite: the five bits repeated into the low three.
TEST(Pixels, NarrowChannelsWidenByRepeatingTheirBits)
{
    struct Case {
        std::uint32_t mask;
        std::uint32_t value;
        unsigned expected;
    };
    const Case cases[] = {
        {0x7C00, 3u << 10, 24},     // 00011 -> 00011000
        {0x7C00, 16u << 10, 132},   // 10000 -> 10000100
        {0x7C00, 31u << 10, 255},
        {0x07E0, 1u << 5, 4},       // six bits: 000001 -> 00000100
        {0x0001, 1, 255},           // one bit
        {0x3FF00000, 0x3FFu << 20, 255},  // ten bits keep their top eight
        {0x3FF00000, 0x200u << 20, 128},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mask);
        // The channel is shifted down from its mask and brought to 0-255: ten bits 1000000000 keep
        // 10000000, which is 128.
        EXPECT_EQ(MaskChannel(c.mask).extract(c.value), c.expected);
    }
}

// Bit fields of 5-5-5 pixels must read exactly as the suite's 5-5-5 rule widens them, and a 16-bit body
// must store what that rule packs.
TEST(Pixels, FiveFiveFiveMasksAgreeWithTheSuitesRule)
{
    const MaskChannel red(0x7C00), green(0x03E0), blue(0x001F);
    // The loop covers bit 15 as well, which no mask includes and which must not affect the colour.
    // The counter is 32 bits wide because a 16-bit one would wrap at 0xFFFF and never end the
    // loop.
    for (std::uint32_t v = 0; v <= 0xFFFF; ++v) {
        const std::uint32_t widened = red.extract(v) << 16 | green.extract(v) << 8 | blue.extract(v);
        ASSERT_EQ(widened, zelicon::fromRgb555(std::uint16_t(v))) << v;
    }
    ImageBody body;
    ASSERT_TRUE(body.allocate(1, 1, 16));
    // The colour carries an opaque alpha, yet the stored word, read low byte first, must equal the
    // packed 0x123456 alone.
    setColour(body, 0, 0, 0xFF123456);
    EXPECT_EQ(std::uint16_t(body.row(0)[0] | body.row(0)[1] << 8), zelicon::toRgb555(0x123456));
}
