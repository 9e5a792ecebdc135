#pragma once
// A search structure over the RGB cube for one palette, so that a colour is compared with the few entries
// that can be nearest to it instead of with all of them.
//
// The cube is cut into cells of 8 × 8 × 8 colours. Each cell lists, in index order, the
// entries that may be the nearest (squared RGB distance, lowest index on ties) to some colour inside it; an
// entry is left out of a cell only when another entry of the palette beats it at every colour of the cell,
// by being strictly nearer or as near with a lower index. So indexOf() answers exactly what nearestIndex()
// answers, for every colour. A grid is built once and never changes afterwards: any number of threads may
// read one grid at the same time.

#include "ColourRules.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace qvicon {

class PaletteGrid {
public:
    // Palettes of indexed bitmaps: at most 256 entries.
    static constexpr std::size_t kMaxEntries = 256;

    // Entries past kMaxEntries are not looked at; the fourth byte of each is ignored. An empty palette
    // answers 0, as nearestIndex() does.
    explicit PaletteGrid(std::span<const Rgb> palette);

    // The grid of one of the fixed palettes (the same entries, in the same order), built on first use and
    // shared for the life of the process; null for any other palette.
    static std::shared_ptr<const PaletteGrid> ofFixedPalette(std::span<const Rgb> palette);

    int indexOf(Rgb colour) const
    {
        const Cell cell = m_cells[cellOf(colour)];
        if (cell.count == 1)
            return int(cell.first);
        return nearestInList(cell, colour);
    }

    // The largest number of entries any cell holds, for tests and measurements.
    std::size_t longestCell() const;

private:
    static constexpr int kCellBits = 3;  // cells of 8 × 8 × 8 colours
    static constexpr int kAxisBits = 8 - kCellBits;

    struct Entry {
        std::int32_t red, green, blue, index;
        std::int32_t norm;  // red² + green² + blue²
    };
    struct Cell {
        std::uint32_t first = 0;  // into m_entries; the entry's index itself when count is 1
        std::uint32_t count = 0;
    };
    struct Box;
    class Builder;

    static std::size_t cellOf(Rgb colour)
    {
        constexpr Rgb kMask = (1u << kAxisBits) - 1;
        return (((colour >> (16 + kCellBits)) & kMask) << (2 * kAxisBits))
            | (((colour >> (8 + kCellBits)) & kMask) << kAxisBits) | ((colour >> kCellBits) & kMask);
    }
    int nearestInList(Cell cell, Rgb colour) const;

    std::vector<Cell> m_cells;
    std::vector<Entry> m_entries;  // the lists of cells with more than one entry, one after another
};

} // namespace qvicon
