/*
 * Drives the icon import and export registry against real files on disk. Import tests write or
 * copy a file into a scratch folder, load it through TIconIO into a TQVIconList, and check the
 * icons, the count and the texts in LastError and Notice. Export tests go the other way: they pick
 * icons by list index, let an exporter write them, then read the results back by name, by bytes or
 * through a second import. The tests share one fixture, whose registry is initialised on an
 * options.ini path before the test body runs. Tests that need system icons or outside tools skip
 * themselves when those are absent.
 */
#include "core/formats/uIconIO.h"
#include "core/formats/uPlugInImp.h"

#include "ScopedLanguage.h"
#include "IcoFile.h"
#include "TestSupport.h"

#include "base/AtomicFile.h"
#include "base/TextUtil.h"
#include "core/config/IniFile.h"
#include "core/icon/uIcon.h"
#include "core/icon/uIconList.h"
#include "core/library/uICL.h"
#include "qvicon/DibLayout.h"

#include <QBuffer>
#include <QImage>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>

using namespace zelicon;
using zelicon::test::ScratchFolder;

namespace {

// The trailing slash matters: tests build paths as kIcons + name, with no separator added.
const std::string kIcons = "/usr/share/nsis/Contrib/Graphics/Icons/";

// A valid image block from a committed fixture, for tests that need any icon image but no particular one.
Bytes committedBlock()
{
    // at(0) throws when the fixture yields no block, so a damaged fixture ends the test instead of
    // reading out of range.
    return test::icoBlocks(test::readBytes(test::dataPath("qvgraph/cur-masked.cur"))).at(0);
}

// Gives each test its own folder and its own registry, so ini values, files and messages left by
// one test cannot reach the next.
class RegistryTest : public ::testing::Test {
protected:
    // No ini is written here, so a test that sets no options runs with the path naming a file that
    // does not exist.
    void SetUp() override { io.Init(dir.file("options.ini")); }
    // Declared before io, so it is destroyed after it: the folder is still there while the
    // registry is torn down.
    ScratchFolder dir;
    TIconIO io;
};

// Yields the list positions 0 to count - 1, the selection form that Export takes; 3 gives {0, 1,
// 2} and 0 gives an empty selection.
std::vector<int> firstIndices(int count)
{
    std::vector<int> indices;
    for (int i = 0; i < count; ++i)
        indices.push_back(i);
    return indices;
}

// The number of colour components in a JPEG file's frame header, or -1 when it has none.
int jpegComponents(const Bytes &file)
{
    // Starts after the two-byte start marker and tries every byte position instead of following
    // segment lengths. The bound i + 9 < size keeps the furthest read, the component count, inside
    // the file.
    for (std::size_t i = 2; i + 9 < file.size(); ++i) {
        // From the 0xFF at i the layout is: marker at i + 1, length in two bytes, precision in
        // one, height and width in two each, which puts the component count at i + 9.
        const int marker = std::to_integer<int>(file[i + 1]);
        if (std::to_integer<int>(file[i]) == 0xFF && marker >= 0xC0 && marker <= 0xC2)
            return std::to_integer<int>(file[i + 9]);
    }
    return -1;
}

// Passes the length explicitly, because the files built here are full of zero bytes that would end
// a C string early.
std::string asText(const Bytes &bytes)
{
    return std::string(reinterpret_cast<const char *>(bytes.data()), bytes.size());
}

} // namespace

// Skips the test visibly when Debian's nsis-common icons, the real files some tests read, are missing.
#define ZELICON_REQUIRE_NSIS_ICONS()                                                                   \
    do {                                                                                               \
        if (!std::filesystem::is_directory(kIcons))                                                    \
            GTEST_SKIP() << "nsis-common's icons are not installed (scripts/setup-debian.sh)";         \
    } while (0)

// Pins the registration order as well as the contents, since importers and exporters are also
// reached by position.
TEST_F(RegistryTest, RegistersImportersAndExportersInOrder)
{
    // Position 0 belongs to the screen capture importer, which has no file extension and so an
    // empty Ext.
    const std::vector<std::string> importers = {"", "ICO", "CPL", "ICL", "ILB", "ANI", "BMP", "BW", "EMF", "GIF",
                                                "JBG", "JPG", "PCD", "PCT", "PCX", "PIC", "PIX", "PBM", "PNG", "PSD",
                                                "RAS", "RLA", "RLE", "SGI", "TGA", "TIF", "WMF", "XBM", "XPM"};
    // An assertion that stops the test: the loops below use the registry's own count to index
    // tables of exactly 29 entries.
    ASSERT_EQ(io.ImporterCount(), 29);
    for (int i = 0; i < io.ImporterCount(); ++i)
        EXPECT_EQ(io.Importer(i)->Ext, importers[static_cast<std::size_t>(i)]) << i;
    struct Importer { std::uint8_t flags; const char *description; };
    const Importer expected[] = {
        {2, "Screen Capture"}, {4, "Icon"}, {4, "Application, Library"}, {4, "Icon Library"},
        {4, "Brightmark Library"}, {14, "Animated Cursor"}, {6, "Windows Bitmap"}, {6, "Black and White image"},
        {6, "Enhanced Metafile Format"}, {14, "Graphics Interchange Format"}, {6, "JBIG"}, {6, "JPEG"},
        {6, "Kodak PhotoCD format"}, {6, "Macintosh PICT"}, {6, "PCX"}, {6, "SoftImage PIC"}, {6, "Alias PIX"},
        {6, "Portable Bitmap format"}, {6, "Portable Network Graphics"}, {6, "Adobe Photoshop File"},
        {6, "Sun Rasterfile Format"}, {6, "Advanced Visualizer file"}, {6, "ULAH RLE Format"},
        {6, "SGI Image File Format"}, {6, "Targa image file format"}, {6, "Tagged Image File Format"},
        {6, "Windows Metafile Format"}, {6, "X BitMap Format"}, {6, "X PIxMap Format"}};
    for (int i = 0; i < io.ImporterCount(); ++i) {
        EXPECT_EQ(io.Importer(i)->Flags, expected[i].flags) << i;
        EXPECT_EQ(io.Importer(i)->Description, expected[i].description) << i;
    }
    // The named members must be the very objects in the list, not equal copies, so addresses are
    // compared.
    EXPECT_EQ(io.Importer(0), reinterpret_cast<TIconImport *>(io.ScreenCaptureImporter));
    EXPECT_EQ(io.Importer(3), reinterpret_cast<TIconImport *>(io.IclImporter));
    EXPECT_EQ(io.Importer(4), reinterpret_cast<TIconImport *>(io.IlbImporter));

    const std::vector<std::string> exporters = {"ICO", "ICL", "BMP", "JPG", "PCX", "PIC", "PIX", "PBM", "PNG",
                                                "RAS", "RLA", "RLE", "SGI", "TGA", "TIF", "XBM", "XPM"};
    ASSERT_EQ(io.ExporterCount(), 17);
    for (int i = 0; i < io.ExporterCount(); ++i)
        EXPECT_EQ(io.Exporter(i)->Ext, exporters[static_cast<std::size_t>(i)]) << i;
    const std::vector<std::string> descriptions = {
        "Icon", "Icon Library", "Windows Bitmap", "JPEG", "PCX", "SoftImage PIC", "Alias PIX",
        "Portable Bitmap format", "Portable Network Graphics", "Sun Rasterfile Format", "Advanced Visualizer file",
        "ULAH RLE Format", "SGI Image File Format", "Targa image file format", "Tagged Image File Format",
        "X BitMap Format", "X PIxMap Format"};
    for (int i = 0; i < io.ExporterCount(); ++i)
        EXPECT_EQ(io.Exporter(i)->Description, descriptions[static_cast<std::size_t>(i)]) << i;
    // Positions 3, 7 and 14 are JPG, PBM and TIF in the list above; these three must be their own
    // exporter classes, not just carry the right extension.
    EXPECT_NE(dynamic_cast<TIconExport_Jpeg *>(io.Exporter(3)), nullptr);
    EXPECT_NE(dynamic_cast<TIconExport_Pbm *>(io.Exporter(7)), nullptr);
    EXPECT_NE(dynamic_cast<TIconExport_Tiff *>(io.Exporter(14)), nullptr);
    EXPECT_EQ(io.Exporter(3)->Flags, 1);
    EXPECT_EQ(io.Exporter(2)->Flags, 0);

    // A second Init must replace the lists. If it appended to them, the count would be 58.
    io.Init(dir.file("other.ini"));
    EXPECT_EQ(io.ImporterCount(), 29) << "Init again registers anew";
}

