// The formats read through GraphicsMagick (and written by it or by our own writers): netpbm's and jbigkit's
// files decode to their reference pixels; every saved depth is read back by netpbm.
#include "Fixtures.h"
#include "qvgraph/Codecs.h"
#include "qvgraph/Pixels.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <regex>

using namespace zelicon::test;
using namespace qvgraph;

// Each file is compared with its reference twice, before and after normalisation: the depth may
// change between the two, but the colours may not.
TEST(MagickLoad, FilesOfIndependentWritersMatchTheirReferences)
{
    struct Case {
        const char *file;
        LoadFunction load;
        const char *reference;
        int bitCount;            // as loaded: palettes as many bits as their colours need
        int normalisedBitCount;  // after the caller's normalisation
    };
    // Where the two depths differ, a palette of six colours is behind it: two bits hold only 4
    // entries, three hold 8, and normalisation then widens 3 bits to 4.
    const Case cases[] = {
        {"sgi-grey.bw", bw_load_image, "ref-grey.pgm", 8, 8},
        {"sgi-rgb.rgb", sgi_load_image, "ref-rgb.ppm", 24, 24},
        {"sgi-rle.sgi", sgi_load_image, "ref16.ppm", 24, 24},
        {"sgi-alpha.rgba", sgi_load_image, "ref16.ppm", 32, 32},  // colours here, alpha below
        {"jbig-bw.jbg", jbig_load_image, "ref-bw.pbm", 1, 1},
        {"pict-8.pct", pct_load_image, "ref256.ppm", 24, 24},
        {"pict-24.pct", pct_load_image, "ref-rgb.ppm", 24, 24},
        {"ras-1.ras", ras_load_image, "ref-bw.pbm", 1, 1},
        {"ras-rle8.ras", ras_load_image, "ref256.ppm", 8, 8},
        {"ras-24.ras", ras_load_image, "ref-rgb.ppm", 24, 24},
        {"xbm-bw.xbm", xbm_load_image, "ref-bw.pbm", 1, 1},
        {"xpm-x11-names.xpm", xpm_load_image, "ref16.ppm", 3, 4},
        {"pcx-1.pcx", pcx_load_image, "ref-bw.pbm", 1, 1},
        {"pcx-4-planes.pcx", pcx_load_image, "ref16.ppm", 4, 4},
        {"pcx-4-packed.pcx", pcx_load_image, "ref16.ppm", 4, 4},
        {"pcx-8.pcx", pcx_load_image, "ref256.ppm", 8, 8},
        {"pcx-24.pcx", pcx_load_image, "ref-rgb.ppm", 24, 24},
        {"tga-mapped.tga", tga_load_image, "ref16.ppm", 3, 4},
        {"tga-grey-rle.tga", tga_load_image, "ref-grey.pgm", 8, 8},
        {"tga-rgb.tga", tga_load_image, "ref-rgb.ppm", 24, 24},
        {"tga-rgb-rle.tga", tga_load_image, "ref-rgb.ppm", 24, 24},
        {"tga-topdown.tga", tga_load_image, "ref-rgb.ppm", 24, 24},
        {"rle-rgb.rle", rle_load_image, "ref-rgb.ppm", 24, 24},
        {"pix-24.pix", pix_load_image, "ref16.ppm", 24, 24},
        {"pix-grey.matte", pix_load_image, "ref-grey.pgm", 8, 8},
        {"rla-24.rla", rla_load_image, "ref-rgb.ppm", 24, 24},
        {"rle-grey.rle", rle_load_image, "ref-grey.pgm", 8, 8},
        {"ref-bw.pbm", pnm_load_image, "ref-bw.pbm", 1, 1},
        {"ref-grey4.pgm", pnm_load_image, "ref-grey4.pgm", 8, 8},
        {"ref-rgb.ppm", pnm_load_image, "ref-rgb.ppm", 24, 24},
        {"pnm-raw.pbm", pnm_load_image, "ref-bw.pbm", 1, 1},
        {"pnm-raw.pgm", pnm_load_image, "ref-grey.pgm", 8, 8},
        {"pnm-raw.ppm", pnm_load_image, "ref16.ppm", 24, 24},
        {"ref16.ppm", pnm_load_image, "ref16.ppm", 24, 24},  // six colours: still a pixmap
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        Loaded loaded = loadFixture(c.load, c.file);
        ASSERT_EQ(loaded.code, kOk);
        EXPECT_EQ(loaded.record.bitCount, c.bitCount);
        EXPECT_EQ(loaded.record.imageCount, 1);
        const Picture reference = readNetpbm(imageFixture(c.reference));
        EXPECT_EQ(comparePictures(reference, pictureOf(loaded.record)), "");
        // Changes the record in place, so the checks of the loaded depth and pixels have to come
        // before it.
        ASSERT_TRUE(normaliseBody(loaded.record));
        EXPECT_EQ(loaded.record.bitCount, c.normalisedBitCount);
        EXPECT_EQ(comparePictures(reference, pictureOf(loaded.record)), "");
    }
}

