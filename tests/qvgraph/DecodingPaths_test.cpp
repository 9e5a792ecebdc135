// The decoding paths of our own readers (and of the header checks in front of GraphicsMagick) that the
// writers of the other fixtures never take: run-length commands, rarer headers and layouts, cut and broken
// files. Each file is built here byte by byte, or made by make-decoding-path-fixtures.sh, and read by an
// outside decoder too (ImageMagick, netpbm): both readings must agree pixel for pixel. Where no outside
// program reads a format (SoftImage PIC), the expected pixels are the ones the bytes spell out.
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

void putBe(std::string &out, std::uint32_t v, int size)
{
    for (int i = size - 1; i >= 0; --i)
        out.push_back(char(v >> (8 * i)));
}

// ImageMagick's reading of a file, `coder` naming its format, in sRGB colours.
Picture magickReading(const ScratchFolder &scratch, const std::string &coder, const std::string &content)
{
    const std::string path = scratch.file("decoded." + coder);
    writeFile(path, content);
    const ToolResult run = runTool("convert", {coder + ":" + path, "-colorspace", "sRGB", "-depth", "8", "pam:-"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    return parseNetpbm(run.output);
}

// A bitmap file: the 14-byte file header, an info header of `headerSize` bytes (16 and 64: OS/2 2.x;
// 40: Windows, with `masks` after it; 52 and 56: the masks inside it), the palette (0x00RRGGBB entries)
// and the pixel data.
struct Dib {
    int headerSize = 40;
    int width = 0, height = 0, bits = 8, compression = 0;
    std::vector<std::uint32_t> palette;
    std::vector<std::uint32_t> masks;
};

std::string bitmapFile(const Dib &dib, const std::string &pixels)
{
    std::string info;
    putLe(info, std::uint32_t(dib.headerSize), 4);
    putLe(info, std::uint32_t(dib.width), 4);
    putLe(info, std::uint32_t(dib.height), 4);
    putLe(info, 1, 2);
    putLe(info, std::uint32_t(dib.bits), 2);
    if (dib.headerSize > 16) {
        putLe(info, std::uint32_t(dib.compression), 4);
        putLe(info, std::uint32_t(pixels.size()), 4);
        putLe(info, 2835, 4);
        putLe(info, 2835, 4);
        putLe(info, std::uint32_t(dib.palette.size()), 4);
        putLe(info, 0, 4);
    }
    for (const std::uint32_t mask : dib.masks)
        putLe(info, mask, 4);
    if (info.size() < std::size_t(dib.headerSize))
        info.resize(std::size_t(dib.headerSize), '\0');
    for (const std::uint32_t c : dib.palette)
        putLe(info, c, 4);
    std::string file = "BM";
    const std::uint32_t offset = 14 + std::uint32_t(info.size());
    putLe(file, offset + std::uint32_t(pixels.size()), 4);
    putLe(file, 0, 4);
    putLe(file, offset, 4);
    return file + info + pixels;
}

std::string bitmapFile(int width, int height, int bits, int compression, const std::vector<std::uint32_t> &palette,
                       const std::string &pixels)
{
    return bitmapFile(Dib {40, width, height, bits, compression, palette, {}}, pixels);
}

const std::vector<std::uint32_t> kSixteenColours = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
    0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

struct DecodeCase {
    const char *path;  // what the file shows
    std::string file;
    bool compareAlpha = false;
    // What ImageMagick reads instead, where it does not know this form: the same picture in the form
    // the rarer one extends.
    std::string twin = {};
};

void expectSameAsMagick(const std::vector<DecodeCase> &cases, const std::string &coder,
                        int (*decode)(zelicon::ByteView, INFOSTR &))
{
    ScratchFolder scratch;
    for (const DecodeCase &c : cases) {
        SCOPED_TRACE(c.path);
        INFOSTR record;
        ASSERT_EQ(decode(zelicon::asBytes(c.file), record), kOk);
        const Picture expected = magickReading(scratch, coder, c.twin.empty() ? c.file : c.twin);
        EXPECT_EQ(comparePictures(expected, pictureOf(record), 0, c.compareAlpha), "");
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

TEST(DecodingPaths, BitmapHeaderVersionsMatchImageMagick)
{
    ZELICON_REQUIRE_TOOL("convert");
    std::string pixels;  // 2 x 2 at 32 bits: red in the low byte, the alpha in the high one
    for (const std::uint32_t p : {0x110000FFu, 0x2200FF00u, 0x33FF0000u, 0x44808080u})
        putLe(pixels, p, 4);
    const std::vector<std::uint32_t> lowRed = {0xFF, 0xFF00, 0xFF0000};
    const std::vector<std::uint32_t> lowRedAlpha = {0xFF, 0xFF00, 0xFF0000, 0xFF000000};
    // The 16-byte header has no colour count: the palette is full, 16 entries at 4 bits.
    const std::string nibbles = bytesOf({0x12, 0x30, 0, 0, 0x9A, 0xF0, 0, 0});
    const std::string windows4 = bitmapFile(Dib {40, 3, 2, 4, 0, kSixteenColours, {}}, nibbles);
    expectSameAsMagick({
                           {"OS/2 2.x, 16 bytes", bitmapFile(Dib {16, 3, 2, 4, 0, kSixteenColours, {}}, nibbles), false, windows4},
                           {"OS/2 2.x, 64 bytes", bitmapFile(Dib {64, 3, 2, 4, 0, kSixteenColours, {}}, nibbles), false, windows4},
                           {"40 bytes, bit fields after the header", bitmapFile(Dib {40, 2, 2, 32, 3, {}, lowRed}, pixels)},
                           {"52 bytes, bit fields inside", bitmapFile(Dib {52, 2, 2, 32, 3, {}, lowRed}, pixels)},
                           {"56 bytes, with an alpha mask", bitmapFile(Dib {56, 2, 2, 32, 3, {}, lowRedAlpha}, pixels), true},
                           {"40 bytes, alpha bit fields after the header",
                            bitmapFile(Dib {40, 2, 2, 32, 6, {}, lowRedAlpha}, pixels), true,
                            bitmapFile(Dib {56, 2, 2, 32, 3, {}, lowRedAlpha}, pixels)},
                       },
                       "bmp", decodeBmp);
}

TEST(DecodingPaths, BitmapHeadersOutsideTheReadSetAreRefused)
{
    const std::string indices = bytesOf({0, 1, 2, 0, 3, 2, 1, 0});
    const struct {
        const char *fault;
        std::string file;
        int expected;
    } cases[] = {
        {"OS/2 2.x Huffman coding", bitmapFile(Dib {64, 3, 2, 1, 3, {0, 0xFFFFFF}, {}}, indices), kFileTypeNotSupported},
        {"OS/2 2.x RLE24", bitmapFile(Dib {64, 3, 2, 24, 4, {}, {}}, indices), kFileTypeNotSupported},
        {"a JPEG inside", bitmapFile(Dib {40, 3, 2, 24, 4, {}, {}}, indices), kFileTypeNotSupported},
        {"RLE8 at four bits", bitmapFile(Dib {40, 3, 2, 4, 1, {0, 0xFFFFFF}, {}}, indices), kBadImage},
        {"RLE4 at eight bits", bitmapFile(Dib {40, 3, 2, 8, 2, {0, 0xFFFFFF}, {}}, indices), kBadImage},
        {"bit fields at eight bits", bitmapFile(Dib {40, 3, 2, 8, 3, {}, {1, 2, 4}}, indices), kBadImage},
        {"two bits per pixel", bitmapFile(Dib {40, 3, 2, 2, 0, {0, 0xFFFFFF}, {}}, indices), kBadImage},
        {"a 13-byte header", bitmapFile(Dib {13, 3, 2, 8, 0, {}, {}}, indices), kBadImage},
        {"masks cut off", bitmapFile(Dib {40, 3, 2, 32, 6, {}, {}}, "").substr(0, 60), kBadImage},
        {"alpha mask cut off", bitmapFile(Dib {40, 3, 2, 32, 6, {}, {0xFF, 0xFF00, 0xFF0000}}, ""), kBadImage},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        INFOSTR record;
        EXPECT_EQ(decodeBmp(zelicon::asBytes(c.file), record), c.expected);
    }
}

namespace {

// An icon image block: a 40-byte header of twice the height, 32-bit pixels (bottom row first) and, when
// `maskRows` is given, the 1-bit AND mask (one bit string per row, bottom row first, "1" hides).
std::string iconBlock32(int width, int height, const std::vector<std::uint32_t> &argb,
                        const std::vector<std::string> &maskRows = {})
{
    std::string block;
    for (const std::uint32_t v : {40u, std::uint32_t(width), std::uint32_t(2 * height)})
        putLe(block, v, 4);
    putLe(block, 1, 2);
    putLe(block, 32, 2);
    block.append(24, '\0');
    for (const std::uint32_t p : argb)
        putLe(block, p, 4);
    for (const std::string &row : maskRows) {
        std::string bits(std::size_t((width + 31) / 32 * 4), '\0');
        for (std::size_t x = 0; x < row.size(); ++x)
            if (row[x] == '1')
                bits[x / 8] = char(bits[x / 8] | 0x80 >> (x % 8));
        block += bits;
    }
    return block;
}

// An icon (type 1) or cursor (type 2) file of one block.
std::string iconFile(int width, int height, const std::string &block, int type = 1)
{
    std::string file;
    for (const int v : {0, type, 1})
        putLe(file, std::uint32_t(v), 2);
    file += char(width), file += char(height), file += '\0', file += '\0';
    putLe(file, 1, 2);
    putLe(file, 32, 2);
    putLe(file, std::uint32_t(block.size()), 4);
    putLe(file, 22, 4);
    return file + block;
}

// A RIFF chunk, padded to an even size.
std::string riffChunk(const std::string &id, const std::string &data)
{
    std::string chunk = id;
    putLe(chunk, std::uint32_t(data.size()), 4);
    chunk += data;
    if (data.size() % 2)
        chunk += '\0';
    return chunk;
}

std::string aniHeader(std::uint32_t frames, std::uint32_t rate, std::uint32_t flags)
{
    std::string anih;
    for (const std::uint32_t v : {36u, frames, frames, 0u, 0u, 0u, 0u, rate, flags})
        putLe(anih, v, 4);
    return riffChunk("anih", anih);
}

std::string riffFile(const std::string &chunks)
{
    std::string file = "RIFF";
    putLe(file, std::uint32_t(4 + chunks.size()), 4);
    return file + "ACON" + chunks;
}

// The start of a PNG file: its signature and header chunk (checksum left zero), no pixels.
std::string pngStart(std::uint32_t width, std::uint32_t height)
{
    std::string png = "\x89PNG\r\n\x1a\n";
    putBe(png, 13, 4);
    png += "IHDR";
    putBe(png, width, 4);
    putBe(png, height, 4);
    return png + bytesOf({8, 6, 0, 0, 0, 0, 0, 0, 0});
}

// An animated cursor's frame list of more frames than a file may hold.
std::string manyFramesList()
{
    std::string frames = "fram";
    for (std::size_t i = 0; i <= kMaxImagesPerFile; ++i)
        frames += riffChunk("icon", "");
    return riffChunk("LIST", frames);
}

const std::vector<std::uint32_t> kFourPixels = {0x80FF0000, 0xFF00FF00, 0x400000FF, 0xFFFFFFFF};

} // namespace

// A 32-bit block may leave its mask out: its alpha says it all.
TEST(DecodingPaths, IconBlockWithoutItsMaskMatchesImageMagick)
{
    ZELICON_REQUIRE_TOOL("convert");
    expectSameAsMagick({{"32 bits, no mask", iconFile(2, 2, iconBlock32(2, 2, kFourPixels)), true}}, "ico", decodeIco);
}

// A 32-bit block whose alpha is all zero was drawn by its mask: its colours are ImageMagick's, its shape
// the mask's (ImageMagick and icotool leave such a block wholly transparent).
TEST(DecodingPaths, IconBlockWithZeroAlphaTakesItsShapeFromTheMask)
{
    ZELICON_REQUIRE_TOOL("convert");
    const std::string file = iconFile(2, 2, iconBlock32(2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}, {"10", "01"}));
    INFOSTR record;
    ASSERT_EQ(decodeIco(zelicon::asBytes(file), record), kOk);
    ScratchFolder scratch;
    Picture expected = magickReading(scratch, "ico", file);
    ASSERT_EQ(expected.argb.size(), 4u);
    const bool hidden[4] = {false, true, true, false};  // top row first: the mask's rows "01", "10"
    for (std::size_t i = 0; i < 4; ++i)
        expected.argb[i] = (expected.argb[i] & 0xFFFFFF) | (hidden[i] ? 0u : 0xFF000000u);
    expected.hasAlpha = true;
    EXPECT_EQ(comparePictures(expected, pictureOf(record), 0, true), "");
}

// Chunks the reader passes over (an INFO list, an odd-sized name with its pad byte, a foreign chunk among
// the frames); without "seq " and "rate" the frames play in order at the header's rate.
TEST(DecodingPaths, AnimatedCursorWithoutSequenceOrRatesPlaysItsFramesInOrder)
{
    ZELICON_REQUIRE_TOOL("convert");
    const std::string frames[2] = {
        iconFile(2, 2, iconBlock32(2, 2, kFourPixels), 2),
        iconFile(2, 2, iconBlock32(2, 2, {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0})),
    };
    const std::string file = riffFile(aniHeader(2, 12, 1) + riffChunk("LIST", "INFO" + riffChunk("INAM", "Arrow")) +
                                      riffChunk("LIST", "fram" + riffChunk("icon", frames[0]) + riffChunk("junk", "odd") +
                                                            riffChunk("icon", frames[1])));
    INFOSTR record;
    ASSERT_EQ(decodeAni(zelicon::asBytes(file), record), kOk);
    ASSERT_EQ(record.subImages.size(), 1u);
    EXPECT_EQ(record.playOrder, (std::vector<std::int32_t> {0, 1}));
    EXPECT_EQ(record.frameDelay, 200);  // 12 jiffies of 1/60 s
    EXPECT_EQ(record.subImages[0].delayMs, 200);
    ScratchFolder scratch;
    EXPECT_EQ(comparePictures(magickReading(scratch, "cur", frames[0]), pictureOf(record), 0, true), "");
    EXPECT_EQ(comparePictures(magickReading(scratch, "ico", frames[1]), pictureOf(record.subImages[0]), 0, true), "");
}

TEST(DecodingPaths, IconFilesOutsideTheReadSetAreRefused)
{
    const std::string frame = iconFile(2, 2, iconBlock32(2, 2, kFourPixels));
    const std::string frameList = riffChunk("LIST", "fram" + riffChunk("icon", frame));
    std::string noImages = frame.substr(0, 6);
    noImages[4] = 0;
    const struct {
        const char *fault;
        int (*decode)(zelicon::ByteView, INFOSTR &);
        std::string file;
        int expected;
    } cases[] = {
        {"a directory of no images", decodeIco, noImages, kBadImage},
        {"a 24-bit block without its mask", decodeIco, iconFile(2, 2, iconBlock32(2, 2, kFourPixels).replace(14, 1, "\x18")),
         kBadImage},
        {"raw frames without icon headers", decodeAni, riffFile(aniHeader(1, 6, 0) + frameList), kFileTypeNotSupported},
        {"a header cut short", decodeAni, riffFile(riffChunk("anih", std::string(20, '\0')) + frameList), kBadImage},
        {"a frame that is not an icon", decodeAni,
         riffFile(aniHeader(1, 6, 1) + riffChunk("LIST", "fram" + riffChunk("icon", "BM" + frame))), kBadImage},
        {"more images than a file may hold", decodeIco, bytesOf({0, 0, 1, 0, 0xFF, 0xFF}), kOutOfResources},
        {"a run-length coded block", decodeIco, iconFile(2, 2, iconBlock32(2, 2, kFourPixels).replace(16, 1, "\x01")),
         kBadImage},
        {"a block with the 12-byte header", decodeIco, iconFile(2, 2, bytesOf({12, 0, 0, 0, 2, 0, 4, 0, 1, 0, 32, 0}) +
                                                                          std::string(24, '\0')),
         kBadImage},
        {"a block wider than an icon may be", decodeIco, iconFile(0, 2, iconBlock32(1100, 2, std::vector<std::uint32_t>(2200))),
         kOutOfResources},
        {"a PNG block cut in its header", decodeIco, iconFile(2, 2, pngStart(2, 2).substr(0, 20)), kBadImage},
        {"a PNG block wider than an icon may be", decodeIco, iconFile(0, 2, pngStart(1100, 2)), kOutOfResources},
        {"a PNG block without its pixels", decodeIco, iconFile(2, 2, pngStart(2, 2)), kBadImage},
        {"more steps than a file may hold", decodeAni,
         riffFile(aniHeader(1, 6, 1) + riffChunk("seq ", std::string(4 * 65537, '\0')) + frameList), kOutOfResources},
        {"more frames than a file may hold", decodeAni, riffFile(aniHeader(1, 6, 1) + manyFramesList()), kOutOfResources},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        INFOSTR record;
        EXPECT_EQ(c.decode(zelicon::asBytes(c.file), record), c.expected);
    }
}

// A damaged image does not cost the file its other images: the first block that decodes becomes the
// main image.
TEST(DecodingPaths, IconFileWithABrokenFirstImageKeepsTheNextOne)
{
    ZELICON_REQUIRE_TOOL("convert");
    const std::string good = iconBlock32(2, 2, kFourPixels);
    std::string broken = good;
    broken[14] = 7;  // seven bits per pixel
    std::string file;
    for (const int v : {0, 1, 2})
        putLe(file, std::uint32_t(v), 2);
    std::uint32_t offset = 6 + 2 * 16;
    for (const std::string &block : {broken, good}) {
        file += bytesOf({2, 2, 0, 0, 1, 0, 32, 0});
        putLe(file, std::uint32_t(block.size()), 4);
        putLe(file, offset, 4);
        offset += std::uint32_t(block.size());
    }
    file += broken + good;
    INFOSTR record;
    ASSERT_EQ(decodeIco(zelicon::asBytes(file), record), kOk);
    EXPECT_TRUE(record.subImages.empty());
    ScratchFolder scratch;
    EXPECT_EQ(comparePictures(magickReading(scratch, "ico", iconFile(2, 2, good)), pictureOf(record), 0, true), "");
}

namespace {

// An icon or cursor file naming `blocks` in order; the entry `pastTheEnd` points beyond the file's end.
std::string iconFileOf(const std::vector<std::string> &blocks, int type, int pastTheEnd = -1)
{
    std::string file;
    for (const std::size_t v : {std::size_t(0), std::size_t(type), blocks.size()})
        putLe(file, std::uint32_t(v), 2);
    std::uint32_t offset = 6 + 16 * std::uint32_t(blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        file += bytesOf({2, 2, 0, 0, 1, 0, 32, 0});
        putLe(file, std::uint32_t(blocks[i].size()), 4);
        putLe(file, int(i) == pastTheEnd ? 0x7FFFFF00u : offset, 4);
        if (int(i) != pastTheEnd)
            offset += std::uint32_t(blocks[i].size());
    }
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (int(i) != pastTheEnd)
            file += blocks[i];
    return file;
}

} // namespace

// Every image that decodes is kept and the others are counted, whether a block fails to decode or lies
// past the end of the file; the file fails only when none decodes.
TEST(DecodingPaths, IconFilesKeepEveryImageThatDecodesAndCountTheOthers)
{
    const std::string good = iconBlock32(2, 2, kFourPixels);
    std::string broken = good;
    broken[14] = 7;  // seven bits per pixel
    INFOSTR alone;
    ASSERT_EQ(decodeIco(zelicon::asBytes(iconFileOf({good}, 1)), alone), kOk);
    const struct {
        const char *fault;
        std::string file;
        int expected;
        int images;
        int leftOut;
    } cases[] = {
        {"one good image", iconFileOf({good}, 1), kOk, 1, 0},
        {"a good image and one past the end", iconFileOf({good, good}, 1, 1), kOk, 1, 1},
        {"one past the end before two good ones", iconFileOf({good, good, good}, 1, 0), kOk, 2, 1},
        {"a cursor: a broken image, one past the end, a good one", iconFileOf({broken, good, good}, 2, 1), kOk, 1, 2},
        {"only an image past the end", iconFileOf({good}, 1, 0), kBadImage, 0, 0},
        {"only a broken image", iconFileOf({broken}, 2), kBadImage, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        const auto decode = c.file[2] == 2 ? decodeCur : decodeIco;
        INFOSTR record;
        ASSERT_EQ(decode(zelicon::asBytes(c.file), record), c.expected);
        if (c.expected != kOk)
            continue;
        EXPECT_EQ(int(1 + record.subImages.size()), c.images);
        EXPECT_EQ(record.leftOut, c.leftOut);
        EXPECT_EQ(comparePictures(pictureOf(alone), pictureOf(record), 0, true), "");
    }
}

namespace {

// A Photoshop file with empty sections and the composite `data` (compression word included).
std::string psdFile(int mode, int channels, int width, int height, const std::string &data)
{
    std::string file = "8BPS";
    putBe(file, 1, 2);
    file.append(6, '\0');
    putBe(file, std::uint32_t(channels), 2);
    putBe(file, std::uint32_t(height), 4);
    putBe(file, std::uint32_t(width), 4);
    putBe(file, 8, 2);
    putBe(file, std::uint32_t(mode), 2);
    file.append(12, '\0');  // colour mode data, image resources, layers: all empty
    return file + data;
}

} // namespace

TEST(DecodingPaths, PhotoshopCompositesMatchImageMagick)
{
    ZELICON_REQUIRE_TOOL("convert");
    // PackBits rows of 3 x 2 grey: a no-op byte (-128) before three literal bytes, then a repeat of three.
    std::string packed;
    putBe(packed, 1, 2);
    putBe(packed, 5, 2);
    putBe(packed, 2, 2);
    packed += bytesOf({128, 2, 10, 20, 30, 0xFE, 40});
    expectSameAsMagick({
                           {"grey with an alpha channel (ImageMagick's own file)", readFile(imageFixture("psd-grey-alpha.psd")), true},
                           {"CMYK with an alpha channel (ImageMagick's own file)", readFile(imageFixture("psd-cmyk-alpha.psd")), true},
                           {"PackBits with a no-op byte", psdFile(1, 1, 3, 2, packed)},
                       },
                       "psd", decodePsd);
}

TEST(DecodingPaths, PhotoshopFilesOutsideTheReadSetAreRefused)
{
    std::string zip;
    putBe(zip, 2, 2);
    zip.append(6, '\0');
    const std::string rgb = psdFile(3, 3, 3, 2, zip);
    std::string indexed = rgb;
    indexed[25] = 2;  // indexed, but the colour mode data has no palette
    std::string tooFew = rgb;
    tooFew[13] = 2;  // two channels of an RGB image
    const struct {
        const char *fault;
        std::string file;
        int expected;
    } cases[] = {
        {"zip-compressed composite", rgb, kFileTypeNotSupported},
        {"indexed without its palette", indexed, kBadImage},
        {"fewer channels than the mode needs", tooFew, kBadImage},
        {"raw rows cut short", psdFile(3, 3, 3, 2, std::string(2, '\0') + std::string(10, '\x7F')), kBadImage},
        {"row lengths cut short", psdFile(3, 3, 3, 2, bytesOf({0, 1, 0, 4})), kBadImage},
        {"a literal run past the row's end", psdFile(1, 1, 3, 1, bytesOf({0, 1, 0, 5, 3, 1, 2, 3, 4})), kBadImage},
        {"a repeat past the row's end", psdFile(1, 1, 3, 1, bytesOf({0, 1, 0, 2, 0xFC, 9})), kBadImage},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        INFOSTR record;
        EXPECT_EQ(decodePsd(zelicon::asBytes(c.file), record), c.expected);
    }
}

namespace {

// A SoftImage picture: the 104-byte header, one packet description per (compression, channel mask), the
// rows.
std::string picFile(int width, int height, std::initializer_list<std::pair<int, int>> packets, const std::string &rows)
{
    std::string file;
    putBe(file, 0x5380F634, 4);
    putBe(file, 0x406D70A4, 4);  // version 3.71
    file.append(80, '\0');
    file += "PICT";
    putBe(file, std::uint32_t(width), 2);
    putBe(file, std::uint32_t(height), 2);
    putBe(file, 0x3F800000, 4);  // pixel ratio 1.0
    putBe(file, 3, 2);
    putBe(file, 0, 2);
    std::size_t left = packets.size();
    for (const auto &[compression, mask] : packets)
        file += bytesOf({--left > 0 ? 1 : 0, 8, compression, mask});
    return file + rows;
}

} // namespace

// No outside program reads SoftImage pictures: the expected pixels are the ones the bytes spell out.
TEST(DecodingPaths, SoftImagePacketsOfEveryCodingAndChannelSplit)
{
    const struct {
        const char *path;
        std::string file;
        std::vector<std::uint32_t> expected;  // top row first
    } cases[] = {
        {"mixed runs with short repeats", picFile(3, 2, {{2, 0xE0}},
                                                  bytesOf({129, 10, 20, 30, 0, 40, 50, 60,  // two repeats, one literal
                                                           130, 1, 2, 3})),               // three repeats
         {0xFF0A141E, 0xFF0A141E, 0xFF28323C, 0xFF010203, 0xFF010203, 0xFF010203}},
        {"pure runs of colour, raw alpha", picFile(3, 1, {{1, 0xE0}, {0, 0x10}},
                                                   bytesOf({2, 9, 8, 7, 1, 6, 5, 4,  // colour runs of two and one
                                                            0x00, 0x80, 0xFF})),     // alpha, pixel by pixel
         {0x00090807, 0x80090807, 0xFF060504}},
        {"red and green apart from blue", picFile(2, 1, {{2, 0xC0}, {1, 0x20}},
                                                  bytesOf({1, 11, 12, 13, 14,  // two literal red-green pairs
                                                           2, 99})),           // one blue run of two
         {0xFF0B0C63, 0xFF0D0E63}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        INFOSTR record;
        ASSERT_EQ(decodePic(zelicon::asBytes(c.file), record), kOk);
        const Picture picture = pictureOf(record);
        EXPECT_EQ(picture.argb, c.expected);
    }
}

TEST(DecodingPaths, SoftImageRunsThatBreakTheRowAreRefused)
{
    const struct {
        const char *fault;
        std::string file;
    } cases[] = {
        {"a mixed repeat past the row's end", picFile(2, 1, {{2, 0xE0}}, bytesOf({131, 1, 2, 3, 0, 0}))},
        {"a pure run of no pixels", picFile(2, 1, {{1, 0xE0}}, bytesOf({0, 1, 2, 3, 2, 1, 2, 3}))},
        {"a long count cut off", picFile(2, 1, {{2, 0xE0}}, bytesOf({0, 1, 2, 3, 128, 0}))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        INFOSTR record;
        EXPECT_EQ(decodePic(zelicon::asBytes(c.file), record), kBadImage);
    }
}

// Four pixels, three of them equal: both writers code the three as one run, and our readers give the
// four back.
TEST(DecodingPaths, PixAndSoftImageWritersCodeRunsOfEqualPixels)
{
    INFOSTR record;
    ASSERT_TRUE(record.allocate(4, 1, 24));
    record.setStandardMasks(false);
    for (int x = 0; x < 4; ++x)
        setColour(record, x, 0, x < 3 ? 0xFFFF0000u : 0xFF0000FFu);
    const struct {
        const char *format;
        int (*encode)(const INFOSTR &, zelicon::Bytes &);
        int (*decode)(zelicon::ByteView, INFOSTR &);
        std::size_t pixelsAt;
        std::string pixels;
    } cases[] = {
        {"PIX", encodePix, decodePix, 10, bytesOf({3, 0, 0, 255, 1, 255, 0, 0})},         // count, blue, green, red
        {"PIC", encodePic, decodePic, 108, bytesOf({130, 255, 0, 0, 0, 0, 0, 255})},      // three repeats, one literal
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        zelicon::Bytes file;
        ASSERT_EQ(c.encode(record, file), kOk);
        const std::string bytes(reinterpret_cast<const char *>(file.data()), file.size());
        EXPECT_EQ(bytes.substr(c.pixelsAt), c.pixels);
        INFOSTR again;
        ASSERT_EQ(c.decode(file, again), kOk);
        EXPECT_EQ(comparePictures(pictureOf(record), pictureOf(again)), "");
    }
}

// Files read through GraphicsMagick once our header check has passed them, in shapes the fixture writers
// never make; netpbm reads the same bytes.
TEST(DecodingPaths, CheckedFormatsInRarerShapesMatchNetpbm)
{
    // Targa, RLE, 24 bits, 3 x 2 stored bottom row first: a run of four and a raw packet of two, each
    // reaching across the row's end.
    std::string tga = bytesOf({0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 24, 0});
    tga += bytesOf({0x83, 10, 20, 30, 0x01, 40, 50, 60, 70, 80, 90});
    const struct {
        const char *path;
        const char *tool;
        const char *fileName;
        int (*decode)(zelicon::ByteView, INFOSTR &);
        std::string file;
    } cases[] = {
        {"Targa run-length packets across rows", "tgatoppm", "a.tga", decodeTga, tga},
        {"anymap with comments between its numbers", "pnmtopnm", "a.ppm", decodePnm,
         "P3\n# made by hand\n3 # width\n# height next\n2\n255\n1 2 3 4 5 6 7 8 9\n10 11 12 13 14 15 16 17 18\n"},
        {"X bitmap after a C comment", "xbmtopbm", "a.xbm", decodeXbm,
         "/* made by hand */\n#define t_width 3\n#define t_height 2\nstatic char t_bits[] = {\n   0x05, 0x02 };\n"},
    };
    ScratchFolder scratch;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        ZELICON_REQUIRE_TOOL(c.tool);
        INFOSTR record;
        ASSERT_EQ(c.decode(zelicon::asBytes(c.file), record), kOk);
        writeFile(scratch.file(c.fileName), c.file);
        EXPECT_EQ(comparePictures(netpbmReading(c.tool, scratch.file(c.fileName)), pictureOf(record)), "");
    }
}

// Our writers in the shapes the other tests never give them, read back by netpbm.
TEST(DecodingPaths, WritersInRarerShapesAreReadBackByNetpbm)
{
    Loaded odd = loadFixture(bmp_load_image, "bmp-24.bmp");  // 7 wide: each RLE byte run takes a pad byte
    ASSERT_EQ(odd.code, kOk);
    INFOSTR wide;  // 300 wide: the RLE opcodes take their long form
    ASSERT_TRUE(wide.allocate(300, 2, 24));
    wide.setStandardMasks(false);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 300; ++x)
            setColour(wide, x, y, 0xFF000000u | std::uint32_t(x % 256) << 16 | std::uint32_t(y * 100) << 8 | std::uint32_t(x / 2));
    Loaded grey = loadFixture(png_load_image, "png-grey8.png");  // grey at 24 bits: still a greymap
    ASSERT_EQ(grey.code, kOk);
    ASSERT_TRUE(convertBody(grey.record, 24));
    Loaded coloured = loadFixture(bmp_load_image, "bmp-1.bmp");  // two colours that are not black and white
    ASSERT_EQ(coloured.code, kOk);
    coloured.record.palette[0] = 0xC00000;
    coloured.record.palette[1] = 0x0000C0;
    const struct {
        const char *shape;
        SaveFunction save;
        const INFOSTR &record;
        const char *tool;
        const char *fileName;
        const char *magic;
    } cases[] = {
        {"RLE of odd width", rle_save_image, odd.record, "rletopnm", "odd.rle", ""},
        {"RLE wider than 256", rle_save_image, wide, "rletopnm", "wide.rle", ""},
        {"grey anymap from 24 bits", pnm_save_image, grey.record, "pamtopnm", "grey.pnm", "P5"},
        {"coloured anymap from 1 bit", pnm_save_image, coloured.record, "pamtopnm", "coloured.pnm", "P6"},
    };
    ScratchFolder scratch;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shape);
        ZELICON_REQUIRE_TOOL(c.tool);
        const std::string out = scratch.file(c.fileName);
        ASSERT_EQ(c.save(out, c.record, SAVESTR {1, {}}), kOk);
        EXPECT_EQ(readFile(out).substr(0, std::string(c.magic).size()), c.magic);
        EXPECT_EQ(comparePictures(pictureOf(c.record), netpbmReading(c.tool, out)), "");
    }
}

// Every cut of a file in one of our own formats is refused: none is read as far as it goes (only a
// run-length bitmap ends where its stream stops, below).
TEST(DecodingPaths, EveryCutOfOurOwnFormatsIsRefused)
{
    const struct {
        const char *file;
        int (*decode)(zelicon::ByteView, INFOSTR &);
    } cases[] = {
        {"pic-alpha.pic", decodePic},       {"pic-mixed.pic", decodePic},     {"pix-24.pix", decodePix},
        {"pix-grey.matte", decodePix},      {"psd-grey-alpha.psd", decodePsd}, {"psd-indexed.psd", decodePsd},
        {"psd-bitmap.psd", decodePsd},      {"cur-masked.cur", decodeCur},     {"ani-0121.ani", decodeAni},
        {"bmp-os2-4.bmp", decodeBmp},       {"bmp-32-alpha.bmp", decodeBmp},
    };
    for (const auto &c : cases) {
        const std::string whole = readFile(imageFixture(c.file));
        INFOSTR record;
        ASSERT_EQ(c.decode(zelicon::asBytes(whole), record), kOk) << c.file;
        for (std::size_t length = 0; length < whole.size(); ++length) {
            INFOSTR cut;
            const int code = c.decode(zelicon::asBytes(whole.data(), length), cut);
            ASSERT_NE(code, kOk) << c.file << " cut at " << length;
            ASSERT_FALSE(cut.hasPixels()) << c.file << " cut at " << length;
        }
    }
}

// A run-length stream that stops inside a command reads like one that ends before that command.
TEST(DecodingPaths, BitmapRunLengthStreamCutInsideACommandMatchesImageMagick)
{
    ZELICON_REQUIRE_TOOL("convert");
    const std::vector<std::uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    const std::string start = bytesOf({0, 3, 1, 2, 3, 0, 3, 4, 0, 0, 2, 5});
    const std::string end = bytesOf({0, 1, 0, 0});  // ImageMagick reads two bytes past the end of the picture
    const struct {
        const char *cut;
        std::string stream;
        std::string ended;
    } cases[] = {
        {"inside an absolute run", start + bytesOf({0, 3, 6}), start + end},
        {"inside a delta", start + bytesOf({0, 2, 3}), start + end},
        {"after a run's count", start + bytesOf({4}), start + end},
    };
    ScratchFolder scratch;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cut);
        INFOSTR record;
        ASSERT_EQ(decodeBmp(zelicon::asBytes(bitmapFile(6, 4, 8, 1, palette, c.stream)), record), kOk);
        EXPECT_EQ(comparePictures(magickReading(scratch, "bmp", bitmapFile(6, 4, 8, 1, palette, c.ended)), pictureOf(record)), "");
    }
}