TEST_F(RegistryTest, OnlyTheBuiltInDescriptionsAreTranslated)
{
    // Translations are offered for six descriptions, but only Icon and Icon Library may pick
    // theirs up. The other four are there to show that a matching entry alone is not enough.
    const test::ScopedLanguage language("Icon=Ikone\nIcon Library=Ikonenbibliothek\nJPEG=Foto\n"
                                        "Tagged Image File Format=Etikett\nPortable Bitmap format=Tragbar\n"
                                        "Windows Bitmap=Fenster\n");
    // SetUp registered everything before this language was in force, so the registry is
    // initialised again under it.
    io.Init(dir.file("options.ini"));
    EXPECT_EQ(io.FindImporter("ico")->Description, "Ikone");
    EXPECT_EQ(io.FindImporter("icl")->Description, "Ikonenbibliothek");
    // The language has "Fenster" and "Foto" ready for these two, yet the original texts must stay.
    EXPECT_EQ(io.FindImporter("bmp")->Description, "Windows Bitmap");
    EXPECT_EQ(io.FindImporter("jpg")->Description, "JPEG");
    const std::pair<const char *, const char *> exporters[] = {
        {"ICO", "Ikone"}, {"ICL", "Ikonenbibliothek"}, {"BMP", "Windows Bitmap"}, {"JPG", "JPEG"},
        {"TIF", "Tagged Image File Format"}, {"PBM", "Portable Bitmap format"}};
    for (const auto &[ext, description] : exporters)
        EXPECT_EQ(io.FindExporter(ext)->Description, description) << ext;
}

TEST_F(RegistryTest, FindsByExtension)
{
    struct Case { const char *ext; const char *found; };
    // Lookup ignores case and a leading dot and accepts secondary extensions, so cur leads to ICO
    // and jpeg to JPG. The empty string and "." must find nothing, even though the importer at
    // position 0 has an empty Ext that a plain comparison would match.
    const Case importers[] = {{"ICO", "ICO"}, {"ico", "ICO"}, {".ico", "ICO"}, {"cur", "ICO"}, {"dll", "ICL"},
                              {"jpeg", "JPG"}, {".TIFF", "TIF"}, {"txt", nullptr}, {"", nullptr}, {".", nullptr}};
    for (const Case &c : importers) {
        SCOPED_TRACE(c.ext);
        const TIconImport *importer = io.FindImporter(c.ext);
        // A null result is turned into "none" so that a failed lookup shows as a readable mismatch
        // instead of a crash.
        EXPECT_EQ(importer ? importer->Ext : std::string("none"), c.found ? c.found : "none");
    }
    // The importer lookup above resolves the same "jpeg" to JPG, so the two searches must not be
    // merged without keeping this difference.
    EXPECT_EQ(io.FindExporter("jpeg"), nullptr) << "exporters match their main extension only";
    ASSERT_NE(io.FindExporter(".jpg"), nullptr);
    EXPECT_EQ(io.FindExporter("bmp")->Ext, "BMP");
}

TEST_F(RegistryTest, Filters)
{
    // The first argument leaves out importers by flag. Those with flags 2, 6 and 14 all contain
    // the bit 2 and vanish, which leaves the four whose flags are 4: ICO, CPL, ICL and ILB.
    EXPECT_EQ(io.GetFilter(2),
              "All support files|*.ICO;*.CUR;*.CPL;*.OCX;*.ICL;*.DLL;*.EXE;*.ILB|Icon (*.ICO,*.CUR)|*.ICO;*.CUR|"
              "Application, Library (*.CPL,*.OCX)|*.CPL;*.OCX|Icon Library (*.ICL,*.DLL,*.EXE)|*.ICL;*.DLL;*.EXE|"
              "Brightmark Library (*.ILB)|*.ILB");
    TIconImport *jpg = io.FindImporter("jpg");
    // Naming an importer limits the filter to that one. JPG has flags 6, so it passes with 1 and
    // is dropped with 2, where the result is an empty string.
    EXPECT_EQ(io.GetFilter(1, jpg), "JPEG (*.JPG,*.JPEG)|*.JPG;*.JPEG");
    EXPECT_EQ(io.GetFilter(2, jpg), "");
    // rfind with position 0 is a prefix test. Nothing is filtered out here, and the list still
    // begins with ICO because the screen capture importer has no extension to contribute.
    EXPECT_EQ(io.GetFilter(0).rfind("All support files|*.ICO;*.CUR;", 0), 0u);
}