TEST(MagickLoad, TransparencyIsKeptAsAlpha)
{
    // Both files show the same picture with the same transparency, so one expected picture serves
    // them; the final true in the comparison includes alpha.
    const Picture expected = withMask(readNetpbm(imageFixture("ref16.ppm")), readNetpbm(imageFixture("mask16.pgm")));
    struct Case {
        const char *file;
        LoadFunction load;
    };
    for (const Case &c : {Case {"sgi-alpha.rgba", sgi_load_image}, Case {"xpm-none.xpm", xpm_load_image}}) {
        SCOPED_TRACE(c.file);
        Loaded loaded = loadFixture(c.load, c.file);
        ASSERT_EQ(loaded.code, kOk);
        EXPECT_EQ(loaded.record.bitCount, 32);
        EXPECT_EQ(comparePictures(expected, pictureOf(loaded.record), 0, true), "");
    }
}

// One grey channel loads as 8-bit grey whatever its sample size, as netpbm and PIL read it (GraphicsMagick
// alone puts a 16-bit grey into the red channel).
TEST(MagickLoad, OneChannelSgiFilesOfEitherSampleSizeAreGrey)
{
    ZELICON_REQUIRE_TOOL("sgitopnm");
    ZELICON_REQUIRE_PIL();
    for (const char *file : {"sgi-grey.bw", "sgi-grey16.sgi"}) {
        SCOPED_TRACE(file);
        Loaded loaded = loadFixture(sgi_load_image, file);
        ASSERT_EQ(loaded.code, kOk);
        EXPECT_EQ(loaded.record.bitCount, 8);
        // Eight bits alone could also be a colour palette, so the palette itself is checked as
        // well.
        EXPECT_TRUE(isGreyPalette(loaded.record));
        const Picture ours = pictureOf(loaded.record);
        EXPECT_EQ(comparePictures(netpbmReading("sgitopnm", imageFixture(file)), ours), "");
        EXPECT_EQ(comparePictures(pilReading(imageFixture(file)), ours), "");
    }
}

// Pixmaps are X11 files: "Green" is 0,255,0 there, where the web's table (GraphicsMagick's) says 0,128,0.
TEST(MagickLoad, PixmapColourNamesMeanTheirX11Colours)
{
    // The header line means 5 wide, 1 high, 5 colours and 1 character per pixel. The single row
    // uses each key once, in order, so pixel x shows colour x. Names in capitals and in small
    // letters are mixed on purpose of the lookup.
    const std::string xpm = "/* XPM */\nstatic char *x[] = {\n\"5 1 5 1\",\n\"a c Green\",\n\"b c gray\",\n"
                            "\"c c Maroon\",\n\"d c purple\",\n\"e c #102030\",\n\"abcde\"};\n";
    INFOSTR record;
    ASSERT_EQ(decodeXpm(zelicon::asBytes(xpm), record), kOk);
    const Picture picture = pictureOf(record);
    const std::uint32_t expected[] = {0x00FF00, 0xBEBEBE, 0xB03060, 0xA020F0, 0x102030};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(picture.at(x, 0) & 0xFFFFFF, expected[x]) << "pixel " << x;
}

