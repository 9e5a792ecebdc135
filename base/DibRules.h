#pragma once
// The low-level rules of device-independent bitmaps shared by the icon image library, the image-format
// library and the suite's bitmap: row length, colour table entries, 16-bit pixels, PNG blocks and the
// largest icon side. Plain, pure and thread-safe.

#include "base/ByteReader.h"

#include <cstdint>

namespace zelicon {

// Row length of a device-independent bitmap: width × bits per pixel rounded up to whole 32-bit words,
// in 64 bits; 0 when the product is negative.
constexpr std::uint64_t dibRowBytes(std::int64_t width, std::int64_t bitsPerPixel)
{
    const std::int64_t bits = width * bitsPerPixel;
    return bits < 0 ? 0 : std::uint64_t((bits + 31) / 32) * 4;
}

// One colour table entry: blue, green, red and, in 4-byte entries, an unused byte; `rgb` receives
// 0x00RRGGBB. `entryBytes` is 4, or 3 in the oldest bitmap header. Reads byte by byte, so a failure lies
// at the first byte that is missing; `rgb` is left alone then.
bool readPaletteEntry(ByteReader &in, std::uint32_t &rgb, int entryBytes = 4);
// Appends the 4-byte entry of 0x00RRGGBB (the top byte is ignored): blue, green, red, 0.
void writePaletteEntry(ByteWriter &out, std::uint32_t rgb);

} // namespace zelicon
