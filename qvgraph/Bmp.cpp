// Windows bitmap files: our own reader (every header version, 1 to 32 bits, RLE4/RLE8, bit fields,
// top-down rows) and writer (1, 4, 8, 16, 24 and 32 bits, uncompressed, bottom row first).
#include "qvgraph/Bmp.h"

#include "qvgraph/Codecs.h"
#include "qvgraph/Pixels.h"

#include "base/DibRules.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace qvgraph {

namespace {

using zelicon::ByteReader;
using zelicon::ByteView;

// Turns bitmap bytes into an ImageBody and a record back into a bitmap file. decodeBmp steps over
// the 14-byte file header and hands decodeDib the two offsets; decodeDib then takes header,
// trailing masks and palette from one reader, in that order, because each step leaves the reader
// where the next begins. The pixels are either copied as one block or unpacked by readRle. Results
// are built in a local body and moved to the caller only on success. encodeBmp works on a copy of
// the record, so a change of masks never reaches the caller.
enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;

bool validBitCount(int bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32; }

int readCoreHeader(ByteReader &in, DibHeader &h)
{
    // The oldest header holds unsigned 16-bit sides, so its rows cannot be top first. Compression
    // and coloursUsed keep their zero defaults: uncompressed, with a full palette of 3-byte
    // entries.
    std::uint16_t width = 0, height = 0, planes = 0, bits = 0;
    if (!in.u16le(width) || !in.u16le(height) || !in.u16le(planes) || !in.u16le(bits))
        return kBadImage;
    h.width = width;
    h.height = height;
    h.bitCount = bits;
    h.paletteEntrySize = 3;
    return kOk;
}

// Header versions of 16 bytes and more share the fields of the 40-byte header as far as they reach; the
// masks of the 52- and 56-byte and later versions follow them.
int readInfoHeader(ByteReader &in, DibHeader &h)
{
    // The size field is already consumed, hence the 4 less. Fields are read through a reader
    // limited to the header, while `in` moves only with the skip at the end, so header bytes that
    // nobody reads are still stepped over. The smallest header, 16 bytes, leaves 12: exactly
    // width, height, planes and bit count.
    ByteReader fields = in.sub(in.offset(), h.headerSize - 4);
    std::int32_t width = 0, height = 0;
    std::uint16_t planes = 0, bits = 0;
    if (!fields.i32le(width) || !fields.i32le(height) || !fields.u16le(planes) || !fields.u16le(bits))
        return kBadImage;
    h.width = width;
    h.height = height;
    h.bitCount = bits;
    if (h.headerSize >= 20 && !fields.u32le(h.compression))
        return kBadImage;
    std::uint32_t sizeImage = 0, xRes = 0, yRes = 0;
    // These four fields end at byte 36 of the header: 4 for the size, 12 for the sides, planes and
    // bits, 4 for compression and 16 here. A shorter header leaves coloursUsed at 0, which
    // readPalette takes as a full palette.
    if (h.headerSize >= 36 && (!fields.u32le(sizeImage) || !fields.u32le(xRes) || !fields.u32le(yRes) ||
                               !fields.u32le(h.coloursUsed)))
        return kBadImage;
    // These two sizes return before the mask fields below, so the bytes after the 40th of a
    // 64-byte header are never taken for masks.
    if (h.headerSize == 16 || h.headerSize == 64) {
        // OS/2 2.x: compression 3 is Huffman 1D and 4 is RLE24 there, neither of which we read.
        if (h.compression == 3 || h.compression == 4)
            return kFileTypeNotSupported;
        return in.skip(h.headerSize - 4) ? kOk : kBadImage;
    }
    if (h.headerSize >= 52) {
        // Read only to bring the reader to byte 40, where the masks start. Three masks end at 52
        // and the alpha mask at 56, which gives the two size tests.
        std::uint32_t important = 0;
        if (!fields.u32le(important) || !fields.u32le(h.redMask) || !fields.u32le(h.greenMask) || !fields.u32le(h.blueMask))
            return kBadImage;
        if (h.headerSize >= 56 && !fields.u32le(h.alphaMask))
            return kBadImage;
        h.masksRead = true;
    }
    return in.skip(h.headerSize - 4) ? kOk : kBadImage;
}

// The masks of a 40-byte header with bit-field compression follow the header.
int readTrailingMasks(ByteReader &in, DibHeader &h)
{
    // Masks found inside the header must not be looked for again, or the first palette or pixel
    // bytes would be taken for them. Otherwise kBitFields takes 12 bytes here and kAlphaBitFields
    // 16, which also moves the start of the palette or pixels.
    if (h.masksRead || (h.compression != kBitFields && h.compression != kAlphaBitFields))
        return kOk;
    if (!in.u32le(h.redMask) || !in.u32le(h.greenMask) || !in.u32le(h.blueMask))
        return kBadImage;
    if (h.compression == kAlphaBitFields && !in.u32le(h.alphaMask))
        return kBadImage;
    h.masksRead = true;
    return kOk;
}

int checkHeader(const DibHeader &h)
{
    if (!validBitCount(h.bitCount))
        return kBadImage;
    // Widened before the sign change, since the lowest 32-bit height, -2147483648, has no positive
    // counterpart in 32 bits.
    const std::int64_t height = h.height < 0 ? -std::int64_t(h.height) : h.height;
    if (const int size = checkImageSize(h.width, height); size != kOk)
        return size;
    // Each run-length scheme is tied to one depth because readRle picks its pixel size from the
    // compression alone. Bit fields make sense only where a pixel is a whole 16- or 32-bit word.
    switch (h.compression) {
    case kRgb: return kOk;
    case kRle8: return h.bitCount == 8 ? kOk : kBadImage;
    case kRle4: return h.bitCount == 4 ? kOk : kBadImage;
    case kBitFields:
    case kAlphaBitFields: return h.bitCount == 16 || h.bitCount == 32 ? kOk : kBadImage;
    default: return kFileTypeNotSupported;  // JPEG or PNG inside a bitmap
    }
}

int readPalette(ByteReader &in, const DibHeader &h, ImageBody &body)
{
    if (h.bitCount > 8)
        return kOk;
    const std::uint32_t full = 1u << h.bitCount;
    // A count of 0 or one above what the depth can index becomes the full table: at 4 bits, 0 and
    // 20 both give 16 entries, while 10 gives 10. The number read also decides where the pixels
    // start when the caller gave no pixel offset.
    const std::uint32_t count = h.coloursUsed == 0 || h.coloursUsed > full ? full : h.coloursUsed;
    for (std::uint32_t i = 0; i < count; ++i)
        if (!zelicon::readPaletteEntry(in, body.palette[i], h.paletteEntrySize))
            return kBadImage;
    body.paletteCount = std::int32_t(count);
    return kOk;
}

void setMasks(const DibHeader &h, ImageBody &body)
{
    // Header masks count only with a bit-field compression. A newer header carries mask fields
    // even for kRgb, and those are ignored in favour of the usual layout.
    const bool fields = h.compression == kBitFields || h.compression == kAlphaBitFields;
    // Bit fields with all three colour masks zero describe nothing, so they fall back too: 16 bits
    // to 5-5-5 here, 32 bits to the standard masks in the last branch. A 16-bit file with masks
    // F800, 07E0 and 001F reaches the third branch and keeps them.
    if (h.bitCount == 16 && !(fields && (h.redMask | h.greenMask | h.blueMask) != 0)) {
        body.redMask = 0x7C00;
        body.greenMask = 0x03E0;
        body.blueMask = 0x001F;
    } else if (h.bitCount == 32 && fields && (h.redMask | h.greenMask | h.blueMask) != 0) {
        body.redMask = h.redMask;
        body.greenMask = h.greenMask;
        body.blueMask = h.blueMask;
        body.alphaMask = h.alphaMask;
    } else if (h.bitCount == 16) {
        body.redMask = h.redMask;
        body.greenMask = h.greenMask;
        body.blueMask = h.blueMask;
        body.alphaMask = h.alphaMask;
    } else if (h.bitCount >= 24) {
        body.setStandardMasks(false);
    }
}

int readUncompressed(ByteView file, std::size_t offset, ImageBody &body)
{
    // One copy is enough because the body holds its rows as the file does, padding included and in
    // the file's order; rowOrder tells later code which end comes first.
    ByteReader in(file);
    return in.seek(offset) && in.copy(std::as_writable_bytes(std::span(body.pixels))) ? kOk : kBadImage;
}

// Run-length data: a truncated stream ends the picture where it stops, as other readers do; pixels that a
// delta or an early end skips keep index 0.
void readRle(ByteView file, std::size_t offset, bool fourBits, ImageBody &body)
{
    ByteReader in(file);
    if (!in.seek(offset))
        return;
    const std::size_t stride = body.stride();
    int x = 0, line = 0;
    // Pixels outside the picture are dropped, but x still advances, so a run that is too long does
    // not wrap into the next row. At 4 bits the even pixel is the high half of its byte and the
    // other half is preserved: x = 3 changes the low half of row[1].
    auto put = [&](int index) {
        if (x < body.width && line < body.height) {
            std::uint8_t *row = body.pixels.data() + std::size_t(line) * stride;
            if (fourBits)
                row[x >> 1] = std::uint8_t((x & 1) ? (row[x >> 1] & 0xF0) | (index & 15) : (row[x >> 1] & 0x0F) | (index << 4));
            else
                row[x] = std::uint8_t(index);
        }
        ++x;
    };
    std::uint8_t count = 0, value = 0;
    // Codes come in byte pairs. The loop also stops once the last row is passed, so an
    // end-of-picture code is not required.
    while (line < body.height && in.u8(count) && in.u8(value)) {
        if (count > 0) {
            // A run repeats one value; at 4 bits the two halves alternate, so count 5 with value
            // 0x3A gives 3, A, 3, A, 3.
            for (int i = 0; i < count; ++i)
                put(fourBits ? ((i & 1) ? value & 15 : value >> 4) : value);
        } else if (value == 0) {
            x = 0;
            ++line;
        } else if (value == 1) {
            return;
        } else if (value == 2) {
            std::uint8_t dx = 0, dy = 0;
            if (!in.u8(dx) || !in.u8(dy))
                return;
            // A delta is relative to the current position and both parts are unsigned, so it moves
            // only right and onward through the rows; x is not reset as it is at a row end.
            x += dx;
            line += dy;
        } else {
            // Any other value, 3 to 255, is a count of literal pixels. Five pixels at 4 bits take
            // (5 + 1) / 2 = 3 bytes.
            const int bytes = fourBits ? (value + 1) / 2 : value;
            ByteView run;
            if (!in.bytes(std::size_t(bytes), run))
                return;
            for (int i = 0; i < value; ++i) {
                const std::uint8_t b = std::to_integer<std::uint8_t>(run[std::size_t(fourBits ? i / 2 : i)]);
                put(fourBits ? ((i & 1) ? b & 15 : b >> 4) : b);
            }
            // Literal runs are padded to an even length, so the 3 bytes above are followed by one
            // filler. Without the skip every later code pair would be read one byte off.
            if (bytes & 1)
                in.skip(1);
        }
    }
}

} // namespace

