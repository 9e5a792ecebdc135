/*
 * Pins down the byte-level rules for bitmaps: row length, palette entries, 16-bit colours and the
 * first fields of a PNG. Palette colours are written and read back through the byte writer and
 * reader, so their layout is checked in both directions. Truncated input is tested for its
 * reported offset as well as for failing, and colours that could not be read must keep their old
 * value.
 */
#include "base/DibRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace zelicon;

TEST(DibRules, RowsAreWholeThirtyTwoBitWords)
{
    struct Case { std::int64_t width; std::int64_t bits; std::uint64_t bytes; };
    // The expected length is width times bits, rounded up to a multiple of 32 bits. For width 5 at
    // 24 bits, 120 bits round up to 128, or 16 bytes; 33 pixels of 1 bit need a second word,
    // giving 8.
    const Case cases[] = {
        {1, 1, 4}, {32, 1, 4}, {33, 1, 8}, {1, 4, 4}, {9, 4, 8}, {3, 8, 4}, {5, 8, 8},
        {1, 16, 4}, {3, 16, 8}, {1, 24, 4}, {3, 24, 12}, {5, 24, 16}, {7, 32, 28}, {0, 8, 0},
        {-1, 8, 0},  // a negative width from a hostile header gives no row at all
        {2147483647, 65535LL * 65535, 1152886319966339072ULL},  // the largest product a header can give, unwrapped
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.bits);
        EXPECT_EQ(dibRowBytes(c.width, c.bits), c.bytes);
    }
}

TEST(DibRules, PaletteEntriesAreBlueGreenRedThenUnused)
{
    ByteWriter out;
    writePaletteEntry(out, 0xAB123456);  // the top byte is no part of the colour
    writePaletteEntry(out, 0x00FF0000);
    // 0xAB123456 is stored low byte first as 56 34 12, and its top byte is replaced by 00.
    const std::vector<std::uint8_t> expected {0x56, 0x34, 0x12, 0x00, 0x00, 0x00, 0xFF, 0x00};
    ASSERT_EQ(out.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.buffer().begin(),
                           [](std::uint8_t a, std::byte b) { return std::byte{a} == b; }));

    ByteReader in(out.view());
    std::uint32_t first = 0, second = 0;
    ASSERT_TRUE(readPaletteEntry(in, first) && readPaletteEntry(in, second));
    EXPECT_EQ(first, 0x123456u);
    EXPECT_EQ(second, 0xFF0000u);
    EXPECT_TRUE(in.atEnd());
}

