// PNG files: netpbm's files read at their exact depth; every save depth read back by netpbm.
#include "Fixtures.h"
#include "qvgraph/Codecs.h"
#include "qvgraph/Pixels.h"

#include <filesystem>

using namespace zelicon::test;
using namespace qvgraph;

TEST(PngLoad, FilesKeepTheirExactDepthAndMatchTheirReferences)
{
    struct Case {
        const char *file;
        const char *reference;
        int bitCount;
        int normalisedBitCount;
    };
    const Case cases[] = {
        {"png-grey1.png", "ref-bw.pbm", 1, 1},
        {"png-grey2.png", "ref-grey4.pgm", 2, 4},
        {"png-grey8.png", "ref-grey.pgm", 8, 8},
        {"png-pal4.png", "ref16.ppm", 4, 4},
        {"png-interlaced.png", "ref16.ppm", 4, 4},
        {"png-pal8.png", "ref256.ppm", 8, 8},
        {"png-rgb.png", "ref-rgb.ppm", 24, 24},
        {"png-rgb16.png", "ref-rgb.ppm", 24, 24},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        Loaded loaded = loadFixture(png_load_image, c.file);
        ASSERT_EQ(loaded.code, kOk);
        EXPECT_EQ(loaded.record.bitCount, c.bitCount);
        EXPECT_EQ(loaded.record.transparentColour, kNoTransparentColour);
        const Picture reference = readNetpbm(imageFixture(c.reference));
        EXPECT_EQ(comparePictures(reference, pictureOf(loaded.record)), "");
        ASSERT_TRUE(normaliseBody(loaded.record));
        EXPECT_EQ(loaded.record.bitCount, c.normalisedBitCount);
        EXPECT_EQ(comparePictures(reference, pictureOf(loaded.record)), "");
    }
}

TEST(PngLoad, TransparencyBecomesAColourOrAnAlphaChannel)
{
    Loaded palette = loadFixture(png_load_image, "png-pal-trns.png");
    ASSERT_EQ(palette.code, kOk);
    EXPECT_EQ(palette.record.bitCount, 4);
    EXPECT_EQ(palette.record.transparentColour, 0x808000);  // the colour itself, not its palette index

    Loaded rgb = loadFixture(png_load_image, "png-rgb-trns.png");
    ASSERT_EQ(rgb.code, kOk);
    EXPECT_EQ(rgb.record.bitCount, 24);
    EXPECT_EQ(rgb.record.transparentColour, 0x001137);

    Loaded alpha = loadFixture(png_load_image, "png-alpha.png");
    ASSERT_EQ(alpha.code, kOk);
    EXPECT_EQ(alpha.record.bitCount, 32);
    EXPECT_EQ(alpha.record.alphaMask, kStandardAlphaMask);
    const Picture expected = withMask(readNetpbm(imageFixture("ref16.ppm")), readNetpbm(imageFixture("mask16.pgm")));
    EXPECT_EQ(comparePictures(expected, pictureOf(alpha.record), 0, true), "");
}

TEST(PngSave, EveryDepthIsWrittenExactlyAndReadBackByNetpbm)
{
    ZELICON_REQUIRE_TOOL("pngtopam");
    ZELICON_REQUIRE_TOOL("file");
    struct Case {
        const char *source;
        int depth;
        const char *fileSays;
    };
    const Case cases[] = {
        {"bmp-1.bmp", 1, "1-bit colormap"},
        {"png-grey2.png", 2, "2-bit colormap"},
        {"bmp-4.bmp", 4, "4-bit colormap"},
        {"bmp-8.bmp", 8, "8-bit colormap"},
        {"bmp-24.bmp", 24, "8-bit/color RGB"},
    };
    ScratchFolder scratch;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.depth);
        Loaded loaded = c.source[0] == 'b' ? loadFixture(bmp_load_image, c.source) : loadFixture(png_load_image, c.source);
        ASSERT_EQ(loaded.code, kOk);
        ASSERT_EQ(loaded.record.bitCount, c.depth);
        const std::string out = scratch.file("saved-" + std::to_string(c.depth) + ".png");
        ASSERT_EQ(png_save_image(out, loaded.record, SAVESTR {}), kOk);
        EXPECT_NE(fileDescription(out).find(c.fileSays), std::string::npos) << fileDescription(out);
        EXPECT_EQ(comparePictures(pictureOf(loaded.record), netpbmReading("pngtopam", out)), "");
    }
}

