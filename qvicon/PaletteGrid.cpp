#include "PaletteGrid.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>
#include <mutex>

namespace qvicon {

namespace {

constexpr int kCubeSide = 256;

} // namespace

// The colours lo … hi on each axis, hi − lo + 1 = side, a power of two from 256 down to one cell.
struct PaletteGrid::Box {
    static constexpr int kCellSide = 1 << kCellBits;

    int lo[3];
    int hi[3];
    int side;

    Box(int r, int g, int b, int side_) : lo {r, g, b}, hi {r + side_ - 1, g + side_ - 1, b + side_ - 1}, side(side_) {}

    Box child(int i) const
    {
        const int half = side / 2;
        return Box(lo[0] + (i & 1) * half, lo[1] + (i >> 1 & 1) * half, lo[2] + (i >> 2 & 1) * half, half);
    }

    int minDistance(const Entry &e) const
    {
        const int r = std::max({lo[0] - e.red, e.red - hi[0], 0});
        const int g = std::max({lo[1] - e.green, e.green - hi[1], 0});
        const int b = std::max({lo[2] - e.blue, e.blue - hi[2], 0});
        return r * r + g * g + b * b;
    }

    int maxDistance(const Entry &e) const
    {
        const int r = std::max(e.red - lo[0], hi[0] - e.red);
        const int g = std::max(e.green - lo[1], hi[1] - e.green);
        const int b = std::max(e.blue - lo[2], hi[2] - e.blue);
        return r * r + g * g + b * b;
    }

    // Whether `f` wins over `e` at every colour of the box: strictly nearer, or as near with a lower index.
    // distance(e) − distance(f) is linear in the colour, so its least value over the box is at a corner:
    // on each axis the end that favours e.
    bool beatsEverywhere(const Entry &f, const Entry &e) const
    {
        const int x = e.red > f.red ? hi[0] : lo[0];
        const int y = e.green > f.green ? hi[1] : lo[1];
        const int z = e.blue > f.blue ? hi[2] : lo[2];
        const int least = e.norm - f.norm - 2 * (x * (e.red - f.red) + y * (e.green - f.green) + z * (e.blue - f.blue));
        return least > 0 || (least == 0 && f.index < e.index);
    }
};

// Cuts the cube down box by box, each box halved on every axis until it is one cell or keeps one entry.
// A box's list comes from its parent's: whatever loses everywhere in the parent loses everywhere in the box.
class PaletteGrid::Builder {
public:
    explicit Builder(PaletteGrid &grid) : m_grid(grid) { m_grid.m_lists.reserve(m_grid.m_cells.size() * 2); }

    // `list` holds every entry that may be nearest somewhere in the box.
    void refine(const Box &box, std::span<const Entry> list, std::size_t depth)
    {
        if (list.size() == 1 || box.side == Box::kCellSide) {
            fill(box, list);
            return;
        }
        const bool few = list.size() <= kFewEntries;
        if (few)
            findLosers(box, list, m_losesIn[depth]);
        List &childList = m_lists[depth + 1];
        for (int i = 0; i < 8; ++i) {
            const Box child = box.child(i);
            if (few) {
                childList.size = 0;
                for (std::size_t j = 0; j < list.size(); ++j)
                    if (!(m_losesIn[depth][j] >> i & 1))
                        childList.add(list[j]);
            } else {
                survivors(child, list, childList);
            }
            refine(child, childList.view(), depth + 1);
        }
    }

private:
    // A list of at most kMaxEntries, kept where it is for the whole build.
    struct List {
        std::array<Entry, kMaxEntries> entries;
        std::size_t size = 0;
        void add(const Entry &e) { entries[size++] = e; }
        std::span<const Entry> view() const { return {entries.data(), size}; }
    };
    using ChildMasks = std::array<std::uint8_t, kMaxEntries>;

    void findLosers(const Box &box, std::span<const Entry> list, ChildMasks &losesIn) const;
    std::span<const Entry> survivors(const Box &box, std::span<const Entry> candidates, List &kept);
    std::span<const Entry> withinBound(const Box &box, std::span<const Entry> candidates);
    std::span<const Entry> witnesses(const Box &box, std::span<const Entry> near);
    void fill(const Box &box, std::span<const Entry> entries);

