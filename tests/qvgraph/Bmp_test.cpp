// Bitmap files: our reader against files from netpbm and ImageMagick, our writer against netpbm's reader.
#include "Fixtures.h"
#include "qvgraph/Codecs.h"
#include "qvgraph/Pixels.h"

#include <filesystem>

using namespace zelicon::test;
using namespace qvgraph;

namespace {

struct DecodeCase {
    const char *file;
    const char *reference;
    int bitCount;            // as the file stores it
    int normalisedBitCount;  // after the caller's normalisation
    int tolerance;           // 5- and 6-bit channels are scaled
};

} // namespace

TEST(BmpLoad, FilesOfEveryKindMatchTheirReferencePixels)
{
    const DecodeCase cases[] = {
        {"bmp-1.bmp", "ref-bw.pbm", 1, 1, 0},
        {"bmp-4.bmp", "ref16.ppm", 4, 4, 0},
        {"bmp-os2-4.bmp", "ref16.ppm", 4, 4, 0},     // 12-byte header, 3-byte palette entries
        {"bmp-8.bmp", "ref256.ppm", 8, 8, 0},
        {"bmp-rle8.bmp", "ref256.ppm", 8, 8, 0},
        {"bmp-24.bmp", "ref16.ppm", 24, 24, 0},
        {"bmp-topdown-24.bmp", "ref16.ppm", 24, 24, 0},
        {"bmp-555.bmp", "ref-rgb.ppm", 16, 16, 8},   // bit fields 5-5-5
        {"bmp-565.bmp", "ref-rgb.ppm", 16, 24, 8},   // bit fields 5-6-5: 24 bits hold them
    };
    for (const DecodeCase &c : cases) {
        SCOPED_TRACE(c.file);
        Loaded loaded = loadFixture(bmp_load_image, c.file);
        ASSERT_EQ(loaded.code, kOk);
        EXPECT_EQ(loaded.record.bitCount, c.bitCount);
        EXPECT_EQ(loaded.record.formatCode, kFormatBmp);
        EXPECT_EQ(loaded.record.imageCount, 1);
        const Picture reference = readNetpbm(imageFixture(c.reference));
        EXPECT_EQ(comparePictures(reference, pictureOf(loaded.record), c.tolerance), "");
        ASSERT_TRUE(normaliseBody(loaded.record));
        EXPECT_EQ(loaded.record.bitCount, c.normalisedBitCount);
        EXPECT_NE(loaded.record.rowOrder, kTopRowFirst);
        EXPECT_EQ(comparePictures(reference, pictureOf(loaded.record), c.tolerance), "");
    }
}

TEST(BmpLoad, ThirtyTwoBitsKeepTheirAlphaChannel)
{
    Loaded loaded = loadFixture(bmp_load_image, "bmp-32-alpha.bmp");
    ASSERT_EQ(loaded.code, kOk);
    EXPECT_EQ(loaded.record.bitCount, 32);
    EXPECT_EQ(loaded.record.alphaMask, kStandardAlphaMask);
    const Picture expected = withMask(readNetpbm(imageFixture("ref16.ppm")), readNetpbm(imageFixture("mask16.pgm")));
    EXPECT_EQ(comparePictures(expected, pictureOf(loaded.record), 0, true), "");
}

// A run, an absolute run, a delta and early line ends; the skipped pixels keep index 0.
TEST(BmpLoad, RunLengthFourBitsFollowsEveryCommand)
{
    Loaded loaded = loadFixture(bmp_load_image, "bmp-rle4.bmp");
    ASSERT_EQ(loaded.code, kOk);
    ASSERT_EQ(loaded.record.bitCount, 4);
    const int expected[3][7] = {
        {0, 0, 0, 0, 0, 0, 7},
        {4, 5, 6, 0, 0, 0, 0},
        {1, 2, 1, 2, 1, 3, 3},
    };
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(indexAt(loaded.record, x, y), expected[y][x]) << x << "," << y;
}

