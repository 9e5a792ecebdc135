// Alias PIX files, read and written by our own code: GraphicsMagick's reader fails on the eight-bit
// files (matte, alpha and mask). A 10-byte big-endian header (width, height, two offsets, 8 or 24 bits),
// then each row top first as runs: a count of 1 to 255, then blue, green and red, or one grey value.
// The eight-bit files load as 8-bit grey; saving writes 24 bits.
#include "qvgraph/Codecs.h"
#include "qvgraph/Pixels.h"

namespace qvgraph {

using zelicon::ByteReader;
using zelicon::ByteView;

namespace {

struct PixHeader {
    std::uint16_t width = 0, height = 0, bits = 0;
};

int readPixHeader(ByteReader &in, PixHeader &header)
{
    std::uint16_t xOffset = 0, yOffset = 0;
    if (!in.u16be(header.width) || !in.u16be(header.height) || !in.u16be(xOffset) || !in.u16be(yOffset) ||
        !in.u16be(header.bits))
        return kNotThisFormat;
    if (header.bits != 8 && header.bits != 24)
        return kNotThisFormat;
    return checkImageSize(header.width, header.height);
}

// One row of runs; a run may not reach past the row's end.
bool readPixRow(ByteReader &in, INFOSTR &body, int y, bool grey)
{
    std::uint8_t *row = body.row(y);
    for (int x = 0; x < body.width;) {
        std::uint8_t count = 0, b = 0, g = 0, r = 0;
        if (!in.u8(count) || count == 0 || count > body.width - x)
            return false;
        if (grey ? !in.u8(b) : (!in.u8(b) || !in.u8(g) || !in.u8(r)))
            return false;
        for (int i = 0; i < count; ++i, ++x) {
            if (grey) {
                row[x] = b;
            } else {
                row[3 * x] = b;
                row[3 * x + 1] = g;
                row[3 * x + 2] = r;
            }
        }
    }
    return true;
}

} // namespace

int decodePix(ByteView file, INFOSTR &record)
{
    ByteReader in(file);
    PixHeader header;
    if (const int result = readPixHeader(in, header); result != kOk)
        return result;
    const bool grey = header.bits == 8;
    // Every run takes at least two bytes for at most 255 pixels: a smaller file cannot hold the picture.
    if (in.remaining() / 2 < (std::size_t(header.width) * header.height + 254) / 255)
        return kBadImage;
    INFOSTR loaded;
    loaded.rowOrder = kTopRowFirst;
    if (!loaded.allocate(header.width, header.height, grey ? 8 : 24))
        return kOutOfResources;
    if (grey)
        setGreyPalette(loaded, 8);
    else
        loaded.setStandardMasks(false);
    for (int y = 0; y < loaded.height; ++y)
        if (!readPixRow(in, loaded, y, grey))
            return kBadImage;
    record = std::move(loaded);
    return kOk;
}

int encodePix(const INFOSTR &record, zelicon::Bytes &out)
{
    if (record.bitCount != 24 || !record.hasPixels() || record.width > 0xFFFF || record.height > 0xFFFF)
        return kCommandNotSupported;
    zelicon::ByteWriter writer;
    for (const unsigned v : {unsigned(record.width), unsigned(record.height), 0u, 0u, 24u}) {
        writer.u8(std::uint8_t(v >> 8));
        writer.u8(std::uint8_t(v));
    }
    const ColourReader colours(record);
    for (int y = 0; y < record.height; ++y) {
        for (int x = 0; x < record.width;) {
            const Argb c = colours.at(x, y) & 0xFFFFFF;
            int count = 1;
            while (x + count < record.width && count < 255 && (colours.at(x + count, y) & 0xFFFFFF) == c)
                ++count;
            writer.u8(std::uint8_t(count));
            writer.u8(std::uint8_t(c));
            writer.u8(std::uint8_t(c >> 8));
            writer.u8(std::uint8_t(c >> 16));
            x += count;
        }
    }
    out = writer.take();
    return kOk;
}

} // namespace qvgraph
