#include "base/DibRules.h"

#include <gtest/gtest.h>

using namespace zelicon;

TEST(DibRules, RowsAreWholeThirtyTwoBitWords)
{
    struct Case { std::int64_t width; std::int64_t bits; std::uint64_t bytes; };
    const Case cases[] = {
        {1, 1, 4}, {32, 1, 4}, {33, 1, 8}, {1, 4, 4}, {9, 4, 8}, {3, 8, 4}, {5, 8, 8},
        {1, 16, 4}, {3, 16, 8}, {1, 24, 4}, {3, 24, 12}, {5, 24, 16}, {7, 32, 28}, {0, 8, 0},
        {-1, 8, 0},  // a negative width from a hostile header gives no row at all
        {2147483647, 65535LL * 65535, 1152886319966339072ULL},  // the largest product a header can give, unwrapped
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.bits);
        EXPECT_EQ(dibRowBytes(c.width, c.bits), c.bytes);
    }
}
