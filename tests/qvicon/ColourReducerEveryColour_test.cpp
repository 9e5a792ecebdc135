// Every colour of the cube through the reducers of the fixed palettes. Seconds in an optimised build, far
// longer under the sanitizers, hence a test program of its own with its own label.
#include "qvicon/ColourRules.h"

#include <gtest/gtest.h>

using namespace qvicon;

TEST(ColourReducer, EveryColourAsTheRuleForTheFixedPalettes)
{
    for (const int bits : {1, 4, 8}) {
        SCOPED_TRACE(bits);
        const auto palette = fixedPalette(bits);
        ColourReducer reducer(palette);
        for (Rgb colour = 0; colour < 0x1000000; ++colour) {
            const int expected = nearestIndex(palette, colour);
            if (reducer.indexOf(colour) != expected)
                FAIL() << std::hex << colour << " gives " << std::dec << reducer.indexOf(colour) << ", not " << expected;
        }
    }
}