namespace {

// OpenImageIO's reading of an RLA file, its colours divided by the matte when it has one.
Picture oiioReading(const std::string &file, bool matte, const ScratchFolder &scratch)
{
    // PPM has no alpha, so colours and matte are written to two files and joined by withMask.
    // Later calls with the same scratch folder overwrite both, which works because they are read
    // before returning.
    const std::string colours = scratch.file("oiio.ppm"), alpha = scratch.file("oiio.pgm");
    const ToolResult rgb = runTool("oiiotool", {file, "--unpremult", "--ch", "R,G,B", "-d", "uint8", "-o", colours});
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // a Picture cannot do.
    EXPECT_EQ(rgb.exitCode, 0) << rgb.errors;
    if (!matte)
        return readNetpbm(colours);
    const ToolResult a = runTool("oiiotool", {file, "--ch", "A", "-d", "uint8", "-o", alpha});
    EXPECT_EQ(a.exitCode, 0) << a.errors;
    return withMask(readNetpbm(colours), readNetpbm(alpha));
}

} // namespace

// OpenImageIO stores the colours under a matte multiplied by it: they load divided back, as oiiotool reads
// them, where the matte is neither 0 nor full (the fixture has both and many levels between). A file
// without a matte loads as it stands.
TEST(RlaLoad, ColoursUnderAMatteAreDividedBackAsOpenImageIoReadsThem)
{
    ZELICON_REQUIRE_TOOL("oiiotool");
    struct Case {
        const char *file;
        bool matte;
        int bitCount;
    };
    ScratchFolder scratch;
    for (const Case &c : {Case {"rla-matte.rla", true, 32}, Case {"rla-24.rla", false, 24}}) {
        SCOPED_TRACE(c.file);
        Loaded loaded = loadFixture(rla_load_image, c.file);
        ASSERT_EQ(loaded.code, kOk);
        EXPECT_EQ(loaded.record.bitCount, c.bitCount);
        const Picture oiio = oiioReading(imageFixture(c.file), c.matte, scratch);
        // Alpha is compared only for the file with a matte; for the other, oiioReading returns the
        // colours alone.
        EXPECT_EQ(comparePictures(oiio, pictureOf(loaded.record), 0, c.matte), "");
    }
}

namespace {

// Any extension other than bmp or png goes to the PNM loader. That includes a name without a dot:
// npos + 1 wraps to 0, so the whole name is taken as the extension.
Loaded loadSource(const std::string &name)
{
    const std::string extension = name.substr(name.rfind('.') + 1);
    if (extension == "bmp")
        return loadFixture(bmp_load_image, name);
    if (extension == "png")
        return loadFixture(png_load_image, name);
    return loadFixture(pnm_load_image, name);
}

} // namespace

TEST(MagickSave, EveryDepthOfEachSetIsReadBackExactlyByNetpbm)
{
    struct Case {
        SaveFunction save;
        const char *source;
        int depth;
        const char *tool;
        const char *fileName;
        int tolerance = 0;  // netpbm widens five-bit channels by rounding, we by repeating their bits
    };
    // The 16-bit row is the one that needs a tolerance. A five-bit 3 becomes 25 when 3 x 255 / 31
    // = 24.7 is rounded, but 24 when its bits are repeated.
    const Case cases[] = {
        {pcx_save_image, "bmp-1.bmp", 1, "pcxtoppm", "a.pcx"},
        {pcx_save_image, "bmp-4.bmp", 4, "pcxtoppm", "a.pcx"},
        {pcx_save_image, "bmp-8.bmp", 8, "pcxtoppm", "a.pcx"},
        {pcx_save_image, "png-rgb.png", 24, "pcxtoppm", "a.pcx"},
        {tga_save_image, "bmp-8.bmp", 8, "tgatoppm", "a.tga"},
        {tga_save_image, "bmp-555.bmp", 16, "tgatoppm", "a.tga", 1},
        {tga_save_image, "png-rgb.png", 24, "tgatoppm", "a.tga"},
        {tga_save_image, "bmp-32-alpha.bmp", 32, "tgatoppm", "a.tga"},
        {ras_save_image, "png-rgb.png", 24, "rasttopnm", "a.ras"},
        {rle_save_image, "bmp-8.bmp", 8, "rletopnm", "a.rle"},
        {rle_save_image, "png-rgb.png", 24, "rletopnm", "a.rle"},
        {sgi_save_image, "png-rgb.png", 24, "sgitopnm", "a.sgi"},
        {xbm_save_image, "bmp-1.bmp", 1, "xbmtopbm", "a.xbm"},
        {xpm_save_image, "bmp-1.bmp", 1, "xpmtoppm", "a.xpm"},
        {xpm_save_image, "bmp-4.bmp", 4, "xpmtoppm", "a.xpm"},
        {xpm_save_image, "bmp-8.bmp", 8, "xpmtoppm", "a.xpm"},
    };
    ScratchFolder scratch;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.source);
        ZELICON_REQUIRE_TOOL(c.tool);
        Loaded loaded = loadSource(c.source);
        ASSERT_EQ(loaded.code, kOk);
        // The savers get the record just as it was loaded, so the source must already have the
        // depth its row is meant to test.
        ASSERT_EQ(loaded.record.bitCount, c.depth);
        const std::string out = scratch.file(c.fileName);
        ASSERT_EQ(c.save(out, loaded.record, SAVESTR {}), kOk);
        EXPECT_EQ(comparePictures(pictureOf(loaded.record), netpbmReading(c.tool, out), c.tolerance), "");
        // Our reader sees the same pixels again.
        INFOSTR again;
        // Finds the loader that belongs to the row's saver. XPM is what remains at the end of the
        // chain, so a new saver needs a branch of its own or its file would be read as a pixmap.
        const LoadFunction load = c.save == pcx_save_image   ? pcx_load_image
                                  : c.save == tga_save_image ? tga_load_image
                                  : c.save == ras_save_image ? ras_load_image
                                  : c.save == sgi_save_image ? sgi_load_image
                                  : c.save == rle_save_image ? rle_load_image
                                  : c.save == xbm_save_image ? xbm_load_image
                                                             : xpm_load_image;
        ASSERT_EQ(load(out, again), kOk);
        // No tolerance here, even for the 16-bit row: our loader has to give back the very pixels
        // that were saved.
        EXPECT_EQ(comparePictures(pictureOf(loaded.record), pictureOf(again)), "");
    }
}