// Expects a freshly constructed header, because fields that the file's version lacks keep their
// defaults. Sizes other than 12 and 16 to 1024 fail through the initial kBadImage. On kOk the
// reader stands at the palette, or at the pixels if there is none.
int readDibHeader(ByteReader &in, DibHeader &header)
{
    if (!in.u32le(header.headerSize))
        return kBadImage;
    int result = kBadImage;
    if (header.headerSize == kCoreHeaderSize)
        result = readCoreHeader(in, header);
    else if (header.headerSize >= 16 && header.headerSize <= 1024)
        result = readInfoHeader(in, header);
    if (result != kOk)
        return result;
    if ((result = readTrailingMasks(in, header)) != kOk)
        return result;
    return checkHeader(header);
}

int decodeDib(ByteView file, std::size_t headerOffset, std::size_t pixelOffset, ImageBody &body, bool iconBlock,
              std::size_t *pixelsEnd)
{
    ByteReader in(file);
    DibHeader header;
    if (!in.seek(headerOffset))
        return kBadImage;
    if (const int result = readDibHeader(in, header); result != kOk)
        return result;
    if (iconBlock) {
        // The header height is twice the image's; an odd one is halved and truncated, as the icon code does.
        if (header.headerSize < kInfoHeaderSize || header.compression != kRgb || header.height < 2)
            return kBadImage;
        header.height /= 2;
        if (header.width > kMaxIconSide || header.height > kMaxIconSide)
            return kOutOfResources;
    }
    ImageBody out;
    if (const int result = readPalette(in, header, out); result != kOk)
        return result;
    setMasks(header, out);
    const bool topDown = header.height < 0;
    const int height = topDown ? -header.height : header.height;
    out.rowOrder = topDown ? kTopRowFirst : kBottomRowFirst;
    // Valid only after readPalette, which leaves the reader just behind the colour table.
    const std::size_t pixels = pixelOffset == 0 ? in.offset() : pixelOffset;
    // The stored length of run-length data does not follow from the picture's size, so the length
    // check below cannot apply to it; readRle stops by itself when the bytes run out.
    const bool runLength = header.compression == kRle8 || header.compression == kRle4;
    // Uncompressed rows must all be in the file: checked before a header's claim can take any memory.
    if (!runLength && !zelicon::fits(pixels, rowBytes(header.width, header.bitCount) * std::size_t(height), file.size()))
        return kBadImage;
    if (!out.allocate(header.width, height, header.bitCount))
        return kOutOfResources;
    if (runLength)
        readRle(file, pixels, header.compression == kRle4, out);
    else if (const int result = readUncompressed(file, pixels, out); result != kOk)
        return result;
    // Icon blocks are always uncompressed, so for them the size of the body equals the bytes taken
    // from the file.
    if (pixelsEnd)
        *pixelsEnd = pixels + out.pixels.size();
    body = std::move(out);
    return kOk;
}

