// The image list, the choice of the best image, icon blocks from bitmaps, mask rebuilding, the failure text.
#include "IconBlocks.h"

#include "TestSupport.h"

#include "qvicon/LastError.h"
#include "qvicon/PngImage.h"
#include "qvicon/QVIcon.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <thread>

using namespace qvicon;
using qvicon::test::BitmapSpec;
using qvicon::test::makeBmpFile;
using qvicon::test::makeIconBlock;
using qvicon::test::makePackedBitmap;

namespace {

struct Image {
    int width, height, bitCount;
};

// Keeps the blocks alive as long as the list refers to them.
struct TestList {
    // Adding at the end of a deque leaves the existing elements where they are, so the pointers
    // stored in the list's entries stay good as more blocks come in.
    std::deque<Bytes> blocks;
    IconImageList list;
    void add(Bytes block)
    {
        blocks.push_back(std::move(block));
        // The address is taken from the stored block, after the move; the parameter no longer
        // holds the bytes by then.
        H2(&list, blocks.back().data(), static_cast<std::uint32_t>(blocks.back().size()));
    }
};

TestList listOf(std::initializer_list<Image> images)
{
    TestList t;
    for (const Image &i : images)
        t.add(makeIconBlock({.width = i.width, .height = i.height, .bitCount = i.bitCount}));
    // Moving the deque keeps its blocks in place. A copy of a TestList would hold new blocks while
    // its entries still pointed into the old ones.
    return t;
}

Bytes pngBytes(const QImage &image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return Bytes(reinterpret_cast<const std::byte *>(data.constData()), reinterpret_cast<const std::byte *>(data.constData()) + data.size());
}

} // namespace

TEST(QVIcon, ChoosesTheBestImage)
{
    struct Case {
        const char *why;
        std::initializer_list<Image> images;
        Image wanted;
        std::size_t chosen;
    };
    // An image of the wanted size comes first: exact depth if there is one, otherwise the deepest.
    // Failing that, the smallest difference in area wins, and the earlier entry on a tie. For 5x5,
    // areas 34 and 16 both differ from 25 by 9, so entry 0 is taken. For 1024x1024, a 16x16 image
    // differs by 1048320, over the 999999 bound, while 1000x1000 differs by 48576 and is chosen.
    const Case cases[] = {
        {"deeper image of the wanted size before nothing exact", {{16, 16, 4}, {32, 32, 8}}, {32, 32, 4}, 1},
        {"exact match after a deeper image of the same size", {{32, 32, 32}, {32, 32, 8}}, {32, 32, 8}, 1},
        {"deepest of the wanted size, first among equals", {{32, 32, 4}, {32, 32, 8}, {32, 32, 8}, {48, 48, 32}}, {32, 32, 24}, 1},
        {"20x20 between 16 and 24: nearer area wins (144 against 176)", {{24, 24, 8}, {16, 16, 8}}, {20, 20, 8}, 1},
        {"equal area differences: the earlier entry", {{16, 16, 4}, {16, 16, 8}}, {20, 20, 24}, 0},
        {"equal difference above and below: the earlier entry", {{2, 17, 8}, {4, 4, 8}}, {5, 5, 8}, 0},
        {"1024 asked with only 16x16: no difference below 999999, entry 0", {{16, 16, 4}, {16, 16, 8}}, {1024, 1024, 8}, 0},
        {"an image nearer than 999999 beats entry 0 for a huge request", {{16, 16, 4}, {1000, 1000, 8}}, {1024, 1024, 8}, 1},
        {"same size beats a nearer match of another size", {{32, 32, 1}, {33, 32, 8}}, {32, 32, 4}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        TestList t = listOf(c.images);
        EXPECT_EQ(chooseImage(t.list, c.wanted.width, c.wanted.height, c.wanted.bitCount), c.chosen);
        // In and out parameters: they carry the request in and come back with the size and depth
        // of the chosen entry, which may differ from what was asked.
        std::int32_t w = c.wanted.width, h = c.wanted.height, bits = c.wanted.bitCount;
        const auto icon = H3(&t.list, &w, &h, &bits);
        const IconImageEntry &e = t.list.Entries[c.chosen];
        EXPECT_EQ(w, e.Width);
        EXPECT_EQ(h, e.Height);
        EXPECT_EQ(bits, e.BitCount);
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->size(), QSize(e.Width, e.Height));
    }
}

