// SoftImage PIC files, read and written by our own code (no library here knows them). A 104-byte
// big-endian header (magic 0x5380F634, "PICT" at offset 88, width and height at 92 and 94), then a chain
// of channel packets (chained flag, bits, compression, channel mask: red 0x80, green 0x40, blue 0x20,
// alpha 0x10), then the rows top first, each holding every packet's pixels in turn. Compression 0 stores
// pixels as they are; 1 stores (count, pixel) runs; 2 mixes them: c < 128 is c + 1 literal pixels,
// c > 128 is c - 127 repeats of one pixel, c = 128 a 16-bit count and one pixel.
#include "qvgraph/Codecs.h"
#include "qvgraph/Pixels.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qvgraph {

using zelicon::ByteReader;
using zelicon::ByteView;

namespace {

constexpr std::uint32_t kPicMagic = 0x5380F634;
constexpr std::size_t kPicHeaderSize = 104;
constexpr std::size_t kMaxPackets = 8;
enum PicCompression : std::uint8_t { kUncompressed = 0, kPureRuns = 1, kMixedRuns = 2 };
constexpr std::uint8_t kChannelBits[4] = {0x80, 0x40, 0x20, 0x10};  // red, green, blue, alpha

struct PicPacket {
    std::uint8_t compression = 0;
    std::uint8_t mask = 0;
};

int readPicHeader(ByteReader &in, int &width, int &height, std::vector<PicPacket> &packets)
{
    std::uint32_t magic = 0;
    ByteView id;
    std::uint16_t w = 0, h = 0;
    if (!in.u32be(magic) || magic != kPicMagic || !in.seek(88) || !in.bytes(4, id) ||
        std::memcmp(id.data(), "PICT", 4) != 0)
        return kNotThisFormat;
    if (!in.u16be(w) || !in.u16be(h) || !in.seek(kPicHeaderSize))
        return kBadImage;
    for (std::uint8_t chained = 1; chained != 0;) {
        std::uint8_t bits = 0;
        PicPacket packet;
        if (packets.size() == kMaxPackets || !in.u8(chained) || !in.u8(bits) || !in.u8(packet.compression) ||
            !in.u8(packet.mask))
            return kBadImage;
        if (bits != 8 || packet.compression > kMixedRuns || (packet.mask & 0xF0) == 0)
            return kFileTypeNotSupported;
        packets.push_back(packet);
    }
    width = w, height = h;
    return checkImageSize(w, h);
}

// The bits of an ARGB value that a packet's channels fill.
Argb channelMask(std::uint8_t mask)
{
    return (mask & 0x80 ? 0x00FF0000u : 0) | (mask & 0x40 ? 0x0000FF00u : 0) | (mask & 0x20 ? 0x000000FFu : 0) |
           (mask & 0x10 ? 0xFF000000u : 0);
}

// Reads one pixel of a packet (its channels, in order) into an ARGB value.
bool readPixel(ByteReader &in, std::uint8_t mask, Argb &pixel)
{
    for (int c = 0; c < 4; ++c) {
        if (!(mask & kChannelBits[c]))
            continue;
        std::uint8_t v = 0;
        if (!in.u8(v))
            return false;
        const int shift = c == 3 ? 24 : 16 - 8 * c;
        pixel = (pixel & ~(Argb(0xFF) << shift)) | Argb(v) << shift;
    }
    return true;
}

// Fills one row's channels of one packet; a run may not reach past the row.
bool readPacketRow(ByteReader &in, const PicPacket &packet, std::vector<Argb> &row)
{
    const std::size_t width = row.size();
    for (std::size_t x = 0; x < width;) {
        std::size_t count = 1;
        bool repeat = false;
        if (packet.compression != kUncompressed) {
            std::uint8_t c = 0;
            if (!in.u8(c))
                return false;
            if (packet.compression == kPureRuns) {
                count = c, repeat = true;
            } else if (c < 128) {
                count = std::size_t(c) + 1;
            } else if (c > 128) {
                count = std::size_t(c) - 127, repeat = true;
            } else {
                std::uint16_t longCount = 0;
                if (!in.u16be(longCount))
                    return false;
                count = longCount, repeat = true;
            }
        }
        if (count == 0 || count > width - x)
            return false;
        if (!repeat) {
            for (std::size_t i = 0; i < count; ++i, ++x)
                if (!readPixel(in, packet.mask, row[x]))
                    return false;
            continue;
        }
        Argb pixel = 0;
        if (!readPixel(in, packet.mask, pixel))
            return false;
        const Argb bits = channelMask(packet.mask);
        for (std::size_t i = 0; i < count; ++i, ++x)
            row[x] = (row[x] & ~bits) | (pixel & bits);
    }
    return true;
}

// The fewest bytes one row of a packet can take: raw pixels; runs of at most 255 (pure runs) or 65535
// (mixed runs) pixels, each a count and one pixel.
std::uint64_t smallestPacketRow(const PicPacket &packet, int width)
{
    std::uint64_t channels = 0;
    for (const std::uint8_t bit : kChannelBits)
        channels += (packet.mask & bit) ? 1 : 0;
    const auto w = std::uint64_t(width);
    if (packet.compression == kUncompressed)
        return w * channels;
    if (packet.compression == kPureRuns)
        return (w + 254) / 255 * (1 + channels);
    return (w + 65534) / 65535 * (3 + channels);
}

} // namespace

