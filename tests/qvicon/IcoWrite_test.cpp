// H11: .ico files, checked byte by byte and against icotool on Debian's own icons.
#include "IconBlocks.h"

#include "IcoFile.h"
#include "TestSupport.h"

#include "base/AtomicFile.h"
#include "qvicon/QVIcon.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>

using namespace qvicon;
using namespace zelicon::test;
using qvicon::test::BitmapSpec;
using qvicon::test::makeIconBlock;

namespace {

// Real icons used as input by the round-trip test, which is skipped when the folder does not
// exist.
const char *const kNsisIcons = "/usr/share/nsis/Contrib/Graphics/Icons";

// Keeps the bytes of an .ico file together with the list built from addresses inside them. Members
// are destroyed in reverse order, so the list goes before the bytes.
struct ListOfFile {
    Bytes file;
    IconImageList list;
};

std::unique_ptr<ListOfFile> listOfIco(const std::string &path)
{
    // Built on the heap so that the caller receives both members at the addresses they had when
    // the list was filled.
    auto out = std::make_unique<ListOfFile>();
    out->file = readBytes(path);
    zelicon::ByteReader in(out->file);
    std::uint16_t count = 0;
    // The first 4 bytes are the reserved word and the type; the 16-bit image count follows.
    in.skip(4);
    in.u16le(count);
    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint32_t size = 0, offset = 0;
        // Each directory entry has 16 bytes. The first 8 hold the dimensions, colour count, planes
        // and depth, which are not needed here because H2 gets only the block's address and size.
        in.skip(8);
        in.u32le(size);
        in.u32le(offset);
        EXPECT_TRUE(zelicon::fits(offset, size, out->file.size()));
        H2(&out->list, out->file.data() + offset, size);
    }
    return out;
}

// Compares the drawn image with icotool's PNG of it: a pixel both call transparent matches whatever its colour.
void expectSamePixels(const QImage &ours, const QImage &theirs)
{
    ASSERT_EQ(ours.size(), theirs.size());
    // Both are brought to one format with plain, not premultiplied, alpha, so that pixel values
    // can be compared as numbers.
    const QImage a = ours.convertToFormat(QImage::Format_ARGB32);
    const QImage b = theirs.convertToFormat(QImage::Format_ARGB32);
    int differences = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if ((qAlpha(p) == 0 && qAlpha(q) == 0) || p == q)
                continue;
            // Only the first five differences are printed, but all are counted, so a completely
            // wrong image does not flood the log.
            if (differences++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": ours " << std::hex << p << ", icotool " << q;
        }
    EXPECT_EQ(differences, 0);
}

// Every image that icotool extracts from `ico` equals the one we draw from the block.
void expectPixelsLikeIcotool(const std::string &ico, const std::vector<IcoImage> &images, const std::string &folder)
{
    std::filesystem::create_directory(folder);
    // icotool writes each image of the file as a PNG of its own into the folder, which has to
    // exist by then.
    const ToolResult x = runTool("icotool", {"-x", "-o", folder, ico});
    ASSERT_EQ(x.exitCode, 0) << x.errors;
    for (std::size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "image " << i + 1);
        // The image number, counted from 1, stands between underscores in the names icotool gives.
        // Matching both underscores keeps image 1 from also finding image 10, and exactly one
        // match is required.
        const QStringList found = QDir(QString::fromStdString(folder)).entryList({QStringLiteral("*_%1_*.png").arg(i + 1)});
        ASSERT_EQ(found.size(), 1);
        const QImage theirs(QString::fromStdString(folder) + "/" + found[0]);
        const auto ours = DrawableIcon::fromBlock(images[i].block);
        ASSERT_TRUE(ours);
        expectSamePixels(ours->toImage(), theirs);
    }
}

} // namespace

