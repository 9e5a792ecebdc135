// The decoding paths of our own readers that the writers of the other fixtures never take (run-length
// commands, rarer headers and layouts), each on a small file built here byte by byte and decoded by
// ImageMagick too: both readings must agree pixel for pixel.
#include "Fixtures.h"
#include "qvgraph/Codecs.h"
#include "qvgraph/Pixels.h"

#include <initializer_list>

using namespace zelicon::test;
using namespace qvgraph;

namespace {

std::string bytesOf(std::initializer_list<int> values)
{
    std::string out;
    for (const int v : values)
        out.push_back(char(v));
    return out;
}

void putLe(std::string &out, std::uint32_t v, int size)
{
    for (int i = 0; i < size; ++i)
        out.push_back(char(v >> (8 * i)));
}

// ImageMagick's reading of a file, `coder` naming its format.
Picture magickReading(const ScratchFolder &scratch, const std::string &coder, const std::string &content)
{
    const std::string path = scratch.file("decoded." + coder);
    writeFile(path, content);
    const ToolResult run = runTool("convert", {coder + ":" + path, "-depth", "8", "pam:-"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    return parseNetpbm(run.output);
}

// A bitmap file: the 14-byte file header, a 40-byte info header, the palette (0x00RRGGBB entries) and
// the pixel data.
std::string bitmapFile(int width, int height, int bits, int compression, const std::vector<std::uint32_t> &palette,
                       const std::string &pixels)
{
    std::string info;
    putLe(info, 40, 4);
    putLe(info, std::uint32_t(width), 4);
    putLe(info, std::uint32_t(height), 4);
    putLe(info, 1, 2);
    putLe(info, std::uint32_t(bits), 2);
    putLe(info, std::uint32_t(compression), 4);
    putLe(info, std::uint32_t(pixels.size()), 4);
    putLe(info, 2835, 4);
    putLe(info, 2835, 4);
    putLe(info, std::uint32_t(palette.size()), 4);
    putLe(info, 0, 4);
    for (const std::uint32_t c : palette)
        putLe(info, c, 4);
    std::string file = "BM";
    const std::uint32_t offset = 14 + std::uint32_t(info.size());
    putLe(file, offset + std::uint32_t(pixels.size()), 4);
    putLe(file, 0, 4);
    putLe(file, offset, 4);
    return file + info + pixels;
}

const std::vector<std::uint32_t> kSixteenColours = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
    0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

struct BitmapCase {
    const char *path;  // what the file shows
    std::string file;
};

void expectSameAsMagick(const std::vector<BitmapCase> &cases, const std::string &coder,
                        int (*decode)(zelicon::ByteView, INFOSTR &))
{
    ScratchFolder scratch;
    for (const BitmapCase &c : cases) {
        SCOPED_TRACE(c.path);
        INFOSTR record;
        ASSERT_EQ(decode(zelicon::asBytes(c.file), record), kOk);
        EXPECT_EQ(comparePictures(magickReading(scratch, coder, c.file), pictureOf(record)), "");
    }
}

} // namespace

// Rows are stored bottom first. An absolute run whose bytes are odd in number is followed by a pad
// byte: reading that pad as the next command shifts every command after it.
TEST(DecodingPaths, BitmapRunLengthCommandsMatchImageMagick)
{
    ZELICON_REQUIRE_TOOL("convert");
    const std::string rle8 = bytesOf({
        0, 3, 1, 2, 3, 0,    // absolute: 1 2 3, then the pad byte
        3, 4, 0, 0,          // a run of three 4s, end of line
        2, 5, 0, 3, 6, 7, 1, 0,  // two 5s, absolute 6 7 1 and its pad; the row's last pixel is left out
        0, 0,                // end of line
        1, 7, 0, 2, 3, 1,    // one 7, then a delta three right and one up
        2, 2,                // two 2s at x 4 and 5 of the top row
        0, 1,                // end of the picture
    });
    const std::string rle4 = bytesOf({
        0, 5, 0x12, 0x34, 0x50, 0,  // absolute: 1 2 3 4 5, three bytes and the pad
        3, 0x67, 0, 0,              // a run of 6 7 6, end of line
        2, 0x89, 0, 2, 2, 1,        // 8 9, then a delta two right and one up
        0, 3, 0xAB, 0xC0,           // absolute A B C: two bytes, no pad
        0, 0, 0, 1,                 // end of line past the last row, end of the picture
    });
    const std::string rle4Odd = bytesOf({
        0, 6, 0xFE, 0xDC, 0xBA, 0,  // absolute of six: three bytes and the pad
        0, 0,
        0, 2, 1, 0,                 // a delta along the row only
        0, 7, 0x12, 0x34, 0x56, 0x70,  // absolute of seven: four bytes
        0, 1,
    });
    expectSameAsMagick({
                           {"RLE8", bitmapFile(6, 4, 8, 1, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00,
                                                            0xFF00FF, 0x00FFFF, 0xFFFFFF}, rle8)},
                           {"RLE4 with a delta up", bitmapFile(8, 3, 4, 2, kSixteenColours, rle4)},
                           {"RLE4 with a delta along the row", bitmapFile(8, 2, 4, 2, kSixteenColours, rle4Odd)},
                       },
                       "bmp", decodeBmp);
}