TEST(QVIcon, ChoiceWithoutImages)
{
    IconImageList empty;
    std::int32_t w = 32, h = 32, bits = 8;
    // Neither an empty list nor a null one has an entry to write back, so the request stays as it
    // was.
    EXPECT_FALSE(H3(&empty, &w, &h, &bits));
    EXPECT_FALSE(H3(nullptr, &w, &h, &bits));
    EXPECT_EQ(w, 32) << "nothing written";
    EXPECT_EQ(bits, 8);
}

TEST(QVIcon, InvalidChosenBlockDrawsAsNothing)
{
    TestList t;
    Bytes broken = makeIconBlock({.width = 32, .height = 32, .bitCount = 8});
    // One byte is missing from the mask, so the block fails its check, yet it remains the sole
    // entry and is therefore chosen.
    broken.resize(broken.size() - 1);
    t.add(broken);
    // Clears the text on this thread first, so that a message left by an earlier call cannot
    // satisfy the check below.
    setLastError("");
    std::int32_t w = 32, h = 32, bits = 8;
    EXPECT_FALSE(H3(&t.list, &w, &h, &bits));
    EXPECT_EQ(w, 0) << "the sizes of the chosen entry are written back";
    EXPECT_STREQ(H1(), "Invalid or unsupported icon image");
}

TEST(QVIcon, AppendFillsTheEntry)
{
    IconImageList list;
    EXPECT_EQ(H2(&list, nullptr, 100), 1) << "a null block is accepted and ignored";
    EXPECT_EQ(list.Count(), 0u);

    Bytes block = makeIconBlock({.width = 48, .height = 48, .bitCount = 8});
    ASSERT_EQ(H2(&list, block.data(), std::uint32_t(block.size())), 1);
    ASSERT_EQ(list.Count(), 1u);
    const IconImageEntry &e = list.Entries[0];
    EXPECT_EQ(e.Kind, BlockKind::Bitmap);
    EXPECT_EQ(e.Width, 48);
    EXPECT_EQ(e.Height, 48);
    EXPECT_EQ(e.BitCount, 8);
    EXPECT_EQ(e.ImageBits, block.data());
    EXPECT_EQ(e.ImageSize, block.size());
    EXPECT_EQ(e.Header, block.data());
    // At 8 bits the table has 256 entries of 4 bytes, hence 1024 bytes after the 40-byte header.
    // Rows of 48 bytes are already a multiple of 4, so the mask follows after 48 * 48 without
    // padding.
    EXPECT_EQ(e.ColorBits, block.data() + 40 + 1024);
    EXPECT_EQ(e.MaskBits, e.ColorBits + 48 * 48);

    // The pixels are left uninitialised; just the size and depth read from the PNG matter here.
    const Bytes png = pngBytes(QImage(256, 256, QImage::Format_ARGB32));
    H2(&list, const_cast<std::byte *>(png.data()), std::uint32_t(png.size()));
    EXPECT_EQ(list.Entries[1].Kind, BlockKind::Png);
    EXPECT_EQ(list.Entries[1].Width, 256);
    EXPECT_EQ(list.Entries[1].BitCount, 32);
    // A PNG has no uncompressed rows inside its block to point to.
    EXPECT_EQ(list.Entries[1].ColorBits, nullptr);

    Bytes garbage(10, std::byte{0x42});
    H2(&list, garbage.data(), 10);
    EXPECT_EQ(list.Count(), 3u) << "a broken block is kept";
    EXPECT_EQ(list.Entries[2].Kind, BlockKind::Invalid);
}

