/*
 * Finds the orientation number in an EXIF payload and rearranges an image's pixels to match a
 * given number. The two entry points share no state: the number returned by exifOrientation can be
 * passed as it is to orientBody, which takes 1 as nothing to do. The parser reads numbers through
 * readU16 and readU32 in the byte order the block declares, and the turning asks sourceOf where
 * each destination pixel comes from.
 */
#include "qvgraph/ExifOrientation.h"

#include <cstring>
#include <new>

namespace qvgraph {

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;
// A first directory with more entries than this is no camera's.
constexpr std::uint16_t kMaxEntries = 1000;

bool readU16(zelicon::ByteReader &in, bool bigEndian, std::uint16_t &out)
{
    return bigEndian ? in.u16be(out) : in.u16le(out);
}

bool readU32(zelicon::ByteReader &in, bool bigEndian, std::uint32_t &out)
{
    return bigEndian ? in.u32be(out) : in.u32le(out);
}

// Where source pixel (sx, sy) of a W × H body goes for each orientation, as the source of destination
// pixel (x, y): the destination is W × H for 1 to 4 and H × W for 5 to 8.
void sourceOf(int orientation, int x, int y, int w, int h, int &sx, int &sy)
{
    switch (orientation) {
    case 2: sx = w - 1 - x, sy = y; break;
    case 3: sx = w - 1 - x, sy = h - 1 - y; break;
    case 4: sx = x, sy = h - 1 - y; break;
    case 5: sx = y, sy = x; break;
    // With w = 4 and h = 3 the destination is 3 wide and 4 high: its pixel (0, 0) comes from
    // source (0, 2), and (2, 0) from (0, 0).
    case 6: sx = y, sy = h - 1 - x; break;
    case 7: sx = w - 1 - y, sy = h - 1 - x; break;
    case 8: sx = w - 1 - y, sy = x; break;
    default: sx = x, sy = y; break;
    }
}

} // namespace

int exifOrientation(zelicon::ByteView app1Payload)
{
    zelicon::ByteReader head(app1Payload);
    zelicon::ByteView signature;
    if (!head.bytes(6, signature) || std::memcmp(signature.data(), "Exif\0\0", 6) != 0)
        return 1;
    // The directory offset counts from the byte-order mark, so a reader starting there can seek to
    // it directly.
    zelicon::ByteReader tiff = head.sub(6, head.remaining());
    std::uint8_t b0 = 0, b1 = 0;
    if (!tiff.u8(b0) || !tiff.u8(b1) || b0 != b1 || (b0 != 'I' && b0 != 'M'))
        return 1;
    const bool bigEndian = b0 == 'M';
    std::uint16_t magic = 0, count = 0;
    std::uint32_t directory = 0;
    if (!readU16(tiff, bigEndian, magic) || magic != 42 || !readU32(tiff, bigEndian, directory)
        || !tiff.seek(directory) || !readU16(tiff, bigEndian, count) || count > kMaxEntries)
        return 1;
    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint16_t tag = 0, type = 0, value = 0;
        std::uint32_t items = 0;
        zelicon::ByteView rest;
        // One entry is 12 bytes. A 16-bit value fills the first two of its four value bytes in
        // either byte order; the other two are consumed to reach the next entry.
        if (!readU16(tiff, bigEndian, tag) || !readU16(tiff, bigEndian, type) || !readU32(tiff, bigEndian, items)
            || !readU16(tiff, bigEndian, value) || !tiff.bytes(2, rest))
            return 1;
        // The first matching entry decides, so damage after it does not matter.
        if (tag == kOrientationTag)
            return type == kShortType && items == 1 && value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

bool orientBody(ImageBody &body, int orientation)
{
    // Orientation 1 succeeds for any body, even one without pixels.
    if (orientation < 2 || orientation > 8 || !body.hasPixels()
        || (body.bitCount != 8 && body.bitCount != 24 && body.bitCount != 32))
        return orientation == 1;
    const int w = body.width, h = body.height;
    const bool swapped = orientation >= 5;
    ImageBody turned;
    try {
        // The description without a copy of the pixels.
        std::vector<std::uint8_t> pixels = std::move(body.pixels);
        turned = body;
        // The pixels must be back before the loop below, which reads its source rows from body.
        body.pixels = std::move(pixels);
        if (!turned.allocate(swapped ? h : w, swapped ? w : h, body.bitCount))
            return false;
    } catch (const std::bad_alloc &) {
        return false;
    }
    const std::size_t size = std::size_t(body.bitCount / 8);
    for (int y = 0; y < turned.height; ++y) {
        std::uint8_t *out = turned.row(y);
        for (int x = 0; x < turned.width; ++x, out += size) {
            int sx = 0, sy = 0;
            sourceOf(orientation, x, y, w, h, sx, sy);
            std::memcpy(out, body.row(sy) + std::size_t(sx) * size, size);
        }
    }
    body = std::move(turned);
    return true;
}

} // namespace qvgraph