// The transparent colour survives a save and a load as the same colour.
TEST(PngSave, TransparentColourComesBackAsTheSameColour)
{
    ScratchFolder scratch;
    for (const char *file : {"png-pal-trns.png", "png-rgb-trns.png"}) {
        SCOPED_TRACE(file);
        Loaded loaded = loadFixture(png_load_image, file);
        ASSERT_EQ(loaded.code, kOk);
        const std::string out = scratch.file("again.png");
        ASSERT_EQ(png_save_image(out, loaded.record, SAVESTR {}), kOk);
        INFOSTR again;
        ASSERT_EQ(png_load_image(out, again), kOk);
        EXPECT_EQ(again.transparentColour, loaded.record.transparentColour);
        EXPECT_EQ(again.bitCount, loaded.record.bitCount);
        EXPECT_EQ(comparePictures(pictureOf(loaded.record), pictureOf(again)), "");
    }
}

TEST(PngSave, DepthsOutsideItsSetAreRefused)
{
    Loaded loaded = loadFixture(png_load_image, "png-alpha.png");
    ASSERT_EQ(loaded.record.bitCount, 32);
    ScratchFolder scratch;
    EXPECT_EQ(png_save_image(scratch.file("alpha.png"), loaded.record, SAVESTR {}), kCommandNotSupported);
    EXPECT_FALSE(std::filesystem::exists(scratch.file("alpha.png")));
}

// A palette index would not survive a change of palette, and a colour that opaque entries share would
// hide them too: the transparent entry gets a colour of its own.
TEST(PngLoad, TransparentEntrySharingItsColourGetsAColourOfItsOwn)
{
    Loaded loaded = loadFixture(png_load_image, "png-shared-transparent.png");
    ASSERT_EQ(loaded.code, kOk);
    ASSERT_EQ(loaded.record.bitCount, 1);
    ASSERT_NE(loaded.record.transparentColour, kNoTransparentColour);
    EXPECT_NE(loaded.record.transparentColour, 0);
    const Picture picture = pictureOf(loaded.record);
    EXPECT_EQ(picture.at(0, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(picture.at(1, 0) & 0xFFFFFF, std::uint32_t(loaded.record.transparentColour));
}

// libpng's complaints about a damaged file end the load with the library's code; none reaches the terminal.
TEST(PngLoad, DamagedFilesFailWithoutPrinting)
{
    const std::string good = readFile(imageFixture("png-rgb.png"));
    const BrokenFile cases[] = {
        {"image data cut short", good.substr(0, good.size() * 2 / 3), kBadImage},
        {"header CRC that does not match", patchedFixture("png-rgb.png", 29, "\x5A"), kBadImage},
        {"chunk type of control characters", patchedFixture("png-rgb.png", 37, "\x01"), kBadImage},
    };
    for (const BrokenFile &c : cases) {
        SCOPED_TRACE(c.fault);
        INFOSTR record;
        testing::internal::CaptureStderr();
        EXPECT_EQ(decodePng(zelicon::asBytes(c.bytes), record), c.expected);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

// A side may be anything within the pixel cap: a strip of 30000 x 100 (3 million pixels) was refused as
// "Out of system resource." by a limit of 16384 a side. Its bands of 1000 columns, each a shade darker,
// come out where netpbm reads them, past column 16384 too.
TEST(PngLoad, StripWiderThan16384PixelsLoads)
{
    Loaded loaded = loadFixture(png_load_image, "png-strip-30000x100.png");
    ASSERT_EQ(loaded.code, kOk);
    EXPECT_EQ(std::make_tuple(loaded.record.width, loaded.record.height, loaded.record.bitCount), std::make_tuple(30000, 100, 8));
    ZELICON_REQUIRE_TOOL("pngtopnm");
    EXPECT_EQ(comparePictures(netpbmReading("pngtopnm", imageFixture("png-strip-30000x100.png")), pictureOf(loaded.record)), "");
}