TEST_F(RegistryTest, ImportsEveryDebianIconFile)
{
    // GTEST_SKIP returns from the function it appears in, so the macro has to stand in the test
    // body itself, ahead of the first use of the icons.
    ZELICON_REQUIRE_NSIS_ICONS();
    int files = 0;
    for (const auto &entry : std::filesystem::directory_iterator(kIcons)) {
        if (entry.path().extension() != ".ico")
            continue;
        SCOPED_TRACE(entry.path().string());
        // A new list for each file keeps Icon(0) the icon of the file at hand, since imports
        // append.
        TQVIconList list;
        int count = 0;
        ASSERT_TRUE(io.ImportFile(list, entry.path().string(), count)) << io.LastError;
        ASSERT_EQ(count, 1);
        const TQVIcon &icon = *list.Icon(0);
        EXPECT_EQ(icon.Name(), entry.path().stem().string());
        // The expected blocks come from the test helper's own reading of the file, so the importer
        // is compared with a second parser and not with itself.
        const auto blocks = test::icoBlocks(test::readBytes(entry.path().string()));
        ASSERT_EQ(icon.ImageCount(), static_cast<int>(blocks.size()));
        for (int i = 0; i < icon.ImageCount(); ++i) {
            const ByteView image = icon.Image(i);
            // The four-iterator form also compares lengths; an image that is merely a prefix of
            // its block would fail.
            EXPECT_TRUE(std::equal(image.begin(), image.end(), blocks[static_cast<std::size_t>(i)].begin(),
                                   blocks[static_cast<std::size_t>(i)].end()));
            EXPECT_NE(icon.Entry(i)->Kind, qvicon::BlockKind::Invalid);
        }
        ++files;
    }
    // A folder without a single .ico file would pass without checking anything, so it is reported
    // as skipped.
    if (files == 0)
        GTEST_SKIP() << "nsis-common's icons are not installed";
}

TEST_F(RegistryTest, BrokenIconFiles)
{
    // Four directory entries naming the same valid image: each block would be copied again.
    const Bytes block = committedBlock();
    // Header of 6 bytes with type 1 and count 4, then four 16-byte entries that all give the
    // offset 6 + 4 * 16 = 70, where the one block is written.
    ByteWriter shared;
    shared.u16le(0), shared.u16le(1), shared.u16le(4);
    for (int i = 0; i < 4; ++i) {
        shared.bytes(asBytes("\x10\x10\0\0\1\0\x04\0", 8));
        shared.u32le(static_cast<std::uint32_t>(block.size())), shared.u32le(6 + 4 * 16);
    }
    shared.bytes(block);
    const std::string sharedBlocks = asText(shared.buffer());
    const std::string notIcon = "The file is not icon file.";
    const std::string noImages = "The file holds no icon images.";
    const std::string noneRead = "No image in broken.ico could be read.";
    struct Case { const char *fault; std::string bytes; std::string error; };
    // The strings carry explicit lengths because they contain zero bytes. The second case promises
    // two entries, 32 bytes, but holds 16. In the fifth, the entry claims 65535 bytes from offset
    // 22, and the file is itself 6 + 16 = 22 bytes long. Structural faults give one text, an empty
    // directory another, and a sound directory without a readable image a third that names the
    // file.
    const Case cases[] = {
        {"type 3", std::string("\0\0\3\0\1\0", 6), notIcon},
        {"directory shorter than its count", std::string("\0\0\1\0\2\0", 6) + std::string(16, '\0'), notIcon},
        {"entries sharing one block", sharedBlocks, notIcon},
        {"no images", std::string("\0\0\1\0\0\0", 6), noImages},
        {"its one image past the end", std::string("\0\0\1\0\1\0", 6) + std::string("\x10\x10\0\0\1\0\x20\0\xff\xff\0\0\x16\0\0\0", 16), noneRead},
        {"only empty images", std::string("\0\0\1\0\2\0", 6) + std::string(32, '\0'), noneRead},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        test::writeFile(dir.file("broken.ico"), c.bytes);
        TQVIconList list;
        // Starts at a value no case expects, so the check for 0 proves that a failed import resets
        // the count.
        int count = 3;
        EXPECT_FALSE(io.ImportFile(list, dir.file("broken.ico"), count));
        EXPECT_EQ(io.LastError, c.error);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(list.Count(), 0);
    }
    TQVIconList list;
    int count = 0;
    // One unknown extension and one name without any: both are turned away because no importer
    // matches, whatever the content.
    for (const char *name : {"notes.txt", "README"}) {
        test::writeFile(dir.file(name), "text");
        EXPECT_FALSE(io.ImportFile(list, dir.file(name), count));
        EXPECT_EQ(io.LastError, "Not support this file.");
    }
}

namespace {

// An icon (type 1) or cursor (type 2) file whose directory names `blocks` in order, each at its place in
// the file; an entry given `pastTheEnd` points its block beyond the file's end instead.
std::string iconFileOf(const std::vector<Bytes> &blocks, std::uint16_t type = 1, int pastTheEnd = -1)
{
    // Writes the directory in a first pass and the blocks in a second. Both passes must skip the
    // same entry, or the offsets recorded in the first would no longer match where the second puts
    // the data.
    ByteWriter out;
    out.u16le(0), out.u16le(type), out.u16le(static_cast<std::uint16_t>(blocks.size()));
    // Data begins right after the directory: with two blocks the first lies at 6 + 32 = 38, and
    // the second at 38 plus the size of the first.
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        // These eight bytes are the same for every entry, whatever its block holds. In an icon
        // file they say 16 × 16 with 32 bits; in a cursor file the last four are the hotspot
        // instead.
        out.bytes(asBytes("\x10\x10\0\0\1\0\x20\0", 8));
        out.u32le(static_cast<std::uint32_t>(blocks[i].size()));
        // The misplaced entry keeps its true size and only its offset is wrong. The running offset
        // is not advanced for it, since its block is never written.
        out.u32le(int(i) == pastTheEnd ? 0x7FFFFF00u : offset);
        if (int(i) != pastTheEnd)
            offset += static_cast<std::uint32_t>(blocks[i].size());
    }
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (int(i) != pastTheEnd)
            out.bytes(blocks[i]);
    return asText(out.buffer());
}

// Encodes into memory and copies the result out, because the QByteArray that the buffer writes to
// ends with this function.
Bytes pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return Bytes(reinterpret_cast<const std::byte *>(bytes.constData()),
                 reinterpret_cast<const std::byte *>(bytes.constData()) + bytes.size());
}

} // namespace