TEST(DibRules, ThreeBytePaletteEntriesAndTruncatedTables)
{
    // Six bytes make two entries of three bytes, but just one entry of four with two bytes left
    // over.
    const std::vector<std::uint8_t> bytes {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    ByteReader three(asBytes(bytes));
    std::uint32_t a = 0, b = 0;
    ASSERT_TRUE(readPaletteEntry(three, a, 3) && readPaletteEntry(three, b, 3));
    EXPECT_EQ(a, 0x030201u);
    EXPECT_EQ(b, 0x060504u);

    // Without a size argument an entry takes four bytes. The first one uses up 01 to 04 and drops
    // the 04; the second starts at offset 4 and finds the data ending at 6, which is the offset
    // reported, not its start.
    ByteReader four(asBytes(bytes));
    std::uint32_t kept = 0x777777;
    ASSERT_TRUE(readPaletteEntry(four, a));
    EXPECT_FALSE(readPaletteEntry(four, kept));
    EXPECT_EQ(kept, 0x777777u) << "a failed read leaves the colour alone";
    EXPECT_EQ(four.failure().offset, 6u) << "the failure lies at the first missing byte";
}

TEST(DibRules, WholeTablesReadAsEntryByEntry)
{
    // Two whole entries and half of a third. The length of the array passed in decides how many
    // entries are read, so two leave the offset at 8.
    const std::vector<std::uint8_t> bytes {0x01, 0x02, 0x03, 0x00, 0x04, 0x05, 0x06, 0x00, 0x07, 0x08};
    ByteReader whole(asBytes(bytes));
    std::uint32_t two[2] = {};
    ASSERT_TRUE(readPaletteEntries(whole, two));
    EXPECT_EQ(two[0], 0x030201u);
    EXPECT_EQ(two[1], 0x060504u);
    EXPECT_EQ(whole.offset(), 8u);

    ByteReader cut(asBytes(bytes));
    std::uint32_t three[3] = {0, 0, 0x777777};
    // A failed table read is not undone: the entries before the cut are filled in, and the one
    // that is cut keeps its value.
    EXPECT_FALSE(readPaletteEntries(cut, three));
    EXPECT_EQ(three[1], 0x060504u) << "the entries that are there are read";
    EXPECT_EQ(three[2], 0x777777u);
    EXPECT_EQ(cut.failure().offset, 10u) << "the failure lies at the first missing byte";
}

TEST(DibRules, SixteenBitsAreFiveFiveFive)
{
    struct Case { const char *fault; std::uint32_t colour; std::uint16_t packed; std::uint32_t widened; };
    // Reducing keeps the top five bits of a channel; widening shifts them back up and repeats
    // their top bits below. For 0x123456 the channels become 2, 6 and 10, and widen to 0x10, 0x31
    // and 0x52. Repeating the bits makes 31 widen to 255, so white stays white, while grey 0x80
    // becomes 16 and then 0x84.
    const Case cases[] = {
        {"white stays white", 0xFFFFFF, 0x7FFF, 0xFFFFFF},
        {"black stays black", 0x000000, 0x0000, 0x000000},
        {"red in the high bits, bit 15 unused", 0xFF0000, 0x7C00, 0xFF0000},
        {"low three bits dropped, top bits repeated", 0x123456, (2 << 10) | (6 << 5) | 10, 0x103152},
        {"mid grey", 0x808080, (16 << 10) | (16 << 5) | 16, 0x848484},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(toRgb555(c.colour), c.packed);
        EXPECT_EQ(fromRgb555(c.packed), c.widened);
        // The other direction does lose bits, as the 0x123456 row shows, so the round trip is
        // tested from the packed side.
        EXPECT_EQ(toRgb555(fromRgb555(c.packed)), c.packed) << "widening and reducing again is lossless";
    }
    EXPECT_EQ(fromRgb555(0x8000), 0x000000u) << "bit 15 is ignored";
    EXPECT_EQ(toRgb555(0xFF123456), toRgb555(0x123456)) << "an alpha byte is no part of the colour";
}

TEST(DibRules, PngSignatureAndHeaderFields)
{
    // Eight signature bytes, then big-endian fields: chunk length at 8, chunk type at 12, width at
    // 16 and height at 20. The width bytes 0, 0, 1, 0 therefore mean 256.
    const std::vector<std::uint8_t> png {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                         0, 0, 1, 0, 0, 0, 0, 48};
    const auto fields = readPngHeaderFields(asBytes(png));
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->chunkLength, 13u);
    EXPECT_EQ(fields->chunkType, kPngHeaderChunkType);
    EXPECT_EQ(fields->width, 256u);
    EXPECT_EQ(fields->height, 48u);

    // A row keeps the first `keep` bytes of the good header and overwrites the first byte. A cut
    // signature counts as another format at offset 0, while a cut after it counts as truncation.
    // With 21 bytes one byte of the height is present, yet the offset is 20, where the field
    // starts.
    struct Case { const char *fault; std::size_t keep; std::uint8_t firstByte; bool signature; ReadError error; std::size_t offset; };
    const Case cases[] = {
        {"no signature", png.size(), 0x88, false, ReadError::NotThisFormat, 0},
        {"signature cut short", 7, 0x89, false, ReadError::NotThisFormat, 0},
        {"signature alone", 8, 0x89, true, ReadError::Truncated, 8},
        {"height missing", 21, 0x89, true, ReadError::Truncated, 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        std::vector<std::uint8_t> bytes(png.begin(), png.begin() + std::ptrdiff_t(c.keep));
        bytes[0] = c.firstByte;
        EXPECT_EQ(isPngSignature(asBytes(bytes)), c.signature);
        const auto result = readPngHeaderFields(asBytes(bytes));
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), c.error);
        EXPECT_EQ(result.failure().offset, c.offset);
    }
}
