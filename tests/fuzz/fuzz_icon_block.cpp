// Icon image blocks and bitmaps come from files anyone can make: every one must be checked, drawn, masked,
// converted or refused without reading or writing outside its bytes.
#include "qvicon/QVIcon.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace qvicon;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes pick the key point of the mask rebuild; the rest is the block.
    const int x = data[0] % 40 - 4;
    const int y = data[1] % 40 - 4;
    Bytes block(reinterpret_cast<const std::byte *>(data + 2), reinterpret_cast<const std::byte *>(data + size));

    (void)inspectBlock(block);
    (void)DrawableIcon::fromBlock(block);

    IconImageList list;
    H2(&list, block.data(), static_cast<std::uint32_t>(block.size()));
    std::int32_t w = 32, h = 32, bits = 8;
    (void)H3(&list, &w, &h, &bits);
    if (list.Count() == 1) {  // an empty block has no address, and H2 ignores it
        H8(&list.Entries[0], x, y);
        (void)DrawableIcon::fromBlock(entryBytes(list.Entries[0]));
    }

    // The same bytes as a packed bitmap and as a .bmp file.
    std::uint32_t needed = 0;
    if (H6(nullptr, block, &needed) == 1) {
        std::vector<std::byte> out(needed);
        H6(out.data(), block, &needed);
    }
    if (H4(block, nullptr, 24, 17, std::uint16_t(1u << (data[0] % 6)), data[1] & 1, &needed) == 1) {
        std::vector<std::byte> out(needed);
        H4(block, out.data(), 24, 17, std::uint16_t(1u << (data[0] % 6)), data[1] & 1, &needed);
    }
    if (H7(block, nullptr, &needed) == 1) {
        std::vector<std::byte> out(needed);
        H7(block, out.data(), &needed);
    }
    return 0;
}
