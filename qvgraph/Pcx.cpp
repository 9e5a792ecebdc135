// Our PCX writer (GraphicsMagick's reader serves loading): 1 bit in one plane, 4 bits as four one-bit
// planes (the form every PCX reader knows), 8 bits with the 256-colour table at the end, 24 bits as three
// eight-bit planes. Rows are run-length coded plane by plane.
#include "qvgraph/Codecs.h"
#include "qvgraph/Pixels.h"

#include <vector>

namespace qvgraph {

namespace {

// PCX run-length coding of one plane row: runs of up to 63 bytes; a single byte below 0xC0 stands alone.
void packRow(const std::vector<std::uint8_t> &row, zelicon::ByteWriter &out)
{
    for (std::size_t i = 0; i < row.size();) {
        std::size_t run = 1;
        while (i + run < row.size() && run < 63 && row[i + run] == row[i])
            ++run;
        if (run > 1 || row[i] >= 0xC0)
            out.u8(std::uint8_t(0xC0 | run));
        out.u8(row[i]);
        i += run;
    }
}

struct PcxLayout {
    int bitsPerPlane = 0;
    int planes = 0;
};

PcxLayout layoutOf(int bitCount)
{
    switch (bitCount) {
    case 1: return {1, 1};
    case 4: return {1, 4};
    case 8: return {8, 1};
    case 24: return {8, 3};
    default: return {};
    }
}

void writeHeader(const INFOSTR &record, const PcxLayout &layout, std::uint16_t bytesPerLine, zelicon::ByteWriter &out)
{
    out.u8(10);
    out.u8(5);  // version 3.0: palette information present
    out.u8(1);  // run-length coded
    out.u8(std::uint8_t(layout.bitsPerPlane));
    out.u16le(0);
    out.u16le(0);
    out.u16le(std::uint16_t(record.width - 1));
    out.u16le(std::uint16_t(record.height - 1));
    out.u16le(72);
    out.u16le(72);
    for (int i = 0; i < 16; ++i) {  // the 16-colour table of 1- and 4-bit images
        const std::uint32_t c = i < record.paletteCount && record.bitCount <= 4 ? record.palette[std::size_t(i)] : 0;
        out.u8(std::uint8_t(c >> 16));
        out.u8(std::uint8_t(c >> 8));
        out.u8(std::uint8_t(c));
    }
    out.u8(0);
    out.u8(std::uint8_t(layout.planes));
    out.u16le(bytesPerLine);
    out.u16le(1);  // palette interpretation: colour or black and white
    out.zeros(58);
}

// Row y split into its planes, each padded to bytesPerLine.
std::vector<std::uint8_t> planeRow(const INFOSTR &record, const ColourReader &colours, int y, int plane,
                                   std::size_t bytesPerLine)
{
    std::vector<std::uint8_t> row(bytesPerLine, 0);
    for (int x = 0; x < record.width; ++x) {
        switch (record.bitCount) {
        case 1: row[std::size_t(x) / 8] |= std::uint8_t(indexAt(record, x, y) << (7 - x % 8)); break;
        case 4: row[std::size_t(x) / 8] |= std::uint8_t(((indexAt(record, x, y) >> plane) & 1) << (7 - x % 8)); break;
        case 8: row[std::size_t(x)] = std::uint8_t(indexAt(record, x, y)); break;
        default: row[std::size_t(x)] = std::uint8_t(colours.at(x, y) >> (16 - 8 * plane)); break;
        }
    }
    return row;
}

} // namespace

int encodePcx(const INFOSTR &record, zelicon::Bytes &out)
{
    const PcxLayout layout = layoutOf(record.bitCount);
    if (layout.planes == 0 || !record.hasPixels() || record.width > 0xFFFF || record.height > 0xFFFF)
        return kCommandNotSupported;
    std::size_t bytesPerLine = (std::size_t(record.width) * std::size_t(layout.bitsPerPlane) + 7) / 8;
    bytesPerLine += bytesPerLine % 2;  // each plane row holds an even number of bytes
    zelicon::ByteWriter writer;
    writeHeader(record, layout, std::uint16_t(bytesPerLine), writer);
    const ColourReader colours(record);
    for (int y = 0; y < record.height; ++y)
        for (int plane = 0; plane < layout.planes; ++plane)
            packRow(planeRow(record, colours, y, plane, bytesPerLine), writer);
    if (record.bitCount == 8) {
        writer.u8(12);
        for (int i = 0; i < 256; ++i) {
            const std::uint32_t c = i < record.paletteCount ? record.palette[std::size_t(i)] : 0;
            writer.u8(std::uint8_t(c >> 16));
            writer.u8(std::uint8_t(c >> 8));
            writer.u8(std::uint8_t(c));
        }
    }
    out = writer.take();
    return kOk;
}

} // namespace qvgraph