// An import succeeds when at least one image can be read. The unreadable ones are dropped and
// counted in Notice; only when none is left does the import fail, with its text in LastError.
TEST_F(RegistryTest, IconFilesTakeEveryImageThatReadsAndSayHowManyWereLeftOut)
{
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(qRgba(200, 40, 40, 255));
    const Bytes png = pngOf(picture);
    const Bytes good = committedBlock();
    Bytes badDepth = good;
    // Byte 14 is the low byte of the bit count in the bitmap header at the start of the block. All
    // other bytes stay as in the good block, so the depth is the only fault.
    badDepth[14] = std::byte {3};  // three bits per pixel: fails the icon code's check
    // The fixed seed makes the noise identical on every run and platform, as the standard defines
    // this generator's output exactly.
    std::mt19937 random(600);
    Bytes noise(600);
    for (std::byte &b : noise)
        b = std::byte(random() & 0xFF);
    struct Case {
        const char *fault;
        std::string file;
        std::vector<Bytes> kept;  // the images imported, in order; none: the import fails
        std::string text;         // the notice, or the failure's text
    };
    // Each text counts against the directory's total, not against what was kept: noise, good and
    // badDepth give "2 of the 3". The last case has to stay one that fails, because its x.ico is
    // left on disk and used again after the loop as an unreadable file.
    const Case cases[] = {
        {"every image reads", iconFileOf({png, good}), {png, good}, ""},
        {"a PNG image and an entry past the end", iconFileOf({png, good}, 1, 1), {png},
         "1 of the 2 images in x.ico could not be read and were left out."},
        {"a bad block between two good ones", iconFileOf({good, badDepth, png}), {good, png},
         "1 of the 3 images in x.ico could not be read and were left out."},
        {"a cursor with one good image of three", iconFileOf({noise, good, badDepth}, 2), {good},
         "2 of the 3 images in x.ico could not be read and were left out."},
        {"600 random bytes as its one image", iconFileOf({noise}), {}, "No image in x.ico could be read."},
        {"a bad block and one past the end", iconFileOf({badDepth, good}, 2, 1), {}, "No image in x.ico could be read."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        test::writeFile(dir.file("x.ico"), c.file);
        TQVIconList list;
        int count = -1;
        const bool ok = io.ImportFile(list, dir.file("x.ico"), count);
        // An empty kept list stands for an expected failure, so one column drives both the result
        // and the images.
        ASSERT_EQ(ok, !c.kept.empty()) << io.LastError;
        if (!ok) {
            EXPECT_EQ(io.LastError, c.text);
            // A failed import must not leave a notice as well; the message appears in one of the
            // two places.
            EXPECT_EQ(io.Notice, "");
            EXPECT_EQ(list.Count(), 0);
            EXPECT_EQ(count, 0);
            continue;
        }
        EXPECT_EQ(io.Notice, c.text);
        ASSERT_EQ(count, 1);
        const TQVIcon &icon = *list.Icon(0);
        ASSERT_EQ(icon.ImageCount(), static_cast<int>(c.kept.size()));
        for (int i = 0; i < icon.ImageCount(); ++i) {
            EXPECT_TRUE(std::ranges::equal(icon.Image(i), c.kept[std::size_t(i)])) << "image " << i << " byte for byte";
            EXPECT_NE(icon.Entry(i)->Kind, qvicon::BlockKind::Invalid) << "image " << i;
        }
    }

    // Several files: each one's word on what it left out, and nothing of an earlier import.
    test::writeFile(dir.file("whole.ico"), iconFileOf({good}));
    test::writeFile(dir.file("half.cur"), iconFileOf({good, badDepth}, 2));
    test::writeFile(dir.file("none.ico"), iconFileOf({badDepth}));
    TQVIconList list;
    int total = 0;
    // Four files are given and two import: half.cur and whole.ico. none.ico and the x.ico left by
    // the loop's last case hold no readable image, yet the call still succeeds, and the notice
    // speaks only of the file that was imported in part.
    ASSERT_TRUE(io.ImportFiles(list, {dir.file("half.cur"), dir.file("whole.ico"), dir.file("none.ico"), dir.file("x.ico")}, total));
    EXPECT_EQ(total, 2);
    EXPECT_EQ(io.Notice, "1 of the 2 images in half.cur could not be read and were left out.");
    int count = 0;
    // Follows an import that left a notice, to show that a clean one clears it.
    ASSERT_TRUE(io.ImportFile(list, dir.file("whole.ico"), count));
    EXPECT_EQ(io.Notice, "");
}

TEST_F(RegistryTest, ImportsImagesExecutablesAndLibraries)
{
    // The list grows across the imports while count is set anew for each file: the GIF gives icons
    // 0 to 2 with count 3, then the PNG gives icon 3 with count 1.
    TQVIconList list;
    int count = 0;
    // Copied under a new name because icon names are made from the file name: several frames
    // become anim_1 to anim_3, a single picture is plain "photo".
    std::filesystem::copy_file(test::dataPath("qvgraph/gif-three-frames.gif"), dir.file("anim.gif"));
    ASSERT_TRUE(io.ImportFile(list, dir.file("anim.gif"), count)) << io.LastError;
    ASSERT_EQ(count, 3);
    EXPECT_EQ(list.Icon(0)->Name(), "anim_1");
    EXPECT_EQ(list.Icon(2)->Name(), "anim_3");
    std::filesystem::copy_file(test::dataPath("qvgraph/png-rgb.png"), dir.file("photo.png"));
    ASSERT_TRUE(io.ImportFile(list, dir.file("photo.png"), count));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(list.Icon(3)->Name(), "photo");

    // A legacy library: its header, no lock block (version 1), one icon record.
    {
        ByteWriter ilb;
        // The signature is 24 characters followed by two zero bytes, 26 in all, so the length has
        // to be passed along with the text.
        ilb.bytes(asBytes("QVSOFT_GLYPHWORK_LIBRARY\0\0", 26));
        ilb.u16le(1), ilb.u16le(0);
        for (int i = 0; i < 5; ++i)
            ilb.u16le(0);
        ilb.u16le(1);
        const Bytes block = committedBlock();
        // The record stores the block's size in 32 bits ahead of its bytes, and after the block
        // the name with its length, 3, in front.
        ilb.u16le(1), ilb.u32le(static_cast<std::uint32_t>(block.size()));
        ilb.bytes(block);
        ilb.u16le(3), ilb.bytes(asBytes("Old", 3));
        test::writeFile(dir.file("old.ilb"), std::string(reinterpret_cast<const char *>(ilb.buffer().data()), ilb.size()));
        TQVIconList icons;
        ASSERT_TRUE(io.ImportFile(icons, dir.file("old.ilb"), count)) << io.LastError;
        ASSERT_EQ(count, 1);
        // The name must come from the record. It differs from the file's stem "old" by its capital
        // letter, so a name taken from the file would be noticed.
        EXPECT_EQ(icons.Icon(0)->Name(), "Old");
    }
}

TEST_F(RegistryTest, ImportsExecutables)
{
    // One 32-bit and one 64-bit program. They are copied with an .exe ending because the importer
    // is chosen by extension, and the stubs themselves have none.
    for (const char *stub : {"zlib-x86-unicode", "zlib-amd64-unicode"}) {
        const std::string from = std::string("/usr/share/nsis/Stubs/") + stub;
        if (!std::filesystem::exists(from))
            GTEST_SKIP() << "nsis-common's stubs are not installed (scripts/setup-debian.sh)";
        std::filesystem::copy_file(from, dir.file(std::string(stub) + ".exe"));
        TQVIconList icons;
        int count = 0;
        ASSERT_TRUE(io.ImportFile(icons, dir.file(std::string(stub) + ".exe"), count)) << io.LastError;
        EXPECT_EQ(count, 1) << stub;
    }
}

// Round trip through the library format: two icons out, two back, with equal images, equal names
// and the same order.
TEST_F(RegistryTest, ExportedLibraryReadsBackEqual)
{
    ZELICON_REQUIRE_NSIS_ICONS();
    int count = 0;
    TQVIconList source;
    for (const char *name : {"box-install.ico", "llama-grey.ico"}) {
        int n = 0;
        ASSERT_TRUE(io.ImportFile(source, kIcons + name, n));
    }
    int exported = 0;
    const auto indices = firstIndices(2);
    // False with a size of 0 × 0 exports the icons' own images unscaled. The library goes to one
    // file, so its full path is given as the base name and the folder stays empty.
    ASSERT_TRUE(io.FindExporter("icl")->Export(source, indices, false, 0, 0, "", dir.file("two.icl"), exported));
    EXPECT_EQ(exported, 2);
    TQVIconList back;
    ASSERT_TRUE(io.ImportFile(back, dir.file("two.icl"), count));
    ASSERT_EQ(count, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(back.Icon(i)->SameAs(*source.Icon(i)));
        EXPECT_EQ(back.Icon(i)->Name(), source.Icon(i)->Name());
    }
    // The name here is two spaces, so blank counts as empty.
    EXPECT_FALSE(io.FindExporter("icl")->Export(source, indices, false, 0, 0, "", "  ", exported))
        << "an empty file name is refused, not reported as done";
}

// The per-icon callback hears every finished icon in turn, and a "stop" after the third leaves three:
// three files for the file exporters, a library of three for the library exporter.
TEST_F(RegistryTest, ExportProgressCountsEachIconAndStopsAfterTheCurrentOne)
{
    ZELICON_REQUIRE_NSIS_ICONS();
    TQVIconList list;
    int count = 0;
    for (const char *name : {"box-install.ico", "llama-grey.ico", "orange-install.ico", "modern-install.ico",
                             "box-uninstall.ico"})
        ASSERT_TRUE(io.ImportFile(list, kIcons + name, count)) << io.LastError;
    const auto all = firstIndices(5);
    for (const char *ext : {"ico", "png", "icl"}) {
        SCOPED_TRACE(ext);
        TIconExport *exporter = io.FindExporter(ext);
        const std::string folder = dir.file(std::string("all-") + ext);
        // The library exporter needs a full file path as its base, while the others write into the
        // folder and would use "x" only for icons without a name.
        const std::string base = std::string(ext) == "icl" ? folder + ".icl" : "x";
        std::vector<int> heard;
        int exported = 0;
        // True with 32 × 32 writes one picture of that size per icon for the image formats, so
        // five icons make five files.
        ASSERT_TRUE(exporter->Export(list, all, true, 32, 32, folder, base, exported, [&](int done) {
            heard.push_back(done);
            return true;
        })) << exporter->LastError;
        EXPECT_EQ(heard, (std::vector<int>{1, 2, 3, 4, 5}));
        EXPECT_EQ(exported, 5);

        // A separate folder, so that the files of the complete run above are not counted with
        // those of the stopped one.
        const std::string stopFolder = dir.file(std::string("stop-") + ext);
        const std::string stopBase = std::string(ext) == "icl" ? stopFolder + ".icl" : "x";
        // The callback answers true for 1 and 2 and false for 3. By then the third icon is
        // finished, so three count as exported, and a requested stop is still reported as success.
        ASSERT_TRUE(exporter->Export(list, all, true, 32, 32, stopFolder, stopBase, exported,
                                     [](int done) { return done < 3; }));
        EXPECT_EQ(exported, 3);
        if (std::string(ext) == "icl") {
            TQVIconList back;
            // The stopped library must be a complete, readable file holding the three icons, not a
            // truncated one.
            ASSERT_TRUE(io.ImportFile(back, stopBase, count));
            EXPECT_EQ(count, 3);
        } else {
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(stopFolder), {}), 3);
        }
    }
}