TEST(PnmSave, EachIndexTakesItsOwnPaletteColour)
{
    // A black-and-white palette may hold one colour twice: index 1 of {white, white} is white too.
    Loaded loaded = loadSource("bmp-1.bmp");
    ASSERT_EQ(loaded.code, kOk);
    INFOSTR &record = loaded.record;
    record.palette[0] = record.palette[1] = 0xFFFFFF;
    ScratchFolder scratch;
    // Option 0 writes text, which is what lets the search below look for the digit 1.
    ASSERT_EQ(pnm_save_image(scratch.file("white.pbm"), record, SAVESTR {0, {}}), kOk);
    const std::string text = readFile(scratch.file("white.pbm"));
    // The search starts after the second line break, because the magic "P1" and the size line may
    // contain a 1 themselves.
    EXPECT_EQ(text.find('1', text.find('\n', text.find('\n') + 1)), std::string::npos) << text.substr(0, 80);
}

TEST(PnmSave, TheOptionPicksTextOrBinaryAndThePixelsPickTheKind)
{
    ZELICON_REQUIRE_TOOL("pamtopnm");
    struct Case {
        const char *source;
        int depth;
        int option;          // 0 text, 1 binary
        const char *magic;
    };
    // Depth and palette choose the kind, and the option chooses between its text and binary form,
    // so P1 and P4 are the same picture. The empty magic marks the row whose save must be refused.
    const Case cases[] = {
        {"bmp-1.bmp", 1, 0, "P1"},    {"bmp-1.bmp", 1, 1, "P4"},    // black and white
        {"png-grey8.png", 8, 0, "P2"}, {"png-grey8.png", 8, 1, "P5"}, // grey palette
        {"bmp-8.bmp", 8, 0, "P3"},    {"bmp-8.bmp", 8, 1, "P6"},    // colour palette
        {"png-rgb.png", 24, 0, "P3"}, {"png-rgb.png", 24, 1, "P6"},
        {"png-pal4.png", 4, 1, ""},  // not a depth of the set
    };
    ScratchFolder scratch;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.source) + " option " + std::to_string(c.option));
        Loaded loaded = loadSource(c.source);
        ASSERT_EQ(loaded.code, kOk);
        ASSERT_EQ(loaded.record.bitCount, c.depth);
        const std::string out = scratch.file("a.pnm");
        // All rows share one file name. Removing the last row's file first makes the later check
        // for existence speak about this save alone; removing a missing file is no error.
        std::filesystem::remove(out);
        if (c.magic[0] == 0) {
            EXPECT_EQ(pnm_save_image(out, loaded.record, SAVESTR {c.option, {}}), kCommandNotSupported);
            EXPECT_FALSE(std::filesystem::exists(out));
            continue;
        }
        ASSERT_EQ(pnm_save_image(out, loaded.record, SAVESTR {c.option, {}}), kOk);
        EXPECT_EQ(readFile(out).substr(0, 2), c.magic);
        EXPECT_EQ(comparePictures(pictureOf(loaded.record), netpbmReading("pamtopnm", out)), "");
    }
}

