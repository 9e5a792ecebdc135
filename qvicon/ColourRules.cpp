/*
 * Supplies the fixed palettes and maps colours to palette indexes. ColourReducer sends each colour
 * to a PaletteGrid when it has one, and otherwise through a small cache backed by nearestIndex.
 * Cache misses are counted, and enough of them make the reducer switch to a grid for the rest of
 * its life. The cache, the count and the grid pointer change during lookups, which is why a
 * reducer belongs to one thread.
 */
#include "ColourRules.h"

#include "PaletteGrid.h"

#include <algorithm>

namespace qvicon {

const std::array<Rgb, 2> &monochromePalette()
{
    static const std::array<Rgb, 2> palette = {0x000000, 0xFFFFFF};
    return palette;
}

const std::array<Rgb, 16> &standardPalette16()
{
    static const std::array<Rgb, 16> palette = {
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
        0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
    };
    return palette;
}

namespace {

std::array<Rgb, 256> makeHalftone()
{
    // Entries 0–9 and 246–255 are the 20 static system colours; the rest a 8 × 8 × 4 colour cube.
    static constexpr Rgb kFirstTen[10] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                                          0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0};
    static constexpr Rgb kLastTen[10] = {0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00,
                                         0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    std::array<Rgb, 256> palette {};
    for (unsigned i = 0; i < 10; ++i) {
        palette[i] = kFirstTen[i];
        palette[246 + i] = kLastTen[i];
    }
    // The index itself encodes the cube: the low three bits give red, the next three green, the
    // top two blue. Index 10 is red 2, green 1, blue 0, hence 0x402000. The cube positions under
    // the first and last ten entries give way to the system colours.
    for (unsigned i = 10; i < 246; ++i)
        palette[i] = rgb((i & 7) * 32, ((i >> 3) & 7) * 32, (i >> 6) * 64);
    return palette;
}

} // namespace

const std::array<Rgb, 256> &halftonePalette()
{
    static const std::array<Rgb, 256> palette = makeHalftone();
    return palette;
}

// The spans view function-local statics, so they stay valid after the call and can be lent to a
// ColourReducer.
std::span<const Rgb> fixedPalette(int bitCount)
{
    switch (bitCount) {
    case 1: return monochromePalette();
    case 4: return standardPalette16();
    case 8: return halftonePalette();
    default: return {};
    }
}

int nearestIndex(std::span<const Rgb> palette, Rgb colour)
{
    int best = 0;
    // Negative means nothing has been compared yet, so the first entry is always taken.
    long bestDistance = -1;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const long dr = long(redOf(palette[i])) - long(redOf(colour));
        const long dg = long(greenOf(palette[i])) - long(greenOf(colour));
        const long db = long(blueOf(palette[i])) - long(blueOf(colour));
        const long distance = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lowest index on ties. With black and white, 0x7F7F7F
        // gives 3 × 127² = 48387 against 3 × 128² = 49152, so index 0 wins.
        if (bestDistance < 0 || distance < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
            if (distance == 0)
                break;
        }
    }
    return best;
}

namespace {

// Entries compared one by one before a palette's own grid pays: about what building one costs.
constexpr std::size_t kSearchCostOfAGrid = std::size_t(1) << 20;
// New colours before a fixed palette's grid is built: it serves the whole process, so one picture of some
// thousands of colours is reason enough.
constexpr std::size_t kNewColoursBeforeAFixedGrid = 4096;

} // namespace

ColourReducer::ColourReducer(std::span<const Rgb> palette)
    : m_palette(palette), m_grid(PaletteGrid::builtOfFixedPalette(palette)),
      m_isFixedPalette(PaletteGrid::isFixedPalette(palette))
{
    // Marks every slot empty. The keys start as 0, so without this black would match an unused
    // slot.
    m_values.fill(-1);
}

int ColourReducer::indexOf(Rgb colour)
{
    // The top byte is dropped so that it cannot split one colour into several cache keys.
    colour &= 0xFFFFFF;
    if (m_grid)
        return m_grid->indexOf(colour);
    return searchAndCache(colour);
}

void ColourReducer::indexesOf(std::span<const Rgb> colours, std::span<std::uint8_t> indexes)
{
    // The shorter span sets the count; surplus elements of the other are left alone.
    const std::size_t count = std::min(colours.size(), indexes.size());
    for (std::size_t i = 0; i < count; ++i)
        indexes[i] = static_cast<std::uint8_t>(indexOf(colours[i]));
}

int ColourReducer::searchAndCache(Rgb colour)
{
    // Folds the upper 12 bits onto the lower 12: 0x123456 goes to slot 0x575. Colours that share a
    // slot overwrite each other, hence the key comparison.
    const std::size_t slot = ((colour >> 12) ^ colour) % kCacheSize;
    if (m_values[slot] >= 0 && m_keys[slot] == colour)
        return m_values[slot];
    // Counts misses, not distinct colours: one pushed out of its slot counts again when it
    // returns.
    ++m_newColours;
    if (m_isFixedPalette && m_newColours >= kNewColoursBeforeAFixedGrid) {
        m_grid = PaletteGrid::ofFixedPalette(m_palette);
        return m_grid->indexOf(colour);
    }
    // With 256 entries this is reached at the 4096th miss, with 16 at the 65536th. An empty
    // palette never reaches it, and one above kMaxEntries stays with the search and cache.
    if (!m_isFixedPalette && m_newColours * m_palette.size() >= kSearchCostOfAGrid
        && m_palette.size() <= PaletteGrid::kMaxEntries) {
        m_grid = std::make_shared<const PaletteGrid>(m_palette);
        return m_grid->indexOf(colour);
    }
    const int index = nearestIndex(m_palette, colour);
    m_keys[slot] = colour;
    m_values[slot] = static_cast<std::int16_t>(index);
    return index;
}

} // namespace qvicon