TEST_F(RegistryTest, ExportsImagesWithTheirFileNames)
{
    ZELICON_REQUIRE_NSIS_ICONS();
    TQVIconList list;
    int count = 0;
    ASSERT_TRUE(io.ImportFile(list, kIcons + "orange-install.ico", count));
    TQVIcon &icon = *list.Icon(0);
    // The space and the question mark are both dropped from file names, so "My Icon?" becomes
    // "MyIcon".
    icon.SetName("My Icon?");
    // None of the three levels exists yet; the export has to create them all.
    const std::string folder = dir.file("deep/er/folder");
    TIconExport *bmp = io.FindExporter("BMP");
    const auto one = firstIndices(1);
    int exported = 0;
    ASSERT_TRUE(bmp->Export(list, one, false, 0, 0, folder, "Library", exported)) << bmp->LastError;
    EXPECT_EQ(exported, 1);
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified. Sorting makes names.front(), used below, the same file on
    // each run.
    std::sort(names.begin(), names.end());
    // With the size flag false, an image exporter writes one file per image, not one per icon.
    ASSERT_EQ(static_cast<int>(names.size()), icon.ImageCount());
    for (int i = 0; i < icon.ImageCount(); ++i) {
        const auto *entry = icon.Entry(i);
        // The last part of the name tells the depth: XP for 32 bits, 256 for 8, 16 for 4. An 8-bit
        // 32 × 32 image becomes MyIcon_32_32_256.BMP. Any other depth gives "?", which no written
        // file name should match, so the test fails and shows it.
        const std::string depth = entry->BitCount == 32 ? "XP" : entry->BitCount == 8 ? "256" : entry->BitCount == 4 ? "16" : "?";
        const std::string expected = "MyIcon_" + std::to_string(entry->Width) + "_" + std::to_string(entry->Height) + "_" + depth + ".BMP";
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    }
    // The same export into the same folder must not overwrite: each taken name gets _1 before its
    // extension. names still lists the first run only, so cutting the four characters of ".BMP"
    // from an entry gives the stem to look for.
    ASSERT_TRUE(bmp->Export(list, one, false, 0, 0, folder, "Library", exported));
    EXPECT_TRUE(std::filesystem::exists(folder + "/" + names.front().substr(0, names.front().size() - 4) + "_1.BMP"));

    // A 32-bit image is written with 24 bits per pixel.
    for (const std::string &name : names) {
        if (name.find("_XP.BMP") == std::string::npos)
            continue;
        const Bytes file = test::readBytes(folder + "/" + name);
        ASSERT_GT(file.size(), 30u);
        // The file header takes 14 bytes and the bit count sits 14 bytes into the bitmap header
        // after it, hence byte 28.
        EXPECT_EQ(std::to_integer<int>(file[28]), 24) << name;
    }

    // A blank name takes the base name and the icon's number in the run.
    icon.SetName("   ");
    ASSERT_TRUE(io.FindExporter("ico")->Export(list, one, false, 0, 0, dir.file("ico"), "Library", exported));
    EXPECT_TRUE(std::filesystem::exists(dir.file("ico/Library1.ico")));
    icon.SetName("");
    // The slashes are removed and the dots stay, so "../../escape" becomes the plain name
    // "....escape", followed by the number 1.
    ASSERT_TRUE(io.FindExporter("ico")->Export(list, one, false, 0, 0, dir.file("ico"), "../../escape", exported));
    EXPECT_TRUE(std::filesystem::exists(dir.file("ico/....escape1.ico"))) << "the base name cannot leave the folder";
    // An empty selection is a success with nothing exported, not an error.
    EXPECT_TRUE(io.FindExporter("png")->Export(list, {}, true, 32, 32, dir.file("none"), "x", exported));
    EXPECT_EQ(exported, 0);
}

