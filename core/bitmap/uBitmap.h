#pragma once
// TBitmap: the suite's one bitmap, in place of the Windows toolkit's bitmap class.
//
// A TBitmap holds its pixels in its declared pixel format (1, 4, 8, 15, 16, 24 or 32 bits, or "device"),
// so depth, palette and scan lines are exact: rows are stored top row first, each in the byte layout of a
// Windows device-independent bitmap row (1 and 4 bits: leftmost pixel in the high bits; 16 bits: 5-5-5,
// little-endian; 24 bits: blue, green, red; 32 bits: blue, green, red, a fourth byte) and padded to 4 bytes.
// Palette formats always carry a full palette (2, 16 or 256 entries). Colours are 0x00RRGGBB.
// Depth changes go through the suite's one colour reducer (qvicon/ColourRules.h). Painting goes through a
// 32-bit QImage (BitmapCanvas below), which is stored back in the declared format when painting ends.
//
// A TBitmap is a plain value: copies behave as independent pictures. They share their pixel rows until one
// of them changes (copy on write), so copying a large picture to show it or to keep it costs nothing; a row
// span from the non-const scanLine() belongs to this bitmap only until it is next copied. One object is used
// by one thread at a time; workers take copies (the shared rows are only read while shared).

#include "base/ByteReader.h"
#include "qvicon/ColourRules.h"

#include <QImage>
#include <QPainter>
#include <QRect>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace zelicon {

using qvicon::Rgb;

// Colours kept as integers in settings are Windows colour values, 0x00BBGGRR; the top byte is dropped.
constexpr Rgb rgbFromWindowsColour(std::uint32_t windowsColour)
{
    return ((windowsColour & 0xFF) << 16) | (windowsColour & 0xFF00) | ((windowsColour >> 16) & 0xFF);
}
constexpr std::uint32_t windowsColourFromRgb(Rgb colour) { return rgbFromWindowsColour(colour); }

// What the toolkit calls the pixel format. Device stands for the screen's own format and is stored as
// 32 bits; Bits15 and Bits16 are both stored as 5-5-5 and differ only in what they report.
enum class PixelFormat { Device, Bits1, Bits4, Bits8, Bits15, Bits16, Bits24, Bits32 };

// The bit count a device-independent bitmap of this format carries: 32 for Device, 16 for Bits15.
int dibBitCount(PixelFormat format);
// The pixel format of a stored bit count: 1, 4, 8, 16, 24 or 32; none for any other.
std::optional<PixelFormat> pixelFormatOfBitCount(int bitCount);

// Auto: the transparent colour is the colour of the bottom-left pixel. Fixed: the colour that was set.
enum class TransparentMode { Auto, Fixed };

// What `pixel` answers outside the bitmap; it equals no pixel's colour.
constexpr Rgb kInvalidColour = 0xFFFFFFFF;
// Caps on a bitmap's size, so that no request (or outside header) allocates without bound.
constexpr int kMaxBitmapSide = 32768;
constexpr std::int64_t kMaxBitmapPixels = std::int64_t(1) << 28;

class TBitmap {
public:
    TBitmap() = default;
    // A bitmap of that size, white; empty when the size is above the caps.
    TBitmap(int width, int height, PixelFormat format = PixelFormat::Device);
    virtual ~TBitmap() = default;
    TBitmap(const TBitmap &) = default;
    TBitmap(TBitmap &&) noexcept = default;
    TBitmap &operator=(const TBitmap &) = default;
    TBitmap &operator=(TBitmap &&) noexcept = default;

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool isEmpty() const { return m_width <= 0 || m_height <= 0; }
    // Keeps the pixels of the top-left part both sizes share and makes the rest white. False, and
    // nothing changed, when a side is negative or the size is above the caps.
    bool setSize(int width, int height);

    PixelFormat pixelFormat() const { return m_format; }
    int bitCount() const { return dibBitCount(m_format); }
    // Converts the pixels in place: 1, 4 and 8 bits take the fixed palette of that depth and each pixel
    // its nearest entry; 15 and 16 bits keep the top five bits of each channel. The same format again
    // changes nothing (a palette of its own stays).
    void setPixelFormat(PixelFormat format);

    // 2, 16 or 256 entries for the palette formats, none for the others.
    std::span<const Rgb> palette() const { return m_palette; }
    // Replaces the palette of a palette format and keeps each pixel's index; missing entries become black,
    // extra ones are dropped. Ignored for the other formats.
    void setPalette(std::span<const Rgb> colours);

    bool transparent() const { return m_transparent; }
    void setTransparent(bool transparent) { m_transparent = transparent; }
    TransparentMode transparentMode() const { return m_transparentMode; }
    void setTransparentMode(TransparentMode mode) { m_transparentMode = mode; }
    // Fixed mode: the colour set; Auto mode: the colour of the bottom-left pixel.
    Rgb transparentColour() const;
    // Sets the colour and the mode Fixed; whether the bitmap draws transparently stays as it is.
    void setTransparentColour(Rgb colour);

