/*
 * Checks reading integers from a byte view within its bounds, and writing them in little-endian
 * order. The reader tests compare exact values and offsets, and show that a failure stays with the
 * reader until it is dropped. Size checks are driven with values near SIZE_MAX, where a plain
 * addition would wrap and seem to fit. The writer tests then send their output back through the
 * reader, so both sides must agree on byte order.
 */
#include "base/ByteReader.h"

#include <gtest/gtest.h>

using namespace zelicon;

namespace {
// Each byte equals its offset plus one, so an expected value shows which bytes were read and in
// which order.
std::vector<std::uint8_t> sample() { return {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09}; }
} // namespace

TEST(ByteReader, ReadsLittleAndBigEndianFields)
{
    const auto data = sample();
    ByteReader in(asBytes(data));
    std::uint8_t a = 0;
    std::uint16_t b = 0, e = 0;
    std::uint32_t c = 0;
    std::int16_t d = 0;
    // The four fields take 1 + 2 + 4 + 2 = 9 bytes, the whole sample, which is why the reader must
    // then be at its end.
    ASSERT_TRUE(in.u8(a) && in.u16le(b) && in.u32le(c) && in.i16le(d));
    EXPECT_EQ(a, 0x01);
    EXPECT_EQ(b, 0x0302);
    EXPECT_EQ(c, 0x07060504u);
    EXPECT_EQ(d, 0x0908);
    EXPECT_TRUE(in.atEnd());
    ByteReader big(asBytes(data));
    ASSERT_TRUE(big.u16be(e));
    EXPECT_EQ(e, 0x0102);
}

TEST(ByteReader, SignedFieldsKeepTheirSign)
{
    // The last two bytes, FE FF, form 0xFFFE in little-endian order, which is -2 as a signed
    // 16-bit value.
    const std::vector<std::uint8_t> data = {0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF};
    ByteReader in(asBytes(data));
    std::int32_t a = 0;
    std::int16_t b = 0;
    ASSERT_TRUE(in.i32le(a) && in.i16le(b));
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -2);
}

TEST(ByteReader, ReadPastTheEndFailsAndStaysFailed)
{
    const auto data = sample();
    ByteReader in(asBytes(data));
    std::uint32_t v = 0xDEADBEEF;
    // Two of the nine bytes remain, too few for the four-byte read that follows.
    ASSERT_TRUE(in.skip(7));
    EXPECT_FALSE(in.u32le(v));
    EXPECT_EQ(v, 0xDEADBEEFu) << "a failed read leaves its target alone";
    EXPECT_TRUE(in.failed());
    EXPECT_EQ(in.failure().kind, ReadError::Truncated);
    EXPECT_EQ(in.failure().offset, 7u);
    std::uint8_t small = 0;
    EXPECT_FALSE(in.u8(small)) << "after a failure every read fails, even one that would fit";
    EXPECT_EQ(in.offset(), 7u);
}

TEST(ByteReader, HugeSizesAndOffsetsDoNotWrapAround)
{
    const auto data = sample();
    ByteReader in(asBytes(data));
    ByteView view;
    ASSERT_TRUE(in.skip(2));
    EXPECT_FALSE(in.bytes(SIZE_MAX, view)) << "2 + SIZE_MAX wraps to 1 when added";
    EXPECT_FALSE(ByteReader(asBytes(data)).seek(SIZE_MAX));
    // sub returns a reader rather than a bool, so a bad range shows as a reader that has already
    // failed. SIZE_MAX + 2 would wrap to 1, and 4 + (SIZE_MAX - 1) to 2.
    EXPECT_TRUE(ByteReader(asBytes(data)).sub(SIZE_MAX, 2).failed());
    EXPECT_TRUE(ByteReader(asBytes(data)).sub(4, SIZE_MAX - 1).failed());
    EXPECT_FALSE(fits(SIZE_MAX, 2, 10));
    // An empty range may start exactly at the end, but not one byte beyond it.
    EXPECT_TRUE(fits(10, 0, 10));
    EXPECT_FALSE(fits(11, 0, 10));
}

TEST(ByteReader, SubReaderSeesOnlyItsRange)
{
    const auto data = sample();
    // Offset 2 and length 3 select 03 04 05; the next read must fail although the parent's data
    // goes on.
    ByteReader sub = ByteReader(asBytes(data)).sub(2, 3);
    ASSERT_FALSE(sub.failed());
    std::uint16_t v = 0;
    std::uint8_t w = 0;
    ASSERT_TRUE(sub.u16le(v) && sub.u8(w));
    EXPECT_EQ(v, 0x0403);
    EXPECT_EQ(w, 0x05);
    EXPECT_FALSE(sub.u8(w));
    EXPECT_TRUE(ByteReader().sub(0, 0).atEnd());
}

TEST(ByteReader, ReadResultHoldsValueOrFailure)
{
    ReadResult<int> good(5);
    ReadResult<int> bad(ReadFailure::tooLarge(12, "too many"));
    EXPECT_TRUE(good.ok());
    EXPECT_EQ(good.value(), 5);
    EXPECT_EQ(good.error(), ReadError::None);
    EXPECT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), ReadError::TooLarge);
    EXPECT_EQ(bad.failure().offset, 12u);
    EXPECT_EQ(bad.failure().message, "too many");
}

TEST(ByteWriter, WritesAndPatchesLittleEndian)
{
    ByteWriter out;
    out.u8(0xAA);
    out.u16le(0x1234);
    // This zero word is a placeholder at offsets 3 to 6, filled in by patchU32le. The buffer is
    // then 7 bytes long, and align(8) adds one zero byte.
    out.u32le(0);
    out.align(8);
    out.patchU32le(3, 0x89ABCDEF);
    const std::vector<std::byte> expected = {std::byte{0xAA}, std::byte{0x34}, std::byte{0x12}, std::byte{0xEF},
                                             std::byte{0xCD}, std::byte{0xAB}, std::byte{0x89}, std::byte{0x00}};
    EXPECT_EQ(out.buffer(), expected);
    // A four-byte patch at offset 6 would end at 10, past the 8 bytes written.
    EXPECT_THROW(out.patchU32le(6, 1), std::out_of_range);
    EXPECT_THROW(out.zeros(std::size_t(4) - out.size()), std::length_error) << "a negative length never shrinks the buffer";
    EXPECT_EQ(out.size(), 8u);
    std::uint32_t back = 0;
    ByteReader in(out.view());
    ASSERT_TRUE(in.skip(3) && in.u32le(back));
    EXPECT_EQ(back, 0x89ABCDEFu);
}

TEST(ByteWriter, StoresInPlaceWhatTheReaderReadsBack)
{
    // One guard byte, a 16-bit field at offset 1 and a 32-bit field at offset 3 fill the seven
    // bytes, so both stores go to odd offsets.
    std::vector<std::byte> buffer(7, std::byte{0x55});
    storeU16le(buffer.data() + 1, 0xBEEF);
    storeU32le(buffer.data() + 3, 0xDEADBEEF);
    ByteReader in(buffer);
    std::uint8_t first = 0;
    std::uint16_t half = 0;
    std::uint32_t word = 0;
    ASSERT_TRUE(in.u8(first) && in.u16le(half) && in.u32le(word));
    EXPECT_EQ(first, 0x55) << "nothing before the field is touched";
    EXPECT_EQ(half, 0xBEEF);
    EXPECT_EQ(word, 0xDEADBEEFu);
}
