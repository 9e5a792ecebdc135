// The icon object: images from blocks, bitmaps, drawable icons and legacy records; the best image, drawing,
// transparency, rendering and .ico files (checked with icotool on Debian's own icons).
#include "IconBlocks.h"

#include "TestSupport.h"

#include "base/AtomicFile.h"
#include "core/bitmap/uBitmap.h"
#include "core/icon/uIcon.h"
#include "qvicon/PngImage.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <tuple>

using namespace zelicon;
using qvicon::Rgb;
using qvicon::test::BitmapSpec;
using qvicon::test::makeIconBlock;
using qvicon::test::makePackedBitmap;

namespace {

// Icons installed by a system package; the test that reads them skips itself when the file is
// absent.
const char *const kNsisIcons = "/usr/share/nsis/Contrib/Graphics/Icons";
// The full text LastError() gives when a legacy record cannot be read, whichever part of the
// record is at fault.
constexpr const char *kCountFailed = "The icon's image count is failed.";

// A read that fails is recorded as a test failure, but the function still returns what it has, so
// callers go on with possibly empty bytes.
Bytes readBytes(const std::string &path)
{
    Bytes out;
    std::string error;
    EXPECT_TRUE(readWholeFile(path, out, error)) << error;
    return out;
}

// The image blocks of an .ico file, read independently of the code under test.
std::vector<Bytes> icoBlocks(const Bytes &file)
{
    // An .ico file starts with three 16-bit values, then one 16-byte directory entry per image;
    // the blocks lie where the entries point.
    ByteReader in(file);
    std::uint16_t reserved = 0, type = 0, count = 0;
    in.u16le(reserved);
    in.u16le(type);
    in.u16le(count);
    std::vector<Bytes> blocks;
    for (int i = 0; i < count; ++i) {
        std::uint32_t size = 0, offset = 0;
        // The first 8 bytes of an entry hold width, height, colour count, a reserved byte, planes
        // and bit depth. The tests take these from the blocks, so just size and offset are read.
        in.skip(8);
        in.u32le(size);
        in.u32le(offset);
        ByteView block;
        // The block is read through a reader of its own, which leaves `in` at the next directory
        // entry.
        EXPECT_TRUE(in.sub(offset, size).bytes(size, block));
        // The view points into `file`, so the bytes are copied out; callers may pass a temporary,
        // as in icoBlocks(readBytes(path)).
        blocks.emplace_back(block.begin(), block.end());
    }
    // One check at the end covers the header and directory reads above, whose results are not
    // looked at one by one.
    EXPECT_FALSE(in.failed());
    return blocks;
}

// A block with its header's image-size field 0, as .ico files carry it.
Bytes withImageSizeZero(ByteView block)
{
    Bytes out(block.begin(), block.end());
    // The field lies at bytes 20 to 23: size, width and height take 4 bytes each, planes and bit
    // count 2 each, compression 4. The block must therefore be at least 24 bytes long.
    std::memset(out.data() + 20, 0, 4);
    return out;
}

// Parses the block for the pixel helpers below. A block that does not pass is recorded as a
// failure and yields a default layout, so a helper called on it goes on with default offsets and
// sizes.
qvicon::DibLayout layoutOf(ByteView block)
{
    const auto checked = qvicon::checkIconBlock(block);
    EXPECT_TRUE(checked.ok());
    return checked ? checked.value() : qvicon::DibLayout {};
}

// Gives the colour as 0xRRGGBB at any depth: the raw value is fetched first, then resolved by way
// of the layout, which holds the palette. For a 4-bit image the raw value is thus a table index,
// for 24 bits the colour itself.
Rgb colourAt(ByteView block, int x, int y)
{
    const qvicon::DibLayout layout = layoutOf(block);
    return qvicon::colourOfRaw(qvicon::rawPixel(block.data() + layout.colourOffset, layout, x, y), layout);
}

// Reads the mask, which follows the colour rows in the block; a set bit means transparent. The
// alpha byte of a 32-bit image plays no part in the answer.
bool transparentAt(ByteView block, int x, int y)
{
    const qvicon::DibLayout layout = layoutOf(block);
    return qvicon::maskBitAt(block.subspan(layout.maskOffset), layout.width, layout.height, x, y);
}

std::vector<Rgb> tableOf(ByteView block)
{
    const qvicon::DibLayout layout = layoutOf(block);
    // A table has 2 to the power of bitCount entries: 16 at 4 bits, 256 at 8. Call it for depths
    // up to 8, as deeper images have no such table.
    return {layout.palette.begin(), layout.palette.begin() + (std::ptrdiff_t(1) << layout.bitCount)};
}

// `raw` is what the depth stores: a table index at 1, 4 and 8 bits, a colour at 24. The same
// number therefore means different colours at different depths.
Bytes solidBlock(int width, int height, int bitCount, std::uint32_t raw)
{
    return makeIconBlock({.width = width, .height = height, .bitCount = bitCount, .pixel = [raw](int, int) { return raw; }});
}

// A legacy icon record: image count, per image its size and bytes, name length and name.
Bytes record(std::uint16_t count, const std::vector<Bytes> &images, std::string_view name)
{
    ByteWriter out;
    // The count is written as given, not taken from `images`, so that a test can make a record
    // that announces 31 images and carries one.
    out.u16le(count);
    for (const Bytes &image : images) {
        out.u32le(static_cast<std::uint32_t>(image.size()));
        out.bytes(image);
    }
    out.u16le(static_cast<std::uint16_t>(name.size()));
    out.bytes(asBytes(name.data(), name.size()));
    return out.take();
}

// Serves both for a wanted and for an expected image. Zeros stand for values a call is not asked
// to use.
struct Shape {
    int width, height, bitCount;
};

// The ASSERT leaves just this helper when the index has no entry; the calling test goes on, with
// the failure recorded.
void expectShape(const TQVIcon &icon, int index, Shape shape)
{
    const qvicon::IconImageEntry *entry = icon.Entry(index);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Width, shape.width);
    EXPECT_EQ(entry->Height, shape.height);
    EXPECT_EQ(entry->BitCount, shape.bitCount);
}

} // namespace


namespace {

// An image as PNG bytes, the form a PNG icon image takes.
QByteArray pngOf(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A failed encoding gives an empty array, which callers check before they use it.
    return image.save(&buffer, "PNG") ? png : QByteArray();
}

} // namespace