// PBM's and XBM's 1 is black whichever palette entry is black: both palette orders come out as drawn.
TEST(BlackAndWhiteSave, BlackIsOneWhicheverEntryHoldsIt)
{
    ZELICON_REQUIRE_TOOL("xbmtopbm");
    Loaded loaded = loadSource("bmp-1.bmp");
    ASSERT_EQ(loaded.code, kOk);
    // The same picture stored the other way round: with the palette entries exchanged and each bit
    // inverted, a pixel's index changes but its colour does not. A saver that wrote indices
    // straight through would get one of the two wrong.
    INFOSTR swapped = loaded.record;
    std::swap(swapped.palette[0], swapped.palette[1]);
    // The ~ works on an int, so the cast cuts the result back to one byte: 0x0F becomes 0xF0.
    for (std::size_t i = 0; i < swapped.pixels.size(); ++i)
        swapped.pixels[i] = std::uint8_t(~swapped.pixels[i]);
    const Picture reference = readNetpbm(imageFixture("ref-bw.pbm"));
    ScratchFolder scratch;
    // Goes over pointers, so the records are not copied and the address can tell which one is
    // being tested.
    for (const INFOSTR *record : {&loaded.record, &swapped}) {
        SCOPED_TRACE(record == &swapped ? "white first" : "as loaded");
        for (const int option : {0, 1}) {
            ASSERT_EQ(pnm_save_image(scratch.file("a.pbm"), *record, SAVESTR {option, {}}), kOk);
            EXPECT_EQ(comparePictures(reference, readNetpbm(scratch.file("a.pbm"))), "");
        }
        ASSERT_EQ(xbm_save_image(scratch.file("a.xbm"), *record, SAVESTR {}), kOk);
        EXPECT_EQ(comparePictures(reference, netpbmReading("xbmtopbm", scratch.file("a.xbm"))), "");
    }
}

// A one-bit PCX keeps the two colours of its header's table, as netpbm reads it.
TEST(PcxSave, OneBitInColoursComesBackInThoseColours)
{
    ZELICON_REQUIRE_TOOL("pcxtoppm");
    Loaded loaded = loadSource("bmp-1.bmp");
    ASSERT_EQ(loaded.code, kOk);
    ScratchFolder scratch;
    // Red and blue show that the colours survive and are not reduced to black and white; white
    // before black shows that the order of the entries does too. The trace prints the first colour
    // in decimal, 16711680 or 16777215.
    for (const auto &[first, second] : {std::pair {0xFF0000u, 0x0000FFu}, std::pair {0xFFFFFFu, 0x000000u}}) {
        SCOPED_TRACE(first);
        // A fresh copy for each pass, so the palette change stays out of the loaded record and the
        // next pass.
        INFOSTR record = loaded.record;
        record.palette[0] = first;
        record.palette[1] = second;
        ASSERT_EQ(pcx_save_image(scratch.file("a.pcx"), record, SAVESTR {}), kOk);
        // Netpbm's reading comes before our own: if our saver and loader shared a mistake, a round
        // trip alone would hide it.
        EXPECT_EQ(comparePictures(pictureOf(record), netpbmReading("pcxtoppm", scratch.file("a.pcx"))), "");
        INFOSTR again;
        ASSERT_EQ(pcx_load_image(scratch.file("a.pcx"), again), kOk);
        EXPECT_EQ(again.bitCount, 1);
        EXPECT_EQ(comparePictures(pictureOf(record), pictureOf(again)), "");
    }
}

