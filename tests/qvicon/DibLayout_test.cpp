// Layout rules of packed bitmaps and icon blocks, and the check every outside block passes first.
#include "IconBlocks.h"

#include "qvicon/DibLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace qvicon;
using qvicon::test::BitmapSpec;
using qvicon::test::makeIconBlock;

namespace {

// Little-endian whatever the host's byte order: the lowest byte goes to the lowest offset. The
// caller must make sure that at + 3 lies inside the buffer.
void putU32(Bytes &b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = std::byte((v >> (8 * i)) & 0xFF);
}
void putU16(Bytes &b, std::size_t at, std::uint16_t v)
{
    b[at] = std::byte(v & 0xFF);
    b[at + 1] = std::byte(v >> 8);
}

// The bytes of a block that inspectBlockHead is given: its first kBlockHeadBytes.
ByteView headOf(const Bytes &block)
{
    // The min matters for blocks shorter than the head, since first() requires a count no larger
    // than the view. A 12-byte block is then passed whole.
    return ByteView(block).first(std::min(block.size(), kBlockHeadBytes));
}

} // namespace

TEST(DibLayout, RowAndTableRules)
{
    // Rows are rounded up to whole 4-byte units: 33 pixels at 1 bit need 33 bits and so 8 bytes,
    // and 3 pixels at 24 bits need 9 bytes and so 12. With colours-used 0, depths up to 8 bits get
    // a full table of 2^bits entries and deeper ones get none; a nonzero count is taken even at 24
    // bits.
    struct Case { int width, bitCount; std::uint32_t colorsUsed; std::uint64_t rowBytes; std::uint32_t colours; };
    const Case cases[] = {
        {1, 1, 0, 4, 2},   {32, 1, 0, 4, 2},  {33, 1, 0, 8, 2},  {7, 4, 0, 4, 16},   {9, 4, 0, 8, 16},
        {3, 8, 0, 4, 256}, {5, 8, 20, 8, 20}, {3, 16, 0, 8, 0},  {3, 24, 0, 12, 0},  {2, 24, 0, 8, 0},
        {3, 32, 0, 12, 0}, {3, 24, 5, 12, 5},
        {1, 8, 0x10003, 4, 3},  // only the low 16 bits of colours-used count
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " px at " << c.bitCount << " bits, used " << c.colorsUsed);
        DibHeader h;
        h.width = c.width;
        h.height = 1;
        h.bitCount = static_cast<std::uint16_t>(c.bitCount);
        h.colorsUsed = c.colorsUsed;
        EXPECT_EQ(DibRowBytes(h), c.rowBytes);
        EXPECT_EQ(DibColorCount(h), c.colours);
        EXPECT_EQ(DibColorTableBytes(h), c.colours * 4);
        // Pixels follow the 40-byte header and the 4-byte table entries directly: 20 colours put
        // them at 40 + 80 = 120.
        EXPECT_EQ(DibPixelStart(h), 40 + c.colours * 4);
    }
    DibHeader huge;
    // Width times 4 bytes alone is 0x1FFFFFFFC, which 32-bit arithmetic would cut to 0xFFFFFFFC, a
    // plausible size that the comparison below tells apart.
    huge.width = 0x7FFFFFFF;
    huge.bitCount = 32;
    huge.planes = 0xFFFF;
    EXPECT_GT(DibRowBytes(huge), 0xFFFFFFFFull) << "computed in 64 bits, not wrapped";
}

TEST(DibLayout, MaskBitPlacement)
{
    // 40 × 3: rows of 8 bytes, bottom row first, MSB is the leftmost pixel.
    Bytes mask(8 * 3);
    SetMaskBit(mask, 40, 3, 0, 0, true);   // top-left: last row, byte 0, bit 7
    SetMaskBit(mask, 40, 3, 9, 2, true);   // bottom row: byte 1, bit 6
    SetMaskBit(mask, 40, 3, 39, 1, true);  // middle row: byte 8 + 4, bit 0
    EXPECT_EQ(mask[16], std::byte(0x80));
    EXPECT_EQ(mask[1], std::byte(0x40));
    EXPECT_EQ(mask[12], std::byte(0x01));
    EXPECT_TRUE(maskBitAt(mask, 40, 3, 9, 2));
    // Reading (9, 2) back as set and then clearing it shows that the setter and the getter agree
    // on the position, and that false really clears the bit instead of leaving it.
    SetMaskBit(mask, 40, 3, 9, 2, false);
    EXPECT_EQ(mask[1], std::byte(0));
    EXPECT_EQ(mask[16], std::byte(0x80)) << "clearing one bit leaves the others";
}

