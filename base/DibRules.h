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

} // namespace zelicon
