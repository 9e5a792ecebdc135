/*
 * Turns netpbm output and decoded image bodies into Pictures, and compares two of them pixel by
 * pixel. parseNetpbm branches on the second byte: kind 7 goes to parsePam, which reads a header of
 * keyed lines, while the other kinds take bare numbers through HeaderReader. Both paths bring
 * samples to 0..255 with scaled and append one ARGB value per pixel in row order, which
 * Picture::at relies on. Refused input gives a default Picture, and comparePictures reports that
 * as a difference when it is the expected one.
 */
#include "Pictures.h"

#include "TestSupport.h"
#include "qvgraph/Pixels.h"

#include <cctype>
#include <cstdio>
#include <sstream>

namespace zelicon::test {

namespace {

// Reads the whitespace-separated header numbers of a PNM file, skipping comments.
class HeaderReader {
public:
    explicit HeaderReader(const std::string &text) : m_text(text) {}
    bool number(unsigned &out)
    {
        // The number's last digit is left just before m_at, so the separator after it is still
        // unread when this returns.
        skipSpace();
        if (m_at >= m_text.size() || !std::isdigit(static_cast<unsigned char>(m_text[m_at])))
            return false;
        out = 0;
        while (m_at < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_at])))
            out = out * 10 + unsigned(m_text[m_at++] - '0');
        return true;
    }
    // A plain-PBM digit may stand without spaces around it.
    bool bit(unsigned &out)
    {
        skipSpace();
        if (m_at >= m_text.size() || (m_text[m_at] != '0' && m_text[m_at] != '1'))
            return false;
        out = unsigned(m_text[m_at++] - '0');
        return true;
    }
    // Raw samples start after exactly one whitespace byte. skipSpace would go too far here, since
    // a first sample of 0x20 or 0x23 looks like a space or a comment sign.
    void skipOneSpace() { ++m_at; }
    std::size_t offset() const { return m_at; }
    std::string line()
    {
        // Without a final newline, end is npos; substr cuts the huge count down to the rest of the
        // text, and m_at moves to the end.
        const std::size_t end = m_text.find('\n', m_at);
        std::string result = m_text.substr(m_at, end - m_at);
        m_at = end == std::string::npos ? m_text.size() : end + 1;
        return result;
    }

private:
    void skipSpace()
    {
        while (m_at < m_text.size()) {
            // The comment's newline is left for the next round, which skips it as ordinary
            // whitespace.
            if (m_text[m_at] == '#')
                while (m_at < m_text.size() && m_text[m_at] != '\n')
                    ++m_at;
            else if (std::isspace(static_cast<unsigned char>(m_text[m_at])))
                ++m_at;
            else
                break;
        }
    }
    // Only a reference is kept, so the text must outlive the reader.
    const std::string &m_text;
    // Starts behind the two-byte signature, which the callers look at themselves.
    std::size_t m_at = 2;
};

// Adding maxval / 2 rounds to the nearest value instead of down: 1 of 2 gives (255 + 1) / 2 = 128,
// and 200 of 65535 gives 1, not 0.
std::uint32_t scaled(unsigned value, unsigned maxval) { return maxval == 255 ? value : (value * 255 + maxval / 2) / maxval; }

Picture parsePam(const std::string &content)
{
    Picture p;
    HeaderReader in(content);
    // Reading starts behind the signature, so this first call only uses up the rest of its line.
    in.line();
    unsigned depth = 0, maxval = 255;
    std::string tuple;
    // Header lines may come in any order, and lines with other keys are passed over. When the loop
    // ends at ENDHDR, the offset stands on the first sample byte.
    for (std::string line = in.line(); line != "ENDHDR" && in.offset() < content.size(); line = in.line()) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "WIDTH") words >> p.width;
        else if (key == "HEIGHT") words >> p.height;
        else if (key == "DEPTH") words >> depth;
        else if (key == "MAXVAL") words >> maxval;
        else if (key == "TUPLTYPE") words >> tuple;
    }
    const std::size_t bytesPerSample = maxval > 255 ? 2 : 1;
    const std::size_t need = std::size_t(p.width) * std::size_t(p.height) * depth * bytesPerSample;
    // A header without DEPTH leaves depth at 0 and is refused here. The size check covers the
    // whole raster at once, so the pixel loop needs no checks of its own.
    if (depth == 0 || depth > 4 || content.size() - in.offset() < need)
        return {};
    p.hasAlpha = depth == 2 || depth == 4;
    const auto *data = reinterpret_cast<const unsigned char *>(content.data() + in.offset());
    // The index counts samples, not bytes; two-byte samples have their high byte first.
    auto sample = [&](std::size_t i) {
        return bytesPerSample == 2 ? scaled(unsigned(data[2 * i] << 8 | data[2 * i + 1]), maxval) : scaled(data[i], maxval);
    };
    for (std::size_t i = 0; i < std::size_t(p.width) * std::size_t(p.height); ++i) {
        const std::size_t s = i * depth;
        // With depth 1 or 2 the single grey sample fills all three colours. Alpha is the last
        // sample of depths 2 and 4, and 255 otherwise.
        const std::uint32_t r = sample(s), g = depth >= 3 ? sample(s + 1) : r, b = depth >= 3 ? sample(s + 2) : r;
        const std::uint32_t a = depth == 2 ? sample(s + 1) : depth == 4 ? sample(s + 3) : 255;
        p.argb.push_back(a << 24 | r << 16 | g << 8 | b);
    }
    return p;
}

} // namespace