// The registry is initialised once, before any option exists. Each save below changes the ini and
// exports without another Init, so values cached at start-up would make the checks fail.
TEST_F(RegistryTest, OptionsAreReadFromTheIniAtEverySave)
{
    ZELICON_REQUIRE_NSIS_ICONS();
    TQVIconList list;
    int count = 0;
    ASSERT_TRUE(io.ImportFile(list, kIcons + "orange-install.ico", count));
    list.Icon(0)->SetName("pic");
    const auto one = firstIndices(1);
    int exported = 0;
    // A second, independent handle on the same path that the fixture gave to Init; a change
    // reaches the exporters only once save() has written it.
    IniFile options(dir.file("options.ini"));
    // An ASSERT inside a lambda returns from the lambda alone. A failed save is recorded, but the
    // test itself runs on.
    const auto saveJpeg = [&](int quality, const std::string &folder) {
        options.writeInt("PlugIn_Jpeg_SavePara", "Quality", quality);
        ASSERT_TRUE(options.save());
        ASSERT_TRUE(io.FindExporter("jpg")->Export(list, one, true, 64, 64, folder, "x", exported));
    };
    saveJpeg(10, dir.file("q10"));
    saveJpeg(95, dir.file("q95"));
    // The same 64 × 64 picture is saved twice, so the size difference can only come from the
    // quality read from the ini.
    EXPECT_LT(std::filesystem::file_size(dir.file("q10/pic.JPG")), std::filesystem::file_size(dir.file("q95/pic.JPG")));

    for (const int type : {0, 1}) {
        options.writeInt("PlugIn_Pnm_SavePara", "StoredType", type);
        ASSERT_TRUE(options.save());
        const std::string folder = dir.file("pnm" + std::to_string(type));
        ASSERT_TRUE(io.FindExporter("pbm")->Export(list, one, true, 32, 32, folder, "x", exported));
        const std::string magic = test::readFile(folder + "/pic.PBM").substr(0, 2);
        EXPECT_EQ(magic, type == 0 ? "P3" : "P6") << "a 24-bit picture as text or binary";
    }
}

