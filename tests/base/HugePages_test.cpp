// Large buffers: zeroed like any vector whatever the kernel answers, and advice on odd ranges is harmless.
#include "base/HugePages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace zelicon {
namespace {

TEST(HugePages, LargeAndSmallBuffersComeZeroedAtTheirSize)
{
    for (const std::size_t count : {std::size_t(0), std::size_t(17), kHugePageThresholdBytes + 12345}) {
        SCOPED_TRACE(count);
        const std::vector<std::uint8_t> buffer = zeroedLargeBuffer<std::uint8_t>(count);
        ASSERT_EQ(buffer.size(), count);
        EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](std::uint8_t b) { return b == 0; }));
    }
    std::vector<std::uint8_t> odd(kHugePageThresholdBytes + 3, 7);
    adviseHugePages(odd.data() + 1, odd.size() - 1);  // inside an unaligned buffer: the contents stay
    adviseHugePages(nullptr, kHugePageThresholdBytes);
    EXPECT_TRUE(std::all_of(odd.begin(), odd.end(), [](std::uint8_t b) { return b == 7; }));
}

} // namespace
} // namespace zelicon
