// Our Targa writer (GraphicsMagick's reader serves loading): 8 bits colour-mapped with a 24-bit colour map,
// 16 bits as 5-5-5, 24 bits, and 32 bits with eight bits of alpha; uncompressed, rows stored bottom first
// with the origin bit saying so, the arrangement every reader draws the right way up.
#include "qvgraph/Codecs.h"
#include "qvgraph/Pixels.h"

#include "base/DibRules.h"

namespace qvgraph {

int encodeTga(const INFOSTR &record, zelicon::Bytes &out)
{
    const int bits = record.bitCount;
    if ((bits != 8 && bits != 16 && bits != 24 && bits != 32) || !record.hasPixels() || record.width > 0xFFFF ||
        record.height > 0xFFFF)
        return kCommandNotSupported;
    const bool mapped = bits == 8;
    zelicon::ByteWriter writer;
    writer.u8(0);                      // no image identification
    writer.u8(mapped ? 1 : 0);         // colour map type
    writer.u8(mapped ? 1 : 2);         // uncompressed colour-mapped or true-colour
    writer.u16le(0);                   // first colour map entry
    writer.u16le(mapped ? 256 : 0);    // colour map length
    writer.u8(mapped ? 24 : 0);        // colour map entry size
    writer.u16le(0);                   // x and y origin
    writer.u16le(0);
    writer.u16le(std::uint16_t(record.width));
    writer.u16le(std::uint16_t(record.height));
    writer.u8(std::uint8_t(bits));
    writer.u8(bits == 32 ? 8 : (bits == 16 ? 1 : 0));  // alpha bits; origin bottom left
    if (mapped)
        for (int i = 0; i < 256; ++i) {
            const std::uint32_t c = i < record.paletteCount ? record.palette[std::size_t(i)] : 0;
            writer.u8(std::uint8_t(c));
            writer.u8(std::uint8_t(c >> 8));
            writer.u8(std::uint8_t(c >> 16));
        }
    const ColourReader colours(record);
    const bool alpha = colours.hasAlpha();
    for (int y = record.height - 1; y >= 0; --y)
        for (int x = 0; x < record.width; ++x) {
            if (mapped) {
                writer.u8(std::uint8_t(indexAt(record, x, y)));
                continue;
            }
            const Argb c = colours.at(x, y);
            if (bits == 16) {
                writer.u16le(std::uint16_t(0x8000 | zelicon::toRgb555(c)));  // bit 15: the attribute bit
                continue;
            }
            const unsigned r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            writer.u8(std::uint8_t(b));
            writer.u8(std::uint8_t(g));
            writer.u8(std::uint8_t(r));
            if (bits == 32)
                writer.u8(std::uint8_t(alpha ? c >> 24 : 0xFF));
        }
    out = writer.take();
    return kOk;
}

} // namespace qvgraph