// netpbm drops the alpha of a Targa file: our reader checks that 32 bits keep it.
TEST(TgaSave, ThirtyTwoBitsKeepTheirAlpha)
{
    Loaded loaded = loadSource("bmp-32-alpha.bmp");
    ASSERT_EQ(loaded.code, kOk);
    ASSERT_EQ(loaded.record.bitCount, 32);
    ScratchFolder scratch;
    ASSERT_EQ(tga_save_image(scratch.file("a.tga"), loaded.record, SAVESTR {}), kOk);
    INFOSTR again;
    ASSERT_EQ(tga_load_image(scratch.file("a.tga"), again), kOk);
    EXPECT_EQ(again.bitCount, 32);
    // Built from the reference files and not from the loaded record, so alpha already lost when
    // the BMP was loaded would show here too.
    const Picture expected = withMask(readNetpbm(imageFixture("ref16.ppm")), readNetpbm(imageFixture("mask16.pgm")));
    EXPECT_EQ(comparePictures(expected, pictureOf(again), 0, true), "");
}

// No installed tool reads PIX: our readers, checked above on hand-built files, read the saves back (RLA
// saves are read by OpenImageIO as well, below).
TEST(OwnSave, PixAndRlaAreReadBackExactly)
{
    struct Case {
        SaveFunction save;
        LoadFunction load;
        const char *source;
    };
    const Case cases[] = {
        {pix_save_image, pix_load_image, "png-rgb.png"}, {pix_save_image, pix_load_image, "bmp-24.bmp"},
        {rla_save_image, rla_load_image, "png-rgb.png"}, {rla_save_image, rla_load_image, "bmp-24.bmp"},
    };
    ScratchFolder scratch;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        Loaded loaded = loadSource(c.source);
        ASSERT_EQ(loaded.code, kOk);
        // One name without a format's extension serves both formats, each save replacing the last;
        // the row says which loader reads it.
        ASSERT_EQ(c.save(scratch.file("a.out"), loaded.record, SAVESTR {}), kOk);
        INFOSTR again;
        ASSERT_EQ(c.load(scratch.file("a.out"), again), kOk);
        EXPECT_EQ(again.bitCount, 24);
        EXPECT_EQ(comparePictures(pictureOf(loaded.record), pictureOf(again)), "");
    }
    // The PIX writer codes runs as the format's own files do: ref16's fixture, byte for byte.
    Loaded ref16 = loadFixture(pnm_load_image, "ref16.ppm");
    ASSERT_EQ(pix_save_image(scratch.file("ref16.pix"), ref16.record, SAVESTR {}), kOk);
    // A round trip would also accept runs split differently, so this compares the bytes with the
    // fixture's.
    EXPECT_EQ(readFile(scratch.file("ref16.pix")), readFile(imageFixture("pix-24.pix")));
}

// A second opinion on the RLA writer: a layout error that our saver and loader agreed on would
// pass the round trip above but not this one. The sources have no matte, hence the false.
TEST(RlaSave, OpenImageIoReadsOurFilesAsWeDo)
{
    ZELICON_REQUIRE_TOOL("oiiotool");
    ScratchFolder scratch;
    for (const char *source : {"png-rgb.png", "bmp-24.bmp"}) {
        SCOPED_TRACE(source);
        Loaded loaded = loadSource(source);
        ASSERT_EQ(loaded.code, kOk);
        ASSERT_EQ(rla_save_image(scratch.file("a.rla"), loaded.record, SAVESTR {}), kOk);
        EXPECT_EQ(comparePictures(pictureOf(loaded.record), oiioReading(scratch.file("a.rla"), false, scratch)), "");
    }
}

