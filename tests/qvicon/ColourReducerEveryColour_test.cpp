// Every colour of the cube through the reducers of the fixed palettes, compared with the rule itself.
// Seconds in an optimised build, far longer under the sanitizers: hence a test program of its own with its
// own label. The cube is shared among a few threads, each with its own reducer, so the fixed palettes'
// shared grids are also first built and read by several threads at once.
#include "qvicon/ColourRules.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace qvicon;

namespace {

constexpr Rgb kColours = 0x1000000;
constexpr unsigned kThreads = 4;

// The first colour of [from, to) where the reducer and the rule differ, described; empty when none does.
std::string firstDifference(std::span<const Rgb> palette, Rgb from, Rgb to)
{
    ColourReducer reducer(palette);
    for (Rgb colour = from; colour < to; ++colour) {
        const int expected = nearestIndex(palette, colour);
        const int index = reducer.indexOf(colour);
        if (index != expected) {
            std::ostringstream text;
            text << std::hex << colour << std::dec << " gives " << index << ", not " << expected;
            return text.str();
        }
    }
    return {};
}

} // namespace

TEST(ColourReducer, EveryColourAsTheRuleForTheFixedPalettes)
{
    for (const int bits : {1, 4, 8}) {
        SCOPED_TRACE(bits);
        const auto palette = fixedPalette(bits);
        std::vector<std::string> differences(kThreads);
        std::vector<std::thread> threads;
        for (unsigned t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                differences[t] = firstDifference(palette, kColours / kThreads * t, kColours / kThreads * (t + 1));
            });
        for (std::thread &thread : threads)
            thread.join();
        for (const std::string &difference : differences)
            EXPECT_EQ(difference, "");
    }
}
