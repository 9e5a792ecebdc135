#include "base/DibRules.h"

namespace zelicon {

bool readPaletteEntry(ByteReader &in, std::uint32_t &rgb, int entryBytes)
{
    std::uint8_t b = 0, g = 0, r = 0, unused = 0;
    if (!in.u8(b) || !in.u8(g) || !in.u8(r) || (entryBytes == 4 && !in.u8(unused)))
        return false;
    rgb = std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b;
    return true;
}

void writePaletteEntry(ByteWriter &out, std::uint32_t rgb)
{
    out.u8(std::uint8_t(rgb));
    out.u8(std::uint8_t(rgb >> 8));
    out.u8(std::uint8_t(rgb >> 16));
    out.u8(0);
}

} // namespace zelicon
