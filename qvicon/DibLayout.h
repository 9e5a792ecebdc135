#pragma once
// The layout rules of packed bitmaps and icon image blocks, and the check that a block from outside obeys
// them before any pixel of it is read or written.
//
// A packed bitmap is a 40-byte information header, its colour table and its rows, bottom row first. An
// icon image block is a packed bitmap whose header height counts the colour rows and the 1-bit mask rows
// that follow them. A block may instead hold a whole PNG image. Everything here is pure and thread-safe;
// offsets are into the block the caller holds, and nothing here keeps a pointer to it.

#include "base/ByteReader.h"
#include "base/DibRules.h"
#include "qvicon/ColourRules.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qvicon {

using zelicon::ByteView;
using zelicon::Bytes;
using zelicon::ReadResult;
using zelicon::ReadFailure;

constexpr std::uint32_t kInfoHeaderBytes = 40;
using zelicon::kMaxIconSide;
// Packed bitmaps (BMP files, conversion sources, the clipboard) may be larger than icons; their rows must
// still lie inside the bytes given, so the cap only keeps sizes well inside 32 bits.
constexpr std::int32_t kMaxBitmapSide = 32768;

// The bitmap information header, field by field.
struct DibHeader {
    std::uint32_t size = kInfoHeaderBytes;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t imageSize = 0;
    std::int32_t xPelsPerMeter = 0;
    std::int32_t yPelsPerMeter = 0;
    std::uint32_t colorsUsed = 0;
    std::uint32_t colorsImportant = 0;
};

// Reads the 40 header bytes at the start of `bytes`; Truncated when they are not all there.
ReadResult<DibHeader> readDibHeader(ByteView bytes);
// Writes the 40 header bytes to the start of `out`, which holds at least 40 bytes.
void writeDibHeader(std::span<std::byte> out, const DibHeader &header);

// Colours used (its low 16 bits) when not 0, else 2, 16 or 256 for 1, 4 or 8 bits, else 0.
std::uint32_t DibColorCount(const DibHeader &header);
std::uint32_t DibColorTableBytes(const DibHeader &header);
// ((planes × width × bit count + 31) >> 5) × 4, in 64 bits so no header can overflow it.
std::uint64_t DibRowBytes(const DibHeader &header);
// Offset of the first pixel row: the header's size field + the colour table bytes.
std::uint64_t DibPixelStart(const DibHeader &header);
// Row length of a 1-bit mask `width` pixels wide.
std::uint64_t maskRowBytes(std::int64_t width);

// Sets or clears the mask bit of pixel (x, y), y counted from the top, in a bottom-up 1-bit bitmap.
void SetMaskBit(std::span<std::byte> mask, int width, int height, int x, int y, bool transparent);
bool maskBitAt(ByteView mask, int width, int height, int x, int y);

enum class BlockKind { Invalid, Bitmap, Png };

// Where the parts of a checked bitmap lie. `height` is the image height: the header's for a packed
// bitmap, half of it for an icon block. `palette` holds the table entries the block has, the rest black.
struct DibLayout {
    DibHeader header;
    int width = 0;
    int height = 0;
    int bitCount = 0;
    std::size_t rowBytes = 0;
    std::size_t colourOffset = 0;    // first colour row
    std::size_t maskOffset = 0;      // first mask row (icon blocks)
    std::size_t maskRowBytes = 0;    // (icon blocks)
    std::size_t colourTableBytes = 0;
    std::array<Rgb, 256> palette {};  // only for 1, 4 and 8 bits
};

// Checks a packed bitmap: 40-byte header, 1 ≤ width, height ≤ maxSide, one plane, 1/4/8/16/24/32 bits,
// no compression, table and rows inside `bytes`.
ReadResult<DibLayout> checkPackedBitmap(ByteView bytes, std::int32_t maxSide);
// Checks an icon image block the same way, with its mask inside the block too.
ReadResult<DibLayout> checkIconBlock(ByteView bytes);

bool isPngBlock(ByteView bytes);
struct PngSize {
    int width = 0;
    int height = 0;
};
// The size in the PNG header; fails unless the block starts with a PNG signature and IHDR chunk whose
// sides lie in 1..1024.
ReadResult<PngSize> readPngSize(ByteView bytes);

// What a block is, as a caller needs it for the image list.
struct BlockInfo {
    BlockKind kind = BlockKind::Invalid;
    DibLayout layout;     // Bitmap
    PngSize pngSize;      // Png
    std::string problem;  // Invalid: why
};
BlockInfo inspectBlock(ByteView bytes);

// The bytes at a block's start that decide what it is and where its parts lie: a bitmap's header, a PNG
// image's signature and header chunk.
constexpr std::size_t kBlockHeadBytes = kInfoHeaderBytes;
// inspectBlock of a block of `blockSize` bytes from `head`, its first kBlockHeadBytes (the whole of a
// shorter block), so that a caller can decide on a block without reaching its other bytes: the same kind,
// sizes and offsets; the layout's palette is left black.
BlockInfo inspectBlockHead(ByteView head, std::size_t blockSize);

// Pixel access to checked rows. Raw values are palette indexes at 1, 4 and 8 bits, 5-5-5 words at 16,
// 0x00RRGGBB at 24 and 0xAARRGGBB at 32. `y` counts from the top.
std::uint32_t rawPixel(const std::byte *rows, const DibLayout &layout, int x, int y);
void setRawPixel(std::byte *rows, const DibLayout &layout, int x, int y, std::uint32_t value);
// The colour a raw value shows (alpha dropped).
Rgb colourOfRaw(std::uint32_t raw, const DibLayout &layout);
// Whole rows at once, for conversions: the colours of the first colours.size() pixels of row `y`, and the
// first indexes.size() pixels of row `y` of a 1-, 4- or 8-bit layout set to those palette indexes.
void rowColours(const std::byte *rows, const DibLayout &layout, int y, std::span<Rgb> colours);
void setRowIndexes(std::byte *rows, const DibLayout &layout, int y, std::span<const std::uint8_t> indexes);

} // namespace qvicon
