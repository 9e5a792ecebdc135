// Legacy icon libraries come from old installations and may be damaged: any bytes must load cleanly.
#include "core/icon/uIconList.h"
#include "core/library/uQVIlb.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    zelicon::TQVIconList list;
    zelicon::TQVIlb reader;
    int count = 0;
    reader.LoadFromMemory(zelicon::asBytes(data, size), list, count);
    return 0;
}
