#pragma once
// The low-level rules of device-independent bitmaps shared by the icon image library, the image-format
// library and the suite's bitmap: row length, colour table entries, 16-bit pixels, PNG blocks and the
// largest icon side. Plain, pure and thread-safe.

#include "base/ByteReader.h"

#include <cstdint>

namespace zelicon {

// Icon and cursor image blocks hold at most this many pixels per side.
constexpr std::int32_t kMaxIconSide = 1024;

// Row length of a device-independent bitmap: width × bits per pixel rounded up to whole 32-bit words,
// in 64 bits; 0 when the product is negative.
constexpr std::uint64_t dibRowBytes(std::int64_t width, std::int64_t bitsPerPixel)
{
    const std::int64_t bits = width * bitsPerPixel;
    return bits < 0 ? 0 : std::uint64_t((bits + 31) / 32) * 4;
}

// 16 bits per pixel are 5-5-5: red in bits 10-14, green 5-9, blue 0-4, bit 15 unused. Colours are
// 0x00RRGGBB (a top byte is ignored). Reducing keeps the top five bits of each channel; widening repeats
// them into the low bits, so black and white come back exactly.
constexpr std::uint16_t toRgb555(std::uint32_t rgb)
{
    return static_cast<std::uint16_t>((((rgb >> 16) & 0xFF) >> 3) << 10 | (((rgb >> 8) & 0xFF) >> 3) << 5 | (rgb & 0xFF) >> 3);
}
constexpr std::uint32_t fromRgb555(std::uint16_t v)
{
    const auto widen = [](std::uint32_t five) { return (five << 3) | (five >> 2); };
    return widen((v >> 10) & 0x1F) << 16 | widen((v >> 5) & 0x1F) << 8 | widen(v & 0x1F);
}

// One colour table entry: blue, green, red and, in 4-byte entries, an unused byte; `rgb` receives
// 0x00RRGGBB. `entryBytes` is 4, or 3 in the oldest bitmap header. Reads byte by byte, so a failure lies
// at the first byte that is missing; `rgb` is left alone then.
bool readPaletteEntry(ByteReader &in, std::uint32_t &rgb, int entryBytes = 4);
// `out.size()` 4-byte entries in one read; when they are not all there, entry by entry as far as they go
// (`out` keeps what was read), and false.
bool readPaletteEntries(ByteReader &in, std::span<std::uint32_t> out);
// Appends the 4-byte entry of 0x00RRGGBB (the top byte is ignored): blue, green, red, 0.
void writePaletteEntry(ByteWriter &out, std::uint32_t rgb);

// A block or file that starts with the 8-byte PNG signature.
bool isPngSignature(ByteView bytes);

// The first chunk after the PNG signature as far as the header chunk needs it: its length and type and the
// width and height it opens with. What a caller accepts (exact length, side limits) is the caller's rule.
constexpr std::uint32_t kPngHeaderChunkType = 0x49484452;  // "IHDR"
struct PngHeaderFields {
    std::uint32_t chunkLength = 0;
    std::uint32_t chunkType = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
// NotThisFormat at 0 without the signature; Truncated at the first field that is missing.
ReadResult<PngHeaderFields> readPngHeaderFields(ByteView bytes);

} // namespace zelicon
