#include "base/DibRules.h"

#include <cstring>

namespace zelicon {

namespace {
constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
} // namespace

bool readPaletteEntry(ByteReader &in, std::uint32_t &rgb, int entryBytes)
{
    // A whole entry in one read when it is there: tables are read for every image an icon gains.
    if (ByteView entry; in.remaining() >= std::size_t(entryBytes) && in.bytes(std::size_t(entryBytes), entry)) {
        rgb = std::uint32_t(entry[2]) << 16 | std::uint32_t(entry[1]) << 8 | std::uint32_t(entry[0]);
        return true;
    }
    std::uint8_t b = 0, g = 0, r = 0, unused = 0;
    if (!in.u8(b) || !in.u8(g) || !in.u8(r) || (entryBytes == 4 && !in.u8(unused)))
        return false;
    rgb = std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b;
    return true;
}

bool readPaletteEntries(ByteReader &in, std::span<std::uint32_t> out)
{
    ByteView table;
    if (in.remaining() / 4 < out.size() || !in.bytes(out.size() * 4, table)) {
        for (std::uint32_t &rgb : out) {
            if (!readPaletteEntry(in, rgb))
                return false;
        }
        return true;
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::byte *entry = table.data() + i * 4;
        out[i] = std::uint32_t(entry[2]) << 16 | std::uint32_t(entry[1]) << 8 | std::uint32_t(entry[0]);
    }
    return true;
}

void writePaletteEntry(ByteWriter &out, std::uint32_t rgb)
{
    out.u8(std::uint8_t(rgb));
    out.u8(std::uint8_t(rgb >> 8));
    out.u8(std::uint8_t(rgb >> 16));
    out.u8(0);
}

bool isPngSignature(ByteView bytes)
{
    return bytes.size() >= sizeof kPngSignature && std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) == 0;
}

ReadResult<PngHeaderFields> readPngHeaderFields(ByteView bytes)
{
    if (!isPngSignature(bytes))
        return ReadFailure::notThisFormat(0);
    ByteReader in(bytes);
    PngHeaderFields fields;
    in.skip(sizeof kPngSignature);
    in.u32be(fields.chunkLength);
    in.u32be(fields.chunkType);
    in.u32be(fields.width);
    if (!in.u32be(fields.height))
        return in.failure();
    return fields;
}

} // namespace zelicon