TEST_F(RegistryTest, StaleIndicesFailBeforeTheirIconIsWritten)
{
    ZELICON_REQUIRE_NSIS_ICONS();
    TQVIconList list;
    int count = 0;
    ASSERT_TRUE(io.ImportFile(list, kIcons + "box-install.ico", count));
    list.Icon(0)->SetName("box");
    // The list holds one icon, so index 0 is good and 5 is stale.
    const std::vector<int> indices = {0, 5};
    struct Case { const char *ext; bool wholeIcon; int exportedBefore; const char *written; };
    // The file exporters have already written icon 0 when they meet index 5, so they report 1 and
    // its file stays. The library is one file for all icons, so nothing is written and the count
    // is 0.
    const Case cases[] = {{"ico", false, 1, "box.ico"}, {"png", true, 1, "box.PNG"}, {"icl", false, 0, nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ext);
        const std::string folder = dir.file(c.ext);
        TIconExport *exporter = io.FindExporter(c.ext);
        int exported = 9;
        EXPECT_FALSE(exporter->Export(list, indices, c.wholeIcon, 32, 32, folder, folder + "/all.icl", exported));
        EXPECT_EQ(exporter->LastError, "List index out of bounds (5)");
        EXPECT_EQ(exported, c.exportedBefore);
        std::vector<std::string> names;
        // directory_iterator throws on a missing folder, and the library case may leave none
        // behind.
        if (std::filesystem::exists(folder)) {
            for (const auto &entry : std::filesystem::directory_iterator(folder))
                names.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(names, c.written ? std::vector<std::string>{c.written} : std::vector<std::string>{});
    }

    // Every entry is used, past the 16-bit range too: an icon without images is exported without a file,
    // and a negative position is as stale as one past the end.
    TQVIconList empty;
    empty.Add(std::make_unique<TQVIcon>());
    // Repeated indices are exported as often as they are listed. 70000 lies above 65535: a 16-bit
    // counter would wrap and report 70000 - 65536 = 4464.
    const std::vector<int> many(70000, 0);
    int exported = 0;
    ASSERT_TRUE(io.FindExporter("bmp")->Export(empty, many, false, 0, 0, dir.file("many"), "x", exported));
    EXPECT_EQ(exported, 70000);
    // Index 0 is counted before -1 is met, so the failure reports one exported icon.
    const std::vector<int> negative = {0, -1};
    EXPECT_FALSE(io.FindExporter("bmp")->Export(empty, negative, false, 0, 0, dir.file("many"), "x", exported));
    EXPECT_EQ(io.FindExporter("bmp")->LastError, "List index out of bounds (-1)");
    EXPECT_EQ(exported, 1);
}

TEST_F(RegistryTest, ControlPanelFilesGiveASmallAndALargeSixteenColourImage)
{
    // A file that is no executable holds no icons.
    test::writeFile(dir.file("text.cpl"), "just text");
    TQVIconList none;
    // A non-zero start shows that the count is reset even when the import succeeds without finding
    // an icon.
    int count = 5;
    EXPECT_TRUE(io.ImportFile(none, dir.file("text.cpl"), count)) << io.LastError;
    EXPECT_EQ(count, 0);
    EXPECT_EQ(none.Count(), 0);
    EXPECT_FALSE(io.ImportFile(none, dir.file("missing.cpl"), count)) << "a file that cannot be read fails";

    // The tool checks come only here, so the cases above, which need nothing installed, run on
    // every machine.
    ZELICON_REQUIRE_WINDRES("i686");
    ZELICON_REQUIRE_NSIS_ICONS();
    // box-install holds 16 × 16 and 32 × 32 images; llama-grey a single 32 × 32 image.
    std::string error;
    // Builds a real control panel file from a resource script with two icon groups, numbered 1 and
    // 2.
    ASSERT_FALSE(test::buildIconLibrary(dir, "i686", {"1 ICON \"" + kIcons + "box-install.ico\"", "2 ICON \"" + kIcons + "llama-grey.ico\""},
                                        "Panel.cpl", error).empty()) << error;
    TQVIconList list;
    ASSERT_TRUE(io.ImportFile(list, dir.file("Panel.cpl"), count)) << io.LastError;
    ASSERT_EQ(count, 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const TQVIcon &icon = *list.Icon(i);
        // Both icons take the bare file name, without the _1 and _2 that frames of an animation
        // get.
        EXPECT_EQ(icon.Name(), "Panel");
        // llama-grey has no 16 × 16 image, yet its icon must also hold two: the importer delivers
        // both sizes whatever the resource offers.
        ASSERT_EQ(icon.ImageCount(), 2);
        for (int n = 0; n < 2; ++n) {
            // 16 << n gives 16 for the first image and 32 for the second, so the small one must
            // come first.
            EXPECT_EQ(icon.Entry(n)->Width, 16 << n);
            EXPECT_EQ(icon.Entry(n)->Height, 16 << n);
            EXPECT_EQ(icon.Entry(n)->BitCount, 4);
        }
    }
}

TEST_F(RegistryTest, PagesOfImageFiles)
{
    std::filesystem::copy_file(test::dataPath("qvgraph/gif-three-frames.gif"), dir.file("anim.gif"));
    std::filesystem::copy_file(test::dataPath("qvgraph/png-rgb.png"), dir.file("photo.png"));
    struct Case { const char *file; int page; bool ok; };
    // Pages count from 0. The three-frame GIF accepts 0 to 2 and refuses 3 and -1, whereas a PNG
    // has a single picture and gives it for any page number, even 7.
    const Case cases[] = {{"photo.png", 0, true}, {"photo.png", 1, true}, {"photo.png", 7, true},
                          {"anim.gif", 2, true}, {"anim.gif", 3, false}, {"anim.gif", -1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " page " + std::to_string(c.page));
        TIconImport *importer = io.FindImporter(fileExtension(c.file));
        TBitmap bitmap;
        int page = c.page;
        EXPECT_EQ(importer->LoadPage(dir.file(c.file), page, &bitmap), c.ok);
        // A refused page must leave the bitmap empty, so a caller cannot mistake it for a picture.
        EXPECT_EQ(bitmap.isEmpty(), !c.ok);
        if (!c.ok) {
            EXPECT_EQ(importer->LastError, "Icon image page no overflow");
        }
    }
}

TEST_F(RegistryTest, LongNamesAreCutToTheFileNameLimit)
{
    ZELICON_REQUIRE_NSIS_ICONS();
    TQVIconList list;
    int count = 0;
    ASSERT_TRUE(io.ImportFile(list, kIcons + "orange-install.ico", count));
    TQVIcon &icon = *list.Icon(0);
    const auto one = firstIndices(1);
    int exported = 0;
    const std::string folder = dir.file("long");
    // 255 letters leave no room for the size, the depth and the extension, so the name itself has
    // to be shortened.
    icon.SetName(std::string(255, 'n'));
    TIconExport *bmp = io.FindExporter("bmp");
    // The second run finds all names taken and has to fit its _1 as well, which calls for room
    // beyond the first cut.
    for (int run = 0; run < 2; ++run)
        ASSERT_TRUE(bmp->Export(list, one, false, 0, 0, folder, "Library", exported)) << bmp->LastError;
    icon.SetName(" ");
    ASSERT_TRUE(io.FindExporter("ico")->Export(list, one, false, 0, 0, folder, std::string(300, 'b'), exported))
        << "a long base name is cut before its number";
    int files = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        EXPECT_LE(name.size(), kMaxFileNameBytes) << name;
        EXPECT_TRUE(name.rfind("nnnn", 0) == 0 || name.rfind("bbbb", 0) == 0) << name;
        ++files;
    }
    // Two runs with one file per image, plus the single .ico. A lower number would mean that
    // shortened names collided and files were overwritten.
    EXPECT_EQ(files, 2 * icon.ImageCount() + 1);
    // The base is cut to 255 - 11 - 4 - 1 = 239 letters. With the number 1 and ".ico" the whole
    // name has 244 bytes, so the number survives the cut.
    EXPECT_TRUE(std::filesystem::exists(folder + "/" + std::string(255 - 11 - 4 - 1, 'b') + "1.ico"));
}

TEST_F(RegistryTest, ForceFolderPathStartsAtTheGivenLevel)
{
    const std::string missing = dir.file("gone/a/b");
    // The offset points at the "a" level. Its parent "gone" does not exist and is not created, so
    // nothing appears on disk.
    ForceFolderPath(missing, missing.find("/a/") + 1);
    EXPECT_FALSE(std::filesystem::exists(dir.file("gone"))) << "the levels before the start are not made";
    const std::string made = dir.file("made/a/b");
    // The offset 3 past the slash falls inside the word "made". A start in the middle of a level
    // still creates that level under its full name.
    ForceFolderPath(made, made.find("/made/") + 3);
    EXPECT_TRUE(std::filesystem::is_directory(made)) << "the level that holds the start is made, and all below";
    ForceFolderPath(dir.file("x/y/z"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("x/y/z")));
}