// Without `exact` the asked size is ignored and each side is capped by itself, so 200 × 100
// becomes 128 × 100 and the proportions change. With `exact` the asked size and depth are both
// used as they stand.
TEST(Icon, AddFromDibSizeAndDepthRules)
{
    struct Case {
        const char *what;
        Shape source;
        bool exact;
        // In the third case 99 × 99 is asked without `exact`: the image stays 16 × 16 and just the
        // bit count 4 takes effect.
        Shape asked;
        Shape expected;
    } const cases[] = {
        {"not exact caps each side at 128", {200, 100, 24}, false, {0, 0, 0}, {128, 100, 24}},
        {"not exact keeps the depth for bit count 0", {200, 100, 8}, false, {0, 0, 0}, {128, 100, 8}},
        {"not exact takes a bit count above 0", {16, 16, 24}, false, {99, 99, 4}, {16, 16, 4}},
        {"not exact below the cap keeps the size", {100, 200, 1}, false, {0, 0, 32}, {100, 128, 32}},
        {"exact converts size and depth", {16, 16, 24}, true, {48, 32, 8}, {48, 32, 8}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes dib = makePackedBitmap({.width = c.source.width, .height = c.source.height, .bitCount = c.source.bitCount});
        TQVIcon icon;
        ASSERT_TRUE(icon.AddFromDib(dib, c.exact, c.asked.width, c.asked.height, c.asked.bitCount)) << icon.LastError();
        ASSERT_EQ(icon.ImageCount(), 1);
        expectShape(icon, 0, c.expected);
        EXPECT_TRUE(icon.Modified());
    }
}

TEST(Icon, AddFromDibAtItsOwnSizeAndDepthIsNotConverted)
{
    // A 4-bit bitmap with a table of its own: a conversion would have brought in the standard table.
    std::vector<Rgb> palette(16);
    // The entries differ in one component, 0, 16 and so on up to 240, with 1 and 2 in the others,
    // so this table cannot be mistaken for the standard one.
    for (int i = 0; i < 16; ++i)
        palette[std::size_t(i)] = qvicon::rgb(unsigned(i) * 16, 1, 2);
    const BitmapSpec spec {.width = 8, .height = 4, .bitCount = 4, .palette = palette,
                           .pixel = [](int x, int y) { return std::uint32_t((x + y) % 16); }};
    TQVIcon icon;
    ASSERT_TRUE(icon.AddFromDib(makePackedBitmap(spec), true, 8, 4, 4));
    // Both helpers get the same spec, so equal bytes mean that header, table, pixels and mask came
    // through without conversion.
    const Bytes expected = makeIconBlock(spec);
    const ByteView image = icon.Image(0);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), expected.begin(), expected.end()));
}

TEST(Icon, AddFromDibFailuresKeepTheIcon)
{
    TQVIcon icon;
    // The icon starts with one image, so that the count at the end shows both that nothing was
    // added and that nothing was lost.
    ASSERT_TRUE(icon.AddImage(solidBlock(16, 16, 24, 0xFF0000)));
    const Bytes dib = makePackedBitmap({.width = 16, .height = 16, .bitCount = 24});
    EXPECT_FALSE(icon.AddFromDib(dib, true, 16, 16, 15)) << "no 15-bit images";
    EXPECT_EQ(icon.LastError(), "Unsupported colour depth");
    EXPECT_FALSE(icon.AddFromDib(dib, true, 2000, 16, 24)) << "no icon image above 1024 a side";
    EXPECT_FALSE(icon.LastError().empty());
    // A bitmap info header has 40 bytes, so 30 bytes end inside it and there is no size or depth
    // to rely on.
    EXPECT_FALSE(icon.AddFromDib(ByteView(dib).first(30), false, 0, 0, 0));
    EXPECT_FALSE(icon.LastError().empty());
    EXPECT_EQ(icon.ImageCount(), 1);
}

// The transparency step works on the image just added, not on image 0.
TEST(Icon, AddFromDibMakesTheNewImageTransparent)
{
    TQVIcon icon;
    // Solid green: were the transparency step to work on image 0, pixel (1, 2) would pick green
    // and turn this whole image transparent, which the byte comparison below would show.
    const Bytes first = solidBlock(16, 16, 24, 0x00FF00);
    ASSERT_TRUE(icon.AddImage(first));
    // The top-left 4 × 4 pixels have one colour and the rest another. Pixel (1, 2), named in the
    // call below, lies in that corner, so exactly these 16 pixels should become transparent.
    const Bytes dib = makePackedBitmap({.width = 16, .height = 16, .bitCount = 24,
                                        .pixel = [](int x, int y) { return x < 4 && y < 4 ? 0x0000FFu : 0xFF0000u; }});
    ASSERT_TRUE(icon.AddFromDib(dib, false, 0, 0, 0, true, 1, 2));
    ASSERT_EQ(icon.ImageCount(), 2);
    const ByteView zero = icon.Image(0);
    EXPECT_TRUE(std::equal(zero.begin(), zero.end(), first.begin(), first.end())) << "image 0 untouched";
    const ByteView added = icon.Image(1);
    EXPECT_TRUE(transparentAt(added, 0, 0));
    EXPECT_TRUE(transparentAt(added, 3, 3));
    // Black matters besides the mask bit: in the classic way of drawing, the colour is combined
    // with the background by XOR, and black leaves the background as it is.
    EXPECT_EQ(colourAt(added, 3, 3), 0u) << "transparent pixels turn black";
    EXPECT_FALSE(transparentAt(added, 4, 0));
    EXPECT_EQ(colourAt(added, 4, 0), 0xFF0000u);
}

// The image takes its depth from the bitmap's pixel format, except that 15-bit and device bitmaps
// give 24 bits.
TEST(Icon, AddFromBitmapDepthRules)
{
    struct Case {
        PixelFormat format;
        int expectedBits;
    } const cases[] = {
        {PixelFormat::Bits1, 1}, {PixelFormat::Bits4, 4}, {PixelFormat::Bits8, 8}, {PixelFormat::Bits15, 24},
        {PixelFormat::Bits16, 16}, {PixelFormat::Bits24, 24}, {PixelFormat::Bits32, 32}, {PixelFormat::Device, 24},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expectedBits);
        // A new bitmap for each case, because the call changes its format.
        TBitmap bitmap(20, 10, c.format);
        TQVIcon icon;
        ASSERT_TRUE(icon.AddFromBitmap(bitmap, false, 0, 0)) << icon.LastError();
        expectShape(icon, 0, {20, 10, c.expectedBits});
        // The caller must expect this even where the image keeps the bitmap's old depth. The
        // 32-bit bitmap here has no alpha in use; one that has is left alone, as
        // AlphaInUseIsKeptAndGivesTheMask checks.
        EXPECT_EQ(bitmap.pixelFormat(), PixelFormat::Bits24) << "the caller's bitmap goes to 24 bits";
    }
}

TEST(Icon, AddFromBitmapComesBackThroughTheFixedTables)
{
    // An 8-bit bitmap with a palette of its own returns with the halftone table, its colours reduced to it.
    TBitmap eight(4, 4, PixelFormat::Bits8);
    // The table is black except for entry 1, and pixel (0, 0) uses that entry. Its colour 0x123456
    // can therefore be followed into the new table, where the nearest halftone entry has to stand
    // in for it.
    std::vector<Rgb> own(256, 0x000000);
    own[1] = 0x123456;
    eight.setPalette(own);
    eight.setPixelIndex(0, 0, 1);
    TQVIcon icon;
    ASSERT_TRUE(icon.AddFromBitmap(eight, false, 0, 0));
    const auto halftone = qvicon::halftonePalette();
    EXPECT_EQ(tableOf(icon.Image(0)), std::vector<Rgb>(halftone.begin(), halftone.end()));
    EXPECT_EQ(colourAt(icon.Image(0), 0, 0), halftone[std::size_t(qvicon::nearestIndex(halftone, 0x123456))]);

    TBitmap four(4, 4, PixelFormat::Bits4);
    ASSERT_TRUE(icon.AddFromBitmap(four, false, 0, 0));
    const auto standard = qvicon::standardPalette16();
    // The second image added is index 1; the same icon collects the images of this test, so the
    // indices go up with each call.
    EXPECT_EQ(tableOf(icon.Image(1)), std::vector<Rgb>(standard.begin(), standard.end()));

    // The cap of 128 a side holds for bitmaps as it does for packed bitmaps: 200 × 100 becomes 128
    // × 100.
    TBitmap big(200, 100, PixelFormat::Bits24);
    ASSERT_TRUE(icon.AddFromBitmap(big, false, 0, 0));
    expectShape(icon, 2, {128, 100, 24});
}

