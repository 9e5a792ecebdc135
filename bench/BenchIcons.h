#pragma once
// Icon images the benchmarks of libraries and windows share, built byte by byte.

#include "base/ByteReader.h"

namespace zelicon::bench {

// A 32 x 32 icon block at 8 bits: header, 256 grey colours, rows and mask; `seed` shifts the pixels, so
// icons made with different seeds differ.
Bytes seededIconBlock(int seed);
// A `side` x `side` icon block at 32 bits (header, rows, mask), as a theme's pictures are.
Bytes seededTrueColourBlock(int side, int seed);

} // namespace zelicon::bench
