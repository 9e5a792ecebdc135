/*
 * Turns the bytes of a packed bitmap or icon block into a DibLayout of offsets, row lengths and
 * palette, and reads or writes single pixels and rows through it. The check functions and both
 * inspect functions share checkLayout; PNG blocks are told by their signature and measured from
 * their header alone. The pixel functions take that layout with a pointer to the first colour row.
 * They test no bounds, so the check must come first and x and y must stay inside the layout's
 * width and height.
 */
#include "DibLayout.h"

#include <algorithm>

namespace qvicon {

using zelicon::ByteReader;
using zelicon::fits;
using zelicon::storeU16le;
using zelicon::storeU32le;

namespace {

bool isSupportedDepth(unsigned bitCount)
{
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
}

// The table entries the block really has, the rest of the depth's entries black.
bool readPalette(ByteView bytes, DibLayout &layout)
{
    if (layout.bitCount > 8)
        return true;
    const std::uint32_t wanted = 1u << layout.bitCount;
    // A header can claim fewer or more colours than the depth can index. With 4 bits and 10
    // colours, 10 entries are read and indexes 10 to 15 keep the black they start with; with 8
    // bits and 300 colours, reading stops at 256, the size of the array.
    const std::uint32_t present = std::min(DibColorCount(layout.header), wanted);
    ByteReader in = ByteReader(bytes).sub(kInfoHeaderBytes, std::size_t(present) * 4);
    return zelicon::readPaletteEntries(in, std::span(layout.palette.data(), present));
}

// Every check but the palette's, from the header at the start of `head` and the size of the whole bitmap.
ReadResult<DibLayout> checkLayout(ByteView head, std::size_t size, bool withMask, std::int64_t maxSide)
{
    auto header = readDibHeader(head);
    if (!header)
        return header.failure();
    const DibHeader &h = header.value();
    if (h.size != kInfoHeaderBytes)
        return ReadFailure::notThisFormat(0);
    // With compression limited to 0, a 16-bit pixel can only be a 5-5-5 word, which colourOfRaw
    // relies on.
    if (h.planes != 1 || !isSupportedDepth(h.bitCount) || h.compression != 0)
        return ReadFailure::notThisFormat(12);
    // An icon header counting 64 rows means 32 image rows, and an odd 65 also gives 32. Zero and
    // negative heights, hence top-down bitmaps, are refused by the test below.
    const std::int64_t imageHeight = withMask ? h.height / 2 : h.height;
    if (h.width < 1 || h.width > maxSide || imageHeight < 1 || imageHeight > maxSide)
        return ReadFailure::tooLarge(4);

    DibLayout layout;
    layout.header = h;
    layout.width = h.width;
    layout.height = static_cast<int>(imageHeight);
    layout.bitCount = h.bitCount;
    // This length is not capped by the depth: 300 colours at 8 bits take 1200 bytes, so the rows
    // start at 1240 although readPalette loads only 256 entries.
    layout.colourTableBytes = DibColorTableBytes(h);
    const std::uint64_t rowBytes = DibRowBytes(h);
    const std::uint64_t colourBytes = rowBytes * std::uint64_t(imageHeight);
    layout.rowBytes = static_cast<std::size_t>(rowBytes);
    layout.colourOffset = kInfoHeaderBytes + layout.colourTableBytes;
    if (!fits(layout.colourOffset, colourBytes, size))
        return ReadFailure::truncated(layout.colourOffset);
    // A 32 by 32 icon at 8 bits with 256 colours has its rows at 40 + 1024 = 1064, its mask at
    // 1064 + 1024 = 2088 and 32 mask rows of 4 bytes, so the block needs 2216 bytes.
    if (withMask) {
        layout.maskRowBytes = static_cast<std::size_t>(maskRowBytes(h.width));
        layout.maskOffset = layout.colourOffset + static_cast<std::size_t>(colourBytes);
        if (!fits(layout.maskOffset, std::uint64_t(layout.maskRowBytes) * std::uint64_t(imageHeight), size))
            return ReadFailure::truncated(layout.maskOffset);
    }
    return layout;
}

ReadResult<DibLayout> checkBitmap(ByteView bytes, bool withMask, std::int64_t maxSide)
{
    auto layout = checkLayout(bytes, bytes.size(), withMask, maxSide);
    if (layout && !readPalette(bytes, layout.value()))
        return ReadFailure::truncated(kInfoHeaderBytes);
    return layout;
}

} // namespace

ReadResult<DibHeader> readDibHeader(ByteView bytes)
{
    ByteReader in(bytes);
    DibHeader h;
    in.u32le(h.size);
    in.i32le(h.width);
    in.i32le(h.height);
    in.u16le(h.planes);
    in.u16le(h.bitCount);
    in.u32le(h.compression);
    in.u32le(h.imageSize);
    in.i32le(h.xPelsPerMeter);
    in.i32le(h.yPelsPerMeter);
    in.u32le(h.colorsUsed);
    // Testing the last read is enough: when the bytes run out at an earlier field, too few are
    // left for this one as well.
    if (!in.u32le(h.colorsImportant))
        return in.failure();
    return h;
}

void writeDibHeader(std::span<std::byte> out, const DibHeader &h)
{
    std::byte *at = out.first(kInfoHeaderBytes).data();
    storeU32le(at, h.size);
    storeU32le(at + 4, static_cast<std::uint32_t>(h.width));
    storeU32le(at + 8, static_cast<std::uint32_t>(h.height));
    storeU16le(at + 12, h.planes);
    storeU16le(at + 14, h.bitCount);
    storeU32le(at + 16, h.compression);
    storeU32le(at + 20, h.imageSize);
    storeU32le(at + 24, static_cast<std::uint32_t>(h.xPelsPerMeter));
    storeU32le(at + 28, static_cast<std::uint32_t>(h.yPelsPerMeter));
    storeU32le(at + 32, h.colorsUsed);
    storeU32le(at + 36, h.colorsImportant);
}

std::uint32_t DibColorCount(const DibHeader &header)
{
    // A value of 0x10000 gives 0 here and falls back to the depth's default. The result can exceed
    // what the depth can index, so code that fills a palette must limit it, as readPalette does.
    const std::uint32_t used = header.colorsUsed & 0xFFFF;
    if (used != 0)
        return used;
    switch (header.bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

std::uint32_t DibColorTableBytes(const DibHeader &header) { return DibColorCount(header) * 4; }

std::uint64_t DibRowBytes(const DibHeader &header)
{
    return zelicon::dibRowBytes(header.width, std::int64_t(header.planes) * header.bitCount);
}

std::uint64_t DibPixelStart(const DibHeader &header) { return std::uint64_t(header.size) + DibColorTableBytes(header); }

std::uint64_t maskRowBytes(std::int64_t width) { return zelicon::dibRowBytes(width, 1); }

void SetMaskBit(std::span<std::byte> mask, int width, int height, int x, int y, bool transparent)
{
    // For pixel (10, 0) of a 32 by 32 mask, the top row is stored last and starts at 31 × 4 = 124;
    // the byte is 125 and the bit 0x20, as the leftmost pixel has the highest bit.
    const std::size_t at = std::size_t(height - y - 1) * maskRowBytes(width) + std::size_t(x) / 8;
    const auto bit = std::byte(0x80 >> (x % 8));
    mask[at] = transparent ? (mask[at] | bit) : (mask[at] & ~bit);
}

bool maskBitAt(ByteView mask, int width, int height, int x, int y)
{
    const std::size_t at = std::size_t(height - y - 1) * maskRowBytes(width) + std::size_t(x) / 8;
    return (mask[at] & std::byte(0x80 >> (x % 8))) != std::byte{0};
}

ReadResult<DibLayout> checkPackedBitmap(ByteView bytes, std::int32_t maxSide) { return checkBitmap(bytes, false, maxSide); }

ReadResult<DibLayout> checkIconBlock(ByteView bytes) { return checkBitmap(bytes, true, kMaxIconSide); }

bool isPngBlock(ByteView bytes) { return zelicon::isPngSignature(bytes); }

ReadResult<PngSize> readPngSize(ByteView bytes)
{
    const auto fields = zelicon::readPngHeaderFields(bytes);
    if (!fields)
        return fields.failure();
    if (fields->chunkLength != 13 || fields->chunkType != zelicon::kPngHeaderChunkType)
        return ReadFailure::notThisFormat(8);
    const std::uint32_t width = fields->width, height = fields->height;
    // The sides are compared while unsigned, so 0x80000000 or more is refused before the
    // conversion to int could make it negative.
    if (width < 1 || width > kMaxIconSide || height < 1 || height > kMaxIconSide)
        return ReadFailure::tooLarge(16);
    return PngSize {int(width), int(height)};
}

namespace {

// inspectBlock, with the check of a bitmap given.
template <typename CheckBitmap>
BlockInfo inspect(ByteView head, const CheckBitmap &checkBitmapBlock)
{
    BlockInfo info;
    // A block with a PNG signature is not tried as a bitmap: if its size is refused, the kind
    // stays Invalid. The bitmap check is passed as a callable so that it runs only when the
    // signature is absent.
    if (isPngBlock(head)) {
        auto size = readPngSize(head);
        if (size) {
            info.kind = BlockKind::Png;
            info.pngSize = size.value();
        }
        return info;
    }
    auto layout = checkBitmapBlock();
    if (layout) {
        info.kind = BlockKind::Bitmap;
        info.layout = layout.value();
    }
    return info;
}

} // namespace

BlockInfo inspectBlock(ByteView bytes)
{
    return inspect(bytes, [bytes] { return checkIconBlock(bytes); });
}

BlockInfo inspectBlockHead(ByteView head, std::size_t blockSize)
{
    head = head.first(std::min({head.size(), blockSize, std::size_t(kBlockHeadBytes)}));
    // Offsets are tested against the full block size, not the head's. Leaving out the palette
    // cannot change the verdict, since rows that fit behind the table imply that the table fits
    // too.
    return inspect(head, [head, blockSize] { return checkLayout(head, blockSize, true, kMaxIconSide); });
}

std::uint32_t rawPixel(const std::byte *rows, const DibLayout &layout, int x, int y)
{
    const std::byte *row = rows + std::size_t(layout.height - 1 - y) * layout.rowBytes;
    const auto byteAt = [row](std::size_t i) { return std::to_integer<std::uint32_t>(row[i]); };
    switch (layout.bitCount) {
    case 1: return (byteAt(std::size_t(x) / 8) >> (7 - x % 8)) & 1;
    case 4: return (byteAt(std::size_t(x) / 2) >> (x % 2 ? 0 : 4)) & 0xF;
    case 8: return byteAt(std::size_t(x));
    case 16: return byteAt(std::size_t(x) * 2) | (byteAt(std::size_t(x) * 2 + 1) << 8);
    case 24: {
        const std::size_t at = std::size_t(x) * 3;
        return byteAt(at) | (byteAt(at + 1) << 8) | (byteAt(at + 2) << 16);
    }
    default: {
        const std::size_t at = std::size_t(x) * 4;
        return byteAt(at) | (byteAt(at + 1) << 8) | (byteAt(at + 2) << 16) | (byteAt(at + 3) << 24);
    }
    }
}

// At 1 and 4 bits the byte is read, changed and stored back, so the other pixels in it survive.
// Bits of the value above the depth are dropped.
void setRawPixel(std::byte *rows, const DibLayout &layout, int x, int y, std::uint32_t value)
{
    std::byte *row = rows + std::size_t(layout.height - 1 - y) * layout.rowBytes;
    switch (layout.bitCount) {
    case 1: {
        const auto bit = std::byte(0x80 >> (x % 8));
        std::byte &b = row[std::size_t(x) / 8];
        b = (value & 1) ? (b | bit) : (b & ~bit);
        return;
    }
    case 4: {
        std::byte &b = row[std::size_t(x) / 2];
        b = (x % 2) ? ((b & std::byte(0xF0)) | std::byte(value & 0xF)) : ((b & std::byte(0x0F)) | std::byte((value & 0xF) << 4));
        return;
    }
    case 8: row[std::size_t(x)] = std::byte(value & 0xFF); return;
    case 16: storeU16le(row + std::size_t(x) * 2, static_cast<std::uint16_t>(value)); return;
    case 24: {
        std::byte *at = row + std::size_t(x) * 3;
        at[0] = std::byte(value & 0xFF);
        at[1] = std::byte((value >> 8) & 0xFF);
        at[2] = std::byte((value >> 16) & 0xFF);
        return;
    }
    default: storeU32le(row + std::size_t(x) * 4, value); return;
    }
}

Rgb colourOfRaw(std::uint32_t raw, const DibLayout &layout)
{
    switch (layout.bitCount) {
    case 1:
    case 4:
    case 8: return layout.palette[raw & 0xFF];
    case 16: return fromRgb555(static_cast<std::uint16_t>(raw));
    default: return raw & 0xFFFFFF;
    }
}

void rowColours(const std::byte *rows, const DibLayout &layout, int y, std::span<Rgb> colours)
{
    const std::byte *row = rows + std::size_t(layout.height - 1 - y) * layout.rowBytes;
    const auto byteAt = [row](std::size_t i) { return std::to_integer<unsigned>(row[i]); };
    if (layout.bitCount != 24 && layout.bitCount != 32) {
        for (std::size_t x = 0; x < colours.size(); ++x)
            colours[x] = colourOfRaw(rawPixel(rows, layout, int(x), y), layout);
        return;
    }
    // Rows store blue, green, red, so at 32 bits pixel 2 takes blue from byte 8, green from 9 and
    // red from 10.
    const std::size_t step = layout.bitCount / 8;
    for (std::size_t x = 0; x < colours.size(); ++x)
        colours[x] = rgb(byteAt(x * step + 2), byteAt(x * step + 1), byteAt(x * step));
}

void setRowIndexes(std::byte *rows, const DibLayout &layout, int y, std::span<const std::uint8_t> indexes)
{
    std::byte *row = rows + std::size_t(layout.height - 1 - y) * layout.rowBytes;
    const std::size_t count = indexes.size();
    switch (layout.bitCount) {
    case 8:
        for (std::size_t x = 0; x < count; ++x)
            row[x] = std::byte(indexes[x]);
        return;
    case 4:
        // Both halves of a byte are stored at once, without reading it. With 5 indexes the loop
        // sets pixels 0 to 3 and the last goes through setRawPixel, which keeps the low half of
        // its byte, since that may hold a pixel beyond the span.
        for (std::size_t x = 0; x + 1 < count; x += 2)
            row[x / 2] = std::byte((indexes[x] & 0xF) << 4 | (indexes[x + 1] & 0xF));
        if (count % 2)
            setRawPixel(rows, layout, int(count - 1), y, indexes[count - 1]);
        return;
    default:
        for (std::size_t x = 0; x < count; ++x)
            setRawPixel(rows, layout, int(x), y, indexes[x]);
        return;
    }
}

} // namespace qvicon
