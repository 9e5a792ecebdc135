/*
 * Compares the fast colour lookups with nearestIndex, the plain rule they have to reproduce
 * exactly, ties included. PaletteGrid is tried in both lookup modes on palettes chosen for their
 * ties, and with no palette at all. ColourReducer, which sits on top of a grid, is run long enough
 * to change its way of searching, and then on several threads at once. Random input comes from
 * generators with fixed seeds, so a failure repeats on the next run.
 */
#include "qvicon/PaletteGrid.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

using namespace qvicon;

namespace {

// Random colours, and every colour within 2 of each entry and of the point halfway between two entries,
// where equal distances are.
std::vector<Rgb> coloursToTry(std::span<const Rgb> palette)
{
    std::mt19937 random(38);
    std::vector<Rgb> colours;
    for (int i = 0; i < 100000; ++i)
        colours.push_back(random() & 0xFFFFFF);
    // Adds up to 5 * 5 * 5 = 125 colours around a centre. Neighbours with a channel outside 0 to
    // 255 are dropped, because packing them with rgb would give an unrelated colour.
    const auto around = [&colours](int r, int g, int b) {
        for (int dr = -2; dr <= 2; ++dr)
            for (int dg = -2; dg <= 2; ++dg)
                for (int db = -2; db <= 2; ++db)
                    if (std::min({r + dr, g + dg, b + db}) >= 0 && std::max({r + dr, g + dg, b + db}) <= 255)
                        colours.push_back(rgb(unsigned(r + dr), unsigned(g + dg), unsigned(b + db)));
    };
    // The work grows with the square of this number: 32 entries give 528 pairs and about 66,000
    // colours, while 256 entries would give over four million.
    const std::size_t pairs = std::min<std::size_t>(palette.size(), 32);
    for (std::size_t i = 0; i < pairs; ++i)
        for (std::size_t j = i; j < pairs; ++j)
            around(int(redOf(palette[i]) + redOf(palette[j])) / 2, int(greenOf(palette[i]) + greenOf(palette[j])) / 2,
                   int(blueOf(palette[i]) + blueOf(palette[j])) / 2);
    return colours;
}

std::vector<Rgb> randomPalette(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<Rgb> palette(size);
    for (Rgb &entry : palette)
        entry = random() & 0xFFFFFF;
    return palette;
}

} // namespace