namespace {

// A picture whose fourth byte is in use: alpha and colour vary from pixel to pixel (0xAARRGGBB).
std::uint32_t alphaPicture(int x, int y)
{
    // The values 127 and 128 lie on either side of the transparency limit, and 0 and 255 are the
    // ends of the range. The index shifts by 3 per row, so rows differ: pixel (1, 2) has index 7
    // and alpha 30.
    static constexpr std::uint32_t kAlphas[] = {0, 60, 127, 128, 200, 255, 255, 30};
    return (kAlphas[(x + 3 * y) % 8] << 24) | qvicon::rgb(unsigned(x) * 30, unsigned(y) * 60, 200 - unsigned(x) * 10);
}

// Fills a 32-bit bitmap straight through its scan lines, so that the alpha byte is set exactly as
// `argb` gives it.
TBitmap bitmap32(int width, int height, const std::function<std::uint32_t(int, int)> &argb)
{
    TBitmap bitmap(width, height, PixelFormat::Bits32);
    for (int y = 0; y < height; ++y) {
        const std::span<std::uint8_t> line = bitmap.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = argb(x, y);
            // Bytes go in from the lowest up, blue, green, red and alpha: 0x80112233 is stored as
            // 33 22 11 80.
            line[std::size_t(4 * x)] = std::uint8_t(p);
            line[std::size_t(4 * x + 1)] = std::uint8_t(p >> 8);
            line[std::size_t(4 * x + 2)] = std::uint8_t(p >> 16);
            line[std::size_t(4 * x + 3)] = std::uint8_t(p >> 24);
        }
    }
    return bitmap;
}

// Unlike colourAt, this returns the stored value without conversion, so for a 32-bit image the
// alpha byte can be compared too.
std::uint32_t rawAt(ByteView block, int x, int y)
{
    const qvicon::DibLayout layout = layoutOf(block);
    return qvicon::rawPixel(block.data() + layout.colourOffset, layout, x, y);
}

// The colour a depth shows for an opaque source colour: the nearest entry of its fixed table, 5-5-5, or itself.
Rgb shownAtDepth(int bitCount, Rgb colour)
{
    // A depth of 16 bits or more has no fixed table and gives an empty one, which leads to the
    // cases below.
    const auto table = qvicon::fixedPalette(bitCount);
    if (!table.empty())
        return table[std::size_t(qvicon::nearestIndex(table, colour))];
    // At 16 bits the colour goes to 5 bits per component and back, so the expected value carries
    // the same loss as the image. At 24 bits it stays as it is.
    return bitCount == 16 ? qvicon::fromRgb555(qvicon::toRgb555(colour)) : colour;
}

// The picture icotool extracts from the icon written as an .ico file (its only image): what every reader
// that goes by alpha shows.
QImage shownByIcotool(TQVIcon &icon, const test::ScratchFolder &folder)
{
    const std::string path = folder.file("shown.ico");
    EXPECT_TRUE(icon.SaveToIco(path)) << icon.LastError();
    // The icon goes through a real file and a separate program, so its alpha is judged by code
    // that shares nothing with the icon class.
    const test::ToolResult extracted = test::runTool("icotool", {"-x", "-o", folder.path(), path});
    EXPECT_EQ(extracted.exitCode, 0) << extracted.errors;
    const qvicon::IconImageEntry *entry = icon.Entry(0);
    // icotool builds the output name from the file's name, the image's number from 1, its size and
    // its depth, for example shown_1_8x8x32.png. Image 0 must exist, as its entry is read here.
    const std::string png = folder.file("shown_1_" + std::to_string(entry->Width) + "x" + std::to_string(entry->Height)
                                        + "x" + std::to_string(entry->BitCount) + ".png");
    QImage shown = QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_ARGB32);
    // Both files go, because the next case in the same folder uses the same names and could
    // otherwise read an old picture.
    std::filesystem::remove(path);
    std::filesystem::remove(png);
    return shown;
}

} // namespace

