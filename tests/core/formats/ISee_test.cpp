/*
 * Checks TISeeBitmap, which picks a load or save function from a table of format rows by file
 * extension and turns loaded records into drawn bitmaps with frames, play order and delays. Some
 * tests read and write real fixture files. Others register a test row whose functions exchange
 * records through globals, so that normalisation and saving are seen without a codec. LoadFromFile
 * returns nothing, so the tests judge a load by isEmpty and LastError; SaveToFile returns its
 * success.
 */
#include "core/formats/ISee.h"

#include "Fixtures.h"
#include "Pictures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <tuple>
#include <vector>

namespace zelicon {
namespace {

using namespace qvgraph;
using test::comparePictures;
using test::imageFixture;
using test::Picture;
using test::readNetpbm;

// The colours of a bitmap as a picture (opaque), to compare with the references of the fixture script.
Picture pictureOf(const TBitmap &bitmap)
{
    Picture p;
    p.width = bitmap.width();
    p.height = bitmap.height();
    // Pixels are taken row by row from the top, the order in which they are compared with the
    // reference pictures. A bitmap pixel is read here as a bare colour, so full alpha is added to
    // match opaque references.
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.argb.push_back(0xFF000000u | bitmap.pixel(x, y));
    return p;
}

// A format row whose load function hands out a record the test builds, and whose save function keeps
// the record and parameters it is given: the bitmap's own steps are then seen without any codec.
INFOSTR g_recordToLoad;
// A format row holds plain functions that cannot carry a test's own data, so records travel
// through these globals. A test sets g_recordToLoad before LoadFromFile, and reads the saved
// record before another save replaces it.
INFOSTR g_savedRecord;
SAVESTR g_savedParams;
int g_saveCalls = 0;

int loadTestRecord(const std::string &, INFOSTR &record)
{
    // The record is copied, so whatever the bitmap does to it while normalising leaves
    // g_recordToLoad as the test built it. The file name is ignored, which is why "x.tst" need not
    // exist.
    record = g_recordToLoad;
    return kOk;
}

int keepSavedRecord(const std::string &, const INFOSTR &record, const SAVESTR &params)
{
    g_savedRecord = record;
    g_savedParams = params;
    ++g_saveCalls;
    return kOk;
}

void registerTestFormat(TISeeBitmap &bitmap)
{
    // The row is added to the bitmap's existing table and marked as multi-image, so saving through
    // it hands over the frames as well as the main picture.
    bitmap.RegisterFormat("TST", "test records", true, loadTestRecord, keepSavedRecord, 0x7F, 6);
}

INFOSTR recordOf(int width, int height, int bitCount, std::vector<std::uint8_t> pixels)
{
    INFOSTR record;
    EXPECT_TRUE(record.allocate(width, height, bitCount));
    // The caller must supply exactly as many bytes as allocate reserves, padding included. Rows
    // fill whole groups of four bytes, so even two pixels of 1 bit need four. Masks and palette
    // are left to the caller.
    EXPECT_EQ(record.pixels.size(), pixels.size());
    record.pixels = std::move(pixels);
    record.imageCount = 1;
    return record;
}

std::vector<Rgb> colours(const TBitmap &bitmap)
{
    // The list holds no width or height: a 2 x 3 and a 3 x 2 bitmap can give the same one. Where
    // the size matters, it has to be compared separately.
    std::vector<Rgb> out;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            out.push_back(bitmap.pixel(x, y));
    return out;
}

// --- the format table ------------------------------------------------------------------------------

TEST(ISeeFormats, EveryRowIsRegisteredInOrderAsTheTableGivesIt)
{
    struct Row {
        const char *ext;
        const char *description;
        int multi;
        LoadFunction load;
        SaveFunction save;
        std::vector<std::string> extras;
        int depthSet;
        int defaultDepth;
    };
    const Row rows[] = {
        {"ANI", "Animated Cursor", 1, ani_load_image, nullptr, {}, 0, 6},
        {"BMP", "Windows Bitmap", 0, bmp_load_image, bmp_save_image, {"DIB"}, 125, 6},
        {"BW", "Black and White image", 0, bw_load_image, nullptr, {}, 0, 6},
        {"CUR", "Cursor", 0, cur_load_image, nullptr, {}, 0, 6},
        {"EMF", "Enhanced Metafile Format", 0, emf_load_image, nullptr, {}, 0, 6},
        {"GIF", "Graphics Interchange Format", 1, gif_load_image, nullptr, {}, 0, 6},
        {"ICO", "Icon", 1, ico_load_image, nullptr, {}, 0, 6},
        {"JBG", "JBIG", 0, jbig_load_image, nullptr, {"JBIG"}, 0, 6},
        {"JPG", "JPEG", 0, jpeg_load_image, jpeg_save_image, {"JPEG"}, 40, 5},
        {"PCD", "Kodak PhotoCD format", 0, pcd_load_image, nullptr, {"PCDS"}, 0, 6},
        {"PCT", "Macintosh PICT", 0, pct_load_image, nullptr, {"PICT"}, 0, 6},
        {"PCX", "PCX", 0, pcx_load_image, pcx_save_image, {}, 45, 5},
        {"PIC", "SoftImage PIC", 0, pics_load_image, pics_save_image, {}, 32, 5},
        {"PIX", "Alias PIX", 0, pix_load_image, pix_save_image, {"MATTE", "ALPHA", "MASK"}, 32, 5},
        {"PBM", "Portable Bitmap format", 0, pnm_load_image, pnm_save_image, {"PGM", "PPM"}, 41, 5},
        {"PNG", "Portable Network Graphics", 0, png_load_image, png_save_image, {}, 47, 5},
        {"PSD", "Adobe Photoshop File", 0, psd_load_image, nullptr, {}, 0, 6},
        {"RAS", "Sun Rasterfile Format", 0, ras_load_image, ras_save_image, {}, 32, 5},
        {"RLA", "Advanced Visualizer file", 0, rla_load_image, rla_save_image, {}, 32, 5},
        {"RLE", "ULAH RLE Format", 0, rle_load_image, rle_save_image, {}, 40, 5},
        {"SGI", "SGI Image File Format", 0, sgi_load_image, sgi_save_image, {"RGB", "RGBA"}, 32, 5},
        {"TGA", "Targa image file format", 0, tga_load_image, tga_save_image, {}, 120, 6},
        {"TIF", "Tagged Image File Format", 0, tiff_load_image, tiff_save_image, {"TIFF"}, 45, 5},
        {"WMF", "Windows Metafile Format", 0, wmf_load_image, nullptr, {"APM"}, 0, 5},
        {"XBM", "X BitMap Format", 0, xbm_load_image, xbm_save_image, {}, 1, 0},
        {"XPM", "X PIxMap Format", 0, xpm_load_image, xpm_save_image, {}, 13, 3},
    };
    const TISeeBitmap bitmap;
    // The count must stop the test if it is wrong, since the loop below uses the same number to
    // index both the bitmap's table and the expected rows.
    ASSERT_EQ(bitmap.FormatCount(), 26);
    for (int i = 0; i < 26; ++i) {
        const Row &want = rows[i];
        const TISeeImageIO &row = bitmap.Format(i);
        SCOPED_TRACE(want.ext);
        EXPECT_EQ(row.Ext, want.ext);
        EXPECT_EQ(row.Description, want.description);
        EXPECT_EQ(row.MultiImage, want.multi);
        EXPECT_EQ(row.Load, want.load);
        EXPECT_EQ(row.Save, want.save);
        ASSERT_EQ(row.ExtraCount, want.extras.size());
        // A row has five slots for further extensions. Those after the last one in use must be
        // empty strings, so the loop checks all five and not just the filled ones.
        for (std::size_t e = 0; e < 5; ++e)
            EXPECT_EQ(row.Extra[e], e < want.extras.size() ? want.extras[e] : "");
        EXPECT_EQ(row.DepthSet, want.depthSet);
        EXPECT_EQ(row.DefaultDepth, want.defaultDepth);
    }
}

TEST(ISeeFormats, ExtraExtensionsCountUpToTheFirstEmptyOne)
{
    TISeeBitmap bitmap;
    bitmap.ClearFormats();
    ASSERT_EQ(bitmap.FormatCount(), 0);
    // An empty extension ends the list, so "XXX" after it is dropped and a.xxx finds no loader. In
    // the next row "YYY" stays in front of the gap and "ZZZ" behind it is lost, which leaves a
    // count of 1.
    bitmap.RegisterFormat("AAA", "gap first", false, bmp_load_image, nullptr, 0, 6, "", "XXX");
    bitmap.RegisterFormat("BBB", "gap second", false, png_load_image, nullptr, 0, 6, "YYY", "", "ZZZ");
    EXPECT_EQ(bitmap.Format(0).ExtraCount, 0);
    EXPECT_EQ(bitmap.Format(0).Extra[1], "");
    EXPECT_EQ(bitmap.Format(1).ExtraCount, 1);
    EXPECT_EQ(bitmap.Format(1).Extra[2], "");
    EXPECT_EQ(bitmap.FindLoader("a.xxx"), nullptr);
    EXPECT_EQ(bitmap.FindLoader("a.zzz"), nullptr);
    EXPECT_EQ(bitmap.FindLoader("a.yyy"), png_load_image);
}

TEST(ISeeFormats, LoadersAreFoundByTheFileNamesExtensionInAnyCase)
{
    struct Case {
        const char *fileName;
        LoadFunction expected;
    };
    // The extension is what follows the last dot of the file name itself. "a.b.gif" therefore
    // loads as a GIF, while the dot in "/folder.bmp/no-extension" belongs to the folder and does
    // not count.
    const Case cases[] = {
        {"photo.tiff", tiff_load_image},
        {"/some/where/PHOTO.TiFf", tiff_load_image},
        {"picture.Dib", bmp_load_image},
        {"a.b.gif", gif_load_image},
        {"shot.mask", pix_load_image},
        {"no-extension", nullptr},
        {"/folder.bmp/no-extension", nullptr},
        {"trailing-dot.", nullptr},
        {"unknown.xyz", nullptr},
        {"", nullptr},
    };
    const TISeeBitmap bitmap;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fileName);
        EXPECT_EQ(bitmap.FindLoader(c.fileName), c.expected);
    }
}