TEST(IcoWrite, EmptyListAndHeaderFields)
{
    ScratchFolder folder;
    IconImageList empty;
    ASSERT_EQ(H11(&empty, folder.file("empty.ico")), 1);
    // The length is given because the text contains zero bytes and would otherwise end at the
    // first one. The 6 bytes are the reserved word 0, type 1 and count 0, so an empty list still
    // yields a complete header.
    EXPECT_EQ(readFile(folder.file("empty.ico")), std::string("\0\0\1\0\0\0", 6));

    Bytes wide = makeIconBlock({.width = 256, .height = 256, .bitCount = 8});
    Bytes mono = makeIconBlock({.width = 16, .height = 16, .bitCount = 1});
    Bytes four = makeIconBlock({.width = 32, .height = 32, .bitCount = 4});
    IconImageList list;
    for (Bytes *b : {&wide, &mono, &four})
        H2(&list, b->data(), std::uint32_t(b->size()));
    ASSERT_EQ(H11(&list, folder.file("three.ico")), 1);
    const Bytes file = readBytes(folder.file("three.ico"));
    const auto images = readIco(file);
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[0].width, 0) << "256 is written as 0";
    EXPECT_EQ(images[0].height, 0);
    // The colour count is a single byte like the width, so the 256 colours of an 8-bit image also
    // become 0, while 2 and 16 fit as they are.
    EXPECT_EQ(images[0].colours, 0);
    EXPECT_EQ(images[1].colours, 2);
    EXPECT_EQ(images[2].colours, 16);
    EXPECT_EQ(images[2].width, 32);
    EXPECT_EQ(images[2].bitCount, 4);
    EXPECT_EQ(images[2].planes, 1);
    // A 6-byte header, three 16-byte entries and the blocks, with no padding between them.
    EXPECT_EQ(file.size(), 6 + 3 * 16 + wide.size() + mono.size() + four.size());
    EXPECT_EQ(images[1].block, mono);
}

TEST(IcoWrite, LeavesTheCallersBlocksAlone)
{
    ScratchFolder folder;
    Bytes block = makeIconBlock({.width = 16, .height = 16, .bitCount = 8});
    // 0x140 is 320: 256 bytes of pixels plus 16 mask rows of 4 bytes. The value must be nonzero,
    // or its clearing in the written file could not be seen.
    block[20] = std::byte{0x40};  // image-size field 0x140, as many writers set it
    block[21] = std::byte{0x01};
    Bytes garbage = {std::byte{1}, std::byte{2}, std::byte{3}};
    const Bytes before = block;
    IconImageList list;
    H2(&list, block.data(), std::uint32_t(block.size()));
    H2(&list, garbage.data(), std::uint32_t(garbage.size()));
    ASSERT_EQ(H11(&list, folder.file("a.ico")), 1);
    EXPECT_EQ(block, before);
    const auto images = readIco(readBytes(folder.file("a.ico")));
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].block[20], std::byte{0}) << "image-size field 0 in the file";
    EXPECT_EQ(images[0].block[21], std::byte{0});
    // Comparison resumes at offset 24, right after the 4-byte image-size field, the one part that
    // is expected to change.
    EXPECT_TRUE(std::equal(before.begin() + 24, before.end(), images[0].block.begin() + 24));
    EXPECT_EQ(images[1].block, garbage) << "a broken block is written byte for byte";
    // Three bytes hold no header to take a depth from, so the directory entry says 0.
    EXPECT_EQ(images[1].bitCount, 0);
}

TEST(IcoWrite, FailuresKeepTheOldFile)
{
    ScratchFolder folder;
    IconImageList empty;
    // The parent folder does not exist, so the file cannot be opened. H1 then gives the text of
    // that failure, and must be read before the next call that could replace it.
    EXPECT_EQ(H11(&empty, folder.file("missing/a.ico")), 0);
    EXPECT_STREQ(H1(), "Error Opening File for Writing");

    writeFile(folder.file("old.ico"), "old content");
    IconImageList tooMany;
    Bytes block = makeIconBlock({.width = 1, .height = 1, .bitCount = 1});
    // One more than the 65535 that 16 bits can hold; cut to 16 bits, the count would read 0. The
    // same tiny block is added each time, as only the number of entries matters.
    for (int i = 0; i < 0x10000; ++i)
        H2(&tooMany, block.data(), std::uint32_t(block.size()));
    EXPECT_EQ(H11(&tooMany, folder.file("old.ico")), 0) << "65536 images do not fit the 16-bit count";
    EXPECT_STREQ(H1(), "Error Writing ICO File");
    EXPECT_EQ(readFile(folder.file("old.ico")), "old content");
    // old.ico must be the only entry left, which also shows that the failed first call did not
    // create the missing folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << "no temporary left";
}

