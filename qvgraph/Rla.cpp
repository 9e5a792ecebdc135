// Wavefront RLA: GraphicsMagick reads it once our check has seen a sound 740-byte header; the writer is
// ours (8-bit red, green and blue channels). Big-endian; scanline 0 is the bottom row; each row holds
// its channels one after another, each a 16-bit length and run-length coded bytes (a count c >= 0 repeats
// the next byte c + 1 times, c < 0 copies -c bytes).
#include "qvgraph/MagickSupport.h"
#include "qvgraph/Pixels.h"

#include <algorithm>
#include <vector>

namespace qvgraph {

using zelicon::ByteReader;
using zelicon::ByteView;

namespace {

constexpr std::size_t kRlaHeaderSize = 740;
constexpr std::size_t kMatteCountOffset = 22;
constexpr std::size_t kColourChannelOffset = 580;  // the channel layout as text: readers want "rgb"
constexpr std::size_t kChannelBitsOffset = 658;

int checkRla(ByteView file)
{
    if (file.size() < kRlaHeaderSize)
        return kNotThisFormat;
    ByteReader in(file);
    std::uint16_t window[4] = {}, active[4] = {}, frame = 0, type = 0, colours = 0, mattes = 0, auxiliaries = 0;
    for (std::uint16_t &v : window)
        in.u16be(v);
    for (std::uint16_t &v : active)
        in.u16be(v);
    if (!in.u16be(frame) || !in.u16be(type) || !in.u16be(colours) || !in.u16be(mattes) || !in.u16be(auxiliaries))
        return kNotThisFormat;
    if (type > 4 || colours < 1 || colours > 4 || mattes > 4)
        return kNotThisFormat;
    const std::int64_t width = std::int64_t(std::int16_t(active[1])) - std::int16_t(active[0]) + 1;
    const std::int64_t height = std::int64_t(std::int16_t(active[3])) - std::int16_t(active[2]) + 1;
    if (const int size = checkImageSize(width, height); size != kOk)
        return size;
    // The scanline table must fit in the file.
    return zelicon::fits(kRlaHeaderSize, std::size_t(height) * 4, file.size()) ? kOk : kBadImage;
}

bool hasMatte(ByteView file)
{
    ByteReader in(file);
    std::uint16_t mattes = 0;
    return in.seek(kMatteCountOffset) && in.u16be(mattes) && mattes > 0;
}

void unpremultiply(ImageBody &body)
{
    const ColourReader colours(body);
    for (int y = 0; y < body.height; ++y)
        for (int x = 0; x < body.width; ++x) {
            const Argb c = colours.at(x, y);
            const unsigned alpha = c >> 24;
            if (alpha == 0 || alpha == 255)
                continue;
            Argb straight = c & 0xFF000000u;
            for (const int shift : {16, 8, 0}) {
                const unsigned stored = (c >> shift) & 0xFF;
                straight |= std::min(255u, (stored * 255 + alpha / 2) / alpha) << shift;
            }
            setColour(body, x, y, straight);
        }
}

void putBig16(zelicon::ByteWriter &out, unsigned v)
{
    out.u8(std::uint8_t(v >> 8));
    out.u8(std::uint8_t(v));
}

void putBig32(zelicon::Bytes &out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + std::size_t(i)] = std::byte(v >> (24 - 8 * i));
}

// One channel of one row, coded as repeats (two equal bytes or more) and literal stretches.
void packChannel(const std::vector<std::uint8_t> &values, zelicon::ByteWriter &out)
{
    zelicon::ByteWriter packed;
    for (std::size_t i = 0; i < values.size();) {
        std::size_t run = 1;
        while (i + run < values.size() && run < 128 && values[i + run] == values[i])
            ++run;
        if (run >= 2) {
            packed.u8(std::uint8_t(run - 1));
            packed.u8(values[i]);
            i += run;
            continue;
        }
        std::size_t literal = 1;
        while (i + literal < values.size() && literal < 128 &&
               !(i + literal + 1 < values.size() && values[i + literal + 1] == values[i + literal]))
            ++literal;
        packed.u8(std::uint8_t(256 - literal));
        for (std::size_t k = 0; k < literal; ++k)
            packed.u8(values[i + k]);
        i += literal;
    }
    putBig16(out, unsigned(packed.size()));
    out.bytes(packed.view());
}

void writeRlaHeader(const INFOSTR &record, zelicon::ByteWriter &out)
{
    const std::size_t start = out.size();
    for (int window = 0; window < 2; ++window) {
        putBig16(out, 0);
        putBig16(out, unsigned(record.width - 1));
        putBig16(out, 0);
        putBig16(out, unsigned(record.height - 1));
    }
    putBig16(out, 1);       // frame
    putBig16(out, 0);       // colour channels hold bytes
    putBig16(out, 3);       // red, green, blue
    putBig16(out, 0);       // no matte
    putBig16(out, 0);       // no auxiliary channel
    putBig16(out, 0xFFFE);  // the current revision
    out.zeros(kColourChannelOffset - (out.size() - start));
    out.bytes(zelicon::asBytes("rgb", 3));
    out.zeros(kChannelBitsOffset - (out.size() - start));
    putBig16(out, 8);       // bits per colour channel
    putBig16(out, 0);
    putBig16(out, 8);       // matte bits, unused
    out.zeros(kRlaHeaderSize - (out.size() - start));
}

} // namespace

// The colours of a file with a matte are stored multiplied by it, and GraphicsMagick returns them so: they
// are divided back (rounded, as OpenImageIO's reader gives them) where the matte is neither 0 nor full.
int decodeRla(ByteView file, INFOSTR &record)
{
    INFOSTR loaded;
    if (const int result = decodeWithMagick(file, loaded, "RLA", checkRla); result != kOk)
        return result;
    if (hasMatte(file) && loaded.bitCount == 32 && loaded.alphaMask != 0)
        unpremultiply(loaded);
    record = std::move(loaded);
    return kOk;
}

int encodeRla(const INFOSTR &record, zelicon::Bytes &out)
{
    if (record.bitCount != 24 || !record.hasPixels() || record.width > 0x7FFF || record.height > 0x7FFF)
        return kCommandNotSupported;
    zelicon::ByteWriter writer;
    writeRlaHeader(record, writer);
    const std::size_t table = writer.size();
    writer.zeros(std::size_t(record.height) * 4);
    std::vector<std::uint32_t> offsets;
    const ColourReader colours(record);
    std::vector<std::uint8_t> channel(std::size_t(record.width));
    for (int line = 0; line < record.height; ++line) {
        const int y = record.height - 1 - line;
        offsets.push_back(std::uint32_t(writer.size()));
        for (const int shift : {16, 8, 0}) {
            for (int x = 0; x < record.width; ++x)
                channel[std::size_t(x)] = std::uint8_t(colours.at(x, y) >> shift);
            packChannel(channel, writer);
        }
    }
    out = writer.take();
    for (std::size_t i = 0; i < offsets.size(); ++i)
        putBig32(out, table + 4 * i, offsets[i]);
    return kOk;
}

} // namespace qvgraph