TEST(QVIcon, IconBlockFromBitmap)
{
    struct Case { int width, height, bitCount; std::uint32_t size; };
    // Each sum is header, table, colour rows and mask rows, both kinds of row padded to 4 bytes.
    // In the last case 33 mask bits need 5 bytes and take 8, for each of the two rows.
    const Case cases[] = {
        {32, 32, 24, 3240},              // 3072 + 128 + 40
        {16, 16, 4, 40 + 64 + 128 + 64},
        {1, 1, 1, 40 + 8 + 4 + 4},
        {33, 2, 32, 40 + 33 * 4 * 2 + 8 * 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.bitCount);
        const Bytes src = makePackedBitmap({.width = c.width, .height = c.height, .bitCount = c.bitCount,
                                            .pixel = [](int x, int y) { return std::uint32_t(x * 7 + y * 3) | 1u; }});
        std::uint32_t size = 0;
        ASSERT_EQ(H6(nullptr, src, &size), 1);
        EXPECT_EQ(size, c.size);
        // The buffer is 8 bytes larger than needed and filled with 0xEE. The second call gets that
        // larger capacity and must replace it with the size really used.
        Bytes dst(size + 8, std::byte{0xEE});
        size = std::uint32_t(dst.size());
        ASSERT_EQ(H6(dst.data(), src, &size), 1);
        EXPECT_EQ(size, c.size) << "written by the second call too";
        dst.resize(size);
        const auto layout = checkIconBlock(dst);
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->header.height, c.height * 2);
        // Compares from byte 40 on, because the headers differ: the icon's height is doubled.
        EXPECT_TRUE(std::equal(src.begin() + 40, src.end(), dst.begin() + 40)) << "table and rows copied";
        // A 0 bit means opaque. The buffer held 0xEE before, so zeros here prove that the mask was
        // written and not just left alone.
        for (std::size_t i = layout->maskOffset; i < dst.size(); ++i)
            ASSERT_EQ(dst[i], std::byte{0}) << "mask all opaque";
    }
    std::uint32_t size = 77;
    EXPECT_EQ(H6(nullptr, ByteView(), &size), 0) << "null source";
    Bytes cut = makePackedBitmap({.width = 8, .height = 8, .bitCount = 8});
    cut.pop_back();
    EXPECT_EQ(H6(nullptr, cut, &size), 0);
    EXPECT_STREQ(H1(), "Invalid or unsupported icon image");
}