TEST(PaletteGrid, AgreesWithTheRuleWhereTiesMatter)
{
    std::vector<Rgb> crowded;  // 256 entries within one cell and its neighbours
    // Three bits choose red, three green and two blue, giving 8 * 8 * 4 = 256 different colours
    // with red and green in 120 to 134 and blue in 124 to 127.
    for (unsigned i = 0; i < 256; ++i)
        crowded.push_back(rgb(120 + (i & 7) * 2, 120 + (i >> 3 & 7) * 2, 124 + (i >> 6)));
    struct Case { const char *fault; std::vector<Rgb> palette; };
    // Where distances are equal the answer depends on the order of the entries, not on their
    // colours. In the one-axis case blue 0x28 is 8 away from both entry 1 (0x30) and entry 2
    // (0x20), so a search that visits entries in another order must still settle the tie as
    // nearestIndex does.
    const Case cases[] = {
        {"duplicate entries: the first one wins", {0x102030, 0x405060, 0x102030, 0xFFFFFF, 0x405060}},
        {"256 copies of one colour", std::vector<Rgb>(256, 0x336699)},
        {"entries equidistant along one axis", {0x000010, 0x000030, 0x000020, 0x000000}},
        {"six entries equidistant from grey",
         {rgb(156, 128, 128), rgb(100, 128, 128), rgb(128, 156, 128), rgb(128, 100, 128), rgb(128, 128, 156), rgb(128, 128, 100)}},
        {"entries an even step apart: every midpoint a colour", {0x020202, 0x000000, 0x020000, 0x000200, 0x000002, 0x040404}},
        {"equidistant across a cell boundary", {rgb(6, 0, 0), rgb(10, 0, 0), rgb(8, 2, 0), rgb(8, 0, 2)}},
        {"one entry", {0x123456}},
        {"black and white", {0x000000, 0xFFFFFF}},
        {"white and black", {0xFFFFFF, 0x000000}},
        {"the fourth byte is not a colour", {0xFF000000, 0x01FFFFFF, 0x80808080}},
        {"256 entries crowded into a few cells", crowded},
        {"the halftone table backwards", {halftonePalette().rbegin(), halftonePalette().rend()}},
        {"random 256 entries", randomPalette(256, 1)},
        {"random 16 entries", randomPalette(16, 2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        // Both modes are built from the same palette and must give the same index, not merely an
        // equally near colour.
        const PaletteGrid searched(c.palette, PaletteGrid::Lookup::SearchCellLists);
        const PaletteGrid answered(c.palette, PaletteGrid::Lookup::ReadAnswerTables);
        for (const Rgb colour : coloursToTry(c.palette)) {
            ASSERT_EQ(searched.indexOf(colour), nearestIndex(c.palette, colour)) << std::hex << colour;
            ASSERT_EQ(answered.indexOf(colour), nearestIndex(c.palette, colour)) << "answer tables: " << std::hex << colour;
        }
    }
}

TEST(PaletteGrid, EmptyPaletteAnswersZeroAsTheRuleDoes)
{
    const PaletteGrid grid({});
    // The 0 is no valid index here, since there is no entry to read with it.
    EXPECT_EQ(grid.indexOf(0x123456), 0);
    EXPECT_EQ(nearestIndex({}, 0x123456), 0);
}

TEST(PaletteGrid, FixedPalettesShareOneGrid)
{
    const std::vector<Rgb> copy(halftonePalette().begin(), halftonePalette().end());
    // These are pointer comparisons: both calls must return the very same grid, although copy
    // lives at another address.
    EXPECT_EQ(PaletteGrid::ofFixedPalette(copy), PaletteGrid::ofFixedPalette(halftonePalette()))
        << "found by its entries, not by where they are";
    // Has to follow the ofFixedPalette calls above, which make sure that the halftone grid exists.
    EXPECT_EQ(PaletteGrid::builtOfFixedPalette(copy), PaletteGrid::ofFixedPalette(halftonePalette()))
        << "once built, every reducer finds it";
    EXPECT_NE(PaletteGrid::ofFixedPalette(standardPalette16()), nullptr);
    EXPECT_NE(PaletteGrid::ofFixedPalette(monochromePalette()), nullptr);
    // A palette that is not one of the fixed ones gets null, so callers must be ready for that.
    EXPECT_EQ(PaletteGrid::ofFixedPalette(randomPalette(256, 3)), nullptr);
    EXPECT_LE(PaletteGrid::ofFixedPalette(halftonePalette())->longestList(), 8u) << "cells list few entries";
}

TEST(ColourReducer, BuildsItsOwnGridWithoutChangingAnswers)
{
    // 256 entries: the reducer searches entry by entry for 4096 new colours, then through its grid.
    const std::vector<Rgb> palette = randomPalette(256, 4);
    ColourReducer reducer(palette);
    std::mt19937 random(5);
    // Nearly all of the 20000 random colours are new, so the loop runs well past the 4096 mark and
    // checks the answers before and after the switch.
    for (int i = 0; i < 20000; ++i) {
        const Rgb colour = random() & 0xFFFFFF;
        ASSERT_EQ(reducer.indexOf(colour), nearestIndex(palette, colour)) << i << ": " << std::hex << colour;
    }
}

TEST(ColourReducer, ReducersOnSeveralThreadsShareTheFixedGrids)
{
    // As gallery workers do: one reducer per thread, the fixed palettes' grids read by all of them.
    const std::vector<Rgb> own = randomPalette(64, 6);
    // One counter for each thread: separate ints can be written without a lock. Mismatches are
    // counted in the workers and compared once, on the main thread.
    std::vector<int> differences(4, 0);
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < differences.size(); ++t)
        threads.emplace_back([&, t] {
            // Odd threads use the fixed halftone palette and even ones a palette of their own, so
            // both kinds of lookup run at the same time.
            const std::span<const Rgb> palette = t % 2 ? std::span<const Rgb>(halftonePalette()) : std::span<const Rgb>(own);
            ColourReducer reducer(palette);
            std::mt19937 random(t);
            for (int i = 0; i < 20000; ++i) {
                const Rgb colour = random() & 0xFFFFFF;
                differences[t] += reducer.indexOf(colour) != nearestIndex(palette, colour);
            }
        });
    // The joins must come before the counters are read; they also keep the captured locals alive
    // until the workers are done.
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(differences, std::vector<int>(differences.size(), 0));
}
