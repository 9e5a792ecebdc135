// The one libpng read both PNG readers share: what it reads of a file, and how much it lets libpng ask for.
#include "TestSupport.h"
#include "base/PngRead.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace zelicon;

namespace {

std::string be32(std::uint32_t v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::string chunk(const std::string &type, const std::string &data)
{
    const std::string typed = type + data;
    const auto crc = std::uint32_t(crc32(0, reinterpret_cast<const Bytef *>(typed.data()), uInt(typed.size())));
    return be32(std::uint32_t(data.size())) + typed + be32(crc);
}

// A 4 x 2 grey picture with `between` (whole chunks) after its header.
std::string greyPng(const std::string &between)
{
    const std::string header = be32(4) + be32(2) + std::string("\x08\x00\x00\x00\x00", 5);
    const std::string rows("\0\x10\x20\x30\x40\0\x50\x60\x70\x80", 10);
    std::string packed(compressBound(uLong(rows.size())), '\0');
    uLongf packedSize = uLongf(packed.size());
    compress(reinterpret_cast<Bytef *>(packed.data()), &packedSize, reinterpret_cast<const Bytef *>(rows.data()), uLong(rows.size()));
    packed.resize(packedSize);
    return "\x89PNG\r\n\x1a\n" + chunk("IHDR", header) + between + chunk("IDAT", packed) + chunk("IEND", "");
}

// The largest block libpng asked for through the read's allocator, and how many it asked for.
struct Asked {
    std::size_t largest = 0;
    int blocks = 0;
};

png_voidp countingMalloc(png_structp png, png_alloc_size_t size)
{
    auto *asked = static_cast<Asked *>(png_get_mem_ptr(png));
    asked->largest = std::max<std::size_t>(asked->largest, size);
    ++asked->blocks;
    // A gigabyte is counted, not given: the read that asks for it then fails at once.
    return size > 64 * 1024 * 1024 ? nullptr : std::malloc(size);
}

void countingFree(png_structp, png_voidp block) { std::free(block); }

struct Read {
    bool ok = false;
    int texts = 0;
    png_byte rows[2][4] {};
};

// Reads the header chunks and the rows. No C++ object with a destructor lives in this frame.
void readAll(png_structp png, png_infop info, Read *out)
{
    if (setjmp(png_jmpbuf(png)))
        return;
    png_read_info(png, info);
    png_textp text = nullptr;
    out->texts = png_get_text(png, info, &text, nullptr);
    if (png_get_image_width(png, info) != 4 || png_get_image_height(png, info) != 2 || png_get_rowbytes(png, info) != 4)
        return;
    png_bytep rows[2] = {out->rows[0], out->rows[1]};
    png_read_image(png, rows);
    out->ok = true;
}

Read readWith(const std::string &file, std::uint32_t maxSide, Asked *asked = nullptr)
{
    PngRead read(asBytes(file.data(), file.size()), maxSide);
    EXPECT_TRUE(read.ready());
    if (asked)
        png_set_mem_fn(read.png(), asked, countingMalloc, countingFree);
    Read result;
    readAll(read.png(), read.info(), &result);
    return result;
}

std::string deflated(const std::string &text)
{
    std::string packed(compressBound(uLong(text.size())), '\0');
    uLongf size = uLongf(packed.size());
    compress(reinterpret_cast<Bytef *>(packed.data()), &size, reinterpret_cast<const Bytef *>(text.data()), uLong(text.size()));
    packed.resize(size);
    return packed;
}

} // namespace

// Text, compressed text, international text, a colour profile's place and a chunk nobody knows: none is
// read, and the picture still is.
TEST(PngRead, ReadsThePictureAndSkipsEveryChunkItDoesNotNeed)
{
    const std::string between = chunk("tEXt", std::string("Comment\0plain", 13)) +
                                chunk("zTXt", std::string("Comment\0\0", 9) + deflated("packed text")) +
                                chunk("iTXt", std::string("Comment\0\0\0\0\0wide", 17)) +
                                chunk("tIME", std::string("\x07\xE8\x01\x02\x03\x04\x05", 7)) +
                                chunk("quUx", std::string(100, 'q'));
    const Read read = readWith(greyPng(between), 16);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.texts, 0);
    EXPECT_EQ(read.rows[1][3], 0x80);
}

// libpng reads a text chunk into a buffer of the size its header claims, cleared whole before one byte is
// read: a file of 352 bytes claiming a gigabyte cost a gigabyte and seconds. A read asks for no block
// above the chunk limit now, of these files or of a picture whose text is real and large.
TEST(PngRead, AsksForNoBlockAboveTheChunkLimit)
{
    const std::string largeText = chunk("tEXt", std::string("Comment\0", 8) + std::string(3 * 1024 * 1024, 'x'));
    struct Case {
        const char *file;
        std::string bytes;
        bool readable;
    };
    const Case cases[] = {
        {"tEXt claiming 1 GB", test::readFile(test::dataPath("qvgraph/png-text-claims-1g.png")), false},
        {"zTXt claiming 1 GB", test::readFile(test::dataPath("qvgraph/png-ztxt-claims-1g.png")), false},
        {"3 MB of text before the picture", greyPng(largeText), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        Asked asked;
        const Read read = readWith(c.bytes, 16, &asked);
        EXPECT_EQ(read.ok, c.readable);
        if (c.readable)
            EXPECT_GT(asked.blocks, 0) << "the rows' buffers went past the counting allocator";
        EXPECT_LE(asked.largest, kMaxPngChunkBytes);
    }
}

TEST(PngRead, RefusesSidesAboveTheReadersLimit)
{
    const std::string file = greyPng("");
    EXPECT_TRUE(readWith(file, 4).ok);
    EXPECT_FALSE(readWith(file, 3).ok);
}