TEST(BmpSave, EveryDepthIsReadBackExactlyByNetpbm)
{
    ZELICON_REQUIRE_TOOL("bmptopnm");
    ZELICON_REQUIRE_TOOL("file");
    struct Case {
        const char *source;
        int depth;
        int tolerance;
    };
    const Case cases[] = {
        {"bmp-1.bmp", 1, 0}, {"bmp-4.bmp", 4, 0}, {"bmp-8.bmp", 8, 0},
        {"bmp-24.bmp", 16, 4},  // a 5-bit channel step is 8
        {"bmp-topdown-24.bmp", 24, 0}, {"bmp-32-alpha.bmp", 32, 0},
    };
    ScratchFolder scratch;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.depth);
        Loaded loaded = loadFixture(bmp_load_image, c.source);
        ASSERT_EQ(loaded.code, kOk);
        if (loaded.record.bitCount != c.depth) {
            ASSERT_TRUE(convertBody(loaded.record, c.depth));
        }
        const std::string out = scratch.file("saved-" + std::to_string(c.depth) + ".bmp");
        ASSERT_EQ(bmp_save_image(out, loaded.record, SAVESTR {}), kOk);
        const std::string size = std::to_string(loaded.record.width) + " x " + std::to_string(loaded.record.height) +
                                 " x " + std::to_string(c.depth);
        EXPECT_NE(fileDescription(out).find(size), std::string::npos) << fileDescription(out);
        EXPECT_EQ(comparePictures(pictureOf(loaded.record), netpbmReading("bmptopnm", out), c.tolerance), "");
    }
}

TEST(BmpSave, DepthsOutsideItsSetAreRefused)
{
    Loaded loaded = loadFixture(png_load_image, "png-grey2.png");
    ASSERT_EQ(loaded.code, kOk);
    ASSERT_EQ(loaded.record.bitCount, 2);
    ScratchFolder scratch;
    EXPECT_EQ(bmp_save_image(scratch.file("two-bit.bmp"), loaded.record, SAVESTR {}), kCommandNotSupported);
    EXPECT_FALSE(std::filesystem::exists(scratch.file("two-bit.bmp")));
}

TEST(BmpSave, AFailedSaveLeavesTheOldFile)
{
    ScratchFolder scratch;
    const std::string target = scratch.file("kept.bmp");
    writeFile(target, "old content");
    INFOSTR empty;
    EXPECT_EQ(bmp_save_image(target, empty, SAVESTR {}), kBadImage);
    EXPECT_EQ(readFile(target), "old content");
    Loaded loaded = loadFixture(bmp_load_image, "bmp-4.bmp");
    EXPECT_EQ(bmp_save_image(scratch.file("missing-folder/x.bmp"), loaded.record, SAVESTR {}), kFileReadWriteFailed);
}

// A caller that fills a 16-bit record from a plain 16-bit bitmap has no masks to give, or gives the 8-8-8
// defaults: the pixels are 5-5-5 all the same.
TEST(BmpSave, SixteenBitsWithoutUsableMasksAreTakenAsFiveFiveFive)
{
    ZELICON_REQUIRE_TOOL("bmptopnm");
    Loaded loaded = loadFixture(bmp_load_image, "bmp-24.bmp");
    ASSERT_EQ(loaded.code, kOk);
    ASSERT_TRUE(convertBody(loaded.record, 16));
    const Picture expected = pictureOf(loaded.record);
    ScratchFolder scratch;
    for (std::uint32_t red : {0u, kStandardRedMask}) {
        SCOPED_TRACE(red);
        INFOSTR record = loaded.record;
        record.redMask = red;
        record.greenMask = red ? kStandardGreenMask : 0;
        record.blueMask = red ? kStandardBlueMask : 0;
        EXPECT_EQ(comparePictures(expected, pictureOf(record)), "");
        ASSERT_EQ(bmp_save_image(scratch.file("16.bmp"), record, SAVESTR {}), kOk);
        EXPECT_EQ(comparePictures(expected, netpbmReading("bmptopnm", scratch.file("16.bmp")), 4), "");
    }
}

// ImageMagick's 5-6-5 file holds all 64 levels of a six-bit green. We load what PIL reads, before and after
// normalisation, which must not narrow the green to five bits (PIL widens channels by rounding down, we by
// repeating their bits: at most 1 apart).
TEST(BmpLoad, FiveSixFiveKeepsEveryGreenLevelAsPilReadsIt)
{
    ZELICON_REQUIRE_PIL();
    Loaded loaded = loadFixture(bmp_load_image, "bmp-565-ramp.bmp");
    ASSERT_EQ(loaded.code, kOk);
    ASSERT_EQ(loaded.record.bitCount, 16);
    const Picture pil = pilReading(imageFixture("bmp-565-ramp.bmp"));
    EXPECT_EQ(comparePictures(pil, pictureOf(loaded.record), 1), "");
    ASSERT_TRUE(normaliseBody(loaded.record));
    EXPECT_EQ(loaded.record.bitCount, 24);
    EXPECT_EQ(comparePictures(pil, pictureOf(loaded.record), 1), "");
}