TEST(IcoWrite, RoundTripOfDebianIcons)
{
    ZELICON_REQUIRE_TOOL("icotool");
    if (!std::filesystem::is_directory(kNsisIcons))
        GTEST_SKIP() << "nsis-common's icons are not installed (scripts/setup-debian.sh)";
    // Counted so that a folder without any .ico file fails at the end instead of passing with
    // nothing tested.
    int files = 0;
    for (const auto &item : std::filesystem::directory_iterator(kNsisIcons)) {
        if (item.path().extension() != ".ico")
            continue;
        ++files;
        const std::string source = item.path().string();
        SCOPED_TRACE(source);
        // New for each icon, so PNGs extracted from an earlier one cannot be found by the name
        // pattern.
        ScratchFolder folder;
        const auto input = listOfIco(source);
        // Copied before H11 runs; it is both the proof that the input stays unchanged and the
        // source of the expected blocks.
        const Bytes untouched = input->file;
        ASSERT_EQ(H11(&input->list, folder.file("out.ico")), 1) << H1();
        EXPECT_EQ(input->file, untouched);

        const ToolResult before = runTool("icotool", {"-l", source});
        const ToolResult after = runTool("icotool", {"-l", folder.file("out.ico")});
        ASSERT_EQ(after.exitCode, 0) << after.errors;
        EXPECT_EQ(after.output, before.output) << "same sizes and depths";

        const auto original = readIco(untouched);
        const auto written = readIco(readBytes(folder.file("out.ico")));
        ASSERT_EQ(written.size(), original.size());
        for (std::size_t i = 0; i < written.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "image " << i + 1);
            Bytes expected = original[i].block;
            // A PNG block has no image-size field: its bytes 20 to 23 are the height, and must be
            // written unchanged.
            if (!isPngBlock(expected))
                std::fill(expected.begin() + 20, expected.begin() + 24, std::byte{0});
            EXPECT_EQ(written[i].block, expected) << "byte-equal but for the image-size field";
        }
        expectPixelsLikeIcotool(folder.file("out.ico"), written, folder.file("x"));
    }
    EXPECT_GT(files, 0);
}

TEST(IcoWrite, PixelsOfEveryDepthLikeIcotool)
{
    ZELICON_REQUIRE_TOOL("icotool");
    const auto pattern = [](int x, int y) { return std::uint32_t(x * 37 + y * 11); };
    const auto mask = [](int x, int y) { return (x + y) % 5 == 0; };
    // The sizes are chosen to need row padding too: 17 pixels at 4 bits are 68 bits and fill 12
    // bytes, and 7 pixels at 24 bits are 21 bytes and fill 24. The 32-bit image has alpha x * 8,
    // from 0 in the first column to 248 in the last, so it covers fully and partly transparent
    // pixels.
    std::vector<Bytes> blocks = {
        makeIconBlock({.width = 16, .height = 16, .bitCount = 1, .pixel = pattern, .mask = mask}),
        makeIconBlock({.width = 17, .height = 9, .bitCount = 4, .pixel = pattern, .mask = mask}),
        makeIconBlock({.width = 24, .height = 24, .bitCount = 8, .pixel = pattern, .mask = mask}),
        makeIconBlock({.width = 7, .height = 5, .bitCount = 24,
                       .pixel = [](int x, int y) { return rgb(unsigned(x * 30), unsigned(y * 50), 200); }, .mask = mask}),
        makeIconBlock({.width = 32, .height = 32, .bitCount = 32,
                       .pixel = [](int x, int y) { return (std::uint32_t(x * 8) << 24) | rgb(unsigned(y * 8), 10, 20); }}),
    };
    IconImageList list;
    for (Bytes &b : blocks)
        H2(&list, b.data(), std::uint32_t(b.size()));
    ScratchFolder folder;
    ASSERT_EQ(H11(&list, folder.file("depths.ico")), 1);
    const auto written = readIco(readBytes(folder.file("depths.ico")));
    ASSERT_EQ(written.size(), blocks.size());
    // Compares the blocks as read back from the file, so an error in the written directory would
    // show as well as one in the drawing.
    expectPixelsLikeIcotool(folder.file("depths.ico"), written, folder.file("x"));
}
