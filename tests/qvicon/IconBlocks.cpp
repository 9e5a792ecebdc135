/*
 * Builds bitmap and icon bytes in memory from a BitmapSpec and reads single pixels back. One
 * builder lays out header, colour table, colour rows and, for icon blocks, the mask; a .bmp file
 * is a file header put before a packed result. Pixels go in and out through setRawPixel and
 * rawPixel with a DibLayout, so row order and padding are not handled here.
 */
#include "IconBlocks.h"

#include <cstring>

namespace qvicon::test {

namespace {

Bytes build(const BitmapSpec &spec, bool withMask)
{
    std::vector<Rgb> palette = spec.palette;
    // Up to 8 bits a pixel is an index and needs a table. A palette that was given is written as
    // it is, even if shorter than the depth allows.
    if (palette.empty() && spec.bitCount <= 8) {
        const auto fixed = fixedPalette(spec.bitCount);
        palette.assign(fixed.begin(), fixed.end());
    }
    DibHeader header;
    header.width = spec.width;
    // An icon header counts colour and mask rows together: 16 rows are stored as 32, while
    // layout.height stays 16 to address pixels.
    header.height = withMask ? spec.height * 2 : spec.height;
    header.bitCount = static_cast<std::uint16_t>(spec.bitCount);
    header.colorsUsed = spec.colorsUsed;
    DibLayout layout;
    layout.width = spec.width;
    layout.height = spec.height;
    layout.bitCount = spec.bitCount;
    layout.rowBytes = static_cast<std::size_t>(DibRowBytes(header));
    const std::size_t tableBytes = palette.size() * 4;
    const std::size_t colourBytes = layout.rowBytes * std::size_t(spec.height);
    const std::size_t maskBytes = withMask ? maskRowBytes(spec.width) * std::size_t(spec.height) : 0;
    Bytes out(kInfoHeaderBytes + tableBytes + colourBytes + maskBytes);
    writeDibHeader(out, header);
    for (std::size_t i = 0; i < palette.size(); ++i) {
        std::byte *at = out.data() + kInfoHeaderBytes + i * 4;
        at[0] = std::byte(blueOf(palette[i]));
        at[1] = std::byte(greenOf(palette[i]));
        at[2] = std::byte(redOf(palette[i]));
    }
    std::byte *rows = out.data() + kInfoHeaderBytes + tableBytes;
    const std::span<std::byte> mask(rows + colourBytes, maskBytes);
    for (int y = 0; y < spec.height; ++y)
        for (int x = 0; x < spec.width; ++x) {
            setRawPixel(rows, layout, x, y, spec.pixel(x, y));
            if (withMask)
                SetMaskBit(mask, spec.width, spec.height, x, y, spec.mask(x, y));
        }
    return out;
}

} // namespace

Bytes makePackedBitmap(const BitmapSpec &spec) { return build(spec, false); }
Bytes makeIconBlock(const BitmapSpec &spec) { return build(spec, true); }

Bytes makeBmpFile(const Bytes &packed, std::uint32_t pixelOffset)
{
    zelicon::ByteWriter out;
    // The 14 bytes are two letters and three 4-byte fields: file size, a zero, pixel offset.
    out.u8('B'), out.u8('M'), out.u32le(std::uint32_t(14 + packed.size())), out.u32le(0), out.u32le(pixelOffset);
    out.bytes(packed);
    return out.take();
}

std::uint32_t packedPixel(ByteView packed, int x, int y)
{
    const auto layout = checkPackedBitmap(packed, kMaxBitmapSide);
    return rawPixel(packed.data() + layout->colourOffset, layout.value(), x, y);
}

} // namespace qvicon::test