// Readers map colour names by tables of their own ("green", "navy", "gray", "maroon" and "purple" differ
// between X11, the web, GraphicsMagick and netpbm): our pixmaps name no colour, so PIL, netpbm, ImageMagick
// and our reader all see the palette we wrote, and the transparent colour as None.
TEST(XpmSave, EveryReaderSeesTheColoursWeWrote)
{
    ZELICON_REQUIRE_PIL();
    ZELICON_REQUIRE_TOOL("xpmtoppm");
    ZELICON_REQUIRE_TOOL("convert");
    // Contains both readings of the disputed names, such as 00FF00 and 008000 for green or BEBEBE
    // and 808080 for gray, so a reader that went through names would show a wrong colour. The last
    // entry becomes the transparent one.
    const std::uint32_t palette[16] = {0x00FF00, 0x008000, 0x000080, 0x00008E, 0x808080, 0xBEBEBE, 0x800000, 0xB03060,
                                       0x800080, 0xA020F0, 0xC0C0C0, 0x00FFFF, 0xFFFFFF, 0x000000, 0x102030, 0x123456};
    INFOSTR record;
    // Eight by two at four bits gives 16 pixels, one for each palette entry.
    ASSERT_TRUE(record.allocate(8, 2, 4));
    record.paletteCount = 16;
    std::copy(std::begin(palette), std::end(palette), record.palette.begin());
    // Index i lands at column i % 8 and row i / 8: index 9 goes to (1, 1), and index 15, the
    // transparent one, to the last pixel.
    for (int i = 0; i < 16; ++i)
        setIndex(record, i % 8, i / 8, i);
    record.transparentColour = 0x123456;
    // The alpha of the last pixel is cleared by hand below, so the expected picture does not rest
    // on how pictureOf treats the transparent colour.
    Picture expected = pictureOf(record);
    expected.argb.back() &= 0xFFFFFF;  // the last pixel is the transparent one
    expected.hasAlpha = true;

    ScratchFolder scratch;
    const std::string out = scratch.file("a.xpm");
    ASSERT_EQ(xpm_save_image(out, record, SAVESTR {}), kOk);
    const std::string text = readFile(out);
    // Matches one colour line with a one-character key and either six hex digits or None. A line
    // with a colour name would not match, and the count would fall short of 16.
    const std::regex colourLine("\"(.) c (#[0-9A-F]{6}|None)\",");
    EXPECT_EQ(std::distance(std::sregex_iterator(text.begin(), text.end(), colourLine), std::sregex_iterator()), 16)
        << text;

    EXPECT_EQ(comparePictures(expected, pilReading(out), 0, true), "");
    EXPECT_EQ(comparePictures(expected, parseNetpbm(runTool("convert", {out, "pam:-"}).output), 0, true), "");
    // Colours only: this reading is compared without alpha, unlike the others.
    EXPECT_EQ(comparePictures(expected, netpbmReading("xpmtoppm", out)), "");
    INFOSTR again;
    ASSERT_EQ(xpm_load_image(out, again), kOk);
    EXPECT_EQ(comparePictures(expected, pictureOf(again), 0, true), "");
}

TEST(OwnLoad, BrokenPixRunsAreRefused)
{
    struct Case {
        const char *fault;
        std::vector<std::uint8_t> bytes;
        int expected;
    };
    // The first ten bytes are a header of big-endian numbers: width, height, four bytes zero in
    // these rows, and the bits per pixel. Then come runs of a count and a colour. A count of 3
    // overshoots a row of width 2, and a count of 0 would make no progress along it.
    const Case cases[] = {
        {"16 bits", {0, 2, 0, 1, 0, 0, 0, 0, 0, 16, 2, 1, 2, 3}, kNotThisFormat},
        {"run past the row", {0, 2, 0, 1, 0, 0, 0, 0, 0, 24, 3, 1, 2, 3}, kBadImage},
        {"zero run", {0, 2, 0, 1, 0, 0, 0, 0, 0, 24, 0, 1, 2, 3, 2, 1, 2, 3}, kBadImage},
        {"missing row", {0, 1, 0, 2, 0, 0, 0, 0, 0, 8, 1, 9}, kBadImage},
        {"huge", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 24, 1, 1, 2, 3}, kOutOfResources},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        INFOSTR record;
        EXPECT_EQ(decodePix(zelicon::asBytes(c.bytes), record), c.expected);
        EXPECT_FALSE(record.hasPixels());
    }
    // The same header as the broken rows, with one run of 2 that exactly fills the row, which
    // shows that the rows above fail for their stated fault.
    const std::vector<std::uint8_t> good = {0, 2, 0, 1, 0, 0, 0, 0, 0, 24, 2, 1, 2, 3};
    INFOSTR record;
    ASSERT_EQ(decodePix(zelicon::asBytes(good), record), kOk);
    // The bytes 1, 2, 3 are blue, green and red, hence 0x030201. Looking at the second pixel shows
    // that the run was repeated.
    EXPECT_EQ(pictureOf(record).at(1, 0) & 0xFFFFFF, 0x030201u);
}

