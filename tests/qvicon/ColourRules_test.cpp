/*
 * Checks the fixed palettes, the nearest-colour rule and the stretch rule against literal values.
 * nearestIndex is first tested alone on chosen colours, then serves as the reference for
 * ColourReducer, so a failure in the former makes the latter's comparison meaningless. The tests
 * share no state and can run in any order.
 */
#include "qvicon/ColourRules.h"

#include <gtest/gtest.h>

using namespace qvicon;

TEST(ColourRules, FixedPalettes)
{
    EXPECT_EQ(fixedPalette(1).size(), 2u);
    EXPECT_EQ(fixedPalette(4).size(), 16u);
    EXPECT_EQ(fixedPalette(8).size(), 256u);
    EXPECT_TRUE(fixedPalette(24).empty());
    EXPECT_EQ(standardPalette16()[15], 0xFFFFFFu) << "white is reachable at 4 bits";
    EXPECT_EQ(standardPalette16()[7], 0x808080u);
    EXPECT_EQ(standardPalette16()[8], 0xC0C0C0u);
    const auto &halftone = halftonePalette();
    EXPECT_EQ(halftone[0], 0x000000u);
    EXPECT_EQ(halftone[8], 0xC0DCC0u);
    EXPECT_EQ(halftone[9], 0xA6CAF0u);
    EXPECT_EQ(halftone[10], rgb(2 * 32, 1 * 32, 0));
    EXPECT_EQ(halftone[245], rgb(5 * 32, 6 * 32, 3 * 64));
    EXPECT_EQ(halftone[246], 0xFFFBF0u);
    EXPECT_EQ(halftone[255], 0xFFFFFFu);
}

TEST(ColourRules, NearestColourByDistanceLowestIndexOnTies)
{
    struct Case { const char *fault; int bits; Rgb colour; int index; };
    // The greys sit either side of the midpoint: 0x7F is 127 from black and 128 from white, 0x80
    // the reverse.
    const Case cases[] = {
        {"exact white at 1 bit", 1, 0xFFFFFF, 1},
        {"dark grey goes black", 1, 0x7F7F7F, 0},
        {"light grey goes white", 1, 0x808080, 1},
        {"exact 4-bit entry", 4, 0x008080, 6},
        {"near silver", 4, 0xC8C8C8, 8},
        {"black appears twice in the halftone: first wins", 8, 0x000000, 0},
        {"white is the halftone's last entry", 8, 0xFFFFFF, 255},
        {"red of the halftone's static colours", 8, 0xFF0000, 249},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(nearestIndex(fixedPalette(c.bits), c.colour), c.index);
    }
    const std::array<Rgb, 3> tie = {0x000010, 0x000030, 0x000020};
    EXPECT_EQ(nearestIndex(tie, 0x000018), 0) << "equal distance to entries 0 and 2";
    EXPECT_EQ(nearestIndex({}, 0x123456), 0);
}

TEST(ColourRules, CachedReducerAgreesWithTheRule)
{
    ColourReducer reducer(halftonePalette());
    // The step moves all three channels at once and gives 254 colours spread over the cube, each
    // asked for twice in a row.
    for (Rgb c = 0; c < 0x1000000; c += 0x010305) {
        ASSERT_EQ(reducer.indexOf(c), nearestIndex(halftonePalette(), c)) << std::hex << c;
        ASSERT_EQ(reducer.indexOf(c), nearestIndex(halftonePalette(), c)) << "second, cached answer";
    }
}

TEST(ColourRules, StretchSamplingRule)
{
    EXPECT_EQ(sourcePosition(0, 32, 16), 0);
    EXPECT_EQ(sourcePosition(15, 32, 16), 30);
    EXPECT_EQ(sourcePosition(31, 16, 32), 15);
    EXPECT_EQ(sourcePosition(2, 3, 4), 1);  // 6 / 4 truncated
    EXPECT_EQ(sourcePosition(4095, 4096, 4096), 4095);
    // 100000 × 100000 is 10^10, beyond 32 bits; divided by 100001 and truncated it gives 99999,
    // still inside the source.
    EXPECT_EQ(sourcePosition(100000, 100000, 100001), 99999) << "no overflow in the product";
}
