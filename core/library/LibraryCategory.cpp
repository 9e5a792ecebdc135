/*
 * Reads the last bytes of a library file and takes the category text from the first tag in them.
 */
#include "LibraryCategory.h"

#include "base/RetryOnInterrupt.h"
#include "base/TextUtil.h"
#include "base/UniqueFd.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>

namespace zelicon {

namespace {

constexpr std::string_view kTag = "QRZCAT:";

// The text after the first tag of `tail`; nothing when the first tag's text does not fit.
std::string categoryOf(std::string_view tail)
{
    // The bound keeps room for the 7-byte tag and its length byte, so a tail under 8 bytes is not
    // searched and `start` cannot pass the end.
    for (std::size_t p = 0; p + kTag.size() + 1 <= tail.size(); ++p) {
        if (tail.compare(p, kTag.size(), kTag) != 0)
            continue;
        // Where char is signed, a length above 127 would turn negative without this cast.
        const std::size_t length = static_cast<unsigned char>(tail[p + kTag.size()]);
        const std::size_t start = p + kTag.size() + 1;
        if (length > tail.size() - start)
            return "\\";
        std::string_view text = tail.substr(start, length);
        text = text.substr(0, text.find('\0'));
        return textFromFileBytes(text);
    }
    return "\\";
}

} // namespace

void ReadLibraryCategory(const std::string &path, std::string &category, std::uint64_t &sizeBytes)
{
    // Set first, so that each early return leaves the default.
    category.assign(1, '\\');
    sizeBytes = 0;
    std::string error;
    const UniqueFd fd = openRegularFile(path, std::numeric_limits<std::size_t>::max(), sizeBytes, error);
    if (!fd)
        return;
    std::array<char, kCategoryTailBytes> tail {};
    // A file of 2000 bytes is read from offset 1488, one of 100 bytes whole from offset 0.
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(sizeBytes, tail.size()));
    if (readAt(fd.get(), std::as_writable_bytes(std::span(tail)).first(count), sizeBytes - count) != count)
        return;
    category = categoryOf(std::string_view(tail.data(), count));
}

} // namespace zelicon
