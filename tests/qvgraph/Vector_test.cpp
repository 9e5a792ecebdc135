// Photo CD and Windows metafiles through GraphicsMagick, enhanced metafiles through libemf2svg and Qt Svg:
// the size each is drawn at and its colours.
#include "Fixtures.h"
#include "qvgraph/Codecs.h"

using namespace zelicon::test;
using namespace qvgraph;

// PhotoYCC keeps colours only roughly: ImageMagick's reader does not give back what its writer was
// given, and GraphicsMagick's reader differs from it by up to 43 per channel on saturated green. The
// reference is ImageMagick's reading at the centre of each flat block; the tolerance covers the two
// readers' colour models, not a shifted or swapped picture.
TEST(PcdLoad, BaseImageIs768By512WithTheBlocksInPlace)
{
    ZELICON_REQUIRE_TOOL("gzip");
    const ToolResult unpacked = runTool("gzip", {"-dc", imageFixture("pcd-blocks.pcd.gz")});
    ASSERT_EQ(unpacked.exitCode, 0);
    ScratchFolder scratch;
    writeFile(scratch.file("blocks.pcd"), unpacked.output);
    INFOSTR record;
    ASSERT_EQ(pcd_load_image(scratch.file("blocks.pcd"), record), kOk);
    EXPECT_EQ(std::make_tuple(record.width, record.height, record.bitCount), std::make_tuple(768, 512, 24));
    const Picture reference = readNetpbm(imageFixture("pcd-blocks.ref.ppm"));
    const Picture picture = pictureOf(record);
    Picture centres = reference;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            centres.argb[std::size_t(y * 3 + x)] = picture.at(128 + 256 * x, 128 + 256 * y);
    EXPECT_EQ(comparePictures(reference, centres, 48), "");
}

namespace {

// Both metafile fixtures draw a 64 × 48 picture: the left half red, the right half blue.
void expectRedAndBlueHalves(const Picture &picture)
{
    for (int y = 2; y < 46; y += 4) {
        EXPECT_EQ(picture.at(4, y) & 0xFFFFFF, 0xFF0000u) << "left half, row " << y;
        EXPECT_EQ(picture.at(28, y) & 0xFFFFFF, 0xFF0000u) << "left half, row " << y;
        EXPECT_EQ(picture.at(36, y) & 0xFFFFFF, 0x0000FFu) << "right half, row " << y;
        EXPECT_EQ(picture.at(60, y) & 0xFFFFFF, 0x0000FFu) << "right half, row " << y;
    }
}

} // namespace

TEST(WmfLoad, PlaceableMetafileIsDrawnAt96DotsPerInch)
{
    Loaded loaded = loadFixture(wmf_load_image, "wmf-halves.wmf");
    ASSERT_EQ(loaded.code, kOk);
    const INFOSTR &r = loaded.record;
    // The frame is 64 x 48 units at 96 units per inch.
    EXPECT_EQ(std::make_tuple(r.width, r.height, r.bitCount), std::make_tuple(64, 48, 24));
    expectRedAndBlueHalves(pictureOf(r));
}

TEST(WmfLoad, HeadersAreCheckedBeforeTheLibrarySeesThem)
{
    std::string wmf = readFile(imageFixture("wmf-halves.wmf"));
    struct Case {
        const char *fault;
        std::vector<std::pair<std::size_t, std::string>> patches;  // offset, new bytes
        int expected;
    };
    const Case cases[] = {
        {"no metafile header after the placeable one", {{22, std::string("\5\0", 2)}}, kNotThisFormat},
        {"zero units per inch", {{14, std::string("\0\0", 2)}}, kBadImage},
        {"a frame of 30000 inches", {{10, std::string("\x30\x75", 2)}, {14, std::string("\1\0", 2)}}, kOutOfResources},
    };
    const std::uint64_t handedOver = magickBlobsDecoded();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        std::string bytes = wmf;
        for (const auto &[at, patch] : c.patches)
            bytes.replace(at, patch.size(), patch);
        INFOSTR record;
        EXPECT_EQ(decodeWmf(zelicon::asBytes(bytes), record), c.expected);
    }
    EXPECT_EQ(magickBlobsDecoded(), handedOver);
}

// A bitmap record whose bitmap GraphicsMagick cannot read (it claims 8 x 8 pixels of 24 bits and holds
// none) fails the load. GraphicsMagick's reader loses the failure's texts on the way (49 to 60 bytes a
// record, its own leak: scripts/lsan-suppressions.txt sets it aside).
TEST(WmfLoad, BitmapRecordWhoseBitmapCannotBeReadFailsTheLoad)
{
    Loaded loaded = loadFixture(wmf_load_image, "wmf-bitmap-record.wmf");
    EXPECT_EQ(loaded.code, kBadImage);
    EXPECT_FALSE(loaded.record.hasPixels());
}

TEST(EmfLoad, FrameGivesTheSizeAt96DotsPerInch)
{
    Loaded loaded = loadFixture(emf_load_image, "emf-halves.emf");
    ASSERT_EQ(loaded.code, kOk);
    const INFOSTR &r = loaded.record;
    EXPECT_EQ(std::make_tuple(r.width, r.height, r.bitCount), std::make_tuple(64, 48, 24));
    expectRedAndBlueHalves(pictureOf(r));
}

TEST(EmfLoad, BrokenHeadersAreRefused)
{
    const std::string emf = readFile(imageFixture("emf-halves.emf"));
    const BrokenFile cases[] = {
        {"not a header record", patchedFixture("emf-halves.emf", 0, std::string("\2\0\0\0", 4)), kNotThisFormat},
        {"no signature", patchedFixture("emf-halves.emf", 40, "XEMF"), kNotThisFormat},
        {"header longer than the file", patchedFixture("emf-halves.emf", 4, std::string("\0\1\0\0", 4)), kBadImage},
        {"empty frame", patchedFixture("emf-halves.emf", 32, std::string("\0\0\0\0", 4)), kBadImage},
        {"a frame of 100 metres square", patchedFixture("emf-halves.emf", 32, std::string("\x80\x96\x98\0\x80\x96\x98\0", 8)),
         kOutOfResources},
        {"cut inside the header", emf.substr(0, 60), kBadImage},
    };
    for (const BrokenFile &c : cases) {
        SCOPED_TRACE(c.fault);
        INFOSTR record;
        EXPECT_EQ(decodeEmf(zelicon::asBytes(c.bytes), record), c.expected);
        EXPECT_FALSE(record.hasPixels());
    }
}

// libemf2svg's helper library exports functions named like libwmf's; linked into one scope, the metafile
// reader ended in the other library's wmf_free. Both readers must work in one process, in either order.
TEST(EmfLoad, EnhancedAndWindowsMetafilesLoadInOneProcess)
{
    for (const char *file : {"wmf-halves.wmf", "emf-halves.emf", "wmf-halves.wmf", "emf-halves.emf"}) {
        SCOPED_TRACE(file);
        const bool enhanced = std::string(file).ends_with(".emf");
        Loaded loaded = loadFixture(enhanced ? emf_load_image : wmf_load_image, file);
        ASSERT_EQ(loaded.code, kOk);
        EXPECT_EQ(pictureOf(loaded.record).at(36, 20) & 0xFFFFFF, 0x0000FFu);
    }
}