    static constexpr std::size_t kDepths = 9;  // boxes of 256 down to 1
    static constexpr std::size_t kFewEntries = 12;  // tested all against all
    PaletteGrid &m_grid;
    List m_near;
    List m_witnesses;
    std::array<List, kDepths> m_lists;         // the list of the box being refined at each depth
    std::array<ChildMasks, kDepths> m_losesIn;  // for each entry of that list, the children where it loses
};

// For each entry of a short list, the children of the box (bit i for child i) where another entry of the
// list beats it everywhere. All eight children at once: on each axis a child takes the lower or upper
// half, so the eight least values of distance(e) − distance(f) share their parts.
void PaletteGrid::Builder::findLosers(const Box &box, std::span<const Entry> list, ChildMasks &losesIn) const
{
    const int half = box.side / 2;
    for (std::size_t j = 0; j < list.size(); ++j) {
        const Entry &e = list[j];
        std::uint8_t loses = 0;
        for (const Entry &f : list) {
            if (f.index == e.index)
                continue;
            const int d[3] = {e.red - f.red, e.green - f.green, e.blue - f.blue};
            int part[3][2];  // 2 × corner coordinate × d, for the lower and the upper half of each axis
            for (int a = 0; a < 3; ++a) {
                part[a][0] = 2 * (d[a] > 0 ? box.lo[a] + half - 1 : box.lo[a]) * d[a];
                part[a][1] = 2 * (d[a] > 0 ? box.hi[a] : box.lo[a] + half) * d[a];
            }
            // f wins where the least value of distance(e) − distance(f) is above 0, or is 0 and f comes first:
            // where the parts stay below `bar`.
            const int bar = e.norm - f.norm - (f.index < e.index ? -1 : 0);
            const int redGreen[4] = {part[0][0] + part[1][0], part[0][1] + part[1][0], part[0][0] + part[1][1], part[0][1] + part[1][1]};
            for (int i = 0; i < 8; ++i)
                loses |= std::uint8_t((bar > redGreen[i & 3] + part[2][i >> 2]) << i);
            if (loses == 0xFF)
                break;
        }
        losesIn[j] = loses;
    }
}

// The candidates of a long list that may still be nearest somewhere in the box, in index order. A cheap
// bound goes first: an entry whose nearest point of the box is farther than another's farthest point loses
// everywhere. Then each one left is tested against entries that may beat it everywhere: all the others
// when few are left, else those nearest to the box's corners and centre, which beat most. Leaving in an
// entry that could have gone costs time, never a wrong answer.
std::span<const PaletteGrid::Entry> PaletteGrid::Builder::survivors(const Box &box, std::span<const Entry> candidates,
                                                                     List &kept)
{
    const std::span<const Entry> near = withinBound(box, candidates);
    const std::span<const Entry> rivals = near.size() <= kFewEntries ? near : witnesses(box, near);
    kept.size = 0;
    for (const Entry &e : near) {
        const bool beaten = std::any_of(rivals.begin(), rivals.end(), [&](const Entry &f) {
            return f.index != e.index && box.beatsEverywhere(f, e);
        });
        if (!beaten)
            kept.add(e);
    }
    return kept.view();
}

// The candidates whose nearest point of the box is no farther than the farthest point of the entry whose
// farthest point is nearest (and on a tie, of no higher index).
std::span<const PaletteGrid::Entry> PaletteGrid::Builder::withinBound(const Box &box, std::span<const Entry> candidates)
{
    const Entry *bound = &candidates.front();
    int boundDistance = box.maxDistance(*bound);
    for (const Entry &e : candidates.subspan(1)) {
        const int distance = box.maxDistance(e);
        if (distance < boundDistance) {
            bound = &e;
            boundDistance = distance;
        }
    }
    m_near.size = 0;
    for (const Entry &e : candidates) {
        const int distance = box.minDistance(e);
        if (distance < boundDistance || (distance == boundDistance && e.index <= bound->index))
            m_near.add(e);
    }
    return m_near.view();
}

// The entries nearest to the box's eight corners and its centre, each once.
std::span<const PaletteGrid::Entry> PaletteGrid::Builder::witnesses(const Box &box, std::span<const Entry> near)
{
    m_witnesses.size = 0;
    const int half = box.side / 2;
    for (int i = 0; i < 9; ++i) {
        const int r = i == 8 ? box.lo[0] + half : box.lo[0] + (i & 1) * (box.side - 1);
        const int g = i == 8 ? box.lo[1] + half : box.lo[1] + (i >> 1 & 1) * (box.side - 1);
        const int b = i == 8 ? box.lo[2] + half : box.lo[2] + (i >> 2 & 1) * (box.side - 1);
        const Entry *nearest = nullptr;
        int nearestDistance = 0;
        for (const Entry &e : near) {
            const int distance = (e.red - r) * (e.red - r) + (e.green - g) * (e.green - g) + (e.blue - b) * (e.blue - b);
            if (nearest == nullptr || distance < nearestDistance) {
                nearest = &e;
                nearestDistance = distance;
            }
        }
        const auto known = m_witnesses.view();
        if (std::none_of(known.begin(), known.end(), [nearest](const Entry &w) { return w.index == nearest->index; }))
            m_witnesses.add(*nearest);
    }
    return m_witnesses.view();
}

// Gives every cell of the box the same list.
void PaletteGrid::Builder::fill(const Box &box, std::span<const Entry> entries)
{
    Cell cell {std::uint32_t(entries.front().index), 1};
    m_grid.m_longestList = std::max(m_grid.m_longestList, entries.size());
    if (entries.size() > 1) {
        cell = {static_cast<std::uint32_t>(m_grid.m_lists.size()), static_cast<std::uint32_t>(entries.size())};
        for (const Entry &e : entries)
            m_grid.m_lists.push_back(candidateOf(e));
    }
    const int from[3] = {box.lo[0] >> kCellBits, box.lo[1] >> kCellBits, box.lo[2] >> kCellBits};
    const int cells = box.side >> kCellBits;
    if (cells == 1) {  // most boxes
        m_grid.m_cells[std::size_t((from[0] << (2 * kAxisBits)) | (from[1] << kAxisBits) | from[2])] = cell;
        return;
    }
    for (int r = from[0]; r < from[0] + cells; ++r)
        for (int g = from[1]; g < from[1] + cells; ++g)
            for (int b = from[2]; b < from[2] + cells; ++b)
                m_grid.m_cells[std::size_t((r << (2 * kAxisBits)) | (g << kAxisBits) | b)] = cell;
}

PaletteGrid::PaletteGrid(std::span<const Rgb> palette, Lookup lookup) : m_cells(std::size_t(1) << (3 * kAxisBits))
{
    std::vector<Entry> all;
    all.reserve(palette.size());
    const auto add = [&all](Rgb colour, std::size_t index) {
        const int r = int(redOf(colour)), g = int(greenOf(colour)), b = int(blueOf(colour));
        all.push_back({r, g, b, int(index), r * r + g * g + b * b});
    };
    for (std::size_t i = 0; i < palette.size() && i < kMaxEntries; ++i)
        add(palette[i], i);
    if (all.empty())
        add(0, 0);
    const auto builder = std::make_unique<Builder>(*this);  // its lists are too large for the stack
    builder->refine(Box(0, 0, 0, kCubeSide), all, 0);  // at the top, any entry may be nearest somewhere
    if (lookup == Lookup::ReadAnswerTables)
        storeAnswers();
    else
        m_lists.shrink_to_fit();
}

namespace {

// A fixed palette's shared grid: built once, by whichever thread first needs it, then only read.
struct FixedGrid {
    FixedGrid(std::span<const Rgb> palette_, PaletteGrid::Lookup lookup_) : palette(palette_), lookup(lookup_) {}