// A 32-bit bitmap whose alpha is in use keeps it in a 32-bit image, stretched with the colours, and gives
// every depth its mask (alpha below 128 is transparent; transparent pixels below 32 bits turn black).
// Bitmaps go to 32 bits by their pixel format; the other depths are asked of its packed bitmap.
TEST(Icon, AlphaInUseIsKeptAndGivesTheMask)
{
    struct Case {
        const char *what;
        bool exact;
        // This is also the size and depth asked for; in the case that is not exact it equals the
        // bitmap's own.
        Shape expected;
    } const cases[] = {
        {"not exact: its own size and depth", false, {8, 4, 32}},
        {"stretched larger at 32 bits", true, {16, 10, 32}},
        {"stretched smaller at 32 bits", true, {5, 3, 32}},
        {"24 bits at another size", true, {12, 6, 24}},
        {"16 bits", true, {8, 4, 16}},
        {"8 bits", true, {8, 4, 8}},
        {"4 bits at another size", true, {16, 8, 4}},
        {"1 bit", true, {8, 4, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TBitmap bitmap = bitmap32(8, 4, alphaPicture);
        // Taken before the call: it is the source for the depths below 32 bits and the reference
        // that shows whether the bitmap was changed.
        const Bytes dib = bitmap.toDib();
        TQVIcon icon;
        // AddFromBitmap has no depth argument, so it can make just the 32-bit images from this
        // bitmap. The others go through AddFromDib, which is told the depth.
        if (c.expected.bitCount == 32) {
            ASSERT_TRUE(icon.AddFromBitmap(bitmap, c.exact, c.expected.width, c.expected.height)) << icon.LastError();
            EXPECT_TRUE(bitmap.toDib() == dib) << "the caller's bitmap keeps its alpha";
        } else {
            ASSERT_TRUE(icon.AddFromDib(dib, c.exact, c.expected.width, c.expected.height, c.expected.bitCount)) << icon.LastError();
        }
        expectShape(icon, 0, c.expected);
        const ByteView image = icon.Image(0);
        for (int y = 0; y < c.expected.height; ++y)
            for (int x = 0; x < c.expected.width; ++x) {
                SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
                // Stretching picks one source pixel for each target pixel and blends nothing, so
                // the expected value is exact: the position in the new image is mapped back to the
                // 8 × 4 source.
                const std::uint32_t source = alphaPicture(qvicon::sourcePosition(x, 8, c.expected.width),
                                                          qvicon::sourcePosition(y, 4, c.expected.height));
                // The limit is half of the range: alpha 127 is transparent, 128 is opaque.
                const bool transparent = (source >> 24) < 128;
                EXPECT_EQ(transparentAt(image, x, y), transparent);
                if (c.expected.bitCount == 32) {
                    // At 32 bits a transparent pixel keeps colour and alpha unchanged; it is not
                    // turned black as at the lower depths.
                    EXPECT_EQ(rawAt(image, x, y), source);
                } else {
                    EXPECT_EQ(colourAt(image, x, y), transparent ? 0u : shownAtDepth(c.expected.bitCount, source & 0xFFFFFF));
                }
            }
    }
}

// Readers that go by alpha and readers that go by the mask see one shape in a 32-bit image made from
// another depth, and in one whose all-zero alpha meets a rebuilt mask; in an image whose alpha is in use,
// the transparent colour's pixels lose their alpha and the others keep theirs. Checked with icotool.
TEST(Icon, ThirtyTwoBitImagesShowOneShapeByAlphaAndByMask)
{
    ZELICON_REQUIRE_TOOL("icotool");
    // The key colour covers the top-left 3 × 3 pixels; (1, 2) is one of them.
    constexpr Rgb kKey = 0x0000FF;
    const auto inKey = [](int x, int y) { return x < 3 && y < 3; };
    // Outside the corner blue is 100, against 255 in the key colour, so no other pixel can match
    // the key and turn transparent by accident.
    const auto colour = [inKey](int x, int y) { return inKey(x, y) ? kKey : qvicon::rgb(unsigned(x) * 20, unsigned(y) * 20, 100); };
    const Bytes dib24 = makePackedBitmap({.width = 8, .height = 8, .bitCount = 24, .pixel = colour});
    // Wraps an expectation: alpha 0 in the key corner, whatever `others` says elsewhere. The
    // returned function holds copies of both, since the parameter is gone once this call ends.
    const auto keyedAlpha = [inKey](std::function<int(int, int)> others) {
        return [inKey, others](int x, int y) { return inKey(x, y) ? 0 : others(x, y); };
    };
    const auto opaque = [](int, int) { return 255; };
    const auto pictureAlpha = [](int x, int y) { return int(alphaPicture(x, y) >> 24); };

    struct Case {
        const char *what;
        // Builds image 0 of an empty icon and reports whether that worked. The functions refer to
        // locals of the test by reference, which is fine as they run before it ends.
        std::function<bool(TQVIcon &)> make;
        std::function<int(int, int)> alpha;  // wanted at each pixel of the 8 × 8 image
    } const cases[] = {
        {"made from 24 bits", [&](TQVIcon &icon) { return icon.AddFromDib(dib24, false, 0, 0, 32); }, opaque},
        {"made from 24 bits and made transparent",
         [&](TQVIcon &icon) { return icon.AddFromDib(dib24, false, 0, 0, 32, true, 1, 2); }, keyedAlpha(opaque)},
        {"made from 8 bits at another size",
         [](TQVIcon &icon) {
             // Table indices 0, 40, 80 and 120 across the row. A table colour has no alpha, so the
             // new 32-bit image has to be filled with 255.
             return icon.AddFromDib(makePackedBitmap({.width = 4, .height = 4, .bitCount = 8, .pixel = [](int x, int) { return std::uint32_t(x * 40); }}),
                                    true, 8, 8, 32);
         },
         opaque},
        {"from a 32-bit bitmap whose alpha is all 255",
         [&](TQVIcon &icon) {
             // An alpha of 255 everywhere says nothing about shape and does not count as in use.
             // The bitmap takes the ordinary way through 24 bits, yet the image still has 32.
             TBitmap bitmap = bitmap32(8, 8, [&](int x, int y) { return 0xFF000000 | colour(x, y); });
             // The result is kept until the bitmap's format has been checked, since that check
             // makes sense just after the call.
             const bool added = icon.AddFromBitmap(bitmap, false, 0, 0, true, 1, 2);
             EXPECT_EQ(bitmap.pixelFormat(), PixelFormat::Bits24) << "its depth path, as for any other bitmap";
             return added;
         },
         keyedAlpha(opaque)},
        {"from a 32-bit bitmap whose alpha is all 0",
         [&](TQVIcon &icon) {
             // `colour` leaves the top byte 0. Taken literally the picture would be invisible to
             // readers that go by alpha, so it has to come out opaque instead.
             TBitmap bitmap = bitmap32(8, 8, colour);
             return icon.AddFromBitmap(bitmap, false, 0, 0);
         },
         opaque},
        {"read with alpha all 0, then made transparent",
         [&](TQVIcon &icon) {
             // Adding a block does not repair its alpha; the change comes with
             // SetTransparentPixel, which writes the mask anew and fills in an alpha that agrees
             // with it.
             const Bytes block = makeIconBlock({.width = 8, .height = 8, .bitCount = 32, .pixel = colour});
             EXPECT_TRUE(icon.AddImage(block));
             EXPECT_EQ(Bytes(icon.Image(0).begin(), icon.Image(0).end()), block) << "an image read keeps its bytes";
             return icon.SetTransparentPixel(0, QPoint(1, 2));
         },
         keyedAlpha(opaque)},
        {"read with alpha in use, then made transparent",
         [&](TQVIcon &icon) {
             // The key corner starts fully opaque, while the mask marks the whole image as
             // transparent. Alpha and mask thus disagree at first, and the call must both clear
             // the corner's alpha and rebuild the mask from the alpha.
             const Bytes block = makeIconBlock({.width = 8, .height = 8, .bitCount = 32,
                                                .pixel = [&](int x, int y) { return inKey(x, y) ? 0xFF000000 | kKey : alphaPicture(x, y); },
                                                .mask = [](int, int) { return true; }});
             EXPECT_TRUE(icon.AddImage(block));
             EXPECT_EQ(Bytes(icon.Image(0).begin(), icon.Image(0).end()), block) << "an image read keeps its bytes";
             return icon.SetTransparentPixel(0, QPoint(1, 2));
         },
         keyedAlpha(pictureAlpha)},
    };
    test::ScratchFolder folder;
    // The cases run one after the other in one folder; shownByIcotool removes its files between
    // them.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TQVIcon icon;
        ASSERT_TRUE(c.make(icon)) << icon.LastError();
        expectShape(icon, 0, {8, 8, 32});
        const QImage shown = shownByIcotool(icon, folder);
        ASSERT_EQ(shown.size(), QSize(8, 8));
        const ByteView image = icon.Image(0);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
                const int alpha = c.alpha(x, y);
                EXPECT_EQ(qAlpha(shown.pixel(x, y)), alpha) << "by alpha";
                // The mask has one bit where alpha has 256 steps, so the two agree when the bit is
                // set exactly for alpha below 128.
                EXPECT_EQ(transparentAt(image, x, y), alpha < 128) << "by mask";
                // At alpha 0 the pixel shows no colour, so there just the alpha and the mask are
                // checked.
                if (alpha > 0) {
                    EXPECT_EQ(shown.pixel(x, y) & 0xFFFFFF, colourAt(image, x, y));
                }
            }
    }
}