TEST(DibLayout, RejectsBrokenBlocks)
{
    // The unbroken block must pass first; otherwise every case below would be rejected for a
    // reason other than its own fault.
    const Bytes good = makeIconBlock({.width = 16, .height = 16, .bitCount = 4});
    ASSERT_TRUE(checkIconBlock(good));

    struct Case { const char *fault; std::function<void(Bytes &)> breakIt; };
    // Offsets are those of the 40-byte header: size 0, width 4, height 8, planes 12, bit count 14,
    // compression 16, colours used 32. The height field counts image and mask rows together, so 32
    // stands for 16 rows and 1 halves to none. Some faults only show against the block's length:
    // 1000 pixels at 4 bits take 500 bytes a row, so 16 rows need 8000 bytes, far more than a 16 ×
    // 16 block holds.
    const Case cases[] = {
        {"shorter than a header", [](Bytes &b) { b.resize(39); }},
        {"header size 12", [](Bytes &b) { putU32(b, 0, 12); }},
        {"header size 108", [](Bytes &b) { putU32(b, 0, 108); }},
        {"width 0", [](Bytes &b) { putU32(b, 4, 0); }},
        {"negative width", [](Bytes &b) { putU32(b, 4, 0xFFFFFFF0); }},
        {"width 1025", [](Bytes &b) { putU32(b, 4, 1025); }},
        {"height 1 (no image rows)", [](Bytes &b) { putU32(b, 8, 1); }},
        {"top-down height", [](Bytes &b) { putU32(b, 8, std::uint32_t(-32)); }},
        {"two planes", [](Bytes &b) { putU16(b, 12, 2); }},
        {"3 bits", [](Bytes &b) { putU16(b, 14, 3); }},
        {"0 bits", [](Bytes &b) { putU16(b, 14, 0); }},
        {"compressed", [](Bytes &b) { putU32(b, 16, 2); }},
        {"mask cut short", [](Bytes &b) { b.pop_back(); }},
        {"colour table past the end", [](Bytes &b) { putU32(b, 32, 0xFFFF); }},
        {"rows wider than the block", [](Bytes &b) { putU32(b, 4, 1000); }},
        {"deeper than the block", [](Bytes &b) { putU16(b, 14, 32); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        // A fresh copy for each case, so that faults do not add up.
        Bytes broken = good;
        c.breakIt(broken);
        EXPECT_FALSE(checkIconBlock(broken));
        EXPECT_EQ(inspectBlock(broken).kind, BlockKind::Invalid);
        // The full length is passed beside the head because the head cannot show it: a mask that
        // lacks its last byte has an intact header and is caught only by comparing the needed size
        // with the real one.
        EXPECT_EQ(inspectBlockHead(headOf(broken), broken.size()).kind, BlockKind::Invalid) << "decided from the head";
    }
}

TEST(DibLayout, TheHeadAloneDecidesAsTheWholeBlock)
{
    // PNG numbers are big-endian, hence the loop from the high byte down, the opposite of putU32.
    const auto png = [](std::uint32_t side) {
        Bytes b = {std::byte(0x89), std::byte('P'), std::byte('N'), std::byte('G'), std::byte(13), std::byte(10),
                   std::byte(26), std::byte(10)};
        for (std::uint32_t v : {13u, 0x49484452u, side, side})
            for (int i = 3; i >= 0; --i)
                b.push_back(std::byte((v >> (8 * i)) & 0xFF));
        // The filler is no valid PNG data, so the answer can rest only on the signature, the first
        // chunk's header and the two sides, 24 bytes in all.
        b.resize(b.size() + 100, std::byte{0x5A});
        return b;
    };
    Bytes cutMask = makeIconBlock({.width = 16, .height = 16, .bitCount = 32});
    cutMask.pop_back();
    struct Case { const char *what; Bytes block; };
    const Case cases[] = {
        {"1 bit", makeIconBlock({.width = 32, .height = 32, .bitCount = 1})},
        {"4 bits, 3 colours used", makeIconBlock({.width = 8, .height = 8, .bitCount = 4, .palette = {1, 2, 3}, .colorsUsed = 3})},
        {"8 bits", makeIconBlock({.width = 16, .height = 16, .bitCount = 8})},
        {"24 bits, not square", makeIconBlock({.width = 24, .height = 16, .bitCount = 24})},
        {"32 bits", makeIconBlock({.width = 48, .height = 48, .bitCount = 32})},
        {"PNG", png(256)},
        {"PNG too large", png(1025)},
        {"mask cut short", cutMask},
        {"a few bytes", Bytes(12, std::byte{1})},
    };
    // All fields are compared for each kind, also those that do not apply to it: the layout of a
    // PNG and the PNG size of a bitmap must come out the same from both functions. No kind is
    // expected by name here, only agreement.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const BlockInfo whole = inspectBlock(c.block);
        const BlockInfo head = inspectBlockHead(headOf(c.block), c.block.size());
        EXPECT_EQ(head.kind, whole.kind);
        EXPECT_EQ(head.pngSize.width, whole.pngSize.width);
        EXPECT_EQ(head.pngSize.height, whole.pngSize.height);
        EXPECT_EQ(head.layout.width, whole.layout.width);
        EXPECT_EQ(head.layout.height, whole.layout.height);
        EXPECT_EQ(head.layout.bitCount, whole.layout.bitCount);
        EXPECT_EQ(head.layout.colourOffset, whole.layout.colourOffset);
        EXPECT_EQ(head.layout.maskOffset, whole.layout.maskOffset);
        EXPECT_EQ(head.layout.maskRowBytes, whole.layout.maskRowBytes);
    }
}

TEST(DibLayout, ShortColourTableReadsAsFarAsItGoes)
{
    // A 4-bit block whose table has 3 entries: entries 3..15 read as black, nothing past the table is read.
    const Bytes block = makeIconBlock({.width = 8, .height = 8, .bitCount = 4,
                                       .palette = {0xFF0000, 0x00FF00, 0x0000FF}, .colorsUsed = 3,
                                       .pixel = [](int x, int) { return std::uint32_t(x); }});
    const auto layout = checkIconBlock(block);
    ASSERT_TRUE(layout);
    // 3 entries of 4 bytes move the pixels up to offset 52. A reader that assumed the full 16
    // entries would look for them at 104.
    EXPECT_EQ(layout->colourOffset, 40u + 12u);
    EXPECT_EQ(layout->palette[2], 0x0000FFu);
    for (int i = 3; i < 16; ++i)
        EXPECT_EQ(layout->palette[i], 0u) << i;
    // Pixel (5, 0) holds the raw value 5, an index beyond the 3 stored entries, so it must resolve
    // to black and not to pixel bytes taken for a colour.
    EXPECT_EQ(colourOfRaw(rawPixel(block.data() + layout->colourOffset, layout.value(), 5, 0), layout.value()), 0u);
}

TEST(DibLayout, RecognisesPngBlocks)
{
    // Signature, IHDR of 13 bytes, then width and height; the rest of the PNG is not looked at here.
    const auto png = [](std::uint32_t w, std::uint32_t h, std::uint32_t length = 13) {
        Bytes b = {std::byte(0x89), std::byte('P'), std::byte('N'), std::byte('G'), std::byte(13), std::byte(10),
                   std::byte(26), std::byte(10)};
        for (std::uint32_t v : {length, 0x49484452u, w, h})
            for (int i = 3; i >= 0; --i)
                b.push_back(std::byte((v >> (8 * i)) & 0xFF));
        return b;
    };
    const auto size = readPngSize(png(256, 128));
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 256);
    EXPECT_EQ(size->height, 128);
    EXPECT_EQ(inspectBlock(png(256, 256)).kind, BlockKind::Png);
    EXPECT_FALSE(readPngSize(png(0, 16)));
    EXPECT_FALSE(readPngSize(png(4097, 16))) << "a huge PNG is refused before any decoder sees it";
    // The first chunk must declare exactly 13 bytes; with 12 the block is refused although both
    // sides are readable.
    EXPECT_FALSE(readPngSize(png(16, 16, 12)));
    Bytes cut = png(16, 16);
    // 20 bytes end right after the width: 8 of signature, 4 of length, 4 of chunk type, 4 of
    // width. The height is missing, so there is no size to report, and the block does not pass as
    // a bitmap either.
    cut.resize(20);
    EXPECT_FALSE(readPngSize(cut));
    EXPECT_EQ(inspectBlock(cut).kind, BlockKind::Invalid);
}
