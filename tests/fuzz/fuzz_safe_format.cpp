// Translated patterns come from language files anyone can edit: any pattern must format or fall back.
#include "base/SafeFormat.h"
#include "base/TextUtil.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string pattern(reinterpret_cast<const char *>(data), size);
    const std::string out = zelicon::safeFormat(pattern, "%d icons in %s", {12, "Games", 3.5});
    (void)zelicon::textFromFileBytes(pattern);
    (void)zelicon::truncatedUtf8(out, size / 2);
    return 0;
}
