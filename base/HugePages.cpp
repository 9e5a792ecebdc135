/*
 * Narrows a buffer to the whole 2 MB pages inside it and advises the kernel on those.
 */
#include "base/HugePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace zelicon {

void adviseHugePages(void *address, std::size_t sizeBytes)
{
    constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
    if (!address || sizeBytes < kHugePageThresholdBytes)
        return;
    const auto begin = reinterpret_cast<std::uintptr_t>(address);
    // The start rounds up and the end down: 5 MB from address 1 MB gives 2 MB to 6 MB.
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + sizeBytes) & ~(kHugePage - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);  // a refusal changes nothing
}

} // namespace zelicon
