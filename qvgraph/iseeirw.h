#pragma once
// The records that the image-format library exchanges with its callers.
//
// INFOSTR describes one loaded (or to-be-saved) image file: the main image, its further images
// (SUBIMGBLOCK, in file order) and the play order of an animation. Both share ImageBody, the pixels of one
// image with their description. A record owns everything it holds; nothing in it points anywhere else, so
// records are copied and moved as values. One record is used by one thread at a time.
//
// Pixel layout, per bit count (the device-independent bitmap layout):
//   1, 2, 4 bits   palette indexes packed in bytes, the leftmost pixel in the highest bits
//   3 bits         stored like 4 bits (one index per nibble, values below 8)
//   5 to 8 bits    one index per byte
//   9 to 16 bits   one little-endian 16-bit word per pixel, channels by the masks
//   17 to 24 bits  three bytes per pixel, a little-endian 24-bit value, channels by the masks
//   25 to 32 bits  one little-endian 32-bit word per pixel, channels by the masks
// Each row is padded to a multiple of 4 bytes. Palette entries and the transparent colour are colour
// values 0x00RRGGBB (in memory: blue, green, red, zero, the platform's colour-table layout).

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace qvgraph {

constexpr std::uint32_t kStandardRedMask = 0x00FF0000;
constexpr std::uint32_t kStandardGreenMask = 0x0000FF00;
constexpr std::uint32_t kStandardBlueMask = 0x000000FF;
constexpr std::uint32_t kStandardAlphaMask = 0xFF000000;
constexpr std::int32_t kNoTransparentColour = -1;

// Row order: 0 means the pixel data holds the top row first; any other value, the bottom row first.
constexpr std::int32_t kTopRowFirst = 0;
constexpr std::int32_t kBottomRowFirst = 1;

// The pixels of one image and what they mean.
struct ImageBody {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bitCount = 0;
    std::int32_t rowOrder = kBottomRowFirst;
    std::uint32_t redMask = 0;
    std::uint32_t greenMask = 0;
    std::uint32_t blueMask = 0;
    std::uint32_t alphaMask = 0;
    std::int32_t transparentColour = kNoTransparentColour;  // 0x00RRGGBB, never a palette index
    std::int32_t paletteCount = 0;
    std::array<std::uint32_t, 256> palette {};              // 0x00RRGGBB
    std::vector<std::uint8_t> pixels;                       // height rows of stride() bytes

    // Bytes per row, padded to 4: 0 for a body without a valid size or bit count.
    std::size_t stride() const;
    // Row y counted from the top of the picture, whatever the row order.
    std::uint8_t *row(int y);
    const std::uint8_t *row(int y) const;
    // Sets the size and bit count and makes zeroed pixel data; false when they are out of range.
    bool allocate(int newWidth, int newHeight, int newBitCount);
    // Standard 24/32-bit masks (alpha only when `withAlpha`).
    void setStandardMasks(bool withAlpha);
    bool hasPixels() const { return width > 0 && height > 0 && pixels.size() == stride() * std::size_t(height); }
};

// How many bits one pixel occupies in storage for a bit count (1, 2, 4, 8, 16, 24 or 32); 0 when invalid.
int storageBits(int bitCount);
// Row size in bytes for a width and bit count, padded to 4; 0 when invalid or too large.
std::size_t rowBytes(int width, int bitCount);

// One further image of a multi-image file.
struct SUBIMGBLOCK : ImageBody {
    std::int32_t number = 0;     // 1-based position among the sub-images
    std::int32_t left = 0;       // position of the frame on the animation's screen
    std::int32_t top = 0;
    // Three values carried for the caller (offsets 28, 32, 36 of the block).
    std::int32_t disposal = 0;   // how the frame is removed before the next one (GIF disposal method)
    std::int32_t delayMs = 0;    // how long the frame shows, in milliseconds
    std::int32_t userInput = 0;  // 1 when the animation waits for input after the frame
};

// The image-information record: the main image of a file and everything else read from it.
struct INFOSTR : ImageBody {
    // Three values carried for the caller (offsets 0, 4, 8 of the record).
    std::int32_t userValue = 0;   // for the caller: the load functions leave it as it was
    std::int32_t imageKind = 0;   // 1 = a single-image file, 2 = a multi-image file
    std::int32_t formatCode = 0;  // the row of the format table that loaded it (FormatCode)
    std::int32_t imageCount = 0;  // main image plus sub-images
    std::vector<SUBIMGBLOCK> subImages;
    std::uint16_t state = 0;      // 1 after a load, 2 when filled for a save
    std::vector<std::int32_t> playOrder;  // 0-based image numbers (0 = main image)
    std::int32_t frameDelay = 0;  // the fourth carried value: the main image's delay in milliseconds
    std::int32_t leftOut = 0;     // images of the file that could not be read and were left out
};

using InfoPtr = std::unique_ptr<INFOSTR>;

// Which row of the format table loaded a record (INFOSTR::formatCode).
enum FormatCode : std::int32_t {
    kFormatAni = 1, kFormatBmp, kFormatBw, kFormatCur, kFormatEmf, kFormatGif, kFormatIco, kFormatJbig,
    kFormatJpeg, kFormatPcd, kFormatPict, kFormatPcx, kFormatPic, kFormatPix, kFormatPnm, kFormatPng,
    kFormatPsd, kFormatRas, kFormatRla, kFormatRle, kFormatSgi, kFormatTga, kFormatTiff, kFormatWmf,
    kFormatXbm, kFormatXpm,
};

} // namespace qvgraph