TEST(ISeeFormats, SaversGiveTheirRowsOptionAndMultiImageMode)
{
    // These values are put into the outputs before each call, to show what FindSaver leaves alone:
    // the option for rows without one, and both outputs for an unknown extension.
    constexpr std::int32_t kUntouched = 12345;
    constexpr int kUntouchedMode = 99;
    struct Case {
        const char *ext;
        SaveFunction expected;
        std::int32_t option;
        int mode;
    };
    // The mode is 2 for multi-image rows and 1 for the others, and it is set even when the row
    // cannot save. A null function alone does not tell a known format that is only read, such as
    // gif, from an unknown one; the untouched mode does.
    const Case cases[] = {
        {"TIF", tiff_save_image, 1, 1},
        {"tiff", tiff_save_image, 1, 1},
        {".TIFF", tiff_save_image, 1, 1},
        {".TiF", tiff_save_image, 1, 1},
        {"jpeg", jpeg_save_image, 30, 1},
        {".Jpg", jpeg_save_image, 30, 1},
        {"pbm", pnm_save_image, 1, 1},
        {".PGM", pnm_save_image, 1, 1},
        {"ppm", pnm_save_image, 1, 1},
        {"png", png_save_image, kUntouched, 1},
        {".dib", bmp_save_image, kUntouched, 1},
        {"gif", nullptr, kUntouched, 2},
        {"ANI", nullptr, kUntouched, 2},
        {"cur", nullptr, kUntouched, 1},
        {"xyz", nullptr, kUntouched, kUntouchedMode},
        {"", nullptr, kUntouched, kUntouchedMode},
        {".", nullptr, kUntouched, kUntouchedMode},
    };
    TISeeBitmap bitmap;
    bitmap.JpegQuality = 30;
    bitmap.PbmType = 1;
    bitmap.TifCompression = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ext);
        std::int32_t option = kUntouched;
        int mode = kUntouchedMode;
        EXPECT_EQ(bitmap.FindSaver(c.ext, option, mode), c.expected);
        EXPECT_EQ(option, c.option);
        EXPECT_EQ(mode, c.mode);
    }
}

TEST(ISeeFormats, SaveDepthsComeFromTheMatchingRow)
{
    struct Case {
        const char *ext;
        bool found;
        int depthSet;
        int defaultDepth;
    };
    // Finding a row does not mean that it can save: "apm" belongs to the WMF row, which has no
    // save function, and still gives true with an empty depth set. For "zzz" the preset 77 and 88
    // must survive.
    const Case cases[] = {
        {"jpeg", true, 40, 5}, {".DIB", true, 125, 6}, {"apm", true, 0, 5},
        {"Xbm", true, 1, 0},   {"xpm", true, 13, 3},   {"zzz", false, 77, 88},
    };
    const TISeeBitmap bitmap;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ext);
        std::uint8_t depthSet = 77, defaultDepth = 88;
        EXPECT_EQ(bitmap.GetSaveDepths(c.ext, depthSet, defaultDepth), c.found);
        // The bytes are widened to int so that a failure prints them as numbers and not as
        // characters.
        EXPECT_EQ(std::make_pair(int(depthSet), int(defaultDepth)), std::make_pair(c.depthSet, c.defaultDepth));
    }
}

TEST(ISeeFormats, ErrorTextsOfTheLibraryCodes)
{
    // Codes 1 to 8 have texts of their own. 0, 9 and -1 lie just outside that range and must give
    // the general text instead of reading past a table.
    const std::pair<int, const char *> cases[] = {
        {1, "Canceled by user."},          {2, "The file is bad image."},   {3, "The file is not image file."},
        {4, "Out of system resource."},    {5, "File read/write failed."},  {6, "OS failed."},
        {7, "Not support this command."},  {8, "Not support this file type."},
        {0, "Unknown error."},             {9, "Unknown error."},           {-1, "Unknown error."},
    };
    for (const auto &[code, text] : cases)
        EXPECT_EQ(TISeeBitmap::ErrorText(code), text) << code;
}

// --- failures --------------------------------------------------------------------------------------

