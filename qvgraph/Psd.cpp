// The composite image of Photoshop files, read by our own code (GraphicsMagick in Debian has no PSD
// coder). After the 26-byte big-endian header come three length-prefixed sections (colour mode data
// with an indexed image's palette, image resources, layers) and then the composite: a compression word
// (0 raw, 1 PackBits with a table of row lengths) and the channels one after another. Bitmap files load
// as 1 bit, grey (and duotone) as 8-bit grey, indexed as 8 bits, RGB and CMYK as 24 bits, or 32 with an
// alpha channel; 16-bit channels keep their high byte.
#include "qvgraph/Codecs.h"
#include "qvgraph/Pixels.h"

#include <cstring>
#include <vector>

namespace qvgraph {

using zelicon::ByteReader;
using zelicon::ByteView;

namespace {

enum PsdMode : std::uint16_t { kBitmap = 0, kGrey = 1, kIndexed = 2, kRgb = 3, kCmyk = 4, kDuotone = 8 };

struct PsdHeader {
    std::uint16_t channels = 0, depth = 0, mode = 0;
    std::uint32_t width = 0, height = 0;
    std::array<std::uint32_t, 256> palette {};
};

// How many channels the composite of a mode needs (the first of them; an extra one is alpha).
int colourChannels(std::uint16_t mode)
{
    switch (mode) {
    case kRgb: return 3;
    case kCmyk: return 4;
    default: return 1;
    }
}

int readPsdHeader(ByteReader &in, PsdHeader &header)
{
    ByteView signature;
    std::uint16_t version = 0;
    if (!in.bytes(4, signature) || std::memcmp(signature.data(), "8BPS", 4) != 0 || !in.u16be(version))
        return kNotThisFormat;
    if (version != 1)
        return kFileTypeNotSupported;  // large-document files
    if (!in.skip(6) || !in.u16be(header.channels) || !in.u32be(header.height) || !in.u32be(header.width) ||
        !in.u16be(header.depth) || !in.u16be(header.mode))
        return kBadImage;
    const bool knownMode = header.mode == kBitmap || header.mode == kGrey || header.mode == kIndexed ||
                           header.mode == kRgb || header.mode == kCmyk || header.mode == kDuotone;
    const bool knownDepth = header.mode == kBitmap ? header.depth == 1 : (header.depth == 8 || header.depth == 16);
    if (!knownMode || !knownDepth)
        return kFileTypeNotSupported;
    if (header.channels < colourChannels(header.mode) || header.channels > 56)
        return kBadImage;
    return checkImageSize(header.width, header.height);
}

// Skips the three sections before the composite, keeping an indexed image's palette.
bool readSections(ByteReader &in, PsdHeader &header)
{
    for (int section = 0; section < 3; ++section) {
        std::uint32_t length = 0;
        ByteView data;
        if (!in.u32be(length) || !in.bytes(length, data))
            return false;
        if (section == 0 && header.mode == kIndexed) {
            if (length < 768)
                return false;
            for (std::size_t i = 0; i < 256; ++i)
                header.palette[i] = std::uint32_t(data[i]) << 16 | std::uint32_t(data[256 + i]) << 8 |
                                    std::uint32_t(data[512 + i]);
        }
    }
    return true;
}

// PackBits: n in 0..127 copies n + 1 bytes, n in -127..-1 repeats the next byte 1 - n times, -128 is
// nothing. The row must come out exactly `row.size()` bytes long.
bool unpackRow(ByteView packed, std::vector<std::uint8_t> &row)
{
    std::size_t out = 0;
    ByteReader in(packed);
    while (!in.atEnd() && out < row.size()) {
        std::uint8_t n = 0, value = 0;
        in.u8(n);
        if (n == 128)
            continue;
        if (n < 128) {
            ByteView literal;
            if (std::size_t(n) + 1 > row.size() - out || !in.bytes(std::size_t(n) + 1, literal))
                return false;
            std::memcpy(row.data() + out, literal.data(), literal.size());
            out += literal.size();
        } else {
            const std::size_t count = 257 - std::size_t(n);
            if (count > row.size() - out || !in.u8(value))
                return false;
            std::memset(row.data() + out, value, count);
            out += count;
        }
    }
    return out == row.size();
}

// The composite's first `wanted` channels, each height rows of `rowBytes` bytes.
int readChannels(ByteReader &in, const PsdHeader &header, int wanted, std::vector<std::vector<std::uint8_t>> &planes)
{
    std::uint16_t compression = 0;
    if (!in.u16be(compression))
        return kBadImage;
    if (compression > 1)
        return kFileTypeNotSupported;  // zip-compressed composites are not written by the programs we know
    const std::size_t rowBytes = header.depth == 1 ? (header.width + 7) / 8 : std::size_t(header.width) * (header.depth / 8);
    const std::size_t rows = header.height;
    std::vector<std::uint16_t> lengths;
    if (compression == 1) {
        if (!zelicon::fits(in.offset(), std::size_t(header.channels) * rows * 2, in.size()))
            return kBadImage;
        lengths.resize(std::size_t(header.channels) * rows);
        for (std::uint16_t &length : lengths)
            in.u16be(length);
    } else if (!zelicon::fits(in.offset(), rowBytes * rows * std::size_t(wanted), in.size())) {
        return kBadImage;
    }
    std::vector<std::uint8_t> row(rowBytes);
    for (int channel = 0; channel < wanted; ++channel) {
        std::vector<std::uint8_t> &plane = planes.emplace_back();
        plane.reserve(rowBytes * rows);
        for (std::size_t y = 0; y < rows; ++y) {
            ByteView packed;
            if (compression == 0) {
                if (!in.bytes(rowBytes, packed))
                    return kBadImage;
                std::memcpy(row.data(), packed.data(), rowBytes);
            } else if (!in.bytes(lengths[std::size_t(channel) * rows + y], packed) || !unpackRow(packed, row)) {
                return kBadImage;
            }
            plane.insert(plane.end(), row.begin(), row.end());
        }
    }
    return kOk;
}

void fillBody(const PsdHeader &header, const std::vector<std::vector<std::uint8_t>> &planes, bool alpha, INFOSTR &body)
{
    const std::size_t step = header.depth / 8;  // 16-bit samples: the high byte comes first
    auto sample = [&](std::size_t channel, int x, int y) {
        return planes[channel][(std::size_t(y) * header.width + std::size_t(x)) * step];
    };
    for (int y = 0; y < body.height; ++y)
        for (int x = 0; x < body.width; ++x) {
            if (header.mode == kBitmap) {
                const std::uint8_t byte = planes[0][std::size_t(y) * ((header.width + 7) / 8) + std::size_t(x) / 8];
                setIndex(body, x, y, (byte >> (7 - x % 8)) & 1);
                continue;
            }
            if (header.mode == kIndexed || ((header.mode == kGrey || header.mode == kDuotone) && !alpha)) {
                setIndex(body, x, y, sample(0, x, y));
                continue;
            }
            Argb c = 0;
            if (header.mode == kRgb) {
                c = Argb(sample(0, x, y)) << 16 | Argb(sample(1, x, y)) << 8 | sample(2, x, y);
            } else if (header.mode == kCmyk) {  // stored inverted: 255 is no ink
                const unsigned k = sample(3, x, y);
                c = Argb(sample(0, x, y) * k / 255) << 16 | Argb(sample(1, x, y) * k / 255) << 8 | sample(2, x, y) * k / 255;
            } else {
                const unsigned grey = sample(0, x, y);
                c = grey << 16 | grey << 8 | grey;
            }
            const unsigned a = alpha ? sample(std::size_t(colourChannels(header.mode)), x, y) : 0xFF;
            setColour(body, x, y, Argb(a) << 24 | c);
        }
}

} // namespace

int decodePsd(ByteView file, INFOSTR &record)
{
    ByteReader in(file);
    PsdHeader header;
    if (const int result = readPsdHeader(in, header); result != kOk)
        return result;
    if (!readSections(in, header))
        return kBadImage;
    const bool alpha = header.mode != kBitmap && header.mode != kIndexed && header.channels > colourChannels(header.mode);
    std::vector<std::vector<std::uint8_t>> planes;
    if (const int result = readChannels(in, header, colourChannels(header.mode) + (alpha ? 1 : 0), planes); result != kOk)
        return result;
    INFOSTR loaded;
    loaded.rowOrder = kTopRowFirst;
    const bool palette = header.mode == kBitmap || header.mode == kIndexed ||
                         ((header.mode == kGrey || header.mode == kDuotone) && !alpha);
    const int bits = header.mode == kBitmap ? 1 : palette ? 8 : alpha ? 32 : 24;
    if (!loaded.allocate(int(header.width), int(header.height), bits))
        return kOutOfResources;
    if (header.mode == kBitmap) {
        loaded.paletteCount = 2;
        loaded.palette[0] = 0xFFFFFF;  // a set bit is black
        loaded.palette[1] = 0;
    } else if (header.mode == kIndexed) {
        loaded.paletteCount = 256;
        loaded.palette = header.palette;
    } else if (palette) {
        setGreyPalette(loaded, 8);
    } else {
        loaded.setStandardMasks(alpha);
    }
    fillBody(header, planes, alpha, loaded);
    record = std::move(loaded);
    return kOk;
}

} // namespace qvgraph
