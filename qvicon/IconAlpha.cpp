/*
 * Classifies the alpha of 32-bit rows and converts between alpha and the 1-bit mask inside an icon
 * block. The conversions write into the caller's block at the offsets of its DibLayout, so that
 * layout must come from a check of the same block.
 */
#include "IconAlpha.h"

namespace qvicon {

namespace {

// The mask made from alpha shows a pixel from this alpha on: the half that is more opaque than not.
constexpr std::uint32_t kMaskOpaqueFromAlpha = 128;

} // namespace

AlphaUse alphaUse(const std::byte *rows, const DibLayout &layout)
{
    if (layout.bitCount != 32)
        return AlphaUse::None;
    bool sawZero = false, sawOpaque = false;
    for (int y = 0; y < layout.height; ++y)
        for (int x = 0; x < layout.width; ++x) {
            const std::uint32_t alpha = rawPixel(rows, layout, x, y) >> 24;
            if (alpha == 0)
                sawZero = true;
            else if (alpha == 0xFF)
                sawOpaque = true;
            // One partial alpha, or a 0 and a 255 together, settles the answer, so the scan stops
            // early. Reaching the end means that all values were 0 or all were 255.
            if ((alpha != 0 && alpha != 0xFF) || (sawZero && sawOpaque))
                return AlphaUse::InUse;
        }
    return sawOpaque ? AlphaUse::Opaque : AlphaUse::None;
}

std::uint32_t blackRaw(const DibLayout &layout)
{
    // Black may sit at any palette index. The span ends at the depth's 16 or 256 entries, so the
    // index found fits a pixel.
    if (layout.bitCount == 4 || layout.bitCount == 8)
        return static_cast<std::uint32_t>(nearestIndex(std::span<const Rgb>(layout.palette.data(), std::size_t(1) << layout.bitCount), 0));
    return 0;
}

void maskFromAlpha(std::span<std::byte> block, const DibLayout &layout, const std::byte *alphaRows,
                   const DibLayout &alphaLayout)
{
    std::byte *colours = block.data() + layout.colourOffset;
    const std::span<std::byte> mask = block.subspan(layout.maskOffset);
    const std::uint32_t black = blackRaw(layout);
    for (int y = 0; y < layout.height; ++y)
        for (int x = 0; x < layout.width; ++x) {
            const bool transparent = (rawPixel(alphaRows, alphaLayout, x, y) >> 24) < kMaskOpaqueFromAlpha;
            SetMaskBit(mask, layout.width, layout.height, x, y, transparent);
            // Under mask 1 a colour other than black would invert the background, so it is
            // blackened. At 32 bits the colour stays.
            if (transparent && layout.bitCount != 32)
                setRawPixel(colours, layout, x, y, black);
        }
}

void alphaFromMask(std::span<std::byte> block, const DibLayout &layout)
{
    std::byte *colours = block.data() + layout.colourOffset;
    const ByteView mask = block.subspan(layout.maskOffset);
    for (int y = 0; y < layout.height; ++y)
        for (int x = 0; x < layout.width; ++x) {
            const std::uint32_t alpha = maskBitAt(mask, layout.width, layout.height, x, y) ? 0 : 0xFF;
            // The colour is kept even where alpha becomes 0. Below 32 bits setRawPixel has no
            // place for the alpha.
            setRawPixel(colours, layout, x, y, (rawPixel(colours, layout, x, y) & 0xFFFFFF) | (alpha << 24));
        }
}

} // namespace qvicon
