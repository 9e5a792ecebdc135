#pragma once
// A search structure over the RGB cube for one palette, so that a colour is compared with the few entries
// that can be nearest to it instead of with all of them.
//
// The cube is cut into cells of 8 × 8 × 8 colours. Each cell lists, in index order, the entries that may
// be the nearest (squared RGB distance, lowest index on ties) to some colour inside it; an entry is left
// out of a cell only when another entry of the palette beats it at every colour of the cell, by being
// strictly nearer or as near with a lower index. So indexOf() answers exactly what nearestIndex() answers,
// for every colour. A grid built with answer tables goes one step further: it settles every colour of
// every cell with more than one entry while it is built, so that a look-up is two reads and no search.
// That costs 512 bytes for each such cell (some megabytes) and several times the build time, which pays
// only for the fixed palettes, built once for the process. A grid is built once and never changes
// afterwards: any number of threads may read one grid at the same time.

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

    enum class Lookup { SearchCellLists, ReadAnswerTables };

    // Entries past kMaxEntries are not looked at; the fourth byte of each is ignored. An empty palette
    // answers 0, as nearestIndex() does.
    explicit PaletteGrid(std::span<const Rgb> palette, Lookup lookup = Lookup::SearchCellLists);

    // The grid of one of the fixed palettes (the same entries, in the same order), with answer tables at
    // 4 and 8 bits, built on first use and shared for the life of the process; null for any other palette.
    static std::shared_ptr<const PaletteGrid> ofFixedPalette(std::span<const Rgb> palette);
    // The same grid if it has been built already, else null; never builds.
    static std::shared_ptr<const PaletteGrid> builtOfFixedPalette(std::span<const Rgb> palette);
    static bool isFixedPalette(std::span<const Rgb> palette);

    int indexOf(Rgb colour) const
    {
        const Cell cell = m_cells[cellOf(colour)];
        if (cell.count == kAnswered)
            return m_answers[(std::size_t(cell.first) << (3 * kCellBits)) | colourInCell(colour)];
        if (cell.count == 1)
            return int(cell.first);
        return searchList(cell, colour);
    }

    // The largest number of entries a cell lists (before any answer tables), for tests and measurements.
    std::size_t longestList() const { return m_longestList; }

private:
    static constexpr int kCellBits = 3;  // cells of 8 × 8 × 8 colours
    static constexpr int kAxisBits = 8 - kCellBits;
    static constexpr std::uint32_t kAnswered = 0;  // a cell whose `first` is its answer table

    // A palette entry while the grid is built.
    struct Entry {
        std::int32_t red, green, blue, index;
        std::int32_t norm;  // red² + green² + blue²
    };
    // A palette entry in a cell's list.
    struct Candidate {
        std::int32_t norm;
        std::int16_t twiceRed, twiceGreen, twiceBlue;
        std::uint16_t index;
        int key(int r, int g, int b) const { return norm - (twiceRed * r + twiceGreen * g + twiceBlue * b); }
    };
    static Candidate candidateOf(const Entry &e)
    {
        return {e.norm, std::int16_t(2 * e.red), std::int16_t(2 * e.green), std::int16_t(2 * e.blue), std::uint16_t(e.index)};
    }
    struct Cell {
        std::uint32_t first = 0;  // into m_lists; the entry's index itself when count is 1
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
    static std::size_t colourInCell(Rgb colour)
    {
        constexpr Rgb kMask = (1u << kCellBits) - 1;
        return (((colour >> 16) & kMask) << (2 * kCellBits)) | (((colour >> 8) & kMask) << kCellBits) | (colour & kMask);
    }

    int searchList(Cell cell, Rgb colour) const
    {
        // The nearest of a cell's entries has the least norm − 2 · entry · colour, the colour's own norm
        // being the same for all; the lists keep index order, so the first of equals stays.
        const int r = int(redOf(colour)), g = int(greenOf(colour)), b = int(blueOf(colour));
        const Candidate *candidate = m_lists.data() + cell.first;
        const Candidate *const end = candidate + cell.count;
        int best = candidate->index;
        int bestKey = candidate->key(r, g, b);
        for (++candidate; candidate != end; ++candidate) {
            const int key = candidate->key(r, g, b);
            best = key < bestKey ? candidate->index : best;
            bestKey = key < bestKey ? key : bestKey;
        }
        return best;
    }

    void storeAnswers();
    void settleCell(std::size_t cellIndex, Cell cell, std::uint8_t *answers) const;

    std::vector<Cell> m_cells;
    std::vector<Candidate> m_lists;     // the lists of cells with more than one entry, one after another
    std::vector<std::uint8_t> m_answers;  // answer tables, one per cell, colours in cellOf's order
    std::size_t m_longestList = 0;
};

} // namespace qvicon