TEST(ISeeFailures, BadCallsLeaveTheirTextInLastError)
{
    const test::ScratchFolder folder;
    test::writeFile(folder.file("postscript.png"), "%!PS-Adobe-3.0\n/Times findfont\nshowpage\n");
    // A bitmap header claiming 100000 x 100000 pixels at 24 bits, and no pixels.
    std::string huge = "BM";
    // Writes the lowest byte first, as a BMP header needs, whatever the byte order of the machine:
    // 54 becomes 36 00 00 00 in hex.
    const auto put32 = [&huge](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            huge.push_back(char((v >> (8 * i)) & 0xFF));
    };
    // The last value packs two 16-bit fields, 1 plane and 24 bits per pixel, as 01 00 18 00. With
    // "BM" and the six zeros below, the file is 54 bytes long and ends where its pixels should
    // start, while the claimed size would need 30,000,000,000 bytes.
    put32(54), put32(0), put32(54), put32(40), put32(100000), put32(100000), put32(1 | (24 << 16));
    for (int i = 0; i < 6; ++i)
        put32(0);
    test::writeFile(folder.file("huge.bmp"), huge);
    const std::string goodBmp = imageFixture("bmp-24.bmp");
    struct Case {
        const char *fault;
        std::function<bool(TISeeBitmap &)> call;  // false when the call reports failure
        std::string text;
    };
    // LoadFromFile has no result, so an empty bitmap afterwards counts as the failure. The name is
    // captured by value because the returned function runs after this call has ended.
    const auto load = [](std::string name) {
        return [name](TISeeBitmap &b) { b.LoadFromFile(name); return !b.isEmpty(); };
    };
    const auto save = [&](std::string ext, std::string name, bool withPicture) {
        // An empty name is passed on as it is; joined to the folder it would no longer be empty
        // and the check for a missing file name would not be reached.
        const std::string path = name.empty() ? name : folder.file(name);
        return [=](TISeeBitmap &b) {
            if (withPicture)
                b.LoadFromFile(goodBmp);
            return b.SaveToFile(ext, path);
        };
    };
    // With neither a picture nor a file name, the empty picture is reported first. Loading and
    // saving word the same faults differently, "File name is empty." against "The file name is
    // empty." and "Not support" against "No support", so the texts cannot be shared between the
    // two groups.
    const Case cases[] = {
        {"load without file name", load(""), "File name is empty."},
        {"load with a blank file name", load("  "), "File name is empty."},
        {"load without extension", load(folder.file("picture")), "Not support this file type."},
        {"load with an unknown extension", load(folder.file("picture.xyz")), "Not support this file type."},
        {"load of a missing file", load(folder.file("missing.bmp")), "File read/write failed."},
        {"load of PostScript named .png", load(folder.file("postscript.png")), "The file is not image file."},
        {"load of a header claiming a huge image", load(folder.file("huge.bmp")), "Out of system resource."},
        {"save of an empty bitmap without file name", save("bmp", "", false), "The image is empty."},
        {"save of an empty bitmap", save("bmp", "out.bmp", false), "The image is empty."},
        {"save without file name", save("bmp", "", true), "The file name is empty."},
        {"save in a format only read", save("gif", "out.gif", true), "No support this file type."},
        {"save in an unknown format", save("xyz", "out.bmp", true), "No support this file type."},
        {"save without format", save("", "out.bmp", true), "No support this file type."},
        {"save into a missing folder", save("bmp", "missing/out.bmp", true),
         "Cannot write into the folder " + folder.file("missing") + ": No such file or directory"},
        {"save into a file taken for a folder", save("bmp", "postscript.png/out.bmp", true),
         "Cannot write into the folder " + folder.file("postscript.png") + ": Not a directory"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        TISeeBitmap bitmap;
        EXPECT_FALSE(c.call(bitmap));
        EXPECT_EQ(bitmap.LastError(), c.text);
    }
}

TEST(ISeeFailures, ConvertersAndDrawingThatFailGiveTheirText)
{
    struct Case {
        const char *fault;
        INFOSTR record;
        const char *text;
    };
    // These records state a size and depth but are never allocated, so they have no pixels. At 20
    // bits the converter fails first and gives the general text; at 8 bits no conversion is needed
    // and the fault shows up in drawing, as a bad image.
    INFOSTR noPixels20;
    noPixels20.width = noPixels20.height = 1;
    noPixels20.bitCount = 20;
    INFOSTR noPixels8 = noPixels20;
    noPixels8.bitCount = 8;
    INFOSTR badFrame = recordOf(1, 1, 8, {0, 0, 0, 0});
    // The count must include the broken frame, or the loader would not look at it. The main image
    // is good by itself, so this case shows that one bad frame fails the whole load and leaves no
    // picture behind.
    badFrame.imageCount = 2;
    badFrame.subImages.emplace_back();
    badFrame.subImages.back().width = badFrame.subImages.back().height = 1;
    badFrame.subImages.back().bitCount = 2;
    const Case cases[] = {
        {"a converter that gives nothing", noPixels20, "Unknown error."},
        {"an image without pixels", noPixels8, "The file is bad image."},
        {"a frame that cannot be normalised", badFrame, "Unknown error."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        TISeeBitmap bitmap;
        registerTestFormat(bitmap);
        g_recordToLoad = c.record;
        bitmap.LoadFromFile("x.tst");
        EXPECT_EQ(bitmap.LastError(), c.text);
        EXPECT_TRUE(bitmap.isEmpty());
        EXPECT_EQ(bitmap.SubImages().Count(), 0);
        EXPECT_EQ(bitmap.BitCount(), 0);
    }
}

TEST(ISeeFailures, AFailedLoadLeavesNothingOfTheEarlierImage)
{
    TISeeBitmap bitmap;
    bitmap.LoadFromFile(imageFixture("gif-three-frames.gif"));
    ASSERT_EQ(bitmap.SubImages().Count(), 2);
    // The name has a known extension, so the loader itself is reached and fails. The bitmap must
    // then give up the frames, play order and delay of the GIF loaded before, not just its
    // picture.
    bitmap.LoadFromFile(imageFixture("missing.gif"));
    EXPECT_TRUE(bitmap.isEmpty());
    EXPECT_EQ(bitmap.SubImages().Count(), 0);
    EXPECT_EQ(bitmap.PlayOrder().Count(), 0);
    EXPECT_EQ(std::make_tuple(bitmap.BitCount(), bitmap.FormatCode(), bitmap.ImageKind(), bitmap.FrameDelay()),
              std::make_tuple(0, 0, 0, 0));
}

TEST(ISeeFailures, LastErrorStaysAfterALaterSuccess)
{
    const test::ScratchFolder folder;
    TISeeBitmap bitmap;
    bitmap.LoadFromFile("picture.xyz");
    bitmap.LoadFromFile(imageFixture("bmp-24.bmp"));
    ASSERT_FALSE(bitmap.isEmpty());
    // A success does not clear LastError, so the text alone cannot tell whether the latest call
    // worked. The result of SaveToFile, or isEmpty after a load, has to be checked first; the text
    // is replaced only when another failure comes.
    EXPECT_EQ(bitmap.LastError(), "Not support this file type.");
    EXPECT_FALSE(bitmap.SaveToFile("gif", folder.file("out.gif")));
    EXPECT_TRUE(bitmap.SaveToFile("bmp", folder.file("out.bmp")));
    EXPECT_EQ(bitmap.LastError(), "No support this file type.");
}

// --- load normalisation ----------------------------------------------------------------------------

TEST(ISeeLoad, FilesAreDrawnAtTheDepthTheirBitCountGives)
{
    struct Case {
        const char *file;
        const char *reference;  // empty: pixels not compared (lossy formats)
        PixelFormat format;
        int bitCount;
        int tolerance;
    };
    // The depth of the bitmap and the reported bit count can differ: 1-bit images are drawn at 4
    // bits but still report 1, while 2-bit and 3-bit images report 4. The two 16-bit files are
    // allowed a difference of 8 because a 5-bit channel drops its three lowest bits, up to 7
    // steps.
    const Case cases[] = {
        {"bmp-1.bmp", "ref-bw.pbm", PixelFormat::Bits4, 1, 0},
        {"png-grey1.png", "ref-bw.pbm", PixelFormat::Bits4, 1, 0},
        {"png-grey2.png", "ref-grey4.pgm", PixelFormat::Bits4, 4, 0},
        {"gif-3bit.gif", "ref16.ppm", PixelFormat::Bits4, 4, 0},
        {"bmp-4.bmp", "ref16.ppm", PixelFormat::Bits4, 4, 0},
        {"bmp-8.bmp", "ref256.ppm", PixelFormat::Bits8, 8, 0},
        {"png-grey8.png", "ref-grey.pgm", PixelFormat::Bits8, 8, 0},
        {"bmp-555.bmp", "ref-rgb.ppm", PixelFormat::Bits16, 16, 8},
        {"bmp-565.bmp", "ref-rgb.ppm", PixelFormat::Bits24, 24, 8},
        {"bmp-24.bmp", "ref16.ppm", PixelFormat::Bits24, 24, 0},
        {"bmp-topdown-24.bmp", "ref16.ppm", PixelFormat::Bits24, 24, 0},
        {"png-rgb.png", "ref-rgb.ppm", PixelFormat::Bits24, 24, 0},
        {"tif-rgb.tif", "ref-rgb.ppm", PixelFormat::Bits24, 24, 0},
        {"bmp-32-alpha.bmp", "ref16.ppm", PixelFormat::Bits32, 32, 0},
        {"jpeg-grey.jpg", "jpeg-grey.ref.pgm", PixelFormat::Bits8, 8, 0},
        {"jpeg-colour.jpg", "jpeg-colour.ref.ppm", PixelFormat::Bits24, 24, 0},
        {"cur-masked.cur", "", PixelFormat::Bits32, 32, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        TISeeBitmap bitmap;
        bitmap.LoadFromFile(imageFixture(c.file));
        ASSERT_FALSE(bitmap.isEmpty()) << bitmap.LastError();
        EXPECT_EQ(bitmap.pixelFormat(), c.format);
        EXPECT_EQ(bitmap.BitCount(), c.bitCount);
        EXPECT_EQ(bitmap.SubImages().Count(), 0);
        if (*c.reference) {
            EXPECT_EQ(comparePictures(readNetpbm(imageFixture(c.reference)), pictureOf(bitmap), c.tolerance), "");
        }
    }
}

// A file's bytes already in memory (the images of a saved page) load as the file itself does, for every
// image fixture whose extension names a row: the same picture, depth, frames, kept values and failure.
TEST(ISeeLoad, BytesInMemoryLoadAsTheirFile)
{
    // A metafile that draws until its reader is stopped, seconds later.
    const std::set<std::string> slow = {"wmf-dotted-fat-pen.wmf"};
    const TISeeBitmap formats;
    int compared = 0;
    for (const auto &entry : std::filesystem::directory_iterator(test::dataPath("qvgraph"))) {
        const std::string path = entry.path().string();
        const std::string name = entry.path().filename().string();
        if (slow.count(name) || !formats.FindLoader(path))
            continue;
        SCOPED_TRACE(name);
        TISeeBitmap fromFile, fromBytes;
        // A fixture that fails to load is compared too: both ways must then give the same error
        // text and the same empty picture.
        fromFile.LoadFromFile(path);
        const std::string bytes = test::readFile(path);
        // The extension is passed with its leading dot, as the path gives it, while the call with
        // "webp" below has none.
        fromBytes.LoadFromBytes(asBytes(bytes.data(), bytes.size()), entry.path().extension().string());
        EXPECT_EQ(fromBytes.LastError(), fromFile.LastError());
        EXPECT_EQ(fromBytes.toImage(), fromFile.toImage());
        EXPECT_EQ(fromBytes.pixelFormat(), fromFile.pixelFormat());
        EXPECT_EQ(fromBytes.BitCount(), fromFile.BitCount());
        EXPECT_EQ(fromBytes.FormatCode(), fromFile.FormatCode());
        EXPECT_EQ(fromBytes.PlayOrder().Frames(), fromFile.PlayOrder().Frames());
        // The counts must agree before the loop, which uses the file's count to index the frames
        // of both bitmaps.
        ASSERT_EQ(fromBytes.SubImages().Count(), fromFile.SubImages().Count());
        for (int k = 0; k < fromFile.SubImages().Count(); ++k)
            EXPECT_EQ(fromBytes.SubImages().GetItem(k).Bitmap.toImage(), fromFile.SubImages().GetItem(k).Bitmap.toImage());
        ++compared;
    }
    // Without a lower bound the test would pass having compared nothing, for example if the folder
    // held no file with a known extension.
    EXPECT_GT(compared, 100);

    // Every row that loads has its load from memory; an unknown extension is refused as a file name's is.
    for (int i = 0; i < formats.FormatCount(); ++i) {
        const TISeeImageIO &row = formats.Format(i);
        SCOPED_TRACE(row.Ext);
        if (!row.Load)
            continue;
        INFOSTR record;
        // No bytes at all are given, so the load is free to fail. The one answer ruled out is
        // kFileTypeNotSupported, which would mean that the row's load function has no counterpart
        // for bytes in memory.
        EXPECT_NE(load_image_bytes(row.Load, {}, record), kFileTypeNotSupported);
    }
    TISeeBitmap unknown;
    unknown.LoadFromBytes({}, "webp");
    EXPECT_EQ(unknown.LastError(), "Not support this file type.");
    EXPECT_TRUE(unknown.isEmpty());
}

// JBIG describes a whole page in a few bytes: 26 bytes give 12818 x 9127 pixels (found by fuzzing, where
// drawing it a pixel at a time passed the time limit). It is drawn whole, at 4 bits with its two colours.
TEST(ISeeLoad, AFewBytesOfJbigDrawAWholePage)
{
    const test::ScratchFolder folder;
    const std::string path = folder.file("page.jbg");
    // The length is passed because the data begins with a zero byte: built from the pointer alone,
    // the string would end there and be empty.
    test::writeFile(path, std::string("\x00\x00\x01\x00\x00\x00\x32\x12\x00\x00\x23\xa7\x69\x67\x00\x30"
                                      "\x60\x00\x00\x00\x00\x00\x00\xf0\xff\x02", 26));
    TISeeBitmap bitmap;
    bitmap.LoadFromFile(path);
    ASSERT_FALSE(bitmap.isEmpty()) << bitmap.LastError();
    EXPECT_EQ(std::make_tuple(bitmap.width(), bitmap.height(), bitmap.pixelFormat(), bitmap.BitCount()),
              std::make_tuple(12818, 9127, PixelFormat::Bits4, 1));
}

// The loader every image import shares (Convertor, the camera, Explorer's and Librarian's imports) turns a
// photo upright by its EXIF orientation.
TEST(ISeeLoad, APhotoIsTurnedUprightByItsOrientation)
{
    TISeeBitmap bitmap;
    bitmap.LoadFromFile(imageFixture("jpeg-exif-orientation-6.jpg"));
    ASSERT_FALSE(bitmap.isEmpty()) << bitmap.LastError();
    // The picture is stored lying on its side, so the upright one is taller than wide and a
    // missing turn already fails here. The colours below then tell a turn in the right direction
    // from one in the wrong direction.
    EXPECT_EQ(bitmap.width(), 16);
    EXPECT_EQ(bitmap.height(), 32);
    // The limits of 180 and 80 leave room for the small colour changes of JPEG compression while
    // still telling red from blue.
    EXPECT_GT(qvicon::redOf(bitmap.pixel(8, 4)), 180u);   // the left half of the stored picture is on top
    EXPECT_GT(qvicon::blueOf(bitmap.pixel(8, 28)), 180u);
    EXPECT_LT(qvicon::redOf(bitmap.pixel(8, 28)), 80u);
}

TEST(ISeeLoad, EveryBitCountIsNormalisedBeforeDrawing)
{
    // The record is taken by value and returned, so the calls can be nested inside the table of
    // cases. The palette must not be longer than the record's own array, because std::copy does
    // not check the room at the destination.
    auto withPalette = [](INFOSTR r, std::vector<std::uint32_t> palette) {
        r.paletteCount = static_cast<std::int32_t>(palette.size());
        std::copy(palette.begin(), palette.end(), r.palette.begin());
        return r;
    };
    // A mask marks the bits of one channel in a pixel stored lowest byte first. The bytes 30 20 10
    // make 0x102030; with the standard masks that is the colour itself, but with 0xFF as the red
    // mask, red is 0x30 and the result is 0x302010.
    auto withMasks = [](INFOSTR r, std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
        r.redMask = red;
        r.greenMask = green;
        r.blueMask = blue;
        return r;
    };
    // Adding an alpha mask changes the depth that is chosen: the same 5-5-5 colour masks give a
    // 16-bit bitmap without it and a 32-bit one with it. The expected colours leave alpha out, so
    // both pixels of that case are compared by colour alone.
    auto withAlpha = [](INFOSTR r, std::uint32_t alpha) {
        r.alphaMask = alpha;
        return r;
    };
    std::vector<std::uint32_t> palette64(64);
    palette64[40] = 0x405060;
    palette64[7] = 0x0A0B0C;
    struct Case {
        const char *what;
        INFOSTR record;
        PixelFormat format;
        // The bit count expected after normalisation, not the one in the record: 2 and 3 bits
        // become 4, 6 becomes 8, and 12 and 20 become 24, while 1 stays 1.
        int bitCount;
        std::vector<Rgb> colours;  // first row, then the second
    };
    // Indexes are packed from the high bits down. 0x40 at 1 bit gives 0 and 1; 0xD0 at 2 bits
    // gives 3 and 1, so the fourth and second palette colours. 3-bit indexes take four bits each,
    // so 0x52 gives 5 and 2, and 6-bit ones take a byte each. At 20 bits F0 0F 00 makes 0x000FF0,
    // which the green mask 0xFF0 turns into full green.
    const Case cases[] = {
        {"1 bit keeps its own two colours", withPalette(recordOf(2, 1, 1, {0x40, 0, 0, 0}), {0x112233, 0x445566}),
         PixelFormat::Bits4, 1, {0x112233, 0x445566}},
        {"2 bits", withPalette(recordOf(2, 1, 2, {0xD0, 0, 0, 0}), {0x000001, 0x000002, 0x000003, 0x000004}),
         PixelFormat::Bits4, 4, {0x000004, 0x000002}},
        {"3 bits", withPalette(recordOf(2, 1, 3, {0x52, 0, 0, 0}), {0, 0, 0x222222, 0, 0, 0x555555, 0, 0}),
         PixelFormat::Bits4, 4, {0x555555, 0x222222}},
        {"6 bits", withPalette(recordOf(2, 1, 6, {40, 7, 0, 0}), palette64), PixelFormat::Bits8, 8,
         {0x405060, 0x0A0B0C}},
        {"16 bits 5-5-5", withMasks(recordOf(2, 1, 16, {0x00, 0x7C, 0x01, 0x00}), 0x7C00, 0x03E0, 0x001F),
         PixelFormat::Bits16, 16, {0xFF0000, 0x000008}},
        // Wider or narrower channels than 5-5-5 would lose their lowest steps there (4-4-4 blue 1 is 0x11,
        // 5-6-5 green 1 is 0x04).
        {"12 bits 4-4-4", withMasks(recordOf(2, 1, 12, {0x00, 0x0F, 0x01, 0x00}), 0xF00, 0x0F0, 0x00F),
         PixelFormat::Bits24, 24, {0xFF0000, 0x000011}},
        {"16 bits 5-6-5", withMasks(recordOf(2, 1, 16, {0x00, 0xF8, 0x20, 0x00}), 0xF800, 0x07E0, 0x001F),
         PixelFormat::Bits24, 24, {0xFF0000, 0x000400}},
        {"16 bits 1-5-5-5",
         withAlpha(withMasks(recordOf(2, 1, 16, {0x00, 0xFC, 0xE0, 0x03}), 0x7C00, 0x03E0, 0x001F), 0x8000),
         PixelFormat::Bits32, 32, {0xFF0000, 0x00FF00}},
        {"24 bits, standard masks", withMasks(recordOf(1, 1, 24, {0x30, 0x20, 0x10, 0}), 0xFF0000, 0xFF00, 0xFF),
         PixelFormat::Bits24, 24, {0x102030}},
        {"24 bits, red and blue swapped", withMasks(recordOf(1, 1, 24, {0x30, 0x20, 0x10, 0}), 0xFF, 0xFF00, 0xFF0000),
         PixelFormat::Bits24, 24, {0x302010}},
        {"32 bits, red and blue swapped",
         withMasks(recordOf(1, 1, 32, {0x30, 0x20, 0x10, 0xFF}), 0xFF, 0xFF00, 0xFF0000), PixelFormat::Bits32, 32,
         {0x302010}},
        {"20 bits", withMasks(recordOf(1, 1, 20, {0xF0, 0x0F, 0x00, 0}), 0xFF000, 0xFF0, 0x00F),
         PixelFormat::Bits24, 24, {0x00FF00}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TISeeBitmap bitmap;
        registerTestFormat(bitmap);
        // Each case gets a bitmap and a record of its own, so no palette or mask is carried over
        // from the case before.
        g_recordToLoad = c.record;
        bitmap.LoadFromFile("x.tst");
        ASSERT_FALSE(bitmap.isEmpty()) << bitmap.LastError();
        EXPECT_EQ(bitmap.pixelFormat(), c.format);
        EXPECT_EQ(bitmap.BitCount(), c.bitCount);
        EXPECT_EQ(colours(bitmap), c.colours);
    }
}

TEST(ISeeLoad, FramesAreNormalisedAndUprightLikeTheMainImage)
{
    INFOSTR record = recordOf(1, 2, 24, {0, 0, 0xFF, 0, 0xFF, 0, 0, 0});  // top first: red over blue
    record.setStandardMasks(false);
    // The row order tells the loader which way up the pixels are. The expected colours are read
    // from the top, so red before blue shows that it was followed.
    record.rowOrder = kTopRowFirst;
    SUBIMGBLOCK frame;
    frame.allocate(2, 2, 2);  // rows stored top first: indexes 3 1, then 0 2
    frame.rowOrder = kTopRowFirst;
    // Each row is padded to four bytes. 0xD0 is 11 01, the indexes 3 and 1, and 0x20 is 00 10, the
    // indexes 0 and 2, so the colours from the top are 4, 2, 1 and 3.
    frame.pixels = {0xD0, 0, 0, 0, 0x20, 0, 0, 0};
    frame.paletteCount = 4;
    frame.palette = {0x000001, 0x000002, 0x000003, 0x000004};
    // The list stores a copy, so the frame has to be complete before this call; later changes to
    // the local variable would not reach the record.
    record.subImages.push_back(frame);
    SUBIMGBLOCK swapped;  // 24 bits with red and blue masks swapped
    swapped.allocate(1, 1, 24);
    swapped.pixels = {0x30, 0x20, 0x10, 0};
    // A frame has masks of its own, apart from the main image's standard ones. If the main image's
    // masks were used here, the result would be 0x102030 and not 0x302010.
    swapped.redMask = 0xFF;
    swapped.greenMask = 0xFF00;
    swapped.blueMask = 0xFF0000;
    record.subImages.push_back(swapped);
    // The count covers the main image as well, so two frames need 3; with 2 the swapped frame
    // would be left out.
    record.imageCount = 3;
    g_recordToLoad = record;

    TISeeBitmap bitmap;
    registerTestFormat(bitmap);
    bitmap.LoadFromFile("x.tst");
    ASSERT_FALSE(bitmap.isEmpty()) << bitmap.LastError();
    EXPECT_EQ(colours(bitmap), (std::vector<Rgb> {0xFF0000, 0x0000FF}));
    ASSERT_EQ(bitmap.SubImages().Count(), 2);
    const TBitmap &drawn = bitmap.SubImages().GetItem(0).Bitmap;
    EXPECT_EQ(drawn.pixelFormat(), PixelFormat::Bits4);
    EXPECT_EQ(colours(drawn), (std::vector<Rgb> {0x000004, 0x000002, 0x000001, 0x000003}));
    EXPECT_EQ(colours(bitmap.SubImages().GetItem(1).Bitmap), (std::vector<Rgb> {0x302010}));
}

TEST(ISeeLoad, OnlyAsManyFramesAsTheRecordCountsAreTaken)
{
    // The main image is one of the count, so the frames taken are the count less one, but no more
    // than the three present and no fewer than none. A count of 3 takes 2, a count of 5 takes 3
    // and not 4, and 0 takes none instead of -1.
    const std::pair<int, int> cases[] = {{2, 1}, {3, 2}, {4, 3}, {5, 3}, {1, 0}, {0, 0}};  // image count, frames taken
    for (const auto &[imageCount, taken] : cases) {
        SCOPED_TRACE(imageCount);
        INFOSTR record = recordOf(1, 1, 8, {0, 0, 0, 0});
        for (int i = 0; i < 3; ++i)
            record.subImages.push_back(SUBIMGBLOCK {});
        for (SUBIMGBLOCK &b : record.subImages) {
            b.allocate(1, 1, 8);
            b.paletteCount = 256;
        }
        record.imageCount = imageCount;
        g_recordToLoad = record;
        TISeeBitmap bitmap;
        registerTestFormat(bitmap);
        bitmap.LoadFromFile("x.tst");
        EXPECT_EQ(bitmap.SubImages().Count(), taken);
    }
}

TEST(ISeeLoad, TransparentColourBecomesTheBitmapsFixedTransparentColour)
{
    TISeeBitmap bitmap;
    bitmap.LoadFromFile(imageFixture("gif-transparent.gif"));
    ASSERT_FALSE(bitmap.isEmpty()) << bitmap.LastError();
    EXPECT_TRUE(bitmap.transparent());
    EXPECT_EQ(bitmap.transparentMode(), TransparentMode::Fixed);
    EXPECT_EQ(bitmap.transparentColour(), bitmap.pixel(5, 0));  // olive, as the fixture script asked
    // The same bitmap is loaded again on purpose: an image without a transparent colour must
    // switch off the transparency left by the one before.
    bitmap.LoadFromFile(imageFixture("gif-3bit.gif"));
    EXPECT_FALSE(bitmap.transparent());
}

// --- animations ------------------------------------------------------------------------------------

TEST(ISeeAnimations, AnimatedCursorGivesItsFramesAndPlayOrder)
{
    TISeeBitmap bitmap;
    bitmap.LoadFromFile(imageFixture("ani-0121.ani"));
    ASSERT_FALSE(bitmap.isEmpty()) << bitmap.LastError();
    // The play order holds image numbers: 0 is the main picture and 1 and 2 are the sub-images at
    // positions 0 and 1. It can be longer than the number of images, as here, where image 1 is
    // shown twice.
    EXPECT_EQ(bitmap.PlayOrder().Frames(), (std::vector<std::int32_t> {0, 1, 2, 1}));
    EXPECT_EQ(bitmap.FormatCode(), kFormatAni);
    EXPECT_EQ(bitmap.FrameDelay(), 100);
    ASSERT_EQ(bitmap.SubImages().Count(), 2);
    EXPECT_EQ(bitmap.pixel(3, 3), 0xFF0000u);
    const Rgb frameColours[2] = {0x00FF00, 0x0000FF};
    // These are the delays of the sub-images. The main picture has no entry among them; its own
    // delay of 100 is the bitmap's FrameDelay.
    const std::int32_t delays[2] = {200, 300};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const TISeeSubImage &sub = bitmap.SubImages().GetItem(i);
        EXPECT_EQ(sub.Bitmap.width(), 4);
        EXPECT_EQ(sub.Bitmap.pixel(3, 3), frameColours[i]);
        EXPECT_EQ(sub.DelayMs, delays[i]);
    }
}

TEST(ISeeAnimations, ThreeFrameGifGivesSubImagesWithOffsets)
{
    TISeeBitmap bitmap;
    bitmap.LoadFromFile(imageFixture("gif-three-frames.gif"));
    ASSERT_FALSE(bitmap.isEmpty()) << bitmap.LastError();
    EXPECT_EQ(comparePictures(readNetpbm(imageFixture("ref16.ppm")), pictureOf(bitmap)), "");
    EXPECT_EQ(bitmap.PlayOrder().Frames(), (std::vector<std::int32_t> {0, 1, 2}));
    EXPECT_EQ(bitmap.FrameDelay(), 200);
    ASSERT_EQ(bitmap.SubImages().Count(), 2);
    const TISeeSubImage &second = bitmap.SubImages().GetItem(0);
    const TISeeSubImage &third = bitmap.SubImages().GetItem(1);
    // The offsets place a smaller frame on the main picture: this one is 3 x 2 pixels with its
    // corner at (1, 2). Pixels are read in the frame's own coordinates, so its pixel (2, 1)
    // checked below lies at (3, 3) of the picture.
    EXPECT_EQ(std::make_tuple(second.Left, second.Top, second.Bitmap.width(), second.Bitmap.height(), second.DelayMs),
              std::make_tuple(1, 2, 3, 2, 300));
    EXPECT_EQ(std::make_tuple(third.Left, third.Top, third.Bitmap.width(), third.Bitmap.height(), third.DelayMs),
              std::make_tuple(4, 0, 2, 3, 400));
    EXPECT_EQ(second.Bitmap.pixel(2, 1), 0x0A141Eu);
    EXPECT_EQ(third.Bitmap.pixel(1, 0), 0xC86400u);
}

// --- Assign and the update bracket -----------------------------------------------------------------

TEST(ISeeAssign, CopiesPictureFramesPlayOrderAndValuesButNotTheTableOrOptions)
{
    TISeeBitmap source;
    source.LoadFromFile(imageFixture("gif-three-frames.gif"));
    ASSERT_EQ(source.SubImages().Count(), 2);
    // The frame is edited through a reference, so the source itself changes. The new values did
    // not come from the file, so finding them in the copy shows that they were taken from the
    // source object.
    TISeeSubImage &edited = source.SubImages().GetItem(1);
    edited.Disposal = 7;
    edited.UserInput = 1;
    // The source's option and table are changed before the copy is made, so the checks at the end
    // can tell that the copy kept its own quality of 55 and its own 26 rows.
    source.JpegQuality = 10;
    source.ClearFormats();

    TISeeBitmap copy;
    copy.JpegQuality = 55;
    int notifications = 0;
    copy.OnChange = [&] { ++notifications; };
    copy.Assign(&source);
    // The picture, frames, play order and values arrive together, but a listener must hear of them
    // once and not once for each part.
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(colours(copy), colours(source));
    EXPECT_EQ(copy.PlayOrder().Frames(), source.PlayOrder().Frames());
    EXPECT_EQ(std::make_tuple(copy.BitCount(), copy.FormatCode(), copy.ImageKind(), copy.UserValue(), copy.FrameDelay()),
              std::make_tuple(source.BitCount(), source.FormatCode(), source.ImageKind(), source.UserValue(),
                              source.FrameDelay()));
    ASSERT_EQ(copy.SubImages().Count(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const TISeeSubImage &a = source.SubImages().GetItem(i), &b = copy.SubImages().GetItem(i);
        EXPECT_EQ(std::make_tuple(b.Left, b.Top, b.Disposal, b.DelayMs, b.UserInput),
                  std::make_tuple(a.Left, a.Top, a.Disposal, a.DelayMs, a.UserInput));
        EXPECT_EQ(colours(b.Bitmap), colours(a.Bitmap));
        // The copied frames must be bitmaps of their own. If the copy kept pointers into the
        // source, they would be left hanging when the source is loaded again or destroyed.
        EXPECT_NE(&a.Bitmap, &b.Bitmap);
    }
    EXPECT_EQ(copy.FormatCount(), 26);
    EXPECT_EQ(copy.JpegQuality, 55);
}

TEST(ISeeAssign, PlainBitmapsNothingAndItselfAreAssignedSafely)
{
    TISeeBitmap bitmap;
    bitmap.LoadFromFile(imageFixture("gif-three-frames.gif"));
    ASSERT_EQ(bitmap.SubImages().Count(), 2);
    const auto before = colours(bitmap);

    // Assigning the bitmap to itself must not clear the frames before copying them, or source and
    // target would both end up empty.
    bitmap.Assign(&bitmap);
    EXPECT_EQ(bitmap.SubImages().Count(), 2);
    EXPECT_EQ(bitmap.PlayOrder().Count(), 3);
    EXPECT_EQ(colours(bitmap), before);

    const TBitmap plain(3, 2, PixelFormat::Bits24);
    // A plain bitmap has no frames, play order or kept bit count, so those of the animation must
    // go and not stay attached to a picture they do not belong to.
    bitmap.Assign(&plain);
    EXPECT_EQ(std::make_pair(bitmap.width(), bitmap.height()), std::make_pair(3, 2));
    EXPECT_EQ(bitmap.SubImages().Count(), 0);
    EXPECT_EQ(bitmap.PlayOrder().Count(), 0);
    EXPECT_EQ(bitmap.BitCount(), 0);

    bitmap.Assign(nullptr);
    EXPECT_TRUE(bitmap.isEmpty());

    // One of its own frames as the main picture: the frame is copied before the frames are cleared.
    TISeeBitmap animation;
    animation.LoadFromFile(imageFixture("gif-three-frames.gif"));
    const TBitmap &frame = animation.SubImages().GetItem(1).Bitmap;
    // The colours and size are saved first because Assign clears the frames, which ends the life
    // of the bitmap that frame refers to. The reference must not be used after that call.
    const auto frameColours = colours(frame);
    const auto frameSize = std::make_pair(frame.width(), frame.height());
    animation.Assign(&frame);
    EXPECT_EQ(std::make_pair(animation.width(), animation.height()), frameSize);
    EXPECT_EQ(colours(animation), frameColours);
    EXPECT_EQ(animation.SubImages().Count(), 0);
}

TEST(ISeeUpdates, LoadsAndBracketsSendOneNotificationAtTheirEnd)
{
    TISeeBitmap bitmap;
    int notifications = 0;
    bitmap.OnChange = [&] { ++notifications; };
    // A load that fails also sends its one notification, even for an empty name, because the
    // earlier picture is gone and a listener has to show that.
    const std::pair<std::string, bool> loads[] = {
        {imageFixture("gif-three-frames.gif"), true}, {"missing.bmp", false}, {"", false}};
    for (const auto &[name, loads_] : loads) {
        SCOPED_TRACE(name);
        notifications = 0;
        bitmap.LoadFromFile(name);
        EXPECT_EQ(!bitmap.isEmpty(), loads_);
        EXPECT_EQ(notifications, 1);
    }
    notifications = 0;
    // Brackets nest. The two changes inside send nothing, the first EndUpdate only closes the
    // inner bracket, and the second sends one notification for both changes. Every BeginUpdate
    // therefore needs its EndUpdate, or listeners would hear nothing more.
    bitmap.BeginUpdate();
    bitmap.BeginUpdate();
    bitmap.Changed();
    bitmap.Assign(nullptr);
    bitmap.EndUpdate();
    EXPECT_EQ(notifications, 0);
    bitmap.EndUpdate();
    EXPECT_EQ(notifications, 1);
    bitmap.Changed();
    EXPECT_EQ(notifications, 2);
}

// --- saving ----------------------------------------------------------------------------------------

TEST(ISeeSave, EachSavingFormatOfTheTableWritesWhatTheFirstArgumentNames)
{
    struct Case {
        const char *ext;
        const char *fileName;  // deliberately another extension: the format follows the first argument
        const char *signature;
        const char *readAs;
        bool exact;
    };
    const Case cases[] = {
        {"bmp", "out.png", "BM", "back.bmp", true},
        {".DIB", "out.dat", "BM", "back.bmp", true},
        {"png", "out.bmp", "\x89PNG", "back.png", true},
        {"JPEG", "out.bmp", "\xFF\xD8\xFF", "back.jpg", false},
        {".tiff", "out.jpg", "II*", "back.tif", true},
    };
    TISeeBitmap source;
    source.LoadFromFile(imageFixture("bmp-8.bmp"));
    ASSERT_FALSE(source.isEmpty());
    const test::ScratchFolder folder;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ext);
        ASSERT_TRUE(source.SaveToFile(c.ext, folder.file(c.fileName))) << source.LastError();
        // Loading goes by the extension, so a BMP written to out.png cannot be read back under
        // that name. Its bytes are copied to a file whose extension fits before the comparison.
        const std::string bytes = test::readFile(folder.file(c.fileName));
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix without scanning the rest of the file.
        EXPECT_EQ(bytes.rfind(c.signature, 0), 0u);
        test::writeFile(folder.file(c.readAs), bytes);
        TISeeBitmap back;
        back.LoadFromFile(folder.file(c.readAs));
        ASSERT_FALSE(back.isEmpty()) << back.LastError();
        EXPECT_EQ(std::make_pair(back.width(), back.height()), std::make_pair(16, 16));
        // JPEG loses detail, so only its size is compared; the other formats must give back the
        // same colours.
        if (c.exact) {
            EXPECT_EQ(colours(back), colours(source));
        }
    }
}

TEST(ISeeSave, OptionsReachTheSaveFunctionByTheirRow)
{
    TISeeBitmap bitmap;
    bitmap.LoadFromFile(imageFixture("bmp-4.bmp"));
    ASSERT_FALSE(bitmap.isEmpty());
    bitmap.JpegQuality = 42;
    bitmap.PbmType = 1;
    bitmap.TifCompression = 1;
    // The picture is loaded before the table is cleared, since no loader is left afterwards. The
    // new rows all share one save function, so a difference in the option can come only from the
    // row that was found.
    bitmap.ClearFormats();
    bitmap.RegisterFormat("JPG", "", false, nullptr, keepSavedRecord, 40, 5, "JPEG");
    bitmap.RegisterFormat("PBM", "", false, nullptr, keepSavedRecord, 41, 5, "PGM", "PPM");
    bitmap.RegisterFormat("TIF", "", false, nullptr, keepSavedRecord, 45, 5, "TIFF");
    bitmap.RegisterFormat("PNG", "", false, nullptr, keepSavedRecord, 47, 5);
    const std::pair<const char *, std::int32_t> cases[] = {
        {"jpeg", 42}, {".JPG", 42}, {"ppm", 1}, {".Pgm", 1}, {".TiFF", 1}, {"tif", 1}, {"png", 0}};
    for (const auto &[ext, option] : cases) {
        SCOPED_TRACE(ext);
        g_savedParams = SAVESTR {};
        // The option is preset to -1, which no case expects, so a value left from an earlier save
        // cannot pass. PNG has no option and must get 0, not the JPEG quality of 42.
        g_savedParams.option = -1;
        ASSERT_TRUE(bitmap.SaveToFile(ext, "unused.out"));
        EXPECT_EQ(g_savedParams.option, option);
        EXPECT_EQ(std::make_tuple(g_savedParams.reserved[0], g_savedParams.reserved[1], g_savedParams.reserved[2]),
                  std::make_tuple(0, 0, 0));
    }
}

TEST(ISeeSave, JpegQualityAndTifCompressionChangeTheFilesWritten)
{
    // The written files are judged by an outside program and not by the loaders under test, so the
    // test needs the ImageMagick tool identify.
    ZELICON_REQUIRE_TOOL("identify");
    TISeeBitmap bitmap;
    bitmap.LoadFromFile(imageFixture("png-rgb.png"));
    ASSERT_FALSE(bitmap.isEmpty());
    const test::ScratchFolder folder;
    for (const int quality : {30, 75}) {
        bitmap.JpegQuality = quality;
        ASSERT_TRUE(bitmap.SaveToFile("jpeg", folder.file("q" + std::to_string(quality) + ".jpg")));
        // With %Q identify prints the quality it finds in the file itself, which shows that the
        // number reached the encoder.
        const auto run = test::runTool("identify", {"-format", "%Q", folder.file("q" + std::to_string(quality) + ".jpg")});
        EXPECT_EQ(run.output, std::to_string(quality));
    }
    for (const int compression : {0, 1}) {
        bitmap.TifCompression = std::uint8_t(compression);
        const std::string file = folder.file("c" + std::to_string(compression) + ".tif");
        ASSERT_TRUE(bitmap.SaveToFile("Tiff", file)) << bitmap.LastError();
        EXPECT_EQ(test::runTool("identify", {"-format", "%C", file}).output, compression ? "JPEG" : "None");
    }
}

TEST(ISeeSave, RecordCarriesThePictureKeptValuesAndFramesOfAMultiImageRow)
{
    TISeeBitmap bitmap;
    bitmap.LoadFromFile(imageFixture("gif-three-frames.gif"));
    ASSERT_EQ(bitmap.SubImages().Count(), 2);
    // These values are changed after the load, so the saved blocks must be built from the bitmap's
    // present frames and not from what the file gave.
    bitmap.SubImages().GetItem(0).Disposal = 2;
    bitmap.SubImages().GetItem(1).UserInput = 1;
    bitmap.setTransparent(true);
    bitmap.setTransparentColour(0x808000);
    registerTestFormat(bitmap);
    // This row uses the same save function but is not multi-image, so the second save below shows
    // what the flag changes: a count of 1, with no play order and no frames.
    bitmap.RegisterFormat("ONE", "single", false, nullptr, keepSavedRecord, 0x7F, 6);

    ASSERT_TRUE(bitmap.SaveToFile("tst", "unused.out")) << bitmap.LastError();
    // This is a reference to the global record, which the second save overwrites. The checks
    // through it have to stay before that save.
    const INFOSTR &r = g_savedRecord;
    EXPECT_EQ(r.state, 2);
    EXPECT_EQ(std::make_tuple(r.formatCode, r.imageKind, r.userValue, r.frameDelay),
              std::make_tuple(kFormatGif, 2, 0, 200));
    EXPECT_EQ(r.transparentColour, 0x808000);
    EXPECT_EQ(r.bitCount, bitmap.bitCount());
    EXPECT_EQ(test::pictureOf(r).argb, pictureOf(bitmap).argb);
    EXPECT_EQ(r.imageCount, 3);
    EXPECT_EQ(r.playOrder, (std::vector<std::int32_t> {0, 1, 2}));
    ASSERT_EQ(r.subImages.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const TISeeSubImage &sub = bitmap.SubImages().GetItem(i);
        // Block numbers count the main picture as 0, so the first sub-image has the number 1,
        // which fits the numbers in the play order.
        const SUBIMGBLOCK &block = r.subImages[std::size_t(i)];
        EXPECT_EQ(std::make_tuple(block.number, block.left, block.top, block.disposal, block.delayMs, block.userInput),
                  std::make_tuple(i + 1, sub.Left, sub.Top, sub.Disposal, sub.DelayMs, sub.UserInput));
        // The transparent colour was set on the main bitmap alone and must not spread to the
        // frames, which had none.
        EXPECT_EQ(block.transparentColour, kNoTransparentColour);
        EXPECT_EQ(test::pictureOf(block).argb, pictureOf(sub.Bitmap).argb);
    }

    ASSERT_TRUE(bitmap.SaveToFile("one", "unused.out"));
    EXPECT_EQ(g_savedRecord.imageCount, 1);
    EXPECT_TRUE(g_savedRecord.playOrder.empty());
    EXPECT_TRUE(g_savedRecord.subImages.empty());
}

TEST(ISeeSave, SixteenBitBitmapsAreSavedWithTheirFiveFiveFiveMasks)
{
    TISeeBitmap bitmap;
    bitmap.LoadFromFile(imageFixture("bmp-555.bmp"));
    // The rest of the test has meaning only for a 16-bit bitmap, so it stops here if the fixture
    // was drawn at another depth.
    ASSERT_EQ(bitmap.pixelFormat(), PixelFormat::Bits16);
    registerTestFormat(bitmap);
    ASSERT_TRUE(bitmap.SaveToFile("tst", "unused.out"));
    // Each channel has five bits: red in bits 10 to 14, green in 5 to 9 and blue in 0 to 4. The
    // record must state this, because with 5-6-5 masks the same bits would be read as other
    // colours.
    EXPECT_EQ(std::make_tuple(g_savedRecord.redMask, g_savedRecord.greenMask, g_savedRecord.blueMask),
              std::make_tuple(0x7C00u, 0x03E0u, 0x001Fu));

    const test::ScratchFolder folder;
    TISeeBitmap fresh;
    fresh.LoadFromFile(imageFixture("bmp-555.bmp"));
    ASSERT_TRUE(fresh.SaveToFile("bmp", folder.file("back.bmp"))) << fresh.LastError();
    TISeeBitmap back;
    back.LoadFromFile(folder.file("back.bmp"));
    // The masks must survive the way through a real file as well: a file read as 5-6-5 would come
    // back at 24 bits, as the load tests show.
    EXPECT_EQ(back.BitCount(), 16);
    EXPECT_EQ(colours(back), colours(fresh));
}

} // namespace
} // namespace zelicon
