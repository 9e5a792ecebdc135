// Record allocation and the pixel-format converters.
#include "qvgraph/qvgraph.h"

#include "qvgraph/Pixels.h"

#include <algorithm>
#include <utility>

namespace qvgraph {

// Allocates records and changes the pixel format of bodies. convertBody works in place and chooses
// between widening palette indexes and rewriting every pixel as direct colour; both build the new
// pixels in a second body and touch the given one only once that is complete, so a false result
// leaves it unchanged. convertRecord and the numbered functions run it on a copy and return null
// on failure. normaliseBody uses it to bring odd depths and masks to the usual ones, then puts the
// bottom row first.
InfoPtr isirw_alloc_INFOSTR() { return std::make_unique<INFOSTR>(); }

void isirw_free_INFOSTR(InfoPtr &record) { record.reset(); }

SUBIMGBLOCK isirw_alloc_SUBIMGBLOCK() { return SUBIMGBLOCK {}; }

void _1_to_cross(INFOSTR &) {}

void _4_to_cross(INFOSTR &) {}

namespace {

// Swaps the stored rows only; the caller must change rowOrder as well, or the picture ends up
// upside down. With 5 rows, 0 and 4 then 1 and 3 are swapped, and row 2 stays.
void flipRows(ImageBody &body)
{
    const std::size_t stride = body.stride();
    if (!body.hasPixels())
        return;
    for (int top = 0, bottom = body.height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(body.pixels.begin() + std::ptrdiff_t(top * stride),
                         body.pixels.begin() + std::ptrdiff_t((top + 1) * stride),
                         body.pixels.begin() + std::ptrdiff_t(bottom * stride));
}

// One row of palette indexes stored at `fromBits` (1, 2, 4 or 8) per pixel, written at `toBits` (4 or 8),
// a row at a time: a picture of a hundred million pixels widens in well under a second.
void widenRow(const std::uint8_t *from, int fromBits, std::uint8_t *to, int toBits, int width)
{
    if (fromBits == toBits) {
        // Copies just the bytes that hold pixels: 5 pixels at 4 bits are (20 + 7) / 8 = 3 bytes.
        std::copy_n(from, (std::size_t(width) * std::size_t(toBits) + 7) / 8, to);
        return;
    }
    const int perByte = 8 / fromBits;
    const unsigned mask = (1u << fromBits) - 1;
    for (int x = 0; x < width; ++x) {
        // The leftmost pixel sits in the highest bits. With 2 bits and x = 5, the byte is from[1]
        // and the shift is 8 - 2 * 2 = 4. For 4-bit output an even pixel sets the whole byte and
        // the odd one is added to it, so x must run upward.
        const unsigned index = (unsigned(from[x / perByte]) >> (8 - fromBits * (x % perByte + 1))) & mask;
        if (toBits == 8)
            to[x] = std::uint8_t(index);
        else if (x & 1)
            to[x >> 1] = std::uint8_t(to[x >> 1] | index);
        else
            to[x >> 1] = std::uint8_t(index << 4);
    }
}

// Palette indexes copied into a wider index body: 1/2/3 bits to 4, up to 7 bits to 8.
bool widenIndexes(ImageBody &body, int target)
{
    ImageBody out;
    // The same row order in both bodies makes row(y) mean the same row in each. The index values
    // do not change, so the palette in `body` stays valid and only the pixels are taken over.
    out.rowOrder = body.rowOrder;
    if (!out.allocate(body.width, body.height, target))
        return false;
    const int fromBits = storageBits(body.bitCount), toBits = storageBits(target);
    for (int y = 0; y < body.height; ++y)
        widenRow(body.row(y), fromBits, out.row(y), toBits, body.width);
    body.bitCount = target;
    body.pixels = std::move(out.pixels);
    return true;
}

bool toDirectColour(ImageBody &body, int target)
{
    ImageBody out;
    out.rowOrder = body.rowOrder;
    if (!out.allocate(body.width, body.height, target))
        return false;
    // Reads through the old palette or masks of `body`, which must therefore stay untouched until
    // the last pixel is converted.
    const ColourReader colours(body);
    // Alpha survives only into 32 bits and only when the source has it; otherwise every pixel is
    // made opaque.
    const bool keepAlpha = target == 32 && colours.hasAlpha();
    for (int y = 0; y < body.height; ++y)
        for (int x = 0; x < body.width; ++x) {
            const Argb c = colours.at(x, y);
            setColour(out, x, y, keepAlpha ? c : c | 0xFF000000u);
        }
    body.bitCount = target;
    body.pixels = std::move(out.pixels);
    // The pixels no longer index a palette, and the masks must now describe the new layout, since
    // only the pixels are taken from `out`.
    body.paletteCount = 0;
    body.palette.fill(0);
    if (target == 16) {
        body.redMask = 0x7C00;
        body.greenMask = 0x03E0;
        body.blueMask = 0x001F;
        body.alphaMask = 0;
    } else {
        body.setStandardMasks(keepAlpha);
    }
    return true;
}

// Alpha is not compared, so a 32-bit body with standard colours and an alpha mask counts as
// standard.
bool hasStandardMasks(const ImageBody &body)
{
    return body.redMask == kStandardRedMask && body.greenMask == kStandardGreenMask && body.blueMask == kStandardBlueMask;
}

InfoPtr convertRecord(const INFOSTR &record, int target)
{
    auto out = std::make_unique<INFOSTR>(record);
    if (!convertBody(*out, target))
        return nullptr;
    return out;
}

} // namespace

// Rows and flag change together, so the picture looks the same and only its storage order differs.
// Without pixels just the flag changes.
void _v_conv(INFOSTR &record)
{
    flipRows(record);
    record.rowOrder = record.rowOrder == kTopRowFirst ? kBottomRowFirst : kTopRowFirst;
}

bool convertBody(ImageBody &body, int target)
{
    if (!body.hasPixels())
        return false;
    const bool indexed = body.bitCount <= 8;
    switch (target) {
    case 4:
    case 8:
        // Indexes are never narrowed: 8 to 4 bits fails, and so does direct colour to either
        // depth. Equal depths pass and give a plain copy.
        return indexed && body.bitCount <= target && widenIndexes(body, target);
    case 16:
    case 24:
    case 32:
        return toDirectColour(body, target);
    default:
        return false;
    }
}

bool normaliseBody(ImageBody &body)
{
    const int bits = body.bitCount;
    bool ok = true;
    // Depths 1, 4 and 8, and 24 or 32 bits with standard masks, match no branch and keep their
    // pixels. Among 9 to 16 bits only 5-5-5 stays at 16; other layouts go to 24, or to 32 when
    // there is an alpha mask, because 5 bits a channel could lose colour, such as the sixth green
    // bit of 5-6-5.
    if (bits == 2 || bits == 3)
        ok = convertBody(body, 4);
    else if (bits >= 5 && bits <= 7)
        ok = convertBody(body, 8);
    else if (bits >= 9 && bits <= 16)
        ok = convertBody(body, isFiveFiveFive(body) ? 16 : body.alphaMask != 0 ? 32 : 24);
    else if ((bits >= 17 && bits <= 23) || (bits == 24 && !hasStandardMasks(body)))
        ok = convertBody(body, 24);
    else if ((bits >= 25 && bits <= 31) || (bits == 32 && !hasStandardMasks(body)))
        ok = convertBody(body, 32);
    // Done after the conversion, which keeps the row order, and skipped when that failed.
    if (ok && body.rowOrder == kTopRowFirst) {
        flipRows(body);
        body.rowOrder = kBottomRowFirst;
    }
    return ok;
}

// The source depths in these names are not enforced; convertBody alone decides. This one also
// takes 1-bit and 4-bit records, and the three direct-colour ones below accept indexed records
// too.
InfoPtr _23to4(const INFOSTR &record) { return convertRecord(record, 4); }
InfoPtr _567to8(const INFOSTR &record) { return convertRecord(record, 8); }
InfoPtr _9_10_11_12_13_14_15to16(const INFOSTR &record) { return convertRecord(record, 16); }
InfoPtr _17_18_19_20_21_22_23to24(const INFOSTR &record) { return convertRecord(record, 24); }
InfoPtr _25_26_27_28_29_30_31to32(const INFOSTR &record) { return convertRecord(record, 32); }

} // namespace qvgraph
