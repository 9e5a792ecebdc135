// GIF, JPEG and TIFF through GraphicsMagick: netpbm's and ImageMagick's files, saves read back by netpbm.
#include "Fixtures.h"
#include "qvgraph/Codecs.h"
#include "qvgraph/Pixels.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace zelicon::test;
using namespace qvgraph;

TEST(GifLoad, FilesMatchTheirReferencesWithTheColourTableDepth)
{
    struct Case {
        const char *file;
        const char *reference;
        int bitCount;            // the depth the colour table needs
        int normalisedBitCount;
    };
    const Case cases[] = {
        {"gif-3bit.gif", "ref16.ppm", 3, 4},
        {"gif-8bit.gif", "ref256.ppm", 6, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        Loaded loaded = loadFixture(gif_load_image, c.file);
        ASSERT_EQ(loaded.code, kOk);
        EXPECT_EQ(loaded.record.bitCount, c.bitCount);
        EXPECT_EQ(loaded.record.imageCount, 1);
        EXPECT_EQ(loaded.record.playOrder, (std::vector<std::int32_t> {0}));
        const Picture reference = readNetpbm(imageFixture(c.reference));
        EXPECT_EQ(comparePictures(reference, pictureOf(loaded.record)), "");
        ASSERT_TRUE(normaliseBody(loaded.record));
        EXPECT_EQ(loaded.record.bitCount, c.normalisedBitCount);
        EXPECT_EQ(comparePictures(reference, pictureOf(loaded.record)), "");
    }
}

TEST(GifLoad, TransparentColourIsAColourValue)
{
    Loaded loaded = loadFixture(gif_load_image, "gif-transparent.gif");
    ASSERT_EQ(loaded.code, kOk);
    EXPECT_EQ(loaded.record.transparentColour, 0x808000);
}

// A palette index would not survive: the same index means another colour in the next palette.
TEST(GifLoad, TransparentEntrySharingItsColourGetsAColourOfItsOwn)
{
    // One 2 x 1 frame, two palette entries both black, entry 1 transparent: pixels 0 and 1.
    const std::uint8_t gif[] = {
        'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0,  // screen 2 x 1, global table of 2 entries
        0, 0, 0, 0, 0, 0,                                     // both black
        0x21, 0xF9, 4, 1, 0, 0, 1, 0,                         // transparent index 1
        0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0,                      // image 2 x 1
        2, 2, 0x44, 0x0A, 0,                                  // LZW: clear, 0, 1, end
        0x3B};
    INFOSTR record;
    ASSERT_EQ(decodeGif(zelicon::asBytes(gif, sizeof gif), record), kOk);
    ASSERT_NE(record.transparentColour, kNoTransparentColour);
    const Picture picture = pictureOf(record);
    EXPECT_EQ(picture.at(0, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(picture.at(1, 0) & 0xFFFFFF, std::uint32_t(record.transparentColour));
    EXPECT_NE(record.transparentColour, 0);
}

TEST(GifLoad, ThreeFramesGiveSubImagesWithOffsetsAndPlayOrder)
{
    Loaded loaded = loadFixture(gif_load_image, "gif-three-frames.gif");
    ASSERT_EQ(loaded.code, kOk);
    const INFOSTR &r = loaded.record;
    EXPECT_EQ(r.imageCount, 3);
    EXPECT_EQ(r.imageKind, 2);
    EXPECT_EQ(r.playOrder, (std::vector<std::int32_t> {0, 1, 2}));
    EXPECT_EQ(comparePictures(readNetpbm(imageFixture("ref16.ppm")), pictureOf(r)), "");
    EXPECT_EQ(r.frameDelay, 200);
    ASSERT_EQ(r.subImages.size(), 2u);
    const SUBIMGBLOCK &second = r.subImages[0], &third = r.subImages[1];
    EXPECT_EQ(std::make_tuple(second.number, second.left, second.top, second.width, second.height, second.delayMs),
              std::make_tuple(1, 1, 2, 3, 2, 300));
    EXPECT_EQ(std::make_tuple(third.number, third.left, third.top, third.width, third.height, third.delayMs),
              std::make_tuple(2, 4, 0, 2, 3, 400));
    EXPECT_EQ(pictureOf(second).at(2, 1) & 0xFFFFFF, 0x0A141Eu);
    EXPECT_EQ(pictureOf(third).at(1, 0) & 0xFFFFFF, 0xC86400u);
}

namespace {

struct GifFrame {
    int left, top, width, height;
    std::uint8_t index;  // every pixel's colour: 0 black, 1 white
};

// A GIF of a `width` x `height` screen with a black-and-white table and the frames given, each pixel
// coded on its own after a clear code (three bits a code).
std::string gifWithFrames(int width, int height, const std::vector<GifFrame> &frames)
{
    std::string gif = "GIF89a";
    const auto u16 = [&gif](int v) { gif += char(v & 0xFF), gif += char(v >> 8); };
    u16(width), u16(height);
    gif.append("\x80\0\0\0\0\0\xFF\xFF\xFF", 9);
    for (const GifFrame &f : frames) {
        gif += '\x2C';
        u16(f.left), u16(f.top), u16(f.width), u16(f.height);
        gif += '\0';
        std::string data;
        std::uint32_t value = 0;
        int bits = 0;
        const auto put = [&](std::uint32_t code) {
            value |= code << bits;
            for (bits += 3; bits >= 8; bits -= 8, value >>= 8)
                data += char(value & 0xFF);
        };
        for (int i = 0; i < f.width * f.height; ++i)
            put(4), put(f.index);
        put(5);
        if (bits > 0)
            data += char(value & 0xFF);
        gif += '\x02';
        for (std::size_t at = 0; at < data.size(); at += 255) {
            gif += char(std::min<std::size_t>(255, data.size() - at));
            gif.append(data, at, 255);
        }
        gif += '\0';
    }
    gif += ';';
    return gif;
}

} // namespace

// The first frame is shown on the screen, unless the screen is mostly background: the 133-byte fixture
// declares a screen of 10768 x 8076 around one pixel, which made a picture of 87 million pixels.
TEST(GifLoad, FirstFrameIsOnTheScreenUnlessTheScreenIsMostlyBackground)
{
    Loaded screenOfOnePixel = loadFixture(gif_load_image, "gif-screen-10768x8076.gif");
    ASSERT_EQ(screenOfOnePixel.code, kOk);
    EXPECT_EQ(std::make_tuple(screenOfOnePixel.record.width, screenOfOnePixel.record.height), std::make_tuple(1, 1));

    // A white frame of 2 x 2 at (3, 4) on a 10 x 10 screen: the screen, black around the frame.
    INFOSTR small;
    const std::string onAScreen = gifWithFrames(10, 10, {{3, 4, 2, 2, 1}});
    ASSERT_EQ(decodeGif(zelicon::asBytes(onAScreen), small), kOk);
    EXPECT_EQ(std::make_tuple(small.width, small.height), std::make_tuple(10, 10));
    EXPECT_EQ(pictureOf(small).at(4, 5) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(pictureOf(small).at(0, 0) & 0xFFFFFF, 0u);

    // Frames of 2 x 2 at (10, 20) and at (4000, 3000) of a 5000 x 5000 screen, 25 million pixels of
    // background: the first frame alone, the second placed relative to it.
    INFOSTR corners;
    const std::string farApart = gifWithFrames(5000, 5000, {{10, 20, 2, 2, 0}, {4000, 3000, 2, 2, 1}});
    ASSERT_EQ(decodeGif(zelicon::asBytes(farApart), corners), kOk);
    EXPECT_EQ(std::make_tuple(corners.width, corners.height), std::make_tuple(2, 2));
    ASSERT_EQ(corners.subImages.size(), 1u);
    EXPECT_EQ(std::make_tuple(corners.subImages[0].left, corners.subImages[0].top), std::make_tuple(3990, 2980));
}

// A graphic control block whose reserved bits are set: the disposal method is its three bits alone, read
// without undefined behaviour (GraphicsMagick keeps the reserved bits in its enum).
TEST(GifLoad, ReservedBitsBesideTheDisposalAreDropped)
{
    const std::string bytes = patchedFixture("gif-three-frames.gif", 0x5E, "\x28");  // 2nd frame: reserved bit set, disposal 2
    INFOSTR record;
    ASSERT_EQ(decodeGif(zelicon::asBytes(bytes), record), kOk);
    ASSERT_EQ(record.subImages.size(), 2u);
    EXPECT_EQ(record.subImages[0].disposal, 2);
    EXPECT_EQ(record.subImages[1].disposal, 1);
}

TEST(JpegLoad, FilesMatchNetpbmsDecoding)
{
    struct Case {
        const char *file;
        const char *reference;
        int bitCount;
    };
    for (const Case &c : {Case {"jpeg-colour.jpg", "jpeg-colour.ref.ppm", 24}, Case {"jpeg-grey.jpg", "jpeg-grey.ref.pgm", 8}}) {
        SCOPED_TRACE(c.file);
        Loaded loaded = loadFixture(jpeg_load_image, c.file);
        ASSERT_EQ(loaded.code, kOk);
        EXPECT_EQ(loaded.record.bitCount, c.bitCount);
        EXPECT_EQ(comparePictures(readNetpbm(imageFixture(c.reference)), pictureOf(loaded.record)), "");
    }
}

namespace {

// The quantisation tables of a JPEG file, as raw segment bytes.
std::string quantisationTables(const std::string &jpeg)
{
    std::string tables;
    for (std::size_t at = jpeg.find("\xFF\xDB"); at != std::string::npos; at = jpeg.find("\xFF\xDB", at + 2)) {
        const std::size_t length = std::size_t(std::uint8_t(jpeg[at + 2])) << 8 | std::uint8_t(jpeg[at + 3]);
        tables += jpeg.substr(at, length + 2);
    }
    return tables;
}

} // namespace

TEST(JpegSave, DepthsAreReadBackByNetpbmAsTheyDecode)
{
    ZELICON_REQUIRE_TOOL("jpegtopnm");
    ZELICON_REQUIRE_TOOL("file");
    struct Case {
        const char *source;
        const char *fileSays;
        char netpbmKind;  // '5' grey, '6' colour
    };
    const Case cases[] = {
        {"png-grey8.png", "components 1", '5'},  // grey palette: a grey JPEG
        {"bmp-8.bmp", "components 3", '6'},      // colour palette: a colour JPEG
        {"png-rgb.png", "components 3", '6'},
    };
    ScratchFolder scratch;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        Loaded loaded = c.source[0] == 'b' ? loadFixture(bmp_load_image, c.source) : loadFixture(png_load_image, c.source);
        ASSERT_EQ(loaded.code, kOk);
        const std::string out = scratch.file("saved.jpg");
        ASSERT_EQ(jpeg_save_image(out, loaded.record, SAVESTR {90, {}}), kOk);
        EXPECT_NE(fileDescription(out).find(c.fileSays), std::string::npos) << fileDescription(out);
        const ToolResult netpbm = runTool("jpegtopnm", {out});
        ASSERT_EQ(netpbm.exitCode, 0);
        EXPECT_EQ(netpbm.output.substr(0, 2), std::string("P") + c.netpbmKind);
        INFOSTR again;
        ASSERT_EQ(jpeg_load_image(out, again), kOk);
        EXPECT_EQ(comparePictures(parseNetpbm(netpbm.output), pictureOf(again)), "");
        // Lossy, but close to what was saved.
        EXPECT_EQ(comparePictures(pictureOf(loaded.record), pictureOf(again), 48), "");
    }
}

TEST(JpegSave, QualityChangesTheQuantisationTables)
{
    Loaded loaded = loadFixture(png_load_image, "png-rgb.png");
    ASSERT_EQ(loaded.code, kOk);
    ScratchFolder scratch;
    ASSERT_EQ(jpeg_save_image(scratch.file("q30.jpg"), loaded.record, SAVESTR {30, {}}), kOk);
    ASSERT_EQ(jpeg_save_image(scratch.file("q75.jpg"), loaded.record, SAVESTR {75, {}}), kOk);
    const std::string q30 = quantisationTables(readFile(scratch.file("q30.jpg")));
    const std::string q75 = quantisationTables(readFile(scratch.file("q75.jpg")));
    ASSERT_FALSE(q30.empty());
    EXPECT_NE(q30, q75);
}

TEST(JpegSave, FileSizeFollowsTheQualityDownToZero)
{
    // Smooth shading with a few edges, large enough that every step of the quality shows in the size.
    INFOSTR record;
    ASSERT_TRUE(record.allocate(64, 64, 24));
    record.setStandardMasks(false);
    for (int y = 0; y < record.height; ++y) {
        std::uint8_t *row = record.row(y);
        for (int x = 0; x < record.width; ++x) {
            row[3 * x] = std::uint8_t(x * 4);
            row[3 * x + 1] = std::uint8_t(y * 4);
            row[3 * x + 2] = std::uint8_t(((x / 8 + y / 8) % 2) * 200 + (x * y) % 37);
        }
    }
    ScratchFolder scratch;
    struct Case {
        int quality;
        std::string tables;
        std::uintmax_t sizeBytes = 0;
    };
    std::vector<Case> cases = {{0, {}}, {1, {}}, {30, {}}, {75, {}}, {100, {}}};
    for (Case &c : cases) {
        const std::string file = scratch.file("q" + std::to_string(c.quality) + ".jpg");
        ASSERT_EQ(jpeg_save_image(file, record, SAVESTR {c.quality, {}}), kOk);
        c.tables = quantisationTables(readFile(file));
        c.sizeBytes = std::filesystem::file_size(file);
    }
    // 0 asks for the smallest file: libjpeg's coarsest tables, those of 1.
    EXPECT_EQ(cases[0].tables, cases[1].tables) << "quality 0 is saved with the tables of quality 1";
    EXPECT_LE(cases[0].sizeBytes, cases[1].sizeBytes);
    for (std::size_t i = 2; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].quality);
        EXPECT_LT(cases[i - 1].sizeBytes, cases[i].sizeBytes) << "a higher quality makes a larger file";
    }
}

TEST(TiffLoad, FilesMatchTheirReferences)
{
    struct Case {
        const char *file;
        const char *reference;
        int bitCount;
    };
    const Case cases[] = {
        {"tif-1.tif", "ref-bw.pbm", 1},
        {"tif-pal4.tif", "ref16.ppm", 4},
        {"tif-grey8.tif", "ref-grey.pgm", 8},
        {"tif-rgb.tif", "ref-rgb.ppm", 24},
        {"tif-rgb-lzw.tif", "ref16.ppm", 24},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        Loaded loaded = loadFixture(tiff_load_image, c.file);
        ASSERT_EQ(loaded.code, kOk);
        EXPECT_EQ(loaded.record.bitCount, c.bitCount);
        EXPECT_EQ(comparePictures(readNetpbm(imageFixture(c.reference)), pictureOf(loaded.record)), "");
    }
}

TEST(TiffSave, EveryDepthAndCompressionIsReadBackByNetpbm)
{
    ZELICON_REQUIRE_TOOL("tifftopnm");
    ZELICON_REQUIRE_TOOL("convert");
    ZELICON_REQUIRE_TOOL("file");
    struct Case {
        const char *source;
        int depth;
        int compression;     // the save option: 0 none, 1 JPEG
        const char *fileSays;
        int tolerance;
    };
    // netpbm reads no YCbCr TIFF, the usual form of JPEG-compressed colour: ImageMagick's libtiff reader
    // checks that one.
    const Case cases[] = {
        {"bmp-1.bmp", 1, 0, "bps=1, compression=none", 0},
        {"bmp-4.bmp", 4, 0, "bps=4, compression=none", 0},
        {"bmp-8.bmp", 8, 0, "bps=8, compression=none", 0},
        {"png-grey8.png", 8, 0, "bps=8, compression=none", 0},
        {"bmp-24.bmp", 24, 0, "compression=none", 0},
        {"bmp-1.bmp", 1, 1, "bps=1, compression=none", 0},  // JPEG has no 1- or 4-bit form
        {"bmp-4.bmp", 4, 1, "bps=4, compression=none", 0},
        {"bmp-8.bmp", 8, 1, "bps=8, compression=none", 0},   // nor for colour palettes
        {"png-grey8.png", 8, 1, "compression=JPEG", 24},
        {"png-rgb.png", 24, 1, "compression=JPEG", 48},
    };
    ScratchFolder scratch;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.source) + " option " + std::to_string(c.compression));
        Loaded loaded = c.source[0] == 'b' ? loadFixture(bmp_load_image, c.source) : loadFixture(png_load_image, c.source);
        ASSERT_EQ(loaded.code, kOk);
        ASSERT_EQ(loaded.record.bitCount, c.depth);
        const std::string out = scratch.file("saved.tif");
        ASSERT_EQ(tiff_save_image(out, loaded.record, SAVESTR {c.compression, {}}), kOk);
        EXPECT_NE(fileDescription(out).find(c.fileSays), std::string::npos) << fileDescription(out);
        const Picture reading = c.depth == 24 && c.compression == 1
                                    ? parseNetpbm(runTool("convert", {out, "-depth", "8", "ppm:-"}).output)
                                    : netpbmReading("tifftopnm", out);
        EXPECT_EQ(comparePictures(pictureOf(loaded.record), reading, c.tolerance), "");
        INFOSTR again;
        ASSERT_EQ(tiff_load_image(out, again), kOk);
        EXPECT_EQ(again.bitCount, c.depth);
    }
}

// The gallery writer loads and saves on a worker thread while the window's thread does too.
TEST(Concurrency, LoadsOnSeveralThreadsGiveWhatOneThreadGives)
{
    struct Case {
        const char *file;
        LoadFunction load;
    };
    const Case cases[] = {
        {"gif-three-frames.gif", gif_load_image}, {"jpeg-colour.jpg", jpeg_load_image}, {"tif-pal4.tif", tiff_load_image},
        {"png-pal8.png", png_load_image}, {"bmp-rle8.bmp", bmp_load_image}, {"ani-0121.ani", ani_load_image},
    };
    std::vector<std::vector<std::uint8_t>> expected;
    for (const Case &c : cases)
        expected.push_back(loadFixture(c.load, c.file).record.pixels);
    std::atomic<int> mismatches {0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int round = 0; round < 10; ++round)
                for (std::size_t i = 0; i < std::size(cases); ++i) {
                    const Loaded loaded = loadFixture(cases[i].load, cases[i].file);
                    if (loaded.code != kOk || loaded.record.pixels != expected[i])
                        ++mismatches;
                }
        });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}