// FindImage and Draw choose separately and can differ, so both answers are in the table. Size is
// judged by area: for 20 × 20 wanted, both 16 × 16 images differ by 144 and the 24 × 24 one by
// 176, and the earlier of the equal two wins.
TEST(Icon, FindImageAgainstTheLibrarysChoice)
{
    struct Case {
        const char *what;
        std::vector<Shape> images;
        Shape wanted;
        // FindImage has a limit on the difference in area. From 16 × 16, an image of 256 a side
        // differs by 65280 and is still found, while 512 a side differs by 261888 and is not;
        // image 0 is then the answer.
        int expected;          // FindImage
        std::size_t library;   // what the library draws
    } const cases[] = {
        {"nearest area", {{16, 16, 1}, {32, 32, 1}}, {48, 48, 32}, 1, 1},
        {"a 256 image is within reach", {{768, 768, 1}, {256, 256, 1}}, {16, 16, 32}, 1, 1},
        {"768 and 512 are both out of reach: image 0", {{768, 768, 1}, {512, 512, 1}}, {16, 16, 32}, 0, 1},
        {"the deepest of the wanted size", {{32, 32, 4}, {32, 32, 8}, {32, 32, 4}}, {32, 32, 32}, 1, 1},
        {"an exact match after a deeper image", {{32, 32, 8}, {32, 32, 4}}, {32, 32, 4}, 1, 1},
        {"equal differences: the earlier", {{16, 16, 1}, {24, 24, 1}, {16, 16, 4}}, {20, 20, 1}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TQVIcon icon;
        for (const Shape &s : c.images)
            ASSERT_TRUE(icon.AddImage(makeIconBlock({.width = s.width, .height = s.height, .bitCount = s.bitCount})));
        EXPECT_EQ(icon.FindImage(c.wanted.width, c.wanted.height, c.wanted.bitCount), c.expected);
        // Draw takes these as the wanted values and overwrites them with those of the image it
        // drew, which is how the library's choice can be seen. They are copied first so that the
        // case stays as it is.
        int w = c.wanted.width, h = c.wanted.height, bits = c.wanted.bitCount;
        QImage canvas(8, 8, QImage::Format_RGB32);
        QPainter painter(&canvas);
        icon.Draw(painter, canvas.rect(), w, h, bits);
        const Shape drawn = c.images[c.library];
        EXPECT_EQ(w, drawn.width);
        EXPECT_EQ(h, drawn.height);
        EXPECT_EQ(bits, drawn.bitCount);
    }
    // 0 is also the answer for an icon without images, so callers cannot take it as proof that
    // image 0 exists.
    EXPECT_EQ(TQVIcon().FindImage(16, 16, 4), 0);
}

// An index outside the icon fails with a message and changes nothing.
TEST(Icon, IndexOutsideTheImagesFails)
{
    TQVIcon empty;
    const std::string file = test::ScratchFolder().file("none.ico");
    struct Case {
        const char *what;
        std::function<bool(TQVIcon &)> call;
    } const cases[] = {
        {"delete from an empty icon", [](TQVIcon &i) { return i.DeleteImage(0); }},
        {"delete at -1", [](TQVIcon &i) { return i.DeleteImage(-1); }},
        {"transparency of a missing image", [](TQVIcon &i) { return i.SetTransparentPixel(3, QPoint(0, 0)); }},
        {"render a missing image", [](TQVIcon &i) { return i.AddRenderedImage(1, 16, 16, 8); }},
        {"save image 0 of an icon without images", [&](TQVIcon &i) { return i.SaveImageToIco(file, 16, 16); }},
        {"single save of an icon without images", [&](TQVIcon &i) { return i.SaveToIco(file, true, 16, 16); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TQVIcon icon;
        // The word "missing" in a case's name decides its setup: such an icon gets one image, and
        // the index asked for lies beyond it. Renaming a case can therefore change what it tests.
        if (std::string_view(c.what).find("missing") != std::string_view::npos) {
            ASSERT_TRUE(icon.AddImage(solidBlock(16, 16, 4, 1)));
        }
        // A copy, not a view, so that a change to the icon's bytes would show. For an icon without
        // images it is empty.
        const Bytes before(icon.Image(0).begin(), icon.Image(0).end());
        // Adding the image has set the flag; cleared here, it must stay clear through the failing
        // call.
        icon.SetModified(false);
        EXPECT_FALSE(c.call(icon));
        EXPECT_FALSE(icon.LastError().empty());
        EXPECT_FALSE(icon.Modified());
        EXPECT_TRUE(std::equal(before.begin(), before.end(), icon.Image(0).begin(), icon.Image(0).end()));
    }
    // The queries are milder than the calls above: an index outside the icon gives an empty view,
    // size 0 or a null entry.
    EXPECT_TRUE(empty.Image(0).empty());
    EXPECT_TRUE(empty.Image(-1).empty());
    EXPECT_EQ(empty.ImageSize(0), 0u);
    EXPECT_EQ(empty.Entry(0), nullptr);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(Icon, BlocksAreCopiedAndDeletionKeepsOrder)
{
    TQVIcon icon;
    // An empty block counts as success and sets the modified flag, although the count stays 0.
    EXPECT_TRUE(icon.AddImage({})) << "an empty block appends nothing";
    EXPECT_EQ(icon.ImageCount(), 0);
    EXPECT_TRUE(icon.Modified());

    // Three sizes and three colours, so that each image can be recognised after others have been
    // deleted.
    Bytes a = solidBlock(16, 16, 24, 0x0000AA), b = solidBlock(32, 32, 24, 0x0000BB), c = solidBlock(48, 48, 24, 0x0000CC);
    // Three bytes are too few for any header. AddImage does not refuse them; the entry is marked
    // invalid instead, and still takes up an index.
    const Bytes broken = {std::byte {1}, std::byte {2}, std::byte {3}};
    for (const Bytes *block : std::initializer_list<const Bytes *> {&a, &b, &broken, &c})
        ASSERT_TRUE(icon.AddImage(*block));
    a.assign(a.size(), std::byte {0});  // the icon holds its own copies
    EXPECT_EQ(colourAt(icon.Image(0), 0, 0), 0x0000AAu);
    EXPECT_EQ(icon.Entry(2)->Kind, qvicon::BlockKind::Invalid) << "a broken block is kept as it is";
    EXPECT_EQ(icon.ImageSize(2), 3u);

    for (int i = 0; i < 20; ++i)  // the entries stay valid while the icon grows
        ASSERT_TRUE(icon.AddImage(solidBlock(16, 16, 1, 1)));
    // Index 1 twice: the first call removes b, the broken block moves down into its place, and the
    // second call removes that. Of 24 images 22 are left, with c now at index 1.
    ASSERT_TRUE(icon.DeleteImage(1));
    ASSERT_TRUE(icon.DeleteImage(1));
    ASSERT_EQ(icon.ImageCount(), 22);
    expectShape(icon, 0, {16, 16, 24});
    expectShape(icon, 1, {48, 48, 24});
    // After the deletions the entry must still point at the bytes of its own image, not at those
    // of a neighbour.
    EXPECT_EQ(icon.Entry(1)->ImageBits, icon.Image(1).data());
    EXPECT_EQ(colourAt(icon.Image(1), 47, 47), 0x0000CCu);
}

TEST(Icon, NamesAreCutToTheLimitOnACharacterBoundary)
{
    TQVIcon icon;
    // The limit is 255 bytes, which would split the last character in two. It is dropped whole, so
    // 254 bytes are left.
    icon.SetName(std::string(254, 'a') + "\xC3\xA9");  // 256 bytes, the last character two bytes long
    EXPECT_EQ(icon.Name(), std::string(254, 'a'));
    EXPECT_TRUE(icon.Modified());
    icon.SetName("Short");
    EXPECT_EQ(icon.Name(), "Short");
}

// A copy shares its image bytes with the original, and an image gets bytes of its own when it is
// changed. The data pointers show this for each image by itself.
TEST(Icon, AssignAndSameAs)
{
    TQVIcon a;
    a.SetName("Arrow");
    ASSERT_TRUE(a.AddImage(solidBlock(16, 16, 8, 3)));
    ASSERT_TRUE(a.AddImage(solidBlock(32, 32, 8, 4)));
    TQVIcon b;
    b.Assign(a);
    EXPECT_EQ(b.Name(), "Arrow");
    EXPECT_TRUE(b.SameAs(a));
    EXPECT_TRUE(b.Modified());
    EXPECT_EQ(b.Image(0).data(), a.Image(0).data()) << "the copy shares the blocks until one of them changes";

    // Image 0 of the copy has one colour, so the change reaches all its pixels; the original must
    // not see it.
    ASSERT_TRUE(b.SetTransparentPixel(0, QPoint(0, 0)));
    EXPECT_FALSE(b.SameAs(a)) << "one changed byte";
    EXPECT_FALSE(transparentAt(a.Image(0), 0, 0)) << "the copy is independent";
    EXPECT_NE(b.Image(0).data(), a.Image(0).data()) << "the changed image has bytes of its own";
    EXPECT_EQ(b.Image(1).data(), a.Image(1).data()) << "the other is still shared";

    // Here the first image is equal and just the count differs. Both directions are checked, as a
    // comparison that walked one icon's images alone could miss the extra one.
    TQVIcon fewer;
    fewer.Assign(a);
    fewer.DeleteImage(1);
    EXPECT_FALSE(fewer.SameAs(a));
    EXPECT_FALSE(a.SameAs(fewer));

    // An assignment that cleared its target before copying would lose both images here.
    a.Assign(a);
    EXPECT_EQ(a.ImageCount(), 2) << "assigning an icon to itself keeps it";
}

TEST(Icon, LoadFromStreamReadsOneRecord)
{
    const Bytes one = solidBlock(16, 16, 4, 2), two = solidBlock(32, 32, 8, 5);
    // The length 9 is given because a plain literal would end at the zero byte. The record thus
    // carries all nine bytes, of which the name keeps the first four.
    const Bytes data = record(2, {one, two}, std::string("Disk\0junk", 9));
    ByteReader in(data);
    TQVIcon icon;
    // An image from before, which must not be left in front of the two from the record.
    ASSERT_TRUE(icon.AddImage(one));
    ASSERT_TRUE(icon.LoadFromStream(in)) << icon.LastError();
    // The bytes after the name's zero are consumed as well, so that a following record would start
    // at the right place.
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(icon.ImageCount(), 2) << "what the icon held before is replaced";
    EXPECT_EQ(icon.Name(), "Disk") << "the name ends at its first zero byte";
    EXPECT_TRUE(std::equal(two.begin(), two.end(), icon.Image(1).begin(), icon.Image(1).end()));

    struct Case {
        const char *what;
        std::string name;
        // The legacy name is in Windows-1252 and comes out as UTF-8, so a single byte E9 becomes
        // the two bytes C3 A9.
        std::string expected;
    } const names[] = {
        {"empty", "", ""},
        {"Windows-1252", "Caf\xE9", "Caf\xC3\xA9"},
        {"longer than 255 bytes", std::string(300, 'n'), std::string(255, 'n')},
    };
    // The same icon is loaded again and again; this works because a load replaces the name and
    // images.
    for (const Case &c : names) {
        SCOPED_TRACE(c.what);
        const Bytes bytes = record(1, {one}, c.name);
        ByteReader reader(bytes);
        ASSERT_TRUE(icon.LoadFromStream(reader));
        EXPECT_EQ(icon.Name(), c.expected);
    }
}

// Records outside the limits or cut short fail with the record's text; no partial block is appended.
TEST(Icon, LoadFromStreamLimitsAndShortRecords)
{
    const Bytes image = solidBlock(16, 16, 4, 2);
    const Bytes complete = record(2, {image, image}, "Name");
    // The image count takes 2 bytes and the first image's size 4, then come its bytes. The cuts
    // below are measured from here: 2 more bytes end inside the next size, 4 + 100 more inside the
    // next image.
    const std::size_t firstImageEnd = 2 + 4 + image.size();
    struct Case {
        const char *what;
        Bytes data;
        // Images read whole before the fault stay in the icon. Cutting 2 bytes off the end hits
        // the four-byte name, cutting 6 takes the name and its length, and both cases keep 2
        // images.
        int imagesKept;
    } const cases[] = {
        {"no images", record(0, {}, "x"), 0},
        {"31 images", record(31, {image}, "x"), 0},
        {"an image of 100001 bytes", record(2, {image, Bytes(100001)}, "x"), 1},
        {"no image count", Bytes(1), 0},
        {"cut inside the second image's size", Bytes(complete.begin(), complete.begin() + std::ptrdiff_t(firstImageEnd + 2)), 1},
        {"cut inside the second image", Bytes(complete.begin(), complete.begin() + std::ptrdiff_t(firstImageEnd + 4 + 100)), 1},
        {"cut inside the name", Bytes(complete.begin(), complete.end() - 2), 2},
        {"no name length", Bytes(complete.begin(), complete.end() - 6), 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ByteReader in(c.data);
        TQVIcon icon;
        icon.SetName("Old");
        // The old image differs from those in the record. It is gone even when the load fails, so
        // a failed load does not leave the icon as it was.
        ASSERT_TRUE(icon.AddImage(solidBlock(48, 48, 8, 1)));
        EXPECT_FALSE(icon.LoadFromStream(in));
        EXPECT_EQ(icon.LastError(), kCountFailed);
        ASSERT_EQ(icon.ImageCount(), c.imagesKept);
        // What is kept must be the record's images, whole and unchanged, and not the old one.
        for (int i = 0; i < icon.ImageCount(); ++i)
            EXPECT_TRUE(std::equal(image.begin(), image.end(), icon.Image(i).begin(), icon.Image(i).end()));
    }
    // An image of exactly 100000 bytes is allowed (and kept although it is no valid image).
    const Bytes largest = record(1, {Bytes(100000, std::byte {7})}, "Big");
    ByteReader in(largest);
    TQVIcon icon;
    EXPECT_TRUE(icon.LoadFromStream(in));
    EXPECT_EQ(icon.ImageSize(0), 100000u);
}

TEST(Icon, SizeAndDepthQueries)
{
    // One image is enough to make the answer true: 32 × 16 does so next to a standard 16 × 16. Not
    // square, 20 and 256 a side all count as non-standard, while an icon without images has none.
    struct Case {
        std::vector<Shape> images;
        bool nonStandard;
    } const cases[] = {
        {{{16, 16, 4}, {32, 32, 8}, {48, 48, 32}}, false},
        {{{24, 24, 4}, {80, 80, 8}, {96, 96, 32}, {128, 128, 1}, {64, 64, 24}}, false},
        {{{16, 16, 4}, {32, 16, 8}}, true},
        {{{20, 20, 4}}, true},
        {{{256, 256, 1}}, true},
        {{{272, 272, 1}}, true},  // the whole width counts: 272 is no standard size though its low byte is 16
        {{}, false},
    };
    for (const Case &c : cases) {
        TQVIcon icon;
        for (const Shape &s : c.images)
            ASSERT_TRUE(icon.AddImage(makeIconBlock({.width = s.width, .height = s.height, .bitCount = s.bitCount})));
        EXPECT_EQ(icon.HasNonStandardSize(), c.nonStandard) << c.images.size();
    }
    TQVIcon icon;
    // An image that is not square shows a swap of width and height. It also has a doubled header
    // height, since colours and mask are stacked: 2 × 16 is 32, which must not pass for a 32 × 32
    // image.
    ASSERT_TRUE(icon.AddImage(makeIconBlock({.width = 32, .height = 16, .bitCount = 8})));
    EXPECT_TRUE(icon.HasImageSize(32, 16));
    EXPECT_FALSE(icon.HasImageSize(16, 32));
    EXPECT_FALSE(icon.HasImageSize(32, 32)) << "the header height is twice the image's";
    EXPECT_TRUE(icon.HasBitCount(8));
    EXPECT_FALSE(icon.HasBitCount(4));
}

TEST(Icon, ColourDepthNames)
{
    // The depths an icon image can have here get a name; 15 is answered like any unknown number.
    const std::pair<int, const char *> cases[] = {
        {1, "Monochrome"}, {4, "16 colors"}, {8, "256 colors"}, {16, "16 bits colors"},
        {24, "True Color"}, {32, "Windows XP"}, {15, "Unknown"}, {0, "Unknown"},
    };
    for (const auto &[bits, name] : cases)
        EXPECT_EQ(ColorDepthName(bits), name) << bits;
}

TEST(Icon, DrawPaintsTheChosenImageAndFollowsChanges)
{
    TQVIcon icon;
    ASSERT_TRUE(icon.AddImage(solidBlock(16, 16, 24, 0x0000FF)));
    ASSERT_TRUE(icon.AddImage(solidBlock(32, 32, 24, 0xFF0000)));

    // Draws the icon as it is at the moment of the call, with the wanted size as the test's handle
    // on which image is chosen.
    const auto drawn = [&icon](int wanted) {
        QImage canvas(32, 32, QImage::Format_RGB32);
        // Neither image is green, so a green pixel afterwards means that nothing was painted
        // there.
        canvas.fill(0xFF00FF00);
        QPainter painter(&canvas);
        // Local copies, because Draw writes the chosen image's values back into them.
        int w = wanted, h = wanted, bits = 24;
        icon.Draw(painter, canvas.rect(), w, h, bits);
        // Painting has to be finished before the canvas is handed back.
        painter.end();
        return canvas;
    };
    EXPECT_EQ(drawn(16).pixel(31, 31), 0xFF0000FFu) << "the 16 × 16 image stretched over the rectangle";
    EXPECT_EQ(drawn(32).pixel(0, 0), 0xFFFF0000u);
    // Just the difference counts: whoever caches a picture of the icon can compare this number to
    // see that it is out of date.
    const std::uint64_t stamp = icon.ChangeCount();
    // The 32 × 32 image has one colour, so picking any pixel makes the whole image transparent and
    // drawing it leaves the green canvas.
    ASSERT_TRUE(icon.SetTransparentPixel(1, QPoint(5, 5)));
    EXPECT_NE(icon.ChangeCount(), stamp);
    EXPECT_EQ(drawn(32).pixel(0, 0), 0xFF00FF00u) << "the new mask is drawn, not the cached picture";

    // With the blue image gone, a request for 16 falls to the remaining, fully transparent one.
    // Blue here would mean that a picture of the deleted image was still in use.
    ASSERT_TRUE(icon.DeleteImage(0));
    EXPECT_EQ(drawn(16).pixel(0, 0), 0xFF00FF00u);

    TQVIcon none;
    QImage canvas(4, 4, QImage::Format_RGB32);
    QPainter painter(&canvas);
    // Values no image has, so that any write by Draw would be noticed.
    int w = 7, h = 8, bits = 9;
    none.Draw(painter, canvas.rect(), w, h, bits);
    EXPECT_EQ(std::tie(w, h, bits), std::make_tuple(7, 8, 9)) << "no image: values unchanged";
}

TEST(Icon, TransparencyOfAPngImageWorksOnTheIconsOwnBitmap)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(0xFF112233);
    // One pixel has a colour of its own, so choosing it must make that pixel transparent and leave
    // its neighbour opaque.
    image.setPixel(0, 0, 0xFFAABBCC);
    const QByteArray png = pngOf(image);
    ASSERT_FALSE(png.isEmpty());
    TQVIcon icon;
    ASSERT_TRUE(icon.AddImage(asBytes(png.constData(), std::size_t(png.size()))));
    ASSERT_EQ(icon.Entry(0)->Kind, qvicon::BlockKind::Png);

    // PNG bytes have no mask that could be edited, so the image is turned into a 32-bit bitmap
    // block, and this replaces the PNG in the icon.
    ASSERT_TRUE(icon.SetTransparentPixel(0, QPoint(0, 0))) << icon.LastError();
    const qvicon::IconImageEntry *entry = icon.Entry(0);
    EXPECT_EQ(entry->Kind, qvicon::BlockKind::Bitmap);
    EXPECT_EQ(entry->BitCount, 32);
    EXPECT_FALSE(entry->OwnedBits) << "the icon owns the new block";
    // The entry must point into the icon's new block, or a copy of the icon would not carry what
    // the entry describes.
    EXPECT_EQ(entry->ImageBits, icon.Image(0).data());
    EXPECT_TRUE(transparentAt(icon.Image(0), 0, 0));
    EXPECT_FALSE(transparentAt(icon.Image(0), 1, 0));

    TQVIcon copy;
    copy.Assign(icon);
    EXPECT_TRUE(copy.SameAs(icon));
}

TEST(Icon, IconHandleImagesHaveFourBitsAndTheMask)
{
    // The left half is a colour the standard table has, the right half one it lacks. The single
    // mask bit is at the last pixel, where a mask read upside down or mirrored would not find it.
    const Bytes block = makeIconBlock({.width = 16, .height = 8, .bitCount = 24,
                                       .pixel = [](int x, int) { return x < 8 ? 0xFF0000u : 0x123456u; },
                                       .mask = [](int x, int y) { return x == 15 && y == 7; }});
    const auto drawable = qvicon::DrawableIcon::fromBlock(block);
    ASSERT_TRUE(drawable);
    TQVIcon icon;
    ASSERT_TRUE(icon.AddFromIconHandle(drawable.get()));
    const ByteView image = icon.Image(0);
    expectShape(icon, 0, {16, 8, 4});
    const qvicon::DibLayout layout = layoutOf(image);
    // Both header fields are filled in here rather than left 0: 16 table entries and, with 16
    // pixels at 4 bits making a row of 8 bytes, an image size of 64.
    EXPECT_EQ(layout.header.colorsUsed, 16u);
    EXPECT_EQ(layout.header.imageSize, layout.rowBytes * 8);
    const auto standard = qvicon::standardPalette16();
    EXPECT_EQ(tableOf(image), std::vector<Rgb>(standard.begin(), standard.end()));
    EXPECT_EQ(colourAt(image, 0, 0), 0xFF0000u);
    EXPECT_EQ(colourAt(image, 9, 0), standard[std::size_t(qvicon::nearestIndex(standard, 0x123456))]);
    EXPECT_TRUE(transparentAt(image, 15, 7));
    EXPECT_FALSE(transparentAt(image, 14, 7));
    // The block ends with the mask: 16 bits per row, padded to 4 bytes, make 32 bytes for 8 rows,
    // and nothing follows.
    EXPECT_EQ(image.size(), layout.maskOffset + layout.maskRowBytes * 8);

    // Without a drawable icon the call fails, and the writer gets no bytes, so no half-written
    // image can be left in it.
    EXPECT_FALSE(icon.AddFromIconHandle(nullptr));
    ByteWriter out;
    EXPECT_FALSE(TQVIcon::IconHandleToImage(out, nullptr));
    EXPECT_EQ(out.size(), 0u);
}

TEST(Icon, RenderedImages)
{
    TQVIcon icon;
    // Left half red, right half blue, and one transparent pixel at the top left, so the rendered
    // picture can be checked at three points.
    ASSERT_TRUE(icon.AddImage(makeIconBlock({.width = 16, .height = 16, .bitCount = 24,
                                             .pixel = [](int x, int y) { return x + y == 0 ? 0u : x < 8 ? 0xFF0000u : 0x0000FFu; },
                                             .mask = [](int x, int y) { return x == 0 && y == 0; }})));
    struct Case {
        Shape asked;
        Shape expected;
    } const cases[] = {
        {{32, 32, 8}, {32, 32, 8}},
        {{48, 24, 4}, {48, 24, 4}},
        {{20, 20, 15}, {20, 20, 24}},  // no such depth: the drawing's own
        {{200, 150, 32}, {128, 128, 32}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.asked.width);
        // The source is image 0 each time; the rendered image goes to the end, so earlier results
        // do not feed into later ones.
        ASSERT_TRUE(icon.AddRenderedImage(0, c.asked.width, c.asked.height, c.asked.bitCount)) << icon.LastError();
        const int added = icon.ImageCount() - 1;
        expectShape(icon, added, c.expected);
        // The checked points follow the size: the last pixel lies in the blue half, and a quarter
        // of the width lies in the red half. For 32 × 32, x = 8 comes from column 4 of the source.
        EXPECT_EQ(colourAt(icon.Image(added), c.expected.width - 1, c.expected.height - 1), 0x0000FFu);
        EXPECT_EQ(colourAt(icon.Image(added), c.expected.width / 4, 1), 0xFF0000u);
        // Rendering draws onto white and stores the result as an opaque picture, so transparency
        // is lost and shows as white.
        EXPECT_EQ(colourAt(icon.Image(added), 0, 0), 0xFFFFFFu) << "a transparent pixel shows the white bitmap";
        EXPECT_FALSE(transparentAt(icon.Image(added), 0, 0));
    }
}

TEST(Icon, SaveImageToIcoAtTheImagesOwnSizeWritesTheBlock)
{
    const std::string path = std::string(kNsisIcons) + "/modern-install.ico";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "nsis-common's icons are not installed (scripts/setup-debian.sh)";
    TQVIcon icon;
    const Bytes file = readBytes(path);
    for (const Bytes &block : icoBlocks(file))
        ASSERT_TRUE(icon.AddImage(block));
    ASSERT_EQ(icon.ImageCount(), 7);
    test::ScratchFolder folder;
    const struct {
        // The index names the image expected for that size, which shows the choice among the seven
        // by its bytes and not just by its size.
        int width, height, index;
    } cases[] = {{16, 16, 5}, {32, 32, 6}, {48, 48, 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        const std::string path = folder.file("one.ico");
        // The asked size is that of an image in the icon, so its block is written without
        // stretching. The file is written over in each round.
        ASSERT_TRUE(icon.SaveImageToIco(path, c.width, c.height)) << icon.LastError();
        const std::vector<Bytes> written = icoBlocks(readBytes(path));
        ASSERT_EQ(written.size(), 1u);
        // The block differs from the one in the icon in the header's image size at most, which
        // goes into the file as 0.
        EXPECT_EQ(written[0], withImageSizeZero(icon.Image(c.index)));
    }
    // The whole icon: every image, in order.
    const std::string all = folder.file("all.ico");
    ASSERT_TRUE(icon.SaveToIco(all));
    const std::vector<Bytes> written = icoBlocks(readBytes(all));
    ASSERT_EQ(written.size(), 7u);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(written[std::size_t(i)], withImageSizeZero(icon.Image(i)));
    // The folder "missing" does not exist, so the file cannot be opened, and the error text says
    // so.
    EXPECT_FALSE(icon.SaveToIco(folder.file("missing/x.ico")));
    EXPECT_EQ(icon.LastError(), "Error Opening File for Writing");
}

TEST(Icon, SaveImageToIcoAtAnotherSizeStretchesColoursAndMask)
{
    ZELICON_REQUIRE_TOOL("icotool");
    struct Case {
        int bitCount;
        // Table indices at 1, 4 and 8 bits, and the colour itself above that. At 32 bits the top
        // byte is the alpha, set to 255 so that the pixel is opaque.
        std::uint32_t raw;  // the opaque colour, as the depth stores it
        QRgb shown;
    } const cases[] = {
        {1, 1, 0xFFFFFFFF}, {4, 9, 0xFFFF0000}, {8, 250, 0xFF00FF00}, {24, 0x0000FF, 0xFF0000FF}, {32, 0xFF808000, 0xFF808000},
    };
    test::ScratchFolder folder;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bitCount);
        TQVIcon icon;
        const std::uint32_t raw = c.raw;
        // The masked corner has the raw value 0, so that colours and mask change at the same edge
        // and must stay together when stretched.
        ASSERT_TRUE(icon.AddImage(makeIconBlock({.width = 32, .height = 32, .bitCount = c.bitCount,
                                                 .pixel = [raw](int x, int y) { return x < 4 && y < 4 ? 0u : raw; },
                                                 .mask = [](int x, int y) { return x < 4 && y < 4; }})));
        const std::string path = folder.file("stretched.ico");
        // The factors differ, 1.5 across and 1.25 down, so a mix-up of the two sides would move
        // the edge.
        ASSERT_TRUE(icon.SaveImageToIco(path, 48, 40)) << icon.LastError();
        const test::ToolResult listed = test::runTool("icotool", {"-l", path});
        ASSERT_EQ(listed.exitCode, 0) << listed.errors;
        // The depth in the listing has to be the source image's: stretching must not turn a 1-bit
        // image into a deeper one.
        EXPECT_NE(listed.output.find("--width=48 --height=40 --bit-depth=" + std::to_string(c.bitCount)), std::string::npos)
            << listed.output;

        const test::ToolResult extracted = test::runTool("icotool", {"-x", "-o", folder.path(), path});
        ASSERT_EQ(extracted.exitCode, 0) << extracted.errors;
        // The name carries the depth, for example stretched_1_48x40x24.png, so the pictures of the
        // different cases do not collide.
        const QImage png(QString::fromStdString(folder.file("stretched_1_48x40x" + std::to_string(c.bitCount) + ".png")));
        ASSERT_FALSE(png.isNull());
        const QImage argb = png.convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(qAlpha(argb.pixel(0, 0)), 0) << "the transparent corner stays transparent";
        EXPECT_EQ(qAlpha(argb.pixel(5, 4)), 0) << "4 of 32 pixels become 6 of 48 and 5 of 40";
        // The first pixel past the corner in both directions; together with (5, 4) it pins the
        // edge to the exact pixel.
        EXPECT_EQ(argb.pixel(6, 5), c.shown);
        EXPECT_EQ(argb.pixel(47, 39), c.shown);
        std::filesystem::remove(path);
    }
}

TEST(Icon, SaveImageToIcoStretchesAPngImageAsItsBitmap)
{
    ZELICON_REQUIRE_TOOL("icotool");
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(0xFF2040C0);
    // A single transparent pixel at the top left; at double size it should cover 2 × 2 pixels.
    image.setPixel(0, 0, 0x00000000);
    const QByteArray png = pngOf(image);
    ASSERT_FALSE(png.isEmpty());
    TQVIcon icon;
    ASSERT_TRUE(icon.AddImage(asBytes(png.constData(), std::size_t(png.size()))));

    test::ScratchFolder folder;
    const std::string own = folder.file("own.ico");
    // At its own size a PNG image is not decoded. The comparison below uses the plain bytes, as a
    // PNG has no image-size field to set to 0.
    ASSERT_TRUE(icon.SaveImageToIco(own, 8, 8));
    EXPECT_EQ(icoBlocks(readBytes(own)).at(0), Bytes(icon.Image(0).begin(), icon.Image(0).end())) << "written back unchanged";

    const std::string path = folder.file("png.ico");
    // Another size needs pixels to stretch, so the PNG is decoded and the file gets a 32-bit
    // image.
    ASSERT_TRUE(icon.SaveImageToIco(path, 16, 16)) << icon.LastError();
    const test::ToolResult listed = test::runTool("icotool", {"-l", path});
    EXPECT_NE(listed.output.find("--width=16 --height=16 --bit-depth=32"), std::string::npos) << listed.output << listed.errors;
    ASSERT_EQ(test::runTool("icotool", {"-x", "-o", folder.path(), path}).exitCode, 0);
    const QImage out = QImage(QString::fromStdString(folder.file("png_1_16x16x32.png"))).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(out.isNull());
    // (1, 1) is the last pixel that comes from the transparent corner and (2, 2) the first that
    // comes from its opaque neighbour.
    EXPECT_EQ(qAlpha(out.pixel(1, 1)), 0);
    EXPECT_EQ(out.pixel(2, 2), 0xFF2040C0u);
    // The decoding serves the file alone. SetTransparentPixel, by contrast, replaces the PNG in
    // the icon for good.
    EXPECT_EQ(icon.Entry(0)->Kind, qvicon::BlockKind::Png) << "the icon keeps its PNG image";
}