    // The colour at (x, y) from the top left; kInvalidColour outside the bitmap.
    Rgb pixel(int x, int y) const;
    // Stores the colour in the declared format (palette formats: the nearest palette entry); outside: ignored.
    void setPixel(int x, int y, Rgb colour);
    // The palette index at (x, y) of a palette format; -1 for other formats or outside the bitmap.
    int pixelIndex(int x, int y) const;
    // Sets the index of a palette format; ignored for other formats, outside the bitmap or the palette.
    void setPixelIndex(int x, int y, int index);

    // Row y from the top, in the stored layout described above; rowBytes() long. Empty outside.
    std::span<std::uint8_t> scanLine(int y);
    std::span<const std::uint8_t> scanLine(int y) const;
    int rowBytes() const { return m_rowBytes; }

    void fill(Rgb colour);
    // The opaque colours (0xFFRRGGBB) of row y at the given columns, one for each; the row and every column
    // must lie inside the bitmap.
    void sampleRow(int y, std::span<const int> columns, QRgb *out) const;

    // The picture as an opaque 32-bit image (QImage::Format_RGB32); a null image when empty.
    QImage toImage() const;
    // A bitmap of the image's size and pixels in the given format. A 32-bit format keeps the image's alpha
    // in the fourth byte; the other formats take the colour only.
    static TBitmap fromImage(const QImage &image, PixelFormat format);

    // A bitmap that takes `rows` as its pixels without copying them: `height` rows top row first, each in the
    // stored layout of `format` and rowBytes() long for `width`. Empty, with `rows` left as they were, when
    // the size is above the caps or `rows` has another length. The palette is the format's fixed one.
    static TBitmap fromRows(int width, int height, PixelFormat format, std::vector<std::uint8_t> &&rows);

    // The packed device-independent bitmap: a 40-byte header (height positive, no compression, image size
    // = row length × height, resolutions and colour counts 0), the full colour table of a palette format,
    // then the rows bottom row first. Empty for an empty bitmap.
    Bytes toDib() const;
    // Reads a packed device-independent bitmap from outside: 40-byte header, one plane, 1, 4, 8, 16, 24 or
    // 32 bits, no compression, rows bottom-up (positive height) or top-down (negative); bytes after the
    // rows are ignored. The result has the format of the bit count (16 bits: Bits16) and is not transparent.
    static ReadResult<TBitmap> fromDib(ByteView dib);

private:
    friend class BitmapCanvas;

    int storageBits() const;
    // Writing goes through the non-const row(), which first takes rows of this bitmap's own when shared.
    std::uint8_t *row(int y) { return writableBits() + std::size_t(y) * std::size_t(m_rowBytes); }
    const std::uint8_t *row(int y) const { return m_bits->data() + std::size_t(y) * std::size_t(m_rowBytes); }
    std::uint8_t *writableBits();
    std::uint32_t storedAt(const std::uint8_t *line, int x) const;
    void store(std::uint8_t *line, int x, std::uint32_t value) const;
    Rgb colourOf(std::uint32_t stored) const;
    void reset(int width, int height, PixelFormat format);
    // Stores a 32-bit image of the bitmap's size back into the declared format; a pixel whose colour did
    // not change keeps its stored value (its palette index, its fourth byte).
    void storePainted(const QImage &image);

    int m_width = 0;
    int m_height = 0;
    int m_rowBytes = 0;
    PixelFormat m_format = PixelFormat::Device;
    std::vector<Rgb> m_palette;
    // Null until the first size is set; shared with copies until one of them writes.
    std::shared_ptr<std::vector<std::uint8_t>> m_bits;
    bool m_transparent = false;
    TransparentMode m_transparentMode = TransparentMode::Auto;
    Rgb m_transparentColour = 0;
};

// A painting session on a TBitmap, the toolkit's canvas: the bitmap is opened as a 32-bit QImage, painted
// with painter() or the toolkit's draw operations, and stored back in the bitmap's declared format when the
// canvas goes. The bitmap must outlive the canvas and must not be changed by other means meanwhile.
class BitmapCanvas {
public:
    explicit BitmapCanvas(TBitmap &bitmap);
    ~BitmapCanvas();
    BitmapCanvas(const BitmapCanvas &) = delete;
    BitmapCanvas &operator=(const BitmapCanvas &) = delete;

    // Inactive when the bitmap is empty.
    QPainter &painter() { return m_painter; }

    // Copies `source` with its top-left corner at (x, y).
    void draw(int x, int y, const TBitmap &source);
    // Stretches `source` over `target`, nearest pixel by qvicon::sourcePosition; an empty target draws
    // nothing. Both draws work in the bitmap's pixels (the painter's transform is not applied) and leave
    // out the source's transparent pixels when the source is transparent: the pixels whose colour is the
    // transparent colour as the source's own format holds it (palette formats: its nearest entry).
    void stretchDraw(const QRect &target, const TBitmap &source);

private:
    TBitmap &m_bitmap;
    QImage m_image;
    QPainter m_painter;
};

} // namespace zelicon
