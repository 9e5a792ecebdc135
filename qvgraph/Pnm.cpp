// Our portable anymap writer (GraphicsMagick's reader serves loading). The kind follows the pixels, so
// nothing is lost: PBM for a black-and-white palette, PGM for grey pixels, PPM for colour; the save
// option picks the text form (0) or the binary form (1).
#include "qvgraph/Codecs.h"
#include "qvgraph/Pixels.h"

#include <string>

namespace qvgraph {

namespace {

enum class PnmKind { Bitmap, Greymap, Pixmap };

// Black and white pass in either order, because writeBitmapRows looks up the colour behind each
// index.
bool isBlackAndWhitePalette(const INFOSTR &record)
{
    for (int i = 0; i < record.paletteCount && i < 2; ++i) {
        const std::uint32_t c = record.palette[std::size_t(i)] & 0xFFFFFF;
        if (c != 0 && c != 0xFFFFFF)
            return false;
    }
    return true;
}

// A palette image is judged by its entries, used or not, so one unused coloured entry makes it a
// PPM. Deeper images are scanned up to the first coloured pixel.
bool isGreyImage(const INFOSTR &record, const ColourReader &colours)
{
    if (record.bitCount <= 8)
        return isGreyPalette(record);
    for (int y = 0; y < record.height; ++y)
        for (int x = 0; x < record.width; ++x) {
            const Argb c = colours.at(x, y);
            if (((c >> 16) & 0xFF) != ((c >> 8) & 0xFF) || ((c >> 8) & 0xFF) != (c & 0xFF))
                return false;
        }
    return true;
}

void appendText(zelicon::ByteWriter &out, const std::string &text)
{
    out.bytes(zelicon::asBytes(text));
}

// Plain files keep their lines under 70 characters, as the format asks.
class PlainLine {
public:
    explicit PlainLine(zelicon::ByteWriter &out) : m_out(out) {}
    // `separated` is false for PBM digits, which may run together; grey and colour samples need a
    // space or line break between them.
    void put(unsigned value, bool separated)
    {
        const std::string text = std::to_string(value);
        // The 1 allows for a space, counted even when none is written. At length 65 a three-digit
        // sample still fits, making 69; at 66 it starts a new line, and the line break then
        // separates the values.
        if (m_length + text.size() + 1 > 69) {
            m_out.u8('\n');
            m_length = 0;
        } else if (separated && m_length > 0) {
            m_out.u8(' ');
            ++m_length;
        }
        appendText(m_out, text);
        m_length += text.size();
    }
    void end()
    {
        m_out.u8('\n');
        m_length = 0;
    }

private:
    zelicon::ByteWriter &m_out;
    std::size_t m_length = 0;
};

void writeBitmapRows(const INFOSTR &record, bool binary, zelicon::ByteWriter &out)
{
    PlainLine line(out);
    for (int y = 0; y < record.height; ++y) {
        std::uint8_t byte = 0;
        for (int x = 0; x < record.width; ++x) {
            // Each index takes the colour of its own entry (a palette may hold one colour twice); PBM: 1 is black.
            const bool black = (record.palette[std::size_t(indexAt(record, x, y) & 0xFF)] & 0xFFFFFF) == 0;
            if (!binary) {
                line.put(black ? 1 : 0, false);
                continue;
            }
            // The leftmost pixel takes the highest bit; a white pixel leaves its bit clear.
            byte = std::uint8_t(byte | (black ? 0x80 >> (x % 8) : 0));
            // A row's last byte goes out even when part full, since binary PBM starts each row on
            // a new byte: a width of 10 gives two bytes, the second ending in six zero bits.
            if (x % 8 == 7 || x == record.width - 1) {
                out.u8(byte);
                byte = 0;
            }
        }
        if (!binary)
            line.end();
    }
}

// ColourReader scales samples to 0-255, which matches the maximum that encodePnm puts in the
// header.
void writeSampleRows(const INFOSTR &record, PnmKind kind, bool binary, const ColourReader &colours,
                     zelicon::ByteWriter &out)
{
    PlainLine line(out);
    for (int y = 0; y < record.height; ++y) {
        for (int x = 0; x < record.width; ++x) {
            const Argb c = colours.at(x, y);
            const unsigned samples[3] = {(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF};
            // A grey pixel has three equal samples, so the first is enough.
            const int count = kind == PnmKind::Greymap ? 1 : 3;
            for (int s = 0; s < count; ++s) {
                if (binary)
                    out.u8(std::uint8_t(samples[s]));
                else
                    line.put(samples[s], true);
            }
        }
        if (!binary)
            line.end();
    }
}

} // namespace

int encodePnm(const INFOSTR &record, bool binary, zelicon::Bytes &out)
{
    if ((record.bitCount != 1 && record.bitCount != 8 && record.bitCount != 24) || !record.hasPixels())
        return kCommandNotSupported;
    const ColourReader colours(record);
    PnmKind kind = PnmKind::Pixmap;
    // Black and white also counts as grey, so this test has to come first. A 1-bit image with
    // other colours goes on to PGM or PPM.
    if (record.bitCount == 1 && isBlackAndWhitePalette(record))
        kind = PnmKind::Bitmap;
    else if (isGreyImage(record, colours))
        kind = PnmKind::Greymap;
    const char magic = kind == PnmKind::Bitmap ? (binary ? '4' : '1')
                       : kind == PnmKind::Greymap ? (binary ? '5' : '2')
                                                  : (binary ? '6' : '3');
    zelicon::ByteWriter writer;
    std::string header = std::string("P") + magic + "\n" + std::to_string(record.width) + " " +
                         std::to_string(record.height) + "\n";
    // PBM has no maximum value in its header; a reader would take the line for pixels.
    if (kind != PnmKind::Bitmap)
        header += "255\n";
    appendText(writer, header);
    if (kind == PnmKind::Bitmap)
        writeBitmapRows(record, binary, writer);
    else
        writeSampleRows(record, kind, binary, colours, writer);
    // Assigned only at the end, so a refused record leaves `out` untouched.
    out = writer.take();
    return kOk;
}

} // namespace qvgraph
