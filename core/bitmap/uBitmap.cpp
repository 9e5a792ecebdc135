/*
 * Keeps pictures as packed rows in one of several depths and converts between those rows, plain
 * colours, QImage and device-independent bitmap data. Pixel access passes through two pairs:
 * storedAt and store move raw values in and out of a row, while colourOf and Encoder translate
 * between raw values and colours. Rows are shared between copies, and the non-const row()
 * separates them before a write. BitmapCanvas paints on a 32-bit image of the bitmap and writes
 * the changed pixels back when it is destroyed.
 */
#include "core/bitmap/uBitmap.h"

#include "base/DibRules.h"
#include "base/HugePages.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <optional>

namespace zelicon {

namespace {

constexpr Rgb kWhite = 0xFFFFFF;
constexpr std::uint32_t kOpaque = 0xFF000000;
constexpr std::uint32_t kDibHeaderSize = 40;

// This is the depth in memory, so Bits15 gives 16 and Device gives 32, and code that switches on
// the result needs no case of its own for either.
int storageBitsOf(PixelFormat format)
{
    switch (format) {
    case PixelFormat::Bits1: return 1;
    case PixelFormat::Bits4: return 4;
    case PixelFormat::Bits8: return 8;
    case PixelFormat::Bits15:
    case PixelFormat::Bits16: return 16;
    case PixelFormat::Bits24: return 24;
    case PixelFormat::Bits32:
    case PixelFormat::Device: return 32;
    }
    return 32;
}

bool isPaletteFormat(PixelFormat format) { return storageBitsOf(format) <= 8; }

// Both sides are checked before they are multiplied, so the 64-bit product cannot overflow. 32768
// by 8192 is exactly 2^28 pixels and passes; 32768 by 8193 does not. Zero sides pass too and give
// an empty bitmap.
bool withinCaps(std::int64_t width, std::int64_t height)
{
    return width >= 0 && height >= 0 && width <= kMaxBitmapSide && height <= kMaxBitmapSide
        && width * height <= kMaxBitmapPixels;
}

// Turns colours into stored values of one format. Palette formats go through the reducer's cache when
// `many` says a whole picture follows, else through a single nearest-entry search.
class Encoder {
public:
    // Only a span of the palette is kept: the table must outlive the encoder and must not be
    // reassigned while it is in use.
    Encoder(PixelFormat format, std::span<const Rgb> palette, bool many = true)
        : m_bits(storageBitsOf(format)), m_palette(palette)
    {
        if (many && m_bits <= 8)
            m_reducer.emplace(palette);
    }

