#pragma once
// Small icon image blocks and packed bitmaps built in the tests, pixel by pixel.

#include "qvicon/DibLayout.h"

#include <functional>
#include <vector>

namespace qvicon::test {

using PixelFn = std::function<std::uint32_t(int x, int y)>;  // raw value at (x, y), y from the top
using MaskFn = std::function<bool(int x, int y)>;

struct BitmapSpec {
    int width = 16;
    int height = 16;
    int bitCount = 24;
    std::vector<Rgb> palette;  // written as the colour table; at 1/4/8 bits empty means the full fixed palette
    std::uint32_t colorsUsed = 0;
    PixelFn pixel = [](int, int) { return 0u; };
    MaskFn mask = [](int, int) { return false; };
};

// A packed bitmap: header, table, rows.
Bytes makePackedBitmap(const BitmapSpec &spec);
// An icon image block: header with doubled height, table, rows, mask.
Bytes makeIconBlock(const BitmapSpec &spec);
// A .bmp file: the 14-byte file header (pixel offset 0 or given) before a packed bitmap.
Bytes makeBmpFile(const Bytes &packed, std::uint32_t pixelOffset = 0);

// Reads back pixel (x, y) of a packed bitmap that passed the check.
std::uint32_t packedPixel(ByteView packed, int x, int y);

} // namespace qvicon::test
