// Our Utah RLE writer (GraphicsMagick's reader serves loading): 24 bits as three channels, 8 bits as one
// channel with a three-channel colour map. Little-endian header; scanlines bottom first as opcodes: set
// the channel, a run of literal bytes (padded to an even length), then skip to the next line.
#include "qvgraph/Codecs.h"
#include "qvgraph/Pixels.h"

namespace qvgraph {

namespace {

enum RleOpcode : std::uint8_t { kSkipLines = 1, kSetColour = 2, kByteData = 5, kEndOfImage = 7 };
constexpr std::uint8_t kLongForm = 0x40;
constexpr std::uint8_t kNoBackground = 0x02;

// An opcode with its operand, in the short form when the operand fits in a byte.
void putOpcode(zelicon::ByteWriter &out, std::uint8_t opcode, unsigned operand)
{
    if (operand <= 0xFF) {
        out.u8(opcode);
        out.u8(std::uint8_t(operand));
        return;
    }
    out.u8(opcode | kLongForm);
    out.u8(0);
    out.u16le(std::uint16_t(operand));
}

void writeRleHeader(const INFOSTR &record, bool mapped, zelicon::ByteWriter &out)
{
    out.u16le(0xCC52);
    out.u16le(0);  // x and y position
    out.u16le(0);
    out.u16le(std::uint16_t(record.width));
    out.u16le(std::uint16_t(record.height));
    out.u8(kNoBackground);
    out.u8(mapped ? 1 : 3);   // channels
    out.u8(8);                // bits per channel
    out.u8(mapped ? 3 : 0);   // colour map channels
    out.u8(mapped ? 8 : 0);   // log2 of the colour map length
    out.u8(0);                // filler after a header without background colour
    if (!mapped)
        return;
    for (const int shift : {16, 8, 0})
        for (int i = 0; i < 256; ++i) {
            const std::uint32_t c = i < record.paletteCount ? record.palette[std::size_t(i)] : 0;
            out.u16le(std::uint16_t(((c >> shift) & 0xFF) << 8));
        }
}

} // namespace

int encodeUtahRle(const INFOSTR &record, zelicon::Bytes &out)
{
    if ((record.bitCount != 8 && record.bitCount != 24) || !record.hasPixels() || record.width > 0x7FFF ||
        record.height > 0x7FFF)
        return kCommandNotSupported;
    const bool mapped = record.bitCount == 8;
    zelicon::ByteWriter writer;
    writeRleHeader(record, mapped, writer);
    const ColourReader colours(record);
    for (int line = 0; line < record.height; ++line) {
        const int y = record.height - 1 - line;
        for (int channel = 0; channel < (mapped ? 1 : 3); ++channel) {
            putOpcode(writer, kSetColour, unsigned(channel));
            putOpcode(writer, kByteData, unsigned(record.width - 1));
            for (int x = 0; x < record.width; ++x)
                writer.u8(mapped ? std::uint8_t(indexAt(record, x, y))
                                 : std::uint8_t(colours.at(x, y) >> (16 - 8 * channel)));
            if (record.width % 2)
                writer.u8(0);
        }
        if (line + 1 < record.height)
            putOpcode(writer, kSkipLines, 1);
    }
    writer.u8(kEndOfImage);
    writer.u8(0);
    out = writer.take();
    return kOk;
}

} // namespace qvgraph