TEST_F(RegistryTest, SixteenBitImagesAreWrittenToJpegWith24Bits)
{
    ZELICON_REQUIRE_NSIS_ICONS();
    TQVIcon source;
    // Takes the third image of the file as the source to render from; at() throws if the file
    // holds fewer.
    source.AddImage(test::icoBlocks(test::readBytes(kIcons + "box-install.ico")).at(2));
    ASSERT_TRUE(source.AddRenderedImage(0, 32, 32, 16)) << source.LastError();
    TQVIconList list;
    auto icon = std::make_unique<TQVIcon>();
    // Image 1 is the rendered 16-bit one. Moving it alone into a new icon makes it the only image
    // exported.
    ASSERT_TRUE(icon->AddImage(source.Image(1)));
    ASSERT_EQ(icon->Entry(0)->BitCount, 16);
    icon->SetName("deep");
    list.Add(std::move(icon));
    int exported = 0;
    ASSERT_TRUE(io.FindExporter("jpg")->Export(list, firstIndices(1), false, 0, 0, dir.file("jpg"), "x", exported));
    // 16 bits per pixel is tagged "16b", which keeps it apart from the "16" that stands for
    // sixteen colours.
    const Bytes file = test::readBytes(dir.file("jpg/deep_32_32_16b.JPG"));
    // Three components mean a colour JPEG; a greyscale one has 1.
    EXPECT_EQ(jpegComponents(file), 3);
}

namespace {

const std::string kAdwaita16 = "/usr/share/icons/Adwaita/16x16";

// The 16-pixel PNG icons of Debian's adwaita-icon-theme, sorted; none when the package is missing. Every
// one of them keeps its shape in its alpha channel alone.
std::vector<std::string> adwaitaIcons()
{
    // The error_code overloads keep a missing or unreadable folder from throwing: the walk ends at
    // the first error and returns what it has found so far.
    std::vector<std::string> files;
    std::error_code error;
    if (!std::filesystem::is_directory(kAdwaita16, error))
        return files;
    for (auto it = std::filesystem::recursive_directory_iterator(kAdwaita16, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file() && it->path().extension() == ".png")
            files.push_back(it->path().string());
    // Sorted because one test picks every 50th entry; with the directory's own order the choice
    // would change between machines.
    std::sort(files.begin(), files.end());
    return files;
}

// Brings every PNG to 32 bits with unmultiplied alpha, so pixels and raw bytes of two pictures can
// be compared directly. A file that cannot be read gives a null image, which callers check for.
QImage decodedByQt(const std::string &path)
{
    return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// A PNG whose shape lives only in its alpha imports as a 32-bit image that keeps that alpha, with the mask
// made from it; the .ico written from it shows the same picture to icotool.
TEST_F(RegistryTest, ImportedPngsKeepTheShapeOfTheirAlpha)
{
    ZELICON_REQUIRE_TOOL("icotool");
    const std::vector<std::string> files = adwaitaIcons();
    if (files.empty())
        GTEST_SKIP() << "Debian's adwaita-icon-theme is not installed (scripts/setup-debian.sh)";
    // Every 50th icon, whatever the package's version holds.
    for (std::size_t i = 0; i < files.size(); i += 50) {
        const std::string &path = files[i];
        SCOPED_TRACE(path);
        const QImage original = decodedByQt(path);
        ASSERT_FALSE(original.isNull());
        TQVIconList list;
        int count = 0;
        ASSERT_TRUE(io.ImportFile(list, path, count)) << io.LastError;
        ASSERT_EQ(count, 1);
        TQVIcon icon;
        icon.Assign(*list.Icon(0));
        ASSERT_EQ(icon.ImageCount(), 1);
        // Parses the block to learn its depth and where its mask starts; maskOffset is used for
        // the mask check below.
        const auto layout = qvicon::checkIconBlock(icon.Image(0));
        ASSERT_TRUE(layout.ok());
        ASSERT_EQ(layout->bitCount, 32);

        const std::string ico = dir.file("shape.ico");
        ASSERT_TRUE(icon.SaveToIco(ico)) << icon.LastError();
        // A fresh output folder for each icon. The extracted file has the same name every time, so
        // an earlier one could otherwise stand in for a failed extraction.
        ScratchFolder out;
        const test::ToolResult extracted = test::runTool("icotool", {"-x", "-o", out.path(), ico});
        ASSERT_EQ(extracted.exitCode, 0) << extracted.errors;
        const QImage shown = decodedByQt(out.file("shape_1_16x16x32.png"));
        ASSERT_EQ(shown.size(), QSize(16, 16));
        const ByteView mask = icon.Image(0).subspan(layout->maskOffset);
        int transparent = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
                const QRgb want = original.pixel(x, y);
                EXPECT_EQ(qAlpha(shown.pixel(x, y)), qAlpha(want));
                // Where alpha is 0 the colour cannot be seen and may differ, so only alpha is
                // compared there.
                if (qAlpha(want) > 0) {
                    EXPECT_EQ(shown.pixel(x, y), want);
                }
                // The mask is set below half opacity: alpha 127 counts as transparent, 128 as
                // opaque.
                EXPECT_EQ(qvicon::maskBitAt(mask, 16, 16, x, y), qAlpha(want) < 128) << "mask from alpha";
                transparent += qAlpha(want) == 0;
            }
        // At least one of the 256 pixels must be fully transparent and at least one must not be,
        // or the comparison would say nothing about a shape.
        EXPECT_GT(transparent, 0) << "the icon has a shape to keep";
        EXPECT_LT(transparent, 256);
    }
}

// Duplicate removal over icons imported from PNG files removes exactly the pictures that are equal.
TEST_F(RegistryTest, DuplicateRemovalOverAdwaitaKeepsEveryDistinctPicture)
{
    const std::vector<std::string> files = adwaitaIcons();
    if (files.empty())
        GTEST_SKIP() << "Debian's adwaita-icon-theme is not installed (scripts/setup-debian.sh)";
    TQVIconList list;
    // The expected result is worked out apart from the list: the set keeps one copy of each
    // distinct pixel content as Qt decodes it.
    std::set<QByteArray> pictures;
    for (const std::string &file : files) {
        int count = 0;
        ASSERT_TRUE(io.ImportFile(list, file, count)) << file << ": " << io.LastError;
        const QImage picture = decodedByQt(file);
        ASSERT_FALSE(picture.isNull()) << file;
        // At four bytes per pixel the rows carry no padding, so the raw bytes hold nothing but the
        // picture.
        pictures.insert(QByteArray(reinterpret_cast<const char *>(picture.constBits()), picture.sizeInBytes()));
    }
    // Ties icons to files one to one, which the subtraction below depends on.
    ASSERT_EQ(list.Count(), int(files.size()));
    int removed = 0;
    ASSERT_TRUE(list.RemoveDuplicates(removed));
    // With 10 files and 8 distinct pictures, 2 must go and 8 remain. Too many removals would lose
    // a picture, too few would leave a duplicate.
    EXPECT_EQ(removed, int(files.size() - pictures.size())) << files.size() << " icons, " << pictures.size() << " distinct pictures";
    EXPECT_EQ(list.Count(), int(pictures.size()));
}