int decodePic(ByteView file, INFOSTR &record)
{
    ByteReader in(file);
    int width = 0, height = 0;
    std::vector<PicPacket> packets;
    if (const int result = readPicHeader(in, width, height, packets); result != kOk)
        return result;
    bool alpha = false;
    std::uint64_t smallestRow = 0;
    for (const PicPacket &p : packets) {
        alpha = alpha || (p.mask & 0x10);
        smallestRow += smallestPacketRow(p, width);
    }
    // A picture the rest of the file cannot hold is refused before its pixels are allocated.
    if (smallestRow * std::uint64_t(height) > in.remaining())
        return kBadImage;
    INFOSTR loaded;
    loaded.rowOrder = kTopRowFirst;
    if (!loaded.allocate(width, height, alpha ? 32 : 24))
        return kOutOfResources;
    loaded.setStandardMasks(alpha);
    std::vector<Argb> row(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        std::fill(row.begin(), row.end(), 0xFF000000u);
        for (const PicPacket &packet : packets)
            if (!readPacketRow(in, packet, row))
                return kBadImage;
        for (int x = 0; x < width; ++x)
            setColour(loaded, x, y, row[std::size_t(x)]);
    }
    record = std::move(loaded);
    return kOk;
}

int encodePic(const INFOSTR &record, zelicon::Bytes &out)
{
    if (record.bitCount != 24 || !record.hasPixels() || record.width > 0xFFFF || record.height > 0xFFFF)
        return kCommandNotSupported;
    zelicon::ByteWriter writer;
    auto big16 = [&](unsigned v) { writer.u8(std::uint8_t(v >> 8)), writer.u8(std::uint8_t(v)); };
    auto big32 = [&](std::uint32_t v) { big16(v >> 16), big16(v & 0xFFFF); };
    big32(kPicMagic);
    big32(0x406D70A4);  // version 3.71 as a float
    writer.zeros(80);   // comment
    writer.bytes(zelicon::asBytes("PICT", 4));
    big16(unsigned(record.width));
    big16(unsigned(record.height));
    big32(0x3F800000);  // pixel ratio 1.0
    big16(3);           // both fields: a full frame
    big16(0);
    for (const std::uint8_t v : {std::uint8_t(0), std::uint8_t(8), std::uint8_t(kMixedRuns), std::uint8_t(0xE0)})
        writer.u8(v);
    const ColourReader colours(record);
    std::vector<Argb> row(std::size_t(record.width));
    auto putPixel = [&](Argb c) { writer.u8(std::uint8_t(c >> 16)), writer.u8(std::uint8_t(c >> 8)), writer.u8(std::uint8_t(c)); };
    for (int y = 0; y < record.height; ++y) {
        for (int x = 0; x < record.width; ++x)
            row[std::size_t(x)] = colours.at(x, y) & 0xFFFFFF;
        for (std::size_t x = 0; x < row.size();) {
            std::size_t run = 1;
            while (x + run < row.size() && run < 0xFFFF && row[x + run] == row[x])
                ++run;
            if (run >= 2) {
                if (run <= 128) {
                    writer.u8(std::uint8_t(run + 127));
                } else {
                    writer.u8(128);
                    big16(unsigned(run));
                }
                putPixel(row[x]);
                x += run;
                continue;
            }
            std::size_t literal = 1;
            while (x + literal < row.size() && literal < 128 &&
                   !(x + literal + 1 < row.size() && row[x + literal + 1] == row[x + literal]))
                ++literal;
            writer.u8(std::uint8_t(literal - 1));
            for (std::size_t i = 0; i < literal; ++i)
                putPixel(row[x + i]);
            x += literal;
        }
    }
    out = writer.take();
    return kOk;
}

} // namespace qvgraph