TEST(DecodingPaths, OwnWritersRefuseDepthsOutsideTheirSet)
{
    Loaded twoBits = loadFixture(png_load_image, "png-grey2.png");
    ASSERT_EQ(twoBits.code, kOk);
    ASSERT_EQ(twoBits.record.bitCount, 2);
    const struct {
        const char *format;
        int (*encode)(const INFOSTR &, zelicon::Bytes &);
    } cases[] = {
        {"PCX", encodePcx}, {"TGA", encodeTga}, {"PIX", encodePix}, {"RLA", encodeRla}, {"PIC", encodePic},
        {"RLE", encodeUtahRle}, {"PNM", [](const INFOSTR &r, zelicon::Bytes &out) { return encodePnm(r, true, out); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        zelicon::Bytes out;
        EXPECT_EQ(c.encode(twoBits.record, out), kCommandNotSupported);
        EXPECT_TRUE(out.empty());
    }
}

// Headers our checks refuse before GraphicsMagick sees a byte of the file.
TEST(DecodingPaths, HeadersTheChecksRefuseNeverReachGraphicsMagick)
{
    std::string pcx = bytesOf({10, 1, 1, 8, 0, 0, 0, 0, 3, 0, 1, 0});
    pcx.resize(66, '\0');
    pcx[65] = 1;
    std::string pcxBits = pcx;
    pcxBits[1] = 5;
    pcxBits[3] = 3;
    std::string rla(740, '\0');
    rla[17] = 1;  // frame 1
    rla[19] = 5;  // storage type 5
    rla[21] = 3;  // three colour channels
    const std::string tgaMappedWithoutMap = bytesOf({0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 8, 0});
    const struct {
        const char *fault;
        int (*decode)(zelicon::ByteView, INFOSTR &);
        std::string file;
        int expected;
    } cases[] = {
        {"SGI storage 2", decodeSgi, bytesOf({1, 0xDA, 2, 1, 0, 2, 0, 2, 0, 2, 0, 3}), kBadImage},
        {"JBIG of two bit planes", decodeJbig, bytesOf({0, 0, 2, 0, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 0}),
         kFileTypeNotSupported},
        {"JBIG stripes of no rows", decodeJbig, bytesOf({0, 0, 1, 0, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0}),
         kBadImage},
        {"Sun raster cut after its magic", decodeRas, bytesOf({0x59, 0xA6, 0x6A, 0x95, 0, 0, 0, 1}), kBadImage},
        {"Sun raster of four bits", decodeRas,
         bytesOf({0x59, 0xA6, 0x6A, 0x95, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0}),
         kBadImage},
        {"PCX version 1", decodePcx, pcx, kNotThisFormat},
        {"PCX of three bits", decodePcx, pcxBits, kBadImage},
        {"Targa colour-mapped without a map", decodeTga, tgaMappedWithoutMap, kNotThisFormat},
        {"Utah RLE of 16-bit channels", decodeUtahRle, bytesOf({0x52, 0xCC, 0, 0, 0, 0, 2, 0, 2, 0, 2, 3, 16}), kBadImage},
        {"RLA shorter than its header", decodeRla, rla.substr(0, 100), kNotThisFormat},
        {"RLA storage type 5", decodeRla, rla, kNotThisFormat},
        {"X bitmap without its height", decodeXbm, "#define a_width 3\nstatic char a_bits[] = {\n 0x01 };\n", kNotThisFormat},
        {"metafile of two bytes", decodeWmf, bytesOf({1, 0}), kNotThisFormat},
        {"placeable header alone", decodeWmf,
         bytesOf({0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 64, 0, 48, 0, 96, 0, 0, 0, 0, 0, 0, 0}), kNotThisFormat},
    };
    const std::uint64_t handedOver = magickBlobsDecoded();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        INFOSTR record;
        EXPECT_EQ(c.decode(zelicon::asBytes(c.file), record), c.expected);
    }
    EXPECT_EQ(magickBlobsDecoded(), handedOver);
}