TEST(QVIcon, CopyCallsRefuseABufferTooSmall)
{
    const Bytes packed = makePackedBitmap({.width = 5, .height = 3, .bitCount = 8});
    const Bytes bmp = makeBmpFile(packed);
    zelicon::test::ScratchFolder folder;
    // H5 takes a file name where H7 takes the bytes, so the same bitmap is also put on disk. The
    // folder has to live as long as the calls that use it.
    zelicon::test::writeFile(folder.file("a.bmp"), std::string(reinterpret_cast<const char *>(bmp.data()), bmp.size()));
    using Call = std::function<int(std::byte *, std::uint32_t *)>;
    struct Case { const char *exportName; Call call; };
    // Wraps four functions with different parameters into one shape, since they share one
    // contract: a null target asks for the size, and otherwise size holds the capacity.
    const Case cases[] = {
        {"H4", [&](std::byte *dst, std::uint32_t *size) { return H4(packed, dst, 7, 7, 4, 1, size); }},
        {"H5", [&](std::byte *dst, std::uint32_t *size) { return H5(folder.file("a.bmp"), dst, size); }},
        {"H6", [&](std::byte *dst, std::uint32_t *size) { return H6(dst, packed, size); }},
        {"H7", [&](std::byte *dst, std::uint32_t *size) { return H7(bmp, dst, size); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.exportName);
        std::uint32_t needed = 0;
        ASSERT_EQ(c.call(nullptr, &needed), 1);
        ASSERT_GT(needed, 0u);
        // The largest of these is one byte below the need, which catches a comparison that is off
        // by one.
        for (const std::uint32_t capacity : {0u, 1u, needed - 1}) {
            SCOPED_TRACE(capacity);
            // The real buffer is larger than the capacity reported, so a call that ignores the
            // limit leaves a visible trace instead of writing outside the memory.
            Bytes buffer(needed + 16, std::byte{0xEE});
            std::uint32_t size = capacity;
            setLastError("");
            EXPECT_EQ(c.call(buffer.data(), &size), 0);
            EXPECT_STREQ(H1(), "The buffer is too small for the result");
            EXPECT_EQ(buffer, Bytes(needed + 16, std::byte{0xEE})) << "nothing written";
        }
        Bytes buffer(needed + 16, std::byte{0xEE});
        std::uint32_t size = needed;
        EXPECT_EQ(c.call(buffer.data(), &size), 1) << "exactly the room needed";
        EXPECT_EQ(Bytes(buffer.begin() + needed, buffer.end()), Bytes(16, std::byte{0xEE})) << "nothing past it";
    }
}

TEST(QVIcon, MaskFromKeyColour)
{
    // 4 × 2 images whose pixel (1, 0) holds the key; raw values per depth, top row first.
    struct Case {
        const char *what;
        int bitCount;
        std::vector<Rgb> palette;
        // Indexed as y * 4 + x, like the two expected lists below.
        std::vector<std::uint32_t> pixels;  // 8 values
        int x, y;
        std::vector<bool> transparent;
        std::vector<std::uint32_t> after;
    };
    const std::vector<Rgb> sixteen(standardPalette16().begin(), standardPalette16().end());
    // Entry 0 is not black and two entries share one colour: matching is by colour, black is the nearest entry.
    const std::vector<Rgb> odd = {0xFFFFFF, 0x202020, 0xFF0000, 0xFF0000, 0x000000};
    // At 1 bit, keyed pixels get index 0 whatever the table says, here white, so the rows do not
    // change. At 16 bits 0xFFFF matches 0x7FFF, as the top bit is no part of the colour. With
    // alpha in use the mask follows it with a limit at 128: 0x7F405060 becomes transparent and
    // 0x80405060 stays opaque, though neither has the key colour. With alpha 0 everywhere, pixels
    // that do not match are given alpha 255.
    const Case cases[] = {
        {"24 bits", 24, {}, {1, 0xABCDEF, 3, 0xABCDEF, 0xABCDEF, 5, 6, 7}, 1, 0,
         {0, 1, 0, 1, 1, 0, 0, 0}, {1, 0, 3, 0, 0, 5, 6, 7}},
        {"same colour under two indexes", 4, odd, {0, 2, 3, 1, 4, 2, 0, 1}, 1, 0,
         {0, 1, 1, 0, 0, 1, 0, 0}, {0, 4, 4, 1, 4, 4, 0, 1}},
        {"1 bit: colour bit 0", 1, {0xFFFFFF, 0x000000}, {1, 0, 1, 1, 0, 0, 1, 0}, 1, 0,
         {0, 1, 0, 0, 1, 1, 0, 1}, {1, 0, 1, 1, 0, 0, 1, 0}},
        {"32 bits, alpha in use: key compared without alpha, matches become transparent black, the mask follows the alpha",
         32, {}, {0xFF102030, 0x80102030, 0x00102030, 0xFF102031, 0x7F405060, 0x80405060, 0, 0xFF000000}, 1, 0,
         {1, 1, 1, 0, 1, 0, 1, 0}, {0, 0, 0, 0xFF102031, 0x7F405060, 0x80405060, 0, 0xFF000000}},
        {"32 bits, alpha all 0: the rebuilt mask goes into the alpha",
         32, {}, {0x00102030, 0x00102030, 0x00405060, 0x00102031, 0, 0x00102030, 0x00FFFFFF, 0}, 0, 0,
         {1, 1, 0, 0, 0, 1, 0, 0}, {0, 0, 0xFF405060, 0xFF102031, 0xFF000000, 0, 0xFFFFFFFF, 0xFF000000}},
        {"32 bits, alpha all 255", 32, {}, {0xFF102030, 0xFF405060, 0xFF102030, 0xFF000000, 0xFF102030, 0xFF102030, 0xFF000001, 0xFF000000}, 0, 0,
         {1, 0, 1, 0, 1, 1, 0, 0}, {0, 0xFF405060, 0, 0xFF000000, 0, 0, 0xFF000001, 0xFF000000}},
        {"16 bits", 16, {}, {0x7FFF, 0x7FFF, 0xFFFF, 1, 2, 3, 4, 5}, 0, 0,
         {1, 1, 1, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 2, 3, 4, 5}},
        {"point outside the image: every pixel opaque", 8, {}, {9, 9, 9, 9, 9, 9, 9, 9}, 4, 0,
         {0, 0, 0, 0, 0, 0, 0, 0}, {9, 9, 9, 9, 9, 9, 9, 9}},
        {"negative point", 8, {}, {9, 9, 9, 9, 9, 9, 9, 9}, 0, -1,
         {0, 0, 0, 0, 0, 0, 0, 0}, {9, 9, 9, 9, 9, 9, 9, 9}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Bytes block = makeIconBlock({.width = 4, .height = 2, .bitCount = c.bitCount, .palette = c.palette,
                                     .colorsUsed = std::uint32_t(c.palette.size()),
                                     .pixel = [&c](int x, int y) { return c.pixels[y * 4 + x]; },
                                     .mask = [](int, int) { return true; }});  // earlier transparency is discarded
        IconImageList list;
        H2(&list, block.data(), std::uint32_t(block.size()));
        // Copied beforehand because H8 changes the caller's block in place, through the pointers
        // in the entry.
        const Bytes headerBefore(block.begin(), block.begin() + 40);
        ASSERT_EQ(H8(&list.Entries[0], c.x, c.y), 1);
        const auto layout = checkIconBlock(block);
        // Stops before layout is read; the block must still be a valid icon block after the
        // change.
        ASSERT_TRUE(layout);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) {
                SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
                EXPECT_EQ(maskBitAt(ByteView(block).subspan(layout->maskOffset), 4, 2, x, y), c.transparent[y * 4 + x]);
                EXPECT_EQ(rawPixel(block.data() + layout->colourOffset, layout.value(), x, y), c.after[y * 4 + x]);
            }
        EXPECT_TRUE(std::equal(headerBefore.begin(), headerBefore.end(), block.begin())) << "header as it was";
    }
}

TEST(QVIcon, MaskOfPngImageWorksOnItsBitmap)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(qRgba(0, 0, 255, 255));
    image.setPixel(2, 2, qRgba(255, 0, 0, 255));
    const Bytes png = pngBytes(image);
    IconImageList list;
    H2(&list, const_cast<std::byte *>(png.data()), std::uint32_t(png.size()));
    // The key is blue, taken from (0, 0). A PNG cannot be edited in place, so the entry is
    // switched to a bitmap that it owns.
    ASSERT_EQ(H8(&list.Entries[0], 0, 0), 1);
    const IconImageEntry &e = list.Entries[0];
    // Must hold before OwnedBits is followed below.
    ASSERT_TRUE(e.OwnedBits);
    EXPECT_EQ(e.Kind, BlockKind::Bitmap);
    EXPECT_EQ(e.BitCount, 32);
    // ImageBits has to point into the owned bitmap; if it still pointed at the PNG, readers of the
    // entry would see the old image.
    EXPECT_EQ(e.ImageBits, e.OwnedBits->data());
    const auto drawn = DrawableIcon::fromBlock(entryBytes(e))->toImage();
    EXPECT_EQ(qAlpha(drawn.pixel(0, 0)), 0);
    EXPECT_EQ(drawn.pixel(2, 2), qRgba(255, 0, 0, 255));
    // Encodes the unchanged image again and compares the bytes. The temporary lives until the end
    // of the full expression, so its iterator is good during the comparison.
    EXPECT_TRUE(std::equal(png.begin(), png.end(), pngBytes(image).begin())) << "the caller's PNG is untouched";
}