    std::uint32_t operator()(Rgb colour)
    {
        // Callers may pass image pixels with alpha in the top byte; without the mask that byte
        // would reach the palette search and the stored value.
        colour &= 0xFFFFFF;
        switch (m_bits) {
        case 1:
        case 4:
        case 8:
            return static_cast<std::uint32_t>(m_reducer ? m_reducer->indexOf(colour)
                                                        : qvicon::nearestIndex(m_palette, colour));
        case 16: return qvicon::toRgb555(colour);
        case 24: return colour;
        default: return kOpaque | colour;
        }
    }

private:
    int m_bits;
    std::span<const Rgb> m_palette;
    std::optional<qvicon::ColourReducer> m_reducer;
};

} // namespace

int dibBitCount(PixelFormat format) { return storageBitsOf(format); }

std::optional<PixelFormat> pixelFormatOfBitCount(int bitCount)
{
    switch (bitCount) {
    case 1: return PixelFormat::Bits1;
    case 4: return PixelFormat::Bits4;
    case 8: return PixelFormat::Bits8;
    case 16: return PixelFormat::Bits16;
    case 24: return PixelFormat::Bits24;
    case 32: return PixelFormat::Bits32;
    default: return std::nullopt;
    }
}

// Format and palette come before setSize, because its white fill looks up white in the palette.
// When setSize refuses the size, the bitmap stays 0 by 0 but keeps its format and palette.
TBitmap::TBitmap(int width, int height, PixelFormat format)
{
    m_format = format;
    const auto palette = qvicon::fixedPalette(storageBitsOf(format));
    m_palette.assign(palette.begin(), palette.end());
    setSize(width, height);
}

int TBitmap::storageBits() const { return storageBitsOf(m_format); }

// Stored value of pixel x in a row: palette index, 5-5-5 word, 0x00RRGGBB, or 0xXXRRGGBB with the fourth byte.
std::uint32_t TBitmap::storedAt(const std::uint8_t *line, int x) const
{
    switch (storageBits()) {
    // Pixel 10 of a 1-bit row is in byte 1 (10 >> 3), shifted down by 7 - 2 = 5.
    case 1: return (line[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? (line[x >> 1] & 0x0F) : (line[x >> 1] >> 4);
    case 8: return line[x];
    case 16: return line[2 * x] | (std::uint32_t(line[2 * x + 1]) << 8);
    case 24: return qvicon::rgb(line[3 * x + 2], line[3 * x + 1], line[3 * x]);
    default:
        return (std::uint32_t(line[4 * x + 3]) << 24) | qvicon::rgb(line[4 * x + 2], line[4 * x + 1], line[4 * x]);
    }
}

// Writes one raw value and leaves the neighbours that share its byte alone: pixel 10 of a 1-bit
// row touches only mask 0x20 of byte 1. The line must come from the non-const row(), since nothing
// here separates shared rows.
void TBitmap::store(std::uint8_t *line, int x, std::uint32_t value) const
{
    switch (storageBits()) {
    case 1: {
        const std::uint8_t bit = std::uint8_t(0x80 >> (x & 7));
        line[x >> 3] = (value & 1) ? (line[x >> 3] | bit) : (line[x >> 3] & ~bit);
        break;
    }
    case 4:
        if (x & 1)
            line[x >> 1] = std::uint8_t((line[x >> 1] & 0xF0) | (value & 0x0F));
        else
            line[x >> 1] = std::uint8_t((line[x >> 1] & 0x0F) | ((value & 0x0F) << 4));
        break;
    case 8: line[x] = std::uint8_t(value); break;
    case 16:
        line[2 * x] = std::uint8_t(value);
        line[2 * x + 1] = std::uint8_t(value >> 8);
        break;
    case 24:
        line[3 * x] = std::uint8_t(qvicon::blueOf(value));
        line[3 * x + 1] = std::uint8_t(qvicon::greenOf(value));
        line[3 * x + 2] = std::uint8_t(qvicon::redOf(value));
        break;
    default:
        line[4 * x] = std::uint8_t(qvicon::blueOf(value));
        line[4 * x + 1] = std::uint8_t(qvicon::greenOf(value));
        line[4 * x + 2] = std::uint8_t(qvicon::redOf(value));
        line[4 * x + 3] = std::uint8_t(value >> 24);
        break;
    }
}

Rgb TBitmap::colourOf(std::uint32_t stored) const
{
    switch (storageBits()) {
    case 1:
    case 4:
    // An index beyond the table reads as black rather than out of range.
    case 8: return stored < m_palette.size() ? m_palette[stored] : 0;
    case 16: return qvicon::fromRgb555(static_cast<std::uint16_t>(stored));
    default: return stored & 0xFFFFFF;
    }
}

// Allocates zeroed storage of a new size and format; the caller fills it.
void TBitmap::reset(int width, int height, PixelFormat format)
{
    // The palette is not touched, so callers set it themselves, and the size must already have
    // passed withinCaps. Copies that share the old rows keep them, because a new buffer replaces
    // the pointer and the old one is not resized.
    m_width = width;
    m_height = height;
    m_format = format;
    m_rowBytes = static_cast<int>(dibRowBytes(width, storageBitsOf(format)));
    m_bits = std::make_shared<std::vector<std::uint8_t>>(
        zeroedLargeBuffer<std::uint8_t>(std::size_t(m_rowBytes) * std::size_t(height)));
}

TBitmap TBitmap::fromRows(int width, int height, PixelFormat format, std::vector<std::uint8_t> &&rows)
{
    TBitmap bitmap(0, 0, format);
    if (width <= 0 || height <= 0 || !withinCaps(width, height))
        return bitmap;
    const std::size_t rowBytes = dibRowBytes(width, storageBitsOf(format));
    // The length must match exactly, padding included: 5 by 2 pixels at 24 bits need 15 bytes a
    // row, padded to 16, so 32 in all. The vector is moved from only after this test, which is why
    // a refused one is still intact.
    if (rowBytes == 0 || rows.size() != rowBytes * std::size_t(height))
        return bitmap;
    bitmap.m_width = width;
    bitmap.m_height = height;
    bitmap.m_rowBytes = static_cast<int>(rowBytes);
    bitmap.m_bits = std::make_shared<std::vector<std::uint8_t>>(std::move(rows));
    return bitmap;
}

// Only the first write after a copy pays for duplicating the rows. A row pointer taken before that
// still points into the shared buffer, so fetch it again after copying the bitmap. m_bits must not
// be null here; callers check for an empty bitmap or call reset first.
std::uint8_t *TBitmap::writableBits()
{
    if (m_bits.use_count() > 1)
        m_bits = std::make_shared<std::vector<std::uint8_t>>(*m_bits);
    else
        // A copy on another thread may have let go just now: its reads come before these writes.
        std::atomic_thread_fence(std::memory_order_acquire);
    return m_bits->data();
}

bool TBitmap::setSize(int width, int height)
{
    if (!withinCaps(width, height))
        return false;
    if (width == m_width && height == m_height)
        return true;
    // This copy shares the rows, so it costs no pixels, and reset then gives this bitmap a buffer
    // of its own. Being const, it reads through the const row(), which does not duplicate
    // anything.
    const TBitmap old = *this;
    reset(width, height, m_format);
    fill(kWhite);
    const int sharedWidth = std::min(width, old.m_width);
    const int sharedHeight = std::min(height, old.m_height);
    for (int y = 0; y < sharedHeight; ++y) {
        std::uint8_t *line = row(y);
        // Raw values are moved, not colours, so palette indexes and fourth bytes survive a resize.
        for (int x = 0; x < sharedWidth; ++x)
            store(line, x, old.storedAt(old.row(y), x));
    }
    return true;
}

void TBitmap::setPixelFormat(PixelFormat format)
{
    if (format == m_format)
        return;
    if (storageBitsOf(format) == storageBits() && !isPaletteFormat(format)) {
        m_format = format;  // 15 and 16 bits, or 32 bits and device: the same bytes
        return;
    }
    // The copy keeps the old palette along with the old rows; both are needed to decode the pixels
    // once this bitmap's own are replaced.
    const TBitmap old = *this;
    const auto palette = qvicon::fixedPalette(storageBitsOf(format));
    m_palette.assign(palette.begin(), palette.end());
    reset(old.m_width, old.m_height, format);
    // Created after the new palette is in place, because it holds a span of it. Pixels pass
    // through their plain colour, so a conversion from 24 to 32 bits gives a fourth byte of 0xFF.
    Encoder encode(format, m_palette);
    for (int y = 0; y < m_height; ++y) {
        const std::uint8_t *from = old.row(y);
        std::uint8_t *to = row(y);
        for (int x = 0; x < m_width; ++x)
            store(to, x, encode(old.colourOf(old.storedAt(from, x))));
    }
}

void TBitmap::setPalette(std::span<const Rgb> colours)
{
    if (!isPaletteFormat(m_format))
        return;
    for (std::size_t i = 0; i < m_palette.size(); ++i)
        m_palette[i] = i < colours.size() ? (colours[i] & 0xFFFFFF) : 0;
}

Rgb TBitmap::transparentColour() const
{
    if (m_transparentMode == TransparentMode::Fixed)
        return m_transparentColour;
    // An empty bitmap has no such pixel, so the answer is then kInvalidColour, which stretchDraw
    // tests for.
    return pixel(0, m_height - 1);
}

void TBitmap::setTransparentColour(Rgb colour)
{
    m_transparentColour = colour & 0xFFFFFF;
    m_transparentMode = TransparentMode::Fixed;
}

Rgb TBitmap::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return kInvalidColour;
    return colourOf(storedAt(row(y), x));
}

void TBitmap::setPixel(int x, int y, Rgb colour)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    Encoder encode(m_format, m_palette, false);
    store(row(y), x, encode(colour));
}

int TBitmap::pixelIndex(int x, int y) const
{
    if (!isPaletteFormat(m_format) || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return -1;
    return static_cast<int>(storedAt(row(y), x));
}

void TBitmap::setPixelIndex(int x, int y, int index)
{
    if (!isPaletteFormat(m_format) || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    // Keeps stored indexes inside the table.
    if (index < 0 || std::size_t(index) >= m_palette.size())
        return;
    store(row(y), x, static_cast<std::uint32_t>(index));
}

std::span<std::uint8_t> TBitmap::scanLine(int y)
{
    // A bitmap of 0 by 5 passes the row test but has no bytes to show, hence the test of the
    // width.
    if (y < 0 || y >= m_height || m_width <= 0)
        return {};
    // Separates shared rows even if the caller only reads; reading through a const bitmap avoids
    // that copy.
    return {row(y), std::size_t(m_rowBytes)};
}

std::span<const std::uint8_t> TBitmap::scanLine(int y) const
{
    if (y < 0 || y >= m_height || m_width <= 0)
        return {};
    return {row(y), std::size_t(m_rowBytes)};
}

// The colour is encoded once and stored across the first row, which is then copied whole, padding
// included, to the others. The first row() call has already separated shared rows, so the pointer
// to row 0 stays valid through the loop.
void TBitmap::fill(Rgb colour)
{
    if (isEmpty())
        return;
    Encoder encode(m_format, m_palette, false);
    const std::uint32_t value = encode(colour);
    std::uint8_t *first = row(0);
    for (int x = 0; x < m_width; ++x)
        store(first, x, value);
    for (int y = 1; y < m_height; ++y)
        std::memcpy(row(y), first, std::size_t(m_rowBytes));
}

void TBitmap::sampleRow(int y, std::span<const int> columns, QRgb *out) const
{
    const std::uint8_t *line = row(y);
    if (storageBits() == 24) { // the common case of large pictures, read directly
        for (const int x : columns) {
            // Column 2 is at bytes 6, 7 and 8, in the order blue, green, red.
            const std::uint8_t *pixel = line + 3 * std::size_t(x);
            *out++ = kOpaque | qvicon::rgb(pixel[2], pixel[1], pixel[0]);
        }
        return;
    }
    for (const int x : columns)
        *out++ = kOpaque | colourOf(storedAt(line, x));
}

QImage TBitmap::toImage() const
{
    if (isEmpty())
        return {};
    QImage image(m_width, m_height, QImage::Format_RGB32);
    std::vector<int> columns(static_cast<std::size_t>(m_width));
    // Columns 0 to width - 1 make sampleRow return the whole row in order.
    std::iota(columns.begin(), columns.end(), 0);
    for (int y = 0; y < m_height; ++y)
        sampleRow(y, columns, reinterpret_cast<QRgb *>(image.scanLine(y)));
    return image;
}

TBitmap TBitmap::fromImage(const QImage &image, PixelFormat format)
{
    TBitmap bitmap(0, 0, format);
    if (image.isNull() || !bitmap.setSize(image.width(), image.height()))
        return bitmap;
    // One known layout, with alpha not multiplied into the colours, lets the loop read each pixel
    // as a plain 0xAARRGGBB value.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const bool keepsAlpha = bitmap.storageBits() == 32;
    Encoder encode(format, bitmap.m_palette);
    for (int y = 0; y < bitmap.m_height; ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        std::uint8_t *line = bitmap.row(y);
        // A pixel 0x80FF0000 is stored unchanged in 32 bits, while in 24 bits the encoder drops
        // the 0x80 and stores 0xFF0000.
        for (int x = 0; x < bitmap.m_width; ++x)
            bitmap.store(line, x, keepsAlpha ? in[x] : encode(in[x]));
    }
    return bitmap;
}

void TBitmap::storePainted(const QImage &image)
{
    Encoder encode(m_format, m_palette);
    for (int y = 0; y < m_height; ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        std::uint8_t *line = row(y);
        for (int x = 0; x < m_width; ++x) {
            const Rgb colour = in[x] & 0xFFFFFF;
            // The image was made by decoding these same stored values, so an unpainted pixel
            // compares equal here. Encoding it again could change it: with two equal palette
            // entries, a pixel using the second might come back with the index of the first.
            if (colourOf(storedAt(line, x)) != colour)
                store(line, x, encode(colour));
        }
    }
}

Bytes TBitmap::toDib() const
{
    if (isEmpty())
        return {};
    ByteWriter out;
    out.u32le(kDibHeaderSize);
    out.i32le(m_width);
    out.i32le(m_height);
    out.u16le(1);
    out.u16le(static_cast<std::uint16_t>(bitCount()));
    out.u32le(0);  // no compression
    // The size caps allow 2^28 pixels of at most 4 bytes, so the product stays within 2^30 and
    // fits the 32-bit field.
    out.u32le(static_cast<std::uint32_t>(m_rowBytes) * static_cast<std::uint32_t>(m_height));
    out.i32le(0);
    out.i32le(0);
    out.u32le(0);  // colours used: the full table
    out.u32le(0);
    for (const Rgb colour : m_palette)
        writePaletteEntry(out, colour);
    // A positive height in the header promises the bottom row first, while the rows here are kept
    // top row first.
    for (int y = m_height - 1; y >= 0; --y)
        out.bytes(asBytes(row(y), std::size_t(m_rowBytes)));
    return out.take();
}

namespace {

// The fields stand in the order they are read. Their sizes put width at byte 4, planes at 12 and
// coloursUsed at 32, the same numbers the failures below carry.
struct DibHeader {
    std::uint32_t size = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t imageSize = 0;
    std::int32_t xPixelsPerMetre = 0;
    std::int32_t yPixelsPerMetre = 0;
    std::uint32_t coloursUsed = 0;
    std::uint32_t coloursImportant = 0;
};

ReadResult<DibHeader> readDibHeader(ByteReader &in)
{
    DibHeader h;
    if (!in.u32le(h.size))
        return in.failure();
    // Tested before the rest is read, since another size means another header layout.
    if (h.size != kDibHeaderSize)
        return ReadFailure::notThisFormat(0);
    if (!in.i32le(h.width) || !in.i32le(h.height) || !in.u16le(h.planes) || !in.u16le(h.bitCount)
        || !in.u32le(h.compression) || !in.u32le(h.imageSize) || !in.i32le(h.xPixelsPerMetre)
        || !in.i32le(h.yPixelsPerMetre) || !in.u32le(h.coloursUsed) || !in.u32le(h.coloursImportant))
        return in.failure();
    if (h.planes != 1 || !pixelFormatOfBitCount(h.bitCount) || h.compression != 0)
        return ReadFailure::notThisFormat(12);
    // A negative height is let through because it marks rows stored top-down.
    if (h.width <= 0 || h.height == 0)
        return ReadFailure::corrupt(4);
    // The height is widened before abs, because -2147483648 has no positive counterpart in 32
    // bits.
    if (!withinCaps(h.width, std::abs(std::int64_t(h.height))))
        return ReadFailure::tooLarge(4);
    return h;
}

} // namespace

ReadResult<TBitmap> TBitmap::fromDib(ByteView dib)
{
    ByteReader in(dib);
    const ReadResult<DibHeader> header = readDibHeader(in);
    if (!header)
        return header.failure();
    const DibHeader &h = header.value();
    const int bits = h.bitCount;
    const std::size_t tableSize = bits <= 8 ? (std::size_t(1) << bits) : 0;
    // A smaller table may be given for palette formats; other formats may carry up to 256 advisory colours.
    const std::size_t tableLimit = bits <= 8 ? tableSize : 256;
    // Zero stands for a full table. At 8 bits a count of 40 reads 40 entries and leaves the other
    // 216 black; at 24 bits a count of 16 reads 16 entries only to step over them.
    const std::size_t coloursGiven = h.coloursUsed == 0 ? tableSize : h.coloursUsed;
    if (h.coloursUsed > tableLimit)
        return ReadFailure::corrupt(32);

    const int width = h.width;
    const bool topDown = h.height < 0;
    const int height = static_cast<int>(std::abs(std::int64_t(h.height)));
    TBitmap bitmap;
    bitmap.m_palette.assign(tableSize, 0);
    for (std::size_t i = 0; i < coloursGiven; ++i) {
        Rgb colour = 0;
        if (!readPaletteEntry(in, colour))
            return in.failure();
        if (i < tableSize)
            bitmap.m_palette[i] = colour;
    }
    // Checked before any storage is allocated, so a short input with a large header costs nothing.
    // Dividing avoids a large product: 100 rows of 300 bytes with 29999 bytes left give 99, which
    // is too few.
    const std::size_t rowBytes = std::size_t(dibRowBytes(width, bits));
    if (rowBytes != 0 && in.remaining() / rowBytes < std::size_t(height))
        return ReadFailure::truncated(in.offset());

    // readDibHeader has already accepted the size and the bit count, so the caps hold and the
    // optional has a value. The palette filled above is kept.
    bitmap.reset(width, height, *pixelFormatOfBitCount(bits));
    for (int i = 0; i < height; ++i) {
        // In bottom-up data the first row read, i = 0, goes to row height - 1.
        const int y = topDown ? i : height - 1 - i;
        in.copy(std::as_writable_bytes(bitmap.scanLine(y)));
    }
    return bitmap;
}

// An empty bitmap gives a null image, and the painter is then never begun; the other methods test
// isActive() for that case. m_image is declared before m_painter, so the painter is destroyed
// before the image it paints on.
BitmapCanvas::BitmapCanvas(TBitmap &bitmap) : m_bitmap(bitmap), m_image(bitmap.toImage())
{
    if (!m_image.isNull())
        m_painter.begin(&m_image);
}

BitmapCanvas::~BitmapCanvas()
{
    // The painter must still be active here for the painting to be stored, so code using painter()
    // must not end it.
    if (!m_painter.isActive())
        return;
    // Painting has to be finished before the image is read back.
    m_painter.end();
    m_bitmap.storePainted(m_image);
}

void BitmapCanvas::draw(int x, int y, const TBitmap &source)
{
    stretchDraw(QRect(x, y, source.width(), source.height()), source);
}

// Only the part of the target inside the image is sampled, so a huge target costs no more than the
// visible area. The source may be the bitmap under this canvas: its rows do not change until the
// canvas is destroyed, so it is drawn as it was when the canvas was opened.
void BitmapCanvas::stretchDraw(const QRect &target, const TBitmap &source)
{
    if (!m_painter.isActive() || target.isEmpty() || source.isEmpty())
        return;
    const QRect visible = target.intersected(m_image.rect());
    if (visible.isEmpty())
        return;

    // The transparent colour as the source's own format holds it.
    std::optional<Rgb> hidden;
    if (source.transparent()) {
        const Rgb key = source.transparentColour();
        if (key != kInvalidColour) {
            Encoder encode(source.pixelFormat(), source.palette(), false);
            // Encoding and decoding the key puts it through the same rounding as the pixels. In a
            // 16-bit source a key with low bits set would otherwise match no pixel.
            hidden = source.colourOf(encode(key));
        }
    }

    QImage piece(visible.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<int> columns(std::size_t(visible.width()));
    // Positions count from the target's own left edge, not the visible one: with the target at -10
    // and 100 wide, the first visible column asks for position 10 of 100.
    for (int i = 0; i < visible.width(); ++i)
        columns[std::size_t(i)] = qvicon::sourcePosition(visible.left() - target.left() + i, source.width(), target.width());
    for (int j = 0; j < visible.height(); ++j) {
        const int sy = qvicon::sourcePosition(visible.top() - target.top() + j, source.height(), target.height());
        auto *out = reinterpret_cast<QRgb *>(piece.scanLine(j));
        source.sampleRow(sy, columns, out);
        if (hidden)
            for (int i = 0; i < visible.width(); ++i)
                if ((out[i] & 0xFFFFFF) == *hidden)
                    out[i] = 0;
    }
    // The caller's transform and composition mode are set aside for this one draw and then
    // restored; a clip or opacity set on the painter still applies.
    m_painter.save();
    m_painter.resetTransform();
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter.drawImage(visible.topLeft(), piece);
    m_painter.restore();
}

} // namespace zelicon
