// Saved pages come from the web: each input is read as an MHTML message, its parts listed (the cheap read)
// and every part decoded, then split with every part's address wanted (the full read) under small caps.
#include "netpick/harvest/MhtmlSplitter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const zelicon::ByteView message(reinterpret_cast<const std::byte *>(data), size);
    const auto parts = zelicon::netpick::readMhtmlParts(message);
    if (!parts)
        return 0;
    std::unordered_set<std::string> wanted;
    zelicon::Bytes decoded;
    for (const zelicon::netpick::MhtmlPart &part : parts.value()) {
        const std::byte *end = message.data() + message.size();
        if (part.body.data() < message.data() || part.body.data() + part.body.size() > end)
            std::abort();
        if (zelicon::netpick::decodeMhtmlBody(part, 1 << 20, decoded) && decoded.size() > (1u << 20))
            std::abort();
        wanted.insert(zelicon::netpick::harvestKey(part.location));
    }
    zelicon::netpick::MhtmlLimits limits;
    limits.maxImages = 8;
    limits.maxImageBytes = 1 << 20;
    limits.maxTotalBytes = 4 << 20;
    const auto images = zelicon::netpick::splitMhtmlImages(message, wanted, limits);
    if (!images)
        return 0;
    if (images->size() > limits.maxImages)
        std::abort();
    std::uint64_t total = 0;
    for (const zelicon::netpick::HarvestedImage &image : images.value()) {
        if (!image.bytes || image.bytes->size() > limits.maxImageBytes)
            std::abort();
        total += image.bytes->size();
    }
    if (total > limits.maxTotalBytes)
        std::abort();
    return 0;
}
