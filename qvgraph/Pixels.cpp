/*
 * Turns pixel coordinates into bytes, palette indexes and colours for an ImageBody of 1 to 32 bits
 * a pixel. Access rests on storageBits, which rounds an odd depth up to one that is stored, and on
 * row, which hides whether the top or the bottom row comes first. A body must be allocated before
 * its rows are touched, and coordinates are not checked against its sides. ColourReader resolves
 * both palette and mask pixels, while the palette helpers leave the pixels alone.
 */
#include "qvgraph/Pixels.h"

#include "qvgraph/qvgraph.h"

#include "base/DibRules.h"
#include "base/HugePages.h"

#include <bit>

namespace qvgraph {

// Rounds up to the next stored depth: 3 becomes 4, 5 becomes 8, 15 becomes 16. The result 0 marks
// a depth that cannot be used.
int storageBits(int bitCount)
{
    if (bitCount < 1 || bitCount > 32)
        return 0;
    if (bitCount <= 2)
        return bitCount;
    if (bitCount <= 4)
        return 4;
    if (bitCount <= 8)
        return 8;
    if (bitCount <= 16)
        return 16;
    if (bitCount <= 24)
        return 24;
    return 32;
}

std::size_t rowBytes(int width, int bitCount)
{
    const int bits = storageBits(bitCount);
    if (bits == 0 || width <= 0 || width > kMaxSide)
        return 0;
    return std::size_t(zelicon::dibRowBytes(width, bits));
}

std::size_t ImageBody::stride() const { return rowBytes(width, bitCount); }

// y counts from the top in either order: with 10 rows stored bottom first, y = 0 is stored row 9.
std::uint8_t *ImageBody::row(int y)
{
    const int stored = rowOrder == kTopRowFirst ? y : height - 1 - y;
    return pixels.data() + std::size_t(stored) * stride();
}

const std::uint8_t *ImageBody::row(int y) const
{
    const int stored = rowOrder == kTopRowFirst ? y : height - 1 - y;
    return pixels.data() + std::size_t(stored) * stride();
}

// The checks come before the first assignment, so a refusal leaves the body as it was. Row order,
// masks and palette are the caller's to set.
bool ImageBody::allocate(int newWidth, int newHeight, int newBitCount)
{
    if (newWidth <= 0 || newHeight <= 0 || newWidth > kMaxSide || newHeight > kMaxSide ||
        std::int64_t(newWidth) * newHeight > kMaxPixels || storageBits(newBitCount) == 0)
        return false;
    width = newWidth;
    height = newHeight;
    bitCount = newBitCount;
    // stride() reads the width and bit count just assigned, so this has to come after them.
    pixels = zelicon::zeroedLargeBuffer<std::uint8_t>(stride() * std::size_t(height));
    return true;
}

void ImageBody::setStandardMasks(bool withAlpha)
{
    redMask = kStandardRedMask;
    greenMask = kStandardGreenMask;
    blueMask = kStandardBlueMask;
    alphaMask = withAlpha ? kStandardAlphaMask : 0;
}

// The leftmost pixel sits in the highest bits of its byte. At 2 bits, x = 5 is in byte 1, shifted
// down by 6 - 2 * 1 = 4. Depths above 8 give 0.
int indexAt(const ImageBody &body, int x, int y)
{
    const std::uint8_t *line = body.row(y);
    switch (storageBits(body.bitCount)) {
    case 1: return (line[x >> 3] >> (7 - (x & 7))) & 1;
    case 2: return (line[x >> 2] >> (6 - 2 * (x & 3))) & 3;
    case 4: return (line[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
    case 8: return line[x];
    default: return 0;
    }
}

// Uses the same bit positions as indexAt, so the two must change together.
void setIndex(ImageBody &body, int x, int y, int index)
{
    std::uint8_t *line = body.row(y);
    // Clears the pixel's own bits first, so neighbours in the same byte survive; an index too
    // large for the depth loses its high bits.
    auto put = [&](int byte, int shift, int mask) {
        line[byte] = std::uint8_t((line[byte] & ~(mask << shift)) | ((index & mask) << shift));
    };
    switch (storageBits(body.bitCount)) {
    case 1: put(x >> 3, 7 - (x & 7), 1); break;
    case 2: put(x >> 2, 6 - 2 * (x & 3), 3); break;
    case 4: put(x >> 1, (x & 1) ? 0 : 4, 15); break;
    case 8: line[x] = std::uint8_t(index); break;
    default: break;
    }
}

MaskChannel::MaskChannel(std::uint32_t m) : mask(m)
{
    // countr_zero gives 32 for 0, and shifting a 32-bit value by that is undefined, so an empty
    // mask keeps shift and maximum at 0. The mask 0x03E0 gives 5 and 31.
    if (mask != 0) {
        shift = std::countr_zero(mask);
        maximum = mask >> shift;
    }
}

// Narrow channels widen by repeating their bits into the low bits, so black and white come back exactly;
// wider channels keep their top 8 bits. For the 5-bit channels of 5-5-5 pixels this is zelicon::fromRgb555;
// bit fields may have any width, so the general form stays here.
unsigned MaskChannel::extract(std::uint32_t value) const
{
    if (maximum == 0)
        return 0;
    const unsigned width = unsigned(std::bit_width(maximum));
    const std::uint32_t v = (value & mask) >> shift;
    if (width >= 8)
        return unsigned(v >> (width - 8));
    // A 5-bit 16 (10000) becomes 1000010000 after two passes; dropping the lowest two of these 10
    // bits gives 10000100, or 132.
    std::uint32_t repeated = 0;
    unsigned filled = 0;
    for (; filled < 8; filled += width)
        repeated = repeated << width | v;
    return unsigned(repeated >> (filled - 8));
}

namespace {

// Masks that cannot describe the stored pixels (none at all, or wider than a 16-bit pixel) mean the
// default layout of the depth: 5-5-5 for 16 bits, 8-8-8 above.
std::array<std::uint32_t, 3> effectiveMasks(const ImageBody &body)
{
    const std::uint32_t all = body.redMask | body.greenMask | body.blueMask;
    const int storage = storageBits(body.bitCount);
    if (storage == 16 && (all == 0 || all > 0xFFFF))
        return {0x7C00, 0x03E0, 0x001F};
    if (storage > 16 && all == 0)
        return {kStandardRedMask, kStandardGreenMask, kStandardBlueMask};
    return {body.redMask, body.greenMask, body.blueMask};
}

} // namespace

// Compares the masks in effect, so a 16-bit body with no masks counts too.
bool isFiveFiveFive(const ImageBody &body)
{
    const auto masks = effectiveMasks(body);
    return masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F && body.alphaMask == 0;
}

// Keeps a reference to the body, which must outlive the reader. Depth and masks are copied here,
// so later changes to them go unnoticed.
ColourReader::ColourReader(const ImageBody &body)
    : m_body(body), m_storage(storageBits(body.bitCount)), m_red(effectiveMasks(body)[0]),
      m_green(effectiveMasks(body)[1]), m_blue(effectiveMasks(body)[2]), m_alpha(body.alphaMask)
{
}

std::uint32_t ColourReader::rawAt(int x, int y) const
{
    const std::uint8_t *line = m_body.row(y);
    switch (m_storage) {
    case 16: return std::uint32_t(line[2 * x]) | std::uint32_t(line[2 * x + 1]) << 8;
    case 24: return std::uint32_t(line[3 * x]) | std::uint32_t(line[3 * x + 1]) << 8 | std::uint32_t(line[3 * x + 2]) << 16;
    case 32:
        return std::uint32_t(line[4 * x]) | std::uint32_t(line[4 * x + 1]) << 8 | std::uint32_t(line[4 * x + 2]) << 16 |
               std::uint32_t(line[4 * x + 3]) << 24;
    default: return 0;
    }
}

Argb ColourReader::at(int x, int y) const
{
    // Palette colours come out opaque, whatever the entry's top byte holds.
    if (m_storage <= 8)
        return 0xFF000000u | (m_body.palette[std::size_t(indexAt(m_body, x, y))] & 0xFFFFFF);
    const std::uint32_t raw = rawAt(x, y);
    const unsigned alpha = m_alpha.mask != 0 ? m_alpha.extract(raw) : 0xFF;
    return std::uint32_t(alpha) << 24 | m_red.extract(raw) << 16 | m_green.extract(raw) << 8 | m_blue.extract(raw);
}

// Does not look at the body's masks. The alpha is dropped at 24 bits and becomes the fourth byte
// at 32.
void setColour(ImageBody &body, int x, int y, Argb colour)
{
    std::uint8_t *line = body.row(y);
    const unsigned r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    switch (storageBits(body.bitCount)) {
    case 16: {
        const unsigned v = zelicon::toRgb555(colour);
        line[2 * x] = std::uint8_t(v);
        line[2 * x + 1] = std::uint8_t(v >> 8);
        break;
    }
    case 24:
        line[3 * x] = std::uint8_t(b);
        line[3 * x + 1] = std::uint8_t(g);
        line[3 * x + 2] = std::uint8_t(r);
        break;
    case 32:
        line[4 * x] = std::uint8_t(b);
        line[4 * x + 1] = std::uint8_t(g);
        line[4 * x + 2] = std::uint8_t(r);
        line[4 * x + 3] = std::uint8_t(colour >> 24);
        break;
    default: break;
    }
}

// Needs palette and paletteCount filled first, as planBody does, since only counted entries are
// searched.
void markTransparentEntry(ImageBody &body, int index)
{
    std::uint32_t colour = body.palette[std::size_t(index)] & 0xFFFFFF;
    auto usedElsewhere = [&](std::uint32_t c) {
        for (int i = 0; i < body.paletteCount; ++i)
            if (i != index && (body.palette[std::size_t(i)] & 0xFFFFFF) == c)
                return true;
        return false;
    };
    // A colour that is already unique is kept. Otherwise candidates run down from 0xFF00FF: of two
    // black entries the marked one becomes 0xFF00FF, or 0xFF00FE if another entry holds that.
    for (std::uint32_t candidate = 0xFF00FF; usedElsewhere(colour) && candidate > 0; --candidate)
        colour = candidate;
    body.palette[std::size_t(index)] = colour;
    body.transparentColour = std::int32_t(colour);
}

void setGreyPalette(ImageBody &body, int bitCount)
{
    const int count = 1 << bitCount;
    body.paletteCount = count;
    for (int i = 0; i < count; ++i) {
        // Two bits give 0, 85, 170 and 255. planBody scales a PNG's transparent grey the same way;
        // the two must agree for that colour to match an entry.
        const std::uint32_t level = std::uint32_t(i * 255 / (count - 1));
        body.palette[std::size_t(i)] = level << 16 | level << 8 | level;
    }
}

// Only counted entries are tested, so an empty palette passes as grey.
bool isGreyPalette(const ImageBody &body)
{
    for (int i = 0; i < body.paletteCount; ++i) {
        const std::uint32_t c = body.palette[std::size_t(i)];
        if (((c >> 16) & 0xFF) != ((c >> 8) & 0xFF) || ((c >> 8) & 0xFF) != (c & 0xFF))
            return false;
    }
    return true;
}

} // namespace qvgraph