int decodeBmp(ByteView file, INFOSTR &record)
{
    ByteReader in(file);
    // The magic is "BM" read as a little-endian word; a file too short to hold it is also reported
    // as another format. The declared file size and the reserved words are read only to reach the
    // pixel offset, and bounds come from the real length of `file`.
    std::uint16_t magic = 0, reserved1 = 0, reserved2 = 0;
    std::uint32_t fileSize = 0, pixelOffset = 0;
    if (!in.u16le(magic) || magic != 0x4D42)
        return kNotThisFormat;
    if (!in.u32le(fileSize) || !in.u16le(reserved1) || !in.u16le(reserved2) || !in.u32le(pixelOffset))
        return kBadImage;
    INFOSTR loaded;
    if (const int result = decodeDib(file, in.offset(), pixelOffset, loaded); result != kOk)
        return result;
    record = std::move(loaded);
    return kOk;
}

int encodeBmp(const INFOSTR &record, zelicon::Bytes &out)
{
    const int bits = record.bitCount;
    if (!validBitCount(bits))
        return kCommandNotSupported;
    ImageBody body = record;
    // 16 bits are written as 5-5-5 and 24/32 bits with standard masks, whatever masks the record has
    // (a 16-bit record filled with 8-8-8 masks or none is taken as 5-5-5 already).
    const std::uint32_t masks = body.redMask | body.greenMask | body.blueMask;
    // The 16-bit limit lets real 16-bit layouts through to conversion: 5-6-5 masks combine to
    // exactly 0xFFFF, which is not above it, so such a record is rewritten as 5-5-5.
    const bool standard = bits == 16 ? (body.redMask == 0x7C00 && body.greenMask == 0x03E0 && body.blueMask == 0x1F) ||
                                           masks == 0 || masks > 0xFFFF
                                     : (body.redMask == kStandardRedMask && body.greenMask == kStandardGreenMask &&
                                        body.blueMask == kStandardBlueMask) || masks == 0;
    if (bits > 8 && !standard && !convertBody(body, bits))
        return kBadImage;

    const std::uint32_t full = bits <= 8 ? 1u << bits : 0;
    // A palette count that is missing or too large for the depth is written as the full table, so
    // an 8-bit record with count 0 gets 256 entries.
    const std::uint32_t paletteCount =
        bits > 8 ? 0 : (body.paletteCount >= 1 && std::uint32_t(body.paletteCount) <= full ? std::uint32_t(body.paletteCount) : full);
    const std::size_t stride = body.stride();
    const std::size_t imageSize = stride * std::size_t(body.height);
    // Must match what is written below: 14 + 40 + 256 * 4 = 1078 for a full 8-bit palette, and 54
    // without one.
    const std::uint32_t pixelOffset = 14 + kInfoHeaderSize + paletteCount * 4;

    zelicon::ByteWriter w;
    w.u16le(0x4D42);
    w.u32le(std::uint32_t(pixelOffset + imageSize));
    w.u32le(0);
    w.u32le(pixelOffset);
    w.u32le(kInfoHeaderSize);
    w.i32le(body.width);
    // A positive height declares the bottom row first, which the descending loop at the end has to
    // honour.
    w.i32le(body.height);
    w.u16le(1);
    w.u16le(std::uint16_t(bits));
    w.u32le(kRgb);
    w.u32le(std::uint32_t(imageSize));
    w.u32le(2835);  // 72 dots per inch
    w.u32le(2835);
    w.u32le(paletteCount);
    w.u32le(0);
    for (std::uint32_t i = 0; i < paletteCount; ++i)
        zelicon::writePaletteEntry(w, body.palette[i]);
    for (int y = body.height - 1; y >= 0; --y)
        w.bytes(zelicon::asBytes(body.row(y), stride));
    out = w.take();
    return kOk;
}

} // namespace qvgraph
