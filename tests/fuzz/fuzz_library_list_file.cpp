// The library list file comes from disk and may be damaged or hostile: the walker must read any bytes in
// both layouts, keep its folder starts and ends balanced and never nest past its cap.
#include "core/library/LibraryListFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct Balance final : zelicon::ListRecordVisitor {
    int depth = 0;
    void folderStart(const std::string &name, int d) override
    {
        if (name.empty() || d != depth || ++depth > zelicon::kMaxListDepth + 1)
            std::abort();
    }
    void library(const std::string &path, std::int32_t, std::int32_t) override
    {
        if (path.empty() || depth == 0)
            std::abort();
    }
    void folderEnd() override
    {
        if (--depth < 0)
            std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    for (const auto layout : {zelicon::ListLayout::Counts, zelicon::ListLayout::PathOnly}) {
        Balance balance;
        zelicon::walkLibraryList(zelicon::asBytes(data, size), layout, balance);
        if (balance.depth != 0)
            std::abort();
    }
    return 0;
}