    const std::span<const Rgb> palette;
    const PaletteGrid::Lookup lookup;
    std::once_flag once;
    std::atomic<bool> built {false};
    std::shared_ptr<const PaletteGrid> grid;
};

FixedGrid *fixedGridOf(std::span<const Rgb> palette)
{
    static FixedGrid grids[] = {
        {halftonePalette(), PaletteGrid::Lookup::ReadAnswerTables},
        {standardPalette16(), PaletteGrid::Lookup::ReadAnswerTables},
        {monochromePalette(), PaletteGrid::Lookup::SearchCellLists},
    };
    for (FixedGrid &fixed : grids)
        if (std::equal(palette.begin(), palette.end(), fixed.palette.begin(), fixed.palette.end(),
                       [](Rgb a, Rgb b) { return (a & 0xFFFFFF) == b; }))
            return &fixed;
    return nullptr;
}

} // namespace

std::shared_ptr<const PaletteGrid> PaletteGrid::ofFixedPalette(std::span<const Rgb> palette)
{
    FixedGrid *fixed = fixedGridOf(palette);
    if (fixed == nullptr)
        return nullptr;
    std::call_once(fixed->once, [fixed] {
        fixed->grid = std::make_shared<const PaletteGrid>(fixed->palette, fixed->lookup);
        fixed->built.store(true, std::memory_order_release);
    });
    return fixed->grid;
}

bool PaletteGrid::isFixedPalette(std::span<const Rgb> palette) { return fixedGridOf(palette) != nullptr; }

std::shared_ptr<const PaletteGrid> PaletteGrid::builtOfFixedPalette(std::span<const Rgb> palette)
{
    const FixedGrid *fixed = fixedGridOf(palette);
    if (fixed == nullptr || !fixed->built.load(std::memory_order_acquire))
        return nullptr;
    return fixed->grid;
}

// The answers for the colours of one cell of several entries, in colourInCell order. Along an axis the key
// of an entry (see searchList) changes by a fixed step per colour, so the keys are sums of three short
// tables, one entry at a time over the whole cell.
void PaletteGrid::settleCell(std::size_t cellIndex, Cell cell, std::uint8_t *answers) const
{
    constexpr int kSide = 1 << kCellBits;
    constexpr std::size_t kCellColours = std::size_t(1) << (3 * kCellBits);
    constexpr std::size_t kMask = (1u << kAxisBits) - 1;
    const int corner[3] = {int(cellIndex >> (2 * kAxisBits)) << kCellBits, int((cellIndex >> kAxisBits) & kMask) << kCellBits,
                           int(cellIndex & kMask) << kCellBits};
    std::array<int, kCellColours> bestKey;
    std::array<int, kCellColours> best;
    bestKey.fill(std::numeric_limits<int>::max());
    for (const Candidate &candidate : std::span(m_lists).subspan(cell.first, cell.count)) {
        int red[kSide], green[kSide], blue[kSide];
        for (int i = 0; i < kSide; ++i) {
            red[i] = candidate.twiceRed * (corner[0] + i);
            green[i] = candidate.twiceGreen * (corner[1] + i);
            blue[i] = candidate.twiceBlue * (corner[2] + i);
        }
        std::size_t at = 0;
        for (int r = 0; r < kSide; ++r)
            for (int g = 0; g < kSide; ++g)
                for (int b = 0; b < kSide; ++b, ++at) {
                    const int key = candidate.norm - red[r] - green[g] - blue[b];
                    best[at] = key < bestKey[at] ? candidate.index : best[at];  // the first of equals stays
                    bestKey[at] = std::min(key, bestKey[at]);
                }
    }
    std::copy(best.begin(), best.end(), answers);
}

// Settles every colour of every cell. Cells of one entry share one table for that entry.
void PaletteGrid::storeAnswers()
{
    constexpr std::size_t kCellColours = std::size_t(1) << (3 * kCellBits);
    constexpr std::uint32_t kNoTable = ~std::uint32_t(0);
    std::array<std::uint32_t, kMaxEntries> tableOfEntry;
    tableOfEntry.fill(kNoTable);
    std::array<bool, kMaxEntries> counted {};
    std::size_t tables = 0;
    for (const Cell &cell : m_cells) {
        if (cell.count > 1) {
            ++tables;
        } else if (!counted[cell.first]) {
            counted[cell.first] = true;
            ++tables;
        }
    }
    m_answers.reserve(tables * kCellColours);
    const auto newTable = [this] {
        const auto table = static_cast<std::uint32_t>(m_answers.size() / kCellColours);
        m_answers.resize(m_answers.size() + kCellColours);
        return table;
    };
    for (std::size_t c = 0; c < m_cells.size(); ++c) {
        Cell &cell = m_cells[c];
        if (cell.count == 1) {
            std::uint32_t &table = tableOfEntry[cell.first];
            if (table == kNoTable) {
                table = newTable();
                std::fill_n(m_answers.end() - kCellColours, kCellColours, std::uint8_t(cell.first));
            }
            cell = {table, kAnswered};
            continue;
        }
        const std::uint32_t table = newTable();
        settleCell(c, cell, m_answers.data() + std::size_t(table) * kCellColours);
        cell = {table, kAnswered};
    }
    m_lists = {};
}

} // namespace qvicon
