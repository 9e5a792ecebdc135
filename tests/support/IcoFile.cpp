/*
 * Parses an icon file's directory and lifts each image block out by its offset and size. Problems
 * are reported through GoogleTest expectations, so a bad file marks the running test as failed
 * while the functions still return what they have. readIco does the parsing, icoBlocks keeps only
 * its blocks, and copiesOf gives views the same owned form.
 */
#include "IcoFile.h"

#include "base/AtomicFile.h"

#include <gtest/gtest.h>

namespace zelicon::test {

Bytes readBytes(const std::string &path)
{
    Bytes out;
    std::string error;
    EXPECT_TRUE(readWholeFile(path, out, error)) << error;
    return out;
}

std::vector<IcoImage> readIco(const Bytes &file)
{
    ByteReader in(file);
    std::uint16_t reserved = 0, type = 0, count = 0;
    in.u16le(reserved);
    in.u16le(type);
    in.u16le(count);
    EXPECT_EQ(reserved, 0);
    EXPECT_TRUE(type == 1 || type == 2);
    std::vector<IcoImage> images(count);
    for (IcoImage &image : images) {
        std::uint8_t zero = 0;
        std::uint32_t size = 0, offset = 0;
        in.u8(image.width);
        in.u8(image.height);
        in.u8(image.colours);
        in.u8(zero);
        in.u16le(image.planes);
        in.u16le(image.bitCount);
        in.u32le(size);
        in.u32le(offset);
        ByteView block;
        // The block is read through a reader of its own, so `in` stays at the next directory
        // entry. A block of size 0 gives an empty one.
        ByteReader at = in.sub(offset, size);
        EXPECT_TRUE(at.bytes(size, block)) << "block inside the file";
        image.block.assign(block.begin(), block.end());
    }
    EXPECT_FALSE(in.failed());
    return images;
}

std::vector<Bytes> icoBlocks(const Bytes &file)
{
    std::vector<Bytes> blocks;
    for (IcoImage &image : readIco(file))
        blocks.push_back(std::move(image.block));
    return blocks;
}

std::vector<Bytes> copiesOf(const std::vector<ByteView> &blocks)
{
    std::vector<Bytes> copies;
    for (const ByteView block : blocks)
        copies.emplace_back(block.begin(), block.end());
    return copies;
}

} // namespace zelicon::test
