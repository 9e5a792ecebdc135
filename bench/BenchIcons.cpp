/*
 * Lays out icon blocks as a 40-byte header, a palette at 8 bits, pixels and a zeroed mask, with
 * pixels computed from the seed.
 */
#include "bench/BenchIcons.h"

namespace zelicon::bench {

Bytes seededIconBlock(int seed)
{
    ByteWriter out;
    out.u32le(40), out.i32le(32), out.i32le(64), out.u16le(1), out.u16le(8);
    out.zeros(24);
    for (int i = 0; i < 256; ++i)
        out.u32le(static_cast<std::uint32_t>(i * 0x010101));
    for (int i = 0; i < 32 * 32; ++i)
        out.u8(static_cast<std::uint8_t>(i + seed));
    out.zeros(4 * 32);
    return out.take();
}

Bytes seededTrueColourBlock(int side, int seed)
{
    ByteWriter out;
    out.u32le(40), out.i32le(side), out.i32le(2 * side), out.u16le(1), out.u16le(32);
    out.zeros(24);
    for (int i = 0; i < side * side; ++i)
        out.u32le(0xFF000000u | ((static_cast<std::uint32_t>(i) * 2654435761u + static_cast<std::uint32_t>(seed)) & 0xFFFFFFu));
    // A mask row is one bit a pixel, padded to 4 bytes: side 48 gives 79 / 32 * 4 = 8 bytes.
    out.zeros(static_cast<std::size_t>((side + 31) / 32 * 4 * side));
    return out.take();
}

} // namespace zelicon::bench