TEST(QVIcon, MaskOfBrokenBlockFailsAndTouchesNothing)
{
    Bytes block = makeIconBlock({.width = 8, .height = 8, .bitCount = 8});
    // Byte 16 starts the compression field of the header, after size, width, height, planes and
    // bit count.
    block[16] = std::byte{1};  // compressed
    const Bytes before = block;
    IconImageList list;
    H2(&list, block.data(), std::uint32_t(block.size()));
    setLastError("");
    // The block has its full length and just the header is wrong, so the refusal has to come from
    // the header check, before a pixel or mask bit is changed.
    EXPECT_EQ(H8(&list.Entries[0], 0, 0), 0);
    EXPECT_STREQ(H1(), "Invalid or unsupported icon image");
    EXPECT_EQ(block, before);
}

TEST(QVIcon, LastErrorTextPerThread)
{
    setLastError("");
    std::uint32_t size = 0;
    const Bytes notBmp(64, std::byte{'x'});
    // The worker reads the text on its own thread, where its failure was recorded; the join below
    // ends it before the captured locals go away.
    std::thread worker([&] {
        std::uint32_t s = 0;
        H7(notBmp, nullptr, &s);
        EXPECT_STREQ(H1(), "Not a recognised BMP format file");
    });
    worker.join();
    EXPECT_STREQ(H1(), "") << "a worker's failure does not reach this thread";
    // Both the source and the width are bad. The text names the size, so the size is checked
    // before the source is looked at.
    H4(ByteView(), nullptr, 0, 16, 8, 1, &size);
    EXPECT_STREQ(H1(), "Image size out of range");
    Bytes good = makeIconBlock({.width = 8, .height = 8, .bitCount = 8});
    IconImageList list;
    H2(&list, good.data(), std::uint32_t(good.size()));
    H8(&list.Entries[0], 1, 1);
    // The text tells about the last failure, not the last call, so callers should go by the return
    // value and read the text just after a 0.
    EXPECT_STREQ(H1(), "Image size out of range") << "success leaves the text";
}
