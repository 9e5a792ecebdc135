#pragma once
// Large buffers (decoded pictures of tens or hundreds of megabytes) backed by huge pages where the kernel
// allows it. A fresh buffer costs one page fault per page at its first touch, and with 4 KB pages a big
// picture spends longer in those faults than in its decoder; asked before the first touch, the kernel
// backs the buffer with 2 MB pages instead. Small buffers are left alone. Any thread.

#include <cstddef>
#include <vector>

namespace zelicon {

// Asks the kernel for huge pages over the whole 2 MB pages inside [address, address + sizeBytes); does
// nothing below kHugePageThresholdBytes or where the kernel says no.
void adviseHugePages(void *address, std::size_t sizeBytes);
constexpr std::size_t kHugePageThresholdBytes = std::size_t(4) << 20;

// `count` zeroed elements in a fresh buffer, advised before the zeros are written.
template <typename T>
std::vector<T> zeroedLargeBuffer(std::size_t count)
{
    std::vector<T> buffer;
    buffer.reserve(count);
    adviseHugePages(buffer.data(), count * sizeof(T));
    buffer.resize(count);
    return buffer;
}

} // namespace zelicon