Picture parseNetpbm(const std::string &content)
{
    if (content.size() < 3 || content[0] != 'P')
        return {};
    const char kind = content[1];
    if (kind == '7')
        return parsePam(content);
    HeaderReader in(content);
    Picture p;
    unsigned width = 0, height = 0, maxval = 1;
    // Bitmaps (kinds 1 and 4) carry no maxval. Asking for one would swallow pixel data, so maxval
    // keeps its starting value of 1.
    if (!in.number(width) || !in.number(height) || ((kind != '1' && kind != '4') && !in.number(maxval)))
        return {};
    p.width = int(width);
    p.height = int(height);
    const std::size_t count = std::size_t(width) * height;
    const bool raw = kind >= '4';
    if (raw)
        in.skipOneSpace();
    const auto *data = reinterpret_cast<const unsigned char *>(content.data() + in.offset());
    // These raw-data values are fixed once the header is read. The plain kinds ignore them and go
    // on reading digits through the same reader.
    const std::size_t left = content.size() - in.offset();
    const std::size_t bytesPerSample = maxval > 255 ? 2 : 1;
    auto rawSample = [&](std::size_t i) {
        return bytesPerSample == 2 ? unsigned(data[2 * i] << 8 | data[2 * i + 1]) : unsigned(data[i]);
    };
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t r = 0, g = 0, b = 0;
        unsigned v = 0, v2 = 0, v3 = 0;
        switch (kind) {
        case '1':
            if (!in.bit(v)) return {};
            r = g = b = v ? 0 : 255;
            break;
        case '4': {
            // Rows are padded to whole bytes, leftmost pixel in the highest bit, and a set bit is
            // black. At width 10 a row takes 2 bytes, so pixel 19 (column 9 of row 1) is in byte 1
            // * 2 + 1 = 3, at shift 7 - 1 = 6.
            const std::size_t rowBytes = (width + 7) / 8;
            const std::size_t byte = (i / width) * rowBytes + (i % width) / 8;
            if (byte >= left) return {};
            r = g = b = ((data[byte] >> (7 - (i % width) % 8)) & 1) ? 0 : 255;
            break;
        }
        case '2':
            if (!in.number(v)) return {};
            r = g = b = scaled(v, maxval);
            break;
        case '3':
            if (!in.number(v) || !in.number(v2) || !in.number(v3)) return {};
            r = scaled(v, maxval), g = scaled(v2, maxval), b = scaled(v3, maxval);
            break;
        case '5':
            if ((i + 1) * bytesPerSample > left) return {};
            r = g = b = scaled(rawSample(i), maxval);
            break;
        case '6':
            // The whole pixel must be present before any of it is read: pixel 2 with two-byte
            // samples needs 3 * 3 * 2 = 18 bytes.
            if ((i + 1) * 3 * bytesPerSample > left) return {};
            r = scaled(rawSample(3 * i), maxval), g = scaled(rawSample(3 * i + 1), maxval), b = scaled(rawSample(3 * i + 2), maxval);
            break;
        default: return {};
        }
        p.argb.push_back(0xFF000000u | r << 16 | g << 8 | b);
    }
    return p;
}

Picture readNetpbm(const std::string &path) { return parseNetpbm(readFile(path)); }

Picture pictureOf(const qvgraph::ImageBody &body)
{
    Picture p;
    if (!body.hasPixels())
        return p;
    p.width = body.width;
    p.height = body.height;
    p.hasAlpha = body.alphaMask != 0;
    const qvgraph::ColourReader colours(body);
    for (int y = 0; y < body.height; ++y)
        for (int x = 0; x < body.width; ++x)
            p.argb.push_back(colours.at(x, y));
    return p;
}

std::string comparePictures(const Picture &expected, const Picture &actual, int tolerance, bool compareAlpha)
{
    char text[200];
    // An expected picture without pixels counts as a difference even against another empty one, so
    // a reference that could not be parsed cannot pass a test.
    if (expected.width != actual.width || expected.height != actual.height || expected.argb.empty()) {
        std::snprintf(text, sizeof text, "size %dx%d expected, %dx%d found", expected.width, expected.height, actual.width,
                      actual.height);
        return text;
    }
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x) {
            const std::uint32_t e = expected.at(x, y), a = actual.at(x, y);
            const bool visible = (e >> 24) != 0;
            // Goes from alpha (shift 24) or red (16) down to blue (0). Alpha is still compared
            // where the expected pixel is fully transparent; only its colours are skipped.
            for (int shift = compareAlpha ? 24 : 16; shift >= 0; shift -= 8) {
                if (shift < 24 && !visible)
                    continue;
                const int de = int((e >> shift) & 0xFF), da = int((a >> shift) & 0xFF);
                if (std::abs(de - da) > tolerance) {
                    std::snprintf(text, sizeof text, "pixel (%d,%d): expected %08X, found %08X", x, y, e, a);
                    return text;
                }
            }
        }
    return {};
}

} // namespace zelicon::test