TEST(SoftImagePic, HandBuiltFilesOfEveryCompressionDecode)
{
    struct Case {
        const char *file;
        const char *reference;
        const char *mask;  // alpha reference, or none
        int bitCount;
    };
    const Case cases[] = {
        {"pic-mixed.pic", "ref-rgb.ppm", nullptr, 24},
        {"pic-long-run.pic", "pic-long-run.ppm", nullptr, 24},
        {"pic-alpha.pic", "ref16.ppm", "mask16.pgm", 32},  // an uncompressed packet and a run-coded one
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        Loaded loaded = loadFixture(pics_load_image, c.file);
        ASSERT_EQ(loaded.code, kOk);
        EXPECT_EQ(loaded.record.bitCount, c.bitCount);
        Picture reference = readNetpbm(imageFixture(c.reference));
        // Without a mask the reference stays opaque, and the comparison below then leaves alpha
        // out.
        if (c.mask)
            reference = withMask(reference, readNetpbm(imageFixture(c.mask)));
        EXPECT_EQ(comparePictures(reference, pictureOf(loaded.record), 0, c.mask != nullptr), "");
    }
}

TEST(SoftImagePic, SavesCodeRunsAsTheHandBuiltFileAndReadBack)
{
    ScratchFolder scratch;
    Loaded rgb = loadFixture(pnm_load_image, "ref-rgb.ppm");
    ASSERT_EQ(pics_save_image(scratch.file("a.pic"), rgb.record, SAVESTR {}), kOk);
    // Byte for byte, because files that decode alike can still code their runs differently.
    EXPECT_EQ(readFile(scratch.file("a.pic")), readFile(imageFixture("pic-mixed.pic")));
    // A picture with a long run, which the first file does not stand in for, is held to its own
    // fixture in the same way.
    Loaded wide = loadFixture(pnm_load_image, "pic-long-run.ppm");
    ASSERT_EQ(pics_save_image(scratch.file("b.pic"), wide.record, SAVESTR {}), kOk);
    EXPECT_EQ(readFile(scratch.file("b.pic")), readFile(imageFixture("pic-long-run.pic")));
    for (const char *source : {"bmp-24.bmp", "png-rgb.png"}) {
        SCOPED_TRACE(source);
        Loaded loaded = loadSource(source);
        ASSERT_EQ(pics_save_image(scratch.file("c.pic"), loaded.record, SAVESTR {}), kOk);
        INFOSTR again;
        ASSERT_EQ(pics_load_image(scratch.file("c.pic"), again), kOk);
        EXPECT_EQ(comparePictures(pictureOf(loaded.record), pictureOf(again)), "");
    }
    Loaded palette = loadSource("bmp-8.bmp");
    // An 8-bit palette record is refused with a code and is not converted to 24 bits on the way.
    EXPECT_EQ(pics_save_image(scratch.file("d.pic"), palette.record, SAVESTR {}), kCommandNotSupported);
}

TEST(SoftImagePic, BrokenFilesAreRefused)
{
    const std::string good = readFile(imageFixture("pic-alpha.pic"));
    // The bytes from 105 describe the first packet: bits per channel, compression, then the
    // channels it holds. 0x0F sets only the low four bits, while red, green, blue and alpha are
    // the high four. Width and height are the big-endian pair at 92, so four FF bytes claim 65535
    // x 65535.
    const BrokenFile cases[] = {
        {"no PICT id", patchedFixture("pic-alpha.pic", 88, "X"), kNotThisFormat},
        {"16-bit channels", patchedFixture("pic-alpha.pic", 105, "\x10"), kFileTypeNotSupported},
        {"unknown compression", patchedFixture("pic-alpha.pic", 106, "\x03"), kFileTypeNotSupported},
        {"packet without channels", patchedFixture("pic-alpha.pic", 107, "\x0F"), kFileTypeNotSupported},
        {"cut in the pixels", good.substr(0, good.size() - 3), kBadImage},
        {"huge", patchedFixture("pic-alpha.pic", 92, "\xFF\xFF\xFF\xFF"), kOutOfResources},
    };
    for (const BrokenFile &c : cases) {
        SCOPED_TRACE(c.fault);
        INFOSTR record;
        const std::string &bytes = c.bytes;
        EXPECT_EQ(decodePic(zelicon::asBytes(bytes), record), c.expected);
        // Matters most for the file cut in its pixels, where decoding can already have begun
        // before the end is reached: no partly filled picture may remain.
        EXPECT_FALSE(record.hasPixels());
    }
}
