#pragma once
// Reading .ico files in tests, independently of the suite's own readers and writers.

#include "base/ByteReader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zelicon::test {

// A whole file; a failure fails the test that asked.
Bytes readBytes(const std::string &path);

struct IcoImage {
    std::uint8_t width = 0, height = 0, colours = 0;
    std::uint16_t planes = 0, bitCount = 0;
    Bytes block;
};

// The directory entries and image blocks of an .ico file, in directory order.
std::vector<IcoImage> readIco(const Bytes &file);
// Only the blocks.
std::vector<Bytes> icoBlocks(const Bytes &file);
// Blocks a reader found (views into the bytes it read) as bytes of their own, to compare with icoBlocks.
std::vector<Bytes> copiesOf(const std::vector<ByteView> &blocks);

} // namespace zelicon::test
