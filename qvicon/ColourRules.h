#pragma once
// The colour and sampling rules of every depth and size change in the suite.
//
// One reducer serves icon conversion, preview and saving alike: the nearest palette entry by squared RGB
// distance, the lowest index on ties, no dithering. The fixed palettes are the 1-bit black/white pair, the
// standard 16-colour table and the 256-entry halftone table. Stretching is nearest-neighbour with one
// sampling rule. Colours are 0x00RRGGBB. Everything here is pure and thread-safe, except that one
// ColourReducer object must not be shared between threads (it caches answers; the grids reducers share are
// only read).

#include "base/DibRules.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace qvicon {

using Rgb = std::uint32_t;  // 0x00RRGGBB

constexpr Rgb rgb(unsigned r, unsigned g, unsigned b) { return (r << 16) | (g << 8) | b; }
constexpr unsigned redOf(Rgb c) { return (c >> 16) & 0xFF; }
constexpr unsigned greenOf(Rgb c) { return (c >> 8) & 0xFF; }
constexpr unsigned blueOf(Rgb c) { return c & 0xFF; }

const std::array<Rgb, 2> &monochromePalette();
const std::array<Rgb, 16> &standardPalette16();
const std::array<Rgb, 256> &halftonePalette();
// The fixed palette of a depth: 1, 4 or 8 bits; empty for any other depth.
std::span<const Rgb> fixedPalette(int bitCount);

// The index of the entry nearest to `colour`: squared RGB distance, lowest index on ties; 0 for an empty
// palette. This is the rule itself, one comparison per entry; ColourReducer gives the same answers faster.
int nearestIndex(std::span<const Rgb> palette, Rgb colour);

class PaletteGrid;

// nearestIndex for whole images, with the same answers. A palette is searched entry by entry, with a cache
// of recent answers, until the picture proves large enough for a grid (PaletteGrid.h): a fixed palette's
// grid, shared by the whole process, after a few thousand new colours; a grid of the reducer's own once
// the searches have cost about what building it costs, so that a large picture pays at most about twice.
// Once a fixed palette's grid exists, every reducer of that palette uses it from the start. The palette is
// borrowed and must outlive the reducer.
class ColourReducer {
public:
    explicit ColourReducer(std::span<const Rgb> palette);
    int indexOf(Rgb colour);
    // indexOf for each colour in turn, into a palette of at most 256 entries.
    void indexesOf(std::span<const Rgb> colours, std::span<std::uint8_t> indexes);
    std::span<const Rgb> palette() const { return m_palette; }

private:
    int searchAndCache(Rgb colour);

    static constexpr std::size_t kCacheSize = 4096;
    std::span<const Rgb> m_palette;
    std::shared_ptr<const PaletteGrid> m_grid;
    bool m_isFixedPalette = false;
    std::size_t m_newColours = 0;  // searched entry by entry so far, while there is no grid
    std::array<Rgb, kCacheSize> m_keys {};
    std::array<std::int16_t, kCacheSize> m_values {};
};

// 16-bit pixels are 5-5-5 (base/DibRules.h holds the rule for the whole suite).
using zelicon::fromRgb555;
using zelicon::toRgb555;

// The source column (or row) that destination position `dst` takes when `srcSize` pixels are stretched
// to `dstSize`: dst × srcSize / dstSize, truncated, computed without overflow.
constexpr int sourcePosition(int dst, int srcSize, int dstSize)
{
    return dstSize <= 0 ? 0 : static_cast<int>(static_cast<std::int64_t>(dst) * srcSize / dstSize);
}

} // namespace qvicon
