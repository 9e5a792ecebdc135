// The image file list: thumbnail sizes and pixels against Qt's own PNG decoder and ImageMagick's
// coalesced GIF frames, the filter, the cell picture pixel by pixel, bad files, and the loader against Add.

#include "netpick/views/ImageFileLoader.h"
#include "netpick/views/uImgFileList.h"

#include "core/formats/ISee.h"
#include "IcoFile.h"
#include "TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace zelicon::netpick {
namespace {

using test::ScratchFolder;

const char *const kAdwaita = "/usr/share/icons/Adwaita";

// The first pixel where two images differ once premultiplied (as they are drawn: a fully transparent
// pixel has no colour), or "" when they are equal; sizes compared first.
std::string firstDifference(const QImage &got, const QImage &want)
{
    // The loop below takes its bounds from the first image and reads both, so images of unequal
    // size must not reach it.
    if (got.size() != want.size())
        return "size " + std::to_string(got.width()) + "x" + std::to_string(got.height()) + " instead of " +
               std::to_string(want.width()) + "x" + std::to_string(want.height());
    // One common 32-bit format lets the rows be read as QRgb and makes invisible colours equal:
    // 0x00FF0000 and 0x00000000 both become 0.
    const QImage a = got.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = want.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (reinterpret_cast<const QRgb *>(a.constScanLine(y))[x] != reinterpret_cast<const QRgb *>(b.constScanLine(y))[x])
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
    return {};
}

// The nearest-pixel rule written out again for the test: source = destination × source size / size.
QImage nearest(const QImage &source, QSize size)
{
    // The rows are read and written as QRgb, so the source must be in a format of 32 bits per
    // pixel.
    QImage out(size, source.format());
    for (int y = 0; y < size.height(); ++y) {
        // The product is taken in 64 bits and the division rounds down. Shrinking 512 rows to 96,
        // row 95 reads 95 * 512 / 96 = 506, so the last source rows are never read.
        const auto *from = reinterpret_cast<const QRgb *>(source.constScanLine(int(std::int64_t(y) * source.height() / size.height())));
        auto *to = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            to[x] = from[std::int64_t(x) * source.width() / size.width()];
    }
    return out;
}

// An item without a file behind it, for the filter and drawing tests. Its thumbnail has the size a
// real one would have, but its pixels are uninitialised: a test that looks at them must fill the
// image first.
std::unique_ptr<TQVImageFileItem> fakeItem(const std::string &path, const std::string &ext, int w, int h)
{
    auto item = std::make_unique<TQVImageFileItem>();
    item->Path = path;
    item->Name = path;
    item->Ext = ext;
    item->Width = w;
    item->Height = h;
    item->Thumbnail.push_back(QImage(thumbnailSize(w, h, 128, 96), QImage::Format_ARGB32));
    return item;
}

// The CRC-32 that PNG chunks carry, worked out bit by bit: the register starts as all ones, takes
// each byte at its low end and is inverted at the end.
std::uint32_t crc32Of(const QByteArray &bytes)
{
    std::uint32_t crc = 0xFFFFFFFF;
    for (const char c : bytes) {
        crc ^= std::uint8_t(c);
        // 0u - (crc & 1) is all ones when the lowest bit is set and zero otherwise, so the
        // polynomial is mixed in only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// A grey 8-bit PNG of zeros, written chunk by chunk (a picture this large compresses to a few KB per Mpx);
// `rowsWritten` rows of data when not negative, for a header that claims more than the file holds.
void writeZeroGreyPng(const std::string &path, int width, int height, int rowsWritten = -1)
{
    // A chunk is length, type, data and CRC, with big-endian numbers. The length counts the data
    // alone, while the CRC covers type and data; a decoder refuses the chunk if these are mixed
    // up.
    auto chunk = [](const char *type, const QByteArray &data) {
        QByteArray out(4, '\0');
        qToBigEndian<quint32>(quint32(data.size()), out.data());
        const QByteArray body = QByteArray(type, 4) + data;
        QByteArray crc(4, '\0');
        qToBigEndian<quint32>(crc32Of(body), crc.data());
        return out + body + crc;
    };
    // The bytes left at zero matter too: they mean grey, the standard compression and filter
    // methods, and no interlacing.
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(width), header.data());
    qToBigEndian<quint32>(quint32(height), header.data() + 4);
    header[8] = 8;  // bits, grey
    // Each row is one filter byte, 0 for no filter, followed by one byte per pixel. A width of
    // 16385 with one row written gives 16386 bytes before compression.
    const QByteArray rows(qsizetype(rowsWritten < 0 ? height : rowsWritten) * (width + 1), '\0');
    const QByteArray zlib = qCompress(rows, 9).mid(4);  // qCompress puts the length before the zlib stream
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", zlib) + chunk("IEND", {}));
}

// A GIF of `frames` one-pixel images, red and blue by turns, each a single LZW code (ImageMagick takes
// minutes to write this many frames).
void writeOnePixelGif(const std::string &path, int frames)
{
    // The length is given because the bytes contain zeros; without it the string would end at the
    // first one. The same holds for the strings in the loop.
    std::string bytes("GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\x00\x00\x00\x00\xFF", 19);
    for (int i = 0; i < frames; ++i) {
        bytes += std::string("\x21\xF9\x04\x00\x01\x00\x00\x00", 8);                       // delay 1
        bytes += std::string("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02", 12);  // 1 x 1
        bytes += i % 2 ? std::string("\x4C\x01\x00", 3) : std::string("\x44\x01\x00", 3);    // index 1 or 0
    }
    // The semicolon is the byte that ends a GIF file.
    bytes += ';';
    test::writeFile(path, bytes);
}

// Runs ImageMagick's convert; fails the test when it fails.
void convert(const std::vector<std::string> &arguments)
{
    // ASSERT_EQ returns from this helper only: the calling test is marked as failed but goes on
    // with its next line.
    const test::ToolResult result = test::runTool("convert", arguments);
    ASSERT_EQ(result.exitCode, 0) << result.errors;
}

// --- pure rules --------------------------------------------------------------------------------------------

TEST(ImageFileList, ThumbnailSizesAreExactIntegers)
{
    struct Case { const char *fault; int w, h, tw, th; };
    // The tighter side sets the scale, the other is rounded down but never below 1, and a picture
    // that fits is not enlarged. For 129 x 97 the height is tighter: 129 * 96 / 97 = 127.67, hence
    // 127 x 96. For 1000 x 3 the height would be 3 * 128 / 1000 = 0.38, so it is raised to 1.
    const Case cases[] = {
        {"wide image", 300, 150, 128, 64},
        {"exact ratio", 256, 192, 128, 96},
        {"one pixel too wide", 129, 10, 128, 9},
        {"small image enlarged", 64, 64, 64, 64},
        {"floating point loses a row", 129, 97, 127, 96},
        {"thin wide image collapses to 0 rows", 1000, 3, 128, 1},
        {"thin tall image collapses to 0 columns", 3, 1000, 1, 96},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(thumbnailSize(c.w, c.h, 128, 96), QSize(c.tw, c.th));
    }
}

// The two lines of text under a picture: the size, depth and file size, and the name shortened to
// fit.
TEST(ImageFileList, CellTexts)
{
    // Up to 8 bits the text is the number of colours, above that the number of bits with a "b".
    // Depths outside the list, such as 2 or 0, give "un".
    const std::pair<int, const char *> depths[] = {{1, "1"},     {4, "16"},    {8, "256"}, {15, "15b"}, {16, "16b"},
                                                   {24, "24b"},  {32, "32b"},  {2, "un"},  {0, "un"}};
    for (const auto &[bits, name] : depths)
        EXPECT_STREQ(depthName(bits), name) << bits;
    // Kilobytes are rounded down but never shown as 0: 1000 bytes give 1k, and 5000 / 1024 = 4.88
    // gives 4k. The 3 GiB case would overflow a signed 32-bit size.
    EXPECT_EQ(cellInfoText(64, 48, 24, 1000), "64x48x24b 1k");
    EXPECT_EQ(cellInfoText(64, 48, 8, 5000), "64x48x256 4k");
    EXPECT_EQ(cellInfoText(1, 1, 32, std::int64_t(3) << 30), "1x1x32b 3145728k");

    const std::string cjk21 = "一二三四五六七八九十一二三四五六七八九十一";  // 21 characters, 63 bytes
    struct Case { const char *fault; std::string name, shown; };
    // Up to 20 characters are shown whole; a longer name keeps its first 18 and gets two dots, so
    // it is 20 long again. Each fault text names the mistake its row would reveal, not the
    // expected result.
    const Case names[] = {
        {"20 characters cut", "abcdefghijklmnopqrst", "abcdefghijklmnopqrst"},
        {"21 characters kept", "abcdefghijklmnopqrstu", "abcdefghijklmnopqr.."},
        {"bytes counted instead of characters", cjk21, "一二三四五六七八九十一二三四五六七八.."},
        {"20 CJK characters cut", cjk21.substr(3), cjk21.substr(3)},
    };
    for (const Case &c : names) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(cellNameText(c.name), c.shown);
    }
}

// A size above 2 GiB must come back whole, and a file that does not exist counts as 0 bytes.
TEST(ImageFileList, FileSizeIsSixtyFourBitFromStat)
{
    ScratchFolder dir;
    const std::string path = dir.file("sparse.png");
    { std::ofstream touch(path); }
    // Truncating upwards makes a sparse file, so 3 GiB are reported without being written to disk.
    ASSERT_EQ(::truncate(path.c_str(), std::int64_t(3) << 30), 0);
    EXPECT_EQ(TQVImageFileItem::GetFileSize(path), std::int64_t(3) << 30);
    EXPECT_EQ(TQVImageFileItem::GetFileSize(dir.file("missing.png")), 0);
}

// --- filter and selection ------------------------------------------------------------------------------------

TEST(ImageFileList, FilterKeepsTypesAndSizeClasses)
{
    // The expected lists below are positions in Items, in the order of these Append calls: 0 is
    // a.jpg and 3 is d.png.
    TQVImageFileList list;
    list.Append(fakeItem("/a.jpg", "jpg", 128, 128));
    list.Append(fakeItem("/b.JPG", "JPG", 129, 10));
    list.Append(fakeItem("/c.jpeg", "jpeg", 100, 130));
    list.Append(fakeItem("/d.png", "png", 100, 100));
    struct Case { const char *fault; std::string ext; int max, min; std::vector<int> shown; };
    // The two limits work differently. Both sides must be within Max, so 129 x 10 fails at 128;
    // one side reaching Min is enough, so 129 x 10 passes at 129. A limit of 0 is off, and an
    // empty extension lets every type through.
    const Case cases[] = {
        {"Small keeps 128 x 128, not 129 x 10", "", 128, 0, {0, 3}},
        {"width or height reaching Min passes, 100 x 100 does not", "", 256, 129, {1, 2}},
        {"type compared upper-cased, jpeg is not jpg", "JPG", 0, 0, {0, 1}},
        {"type and size together", "jpg", 128, 0, {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        list.SetFilter(true, c.ext, c.max, c.min);
        EXPECT_EQ(list.VisibleIndex, c.shown);
        EXPECT_EQ(list.GetCount(), int(c.shown.size()));
        // GetItem takes a position among the shown items, not in Items: with {1, 2} shown,
        // GetItem(0) is Items[1].
        if (!c.shown.empty()) {
            EXPECT_EQ(list.GetItem(0), list.Items[std::size_t(c.shown[0])].get());
        }
    }
    // Switching the filter off brings all four items back, since filtering hides items and does
    // not remove them.
    list.SetFilter(false, "", 0, 0);
    EXPECT_EQ(list.GetCount(), 4);
}

// SelectedCount follows what is shown, while the Selected mark belongs to the item and outlives a
// change of filter.
TEST(ImageFileList, SelectionCountsShownItemsAndClearKeepsTheFilter)
{
    TQVImageFileList list;
    list.Append(fakeItem("/a.png", "png", 10, 10));
    list.Append(fakeItem("/b.gif", "gif", 10, 10));
    list.Append(fakeItem("/c.png", "png", 10, 10));
    list.SetFilter(true, "PNG", 0, 0);
    // All three items are marked, but b.gif is hidden by the filter, so the count is 2.
    list.SelectAll();
    EXPECT_EQ(list.SelectedCount, 2) << "filter on: only the shown items count";
    EXPECT_TRUE(list.Items[1]->Selected) << "the hidden item is selected too";
    // Changing the filter counts again: the marked item that was hidden now adds to the count, 2
    // becoming 3.
    list.SetFilter(false, "", 0, 0);
    EXPECT_EQ(list.SelectedCount, 3);
    // The first call takes the count from 3 to 2. The second finds the item already unmarked and
    // must leave the count alone, or it would drift away from the marks.
    list.SetSelected(0, false);
    list.SetSelected(0, false);
    EXPECT_EQ(list.SelectedCount, 2) << "only a change counts";

    struct Probe { const char *fault; int index; };
    // With three items shown the valid positions are 0 to 2. A position on either side of them
    // changes nothing when set and reads as false, 0 or null, so a caller need not check it first.
    for (const Probe &p : {Probe {"negative index", -1}, Probe {"index past the end", 3}}) {
        SCOPED_TRACE(p.fault);
        list.SetSelected(p.index, true);
        EXPECT_EQ(list.SelectedCount, 2);
        EXPECT_FALSE(list.GetSelected(p.index));
        EXPECT_FALSE(list.GetAnimated(p.index));
        EXPECT_EQ(list.GetFrame(p.index), 0);
        EXPECT_EQ(list.GetItem(p.index), nullptr);
        list.NextFrame(p.index);
    }

    // Clear removes the items and resets both counts, but the filter stays, so pictures added
    // afterwards are filtered as before.
    list.SetFilter(true, "gif", 64, 2);
    list.Clear();
    EXPECT_TRUE(list.FilterActive);
    EXPECT_EQ(list.FilterExt, "gif");
    EXPECT_EQ(list.FilterMax, 64);
    EXPECT_EQ(list.FilterMin, 2);
    EXPECT_EQ(list.VisibleCount, 0);
    EXPECT_EQ(list.SelectedCount, 0);
}

// The path identifies an item, and its case counts. Adding a path that is already listed changes
// nothing, not even the name.
TEST(ImageFileList, PathsCompareExactly)
{
    ZELICON_REQUIRE_TOOL("convert");
    ScratchFolder dir;
    convert({"-size", "4x3", "xc:red", dir.file("a.png")});
    convert({"-size", "4x3", "xc:blue", dir.file("A.png")});
    TQVImageFileList list;
    list.Add(dir.file("a.png"), "a");
    list.Add(dir.file("A.png"), "A");
    // The third Add repeats the first path, so two items remain and the first keeps the name "a".
    list.Add(dir.file("a.png"), "again");
    ASSERT_EQ(list.Items.size(), 2u);
    EXPECT_EQ(list.IndexOf(dir.file("A.png")), 1);
    // Removing A.png must not take a.png with it, as a comparison that ignores case could do.
    list.Remove(dir.file("A.png"));
    ASSERT_EQ(list.Items.size(), 1u);
    EXPECT_EQ(list.Items[0]->Name, "a");
}

// --- thumbnails ------------------------------------------------------------------------------------------------

TEST(ImageFileList, AdwaitaThumbnailsAreTheNearestPixelsOfTheDecodedImage)
{
    ZELICON_REQUIRE_TOOL("identify");
    int checked = 0;
    // The sizes cover three cases of the 128 x 96 box: 48 x 48 fits and keeps its size, 96 x 96
    // just fills the height, and 512 x 512 is reduced to 96 x 96.
    for (const char *size : {"48x48", "96x96", "512x512"}) {
        const QDir folder(QString(kAdwaita) + "/" + size + "/places");
        const QStringList files = folder.entryList({"*.png"}, QDir::Files, QDir::Name);
        // Three pictures per folder at most keep the test short. A missing folder gives an empty
        // list, so the loop does not run for it.
        for (qsizetype i = 0; i < std::min<qsizetype>(files.size(), 3); ++i) {
            const std::string path = folder.filePath(files[i]).toStdString();
            SCOPED_TRACE(path);
            TQVImageFileItem item;
            ASSERT_TRUE(item.LoadFromFile(path, "x", 128, 96)) << item.LastError;
            const test::ToolResult identify = test::runTool("identify", {"-format", "%w %h", path});
            EXPECT_EQ(identify.output, std::to_string(item.Width) + " " + std::to_string(item.Height));
            // Qt decodes the file independently of the item. The conversion comes before
            // nearest(), which needs 32-bit pixels.
            const QImage decoded = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
            ASSERT_EQ(item.Thumbnail.size(), 1u);
            EXPECT_EQ(firstDifference(item.Thumbnail[0], nearest(decoded, thumbnailSize(item.Width, item.Height, 128, 96))), "");
            EXPECT_FALSE(item.Animated);
            ++checked;
        }
    }
    // Without this the test would pass with nothing compared.
    if (checked == 0)
        GTEST_SKIP() << "adwaita-icon-theme is not installed (scripts/setup-debian.sh)";
}

// The GIFs shared by several tests, written when the struct is made. The folder must stay the
// first member: members are initialised in the order of their declaration, and the paths are built
// from it.
struct GifFolder {
    ScratchFolder dir;
    std::string three = dir.file("three.gif");
    std::string optimised = dir.file("optimised.gif");
    std::string single = dir.file("single.gif");

    GifFolder()
    {
        // Three full frames of one colour each, so a single pixel tells which frame is showing.
        convert({"-delay", "10", "-size", "20x10", "xc:red", "xc:lime", "xc:blue", three});
        // Patches over a half-transparent screen: optimising keeps only what changes, with transparency.
        convert({"-delay", "10", "-size", "40x30", "xc:none", "-fill", "green", "-draw", "rectangle 0,0 39,14",
                 "(", "+clone", "-fill", "red", "-draw", "rectangle 5,5 15,20", ")",
                 "(", "+clone", "-fill", "blue", "-draw", "rectangle 20,10 30,25", ")",
                 "(", "-clone", "0", "-fill", "yellow", "-draw", "rectangle 2,2 8,8", ")",
                 "-layers", "Optimize", optimised});
        convert({"-size", "20x10", "xc:red", single});
    }
};

TEST(ImageFileList, GifFramesAreComposedAsImageMagickCoalescesThem)
{
    // The tool is checked before GifFolder is made, since its constructor already runs convert.
    ZELICON_REQUIRE_TOOL("convert");
    GifFolder gifs;
    TQVImageFileList list;
    list.Add(gifs.three, "three");
    list.Add(gifs.optimised, "optimised");
    list.Add(gifs.single, "single");
    ASSERT_EQ(list.Items.size(), 3u);

    ASSERT_TRUE(list.GetAnimated(0));
    // The fourth colour is the first again: after three steps NextFrame must be back at frame 0,
    // as 3 % 3 = 0.
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 0, 0)};
    for (int tick = 0; tick < 4; ++tick) {
        const TQVImageFileItem &item = *list.Items[0];
        EXPECT_EQ(item.Frame, tick % 3);
        EXPECT_EQ(item.Thumbnail[std::size_t(item.Frame)].pixel(3, 3), colours[tick]) << tick;
        list.NextFrame(0);
    }

    const std::string pattern = gifs.dir.file("coalesced-%d.png");
    // ImageMagick writes each frame as a complete picture and numbers the files from 0. At 40 x 30
    // the frames fit the thumbnail box, so they can be compared without scaling.
    convert({gifs.optimised, "-coalesce", pattern});
    const TQVImageFileItem &optimised = *list.Items[1];
    ASSERT_EQ(optimised.Thumbnail.size(), 4u);
    // Blue is drawn over the frame with the red patch, so frame 2 holds both. Frame 3 starts again
    // from the first picture: red and blue must be gone there, which fails if frames are merely
    // painted over each other.
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const QImage want(QString::fromStdString(gifs.dir.file("coalesced-" + std::to_string(k) + ".png")));
        EXPECT_EQ(firstDifference(optimised.Thumbnail[std::size_t(k)], want), "");
    }

    // A single image has nothing to step to: NextFrame leaves it at frame 0.
    EXPECT_FALSE(list.GetAnimated(2)) << "one image";
    list.NextFrame(2);
    EXPECT_EQ(list.GetFrame(2), 0);
}

TEST(ImageFileList, IconFilesShowTheirFirstImageAndDoNotAnimate)
{
    const std::string ico = "/usr/share/nsis/Contrib/Graphics/Icons/orange-install.ico";
    if (!QFile::exists(QString::fromStdString(ico)))
        GTEST_SKIP() << "nsis-common is not installed (scripts/setup-debian.sh)";
    TQVImageFileItem item;
    ASSERT_TRUE(item.LoadFromFile(ico, "orange", 128, 96)) << item.LastError;
    // All nine images of the icon are kept as thumbnails, yet they are alternatives and not a
    // sequence, so several thumbnails alone must not make an item animated.
    EXPECT_EQ(item.Thumbnail.size(), 9u);
    EXPECT_FALSE(item.Animated);
}

// Two limits on memory: each item keeps at most kMaxItemFrames frames, and the frames after the
// first, over all items of a list, share one budget.
TEST(ImageFileList, FramesAreBoundedPerItemAndByTheListsBudget)
{
    ZELICON_REQUIRE_TOOL("convert");
    ScratchFolder dir;
    const std::string many = dir.file("many.gif");
    // More frames than one item may keep. The load still succeeds, with the frames beyond the
    // limit left out.
    writeOnePixelGif(many, 1500);
    TQVImageFileItem item;
    ASSERT_TRUE(item.LoadFromFile(many, "many", 128, 96)) << item.LastError;
    EXPECT_EQ(item.Thumbnail.size(), std::size_t(kMaxItemFrames));

    GifFolder gifs;
    TQVImageFileItem probe;
    ASSERT_TRUE(probe.LoadFromFile(gifs.three, "three", 128, 96));
    // The budget is measured on a real item, so it does not depend on the frame size. If the
    // further frames took 1600 bytes, it would be 2400: the first GIF takes 1600 and the 800 left
    // are too few for the second.
    TQVImageFileList list(probe.FurtherFrameBytes() * 3 / 2);  // room for one item's further frames
    for (const char *name : {"1.gif", "2.gif", "3.gif"}) {
        std::filesystem::copy_file(gifs.three, dir.file(name));
        list.Add(dir.file(name), name);
    }
    ASSERT_EQ(list.Items.size(), 3u);
    EXPECT_TRUE(list.GetAnimated(0));
    EXPECT_EQ(list.Items[0]->Thumbnail.size(), 3u);
    // An item that finds no room is still listed, but with its first frame only and not animated.
    for (int i : {1, 2}) {
        EXPECT_FALSE(list.GetAnimated(i)) << i;
        EXPECT_EQ(list.Items[std::size_t(i)]->Thumbnail.size(), 1u) << i;
    }
    // The order is now 2.gif, 3.gif, 1.gif, so the item added again is at position 2. It animates
    // only if Remove returned the bytes to the budget.
    list.Remove(dir.file("1.gif"));
    list.Add(dir.file("1.gif"), "again");
    EXPECT_TRUE(list.GetAnimated(2)) << "a removed item gives its frames' bytes back";
}

// Each bad file must be refused with an error text and leave the list empty, and none may block
// the thread.
TEST(ImageFileList, BadFilesAreNotAddedAndNothingHangs)
{
    ZELICON_REQUIRE_TOOL("convert");
    ScratchFolder dir;
    test::writeFile(dir.file("text.png"), "this is not a picture\n");
    convert({"-size", "64x64", "gradient:red-blue", dir.file("whole.png")});
    const std::string whole = test::readFile(dir.file("whole.png"));
    // The first half still begins like a PNG, so the failure comes from the data breaking off and
    // not from an unknown type.
    test::writeFile(dir.file("cut.png"), whole.substr(0, whole.size() / 2));
    // The header claims 134,242,305 pixels, but a single row is written, so the file stays small.
    writeZeroGreyPng(dir.file("huge.png"), 16385, 8193, 1);  // above the pixel cap: its header says so
    // Nothing ever writes to this FIFO: opening it in the ordinary way to read would wait forever.
    ASSERT_EQ(::mkfifo(dir.file("pipe.gif").c_str(), 0600), 0);
    ::mkdir(dir.file("folder.png").c_str(), 0700);

    struct Case { const char *fault; const char *name; std::string error; };
    // An empty error means that the exact wording is not fixed here; it must still be the text
    // that TISeeBitmap gives.
    const Case cases[] = {
        {"text named like a PNG", "text.png", {}},
        {"PNG cut in half", "cut.png", {}},
        {"PNG above the pixel cap", "huge.png", "Out of system resource."},
        {"FIFO waits for a writer", "pipe.gif", "File read/write failed."},
        {"folder named like an image", "folder.png", "File read/write failed."},
    };
    TQVImageFileList list;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        list.Add(dir.file(c.name), c.name);
        EXPECT_TRUE(list.Items.empty());
        TQVImageFileItem item;
        EXPECT_FALSE(item.LoadFromFile(dir.file(c.name), c.name, 128, 96));
        // The same file is loaded directly by the library, to show that the item passes its error
        // text on unchanged.
        TISeeBitmap direct;
        direct.LoadFromFile(dir.file(c.name));
        EXPECT_FALSE(item.LastError.empty());
        EXPECT_EQ(item.LastError, direct.LastError()) << "the library's own text";
        if (!c.error.empty()) {
            EXPECT_EQ(item.LastError, c.error);
        }
    }

    // A large but valid picture of 67,108,864 pixels still loads after the failures. Its width
    // sets the scale: 16384 / 128 = 128, and 4096 / 128 = 32 rows. Grey 0 comes out as opaque
    // black.
    writeZeroGreyPng(dir.file("zeros.png"), 16384, 4096);
    list.Add(dir.file("zeros.png"), "zeros");
    ASSERT_EQ(list.Items.size(), 1u);
    EXPECT_EQ(list.Items[0]->Thumbnail[0].size(), QSize(128, 32));
    EXPECT_EQ(list.Items[0]->Thumbnail[0].pixel(100, 20), qRgb(0, 0, 0));
}

// A listing goes on past pictures that ask for far more than they hold: a metafile that draws for minutes
// (left out when its drawing's time is up), a PNG whose text chunk claims a gigabyte, a PICT whose frame
// claims 64 million pixels; a GIF whose screen claims 87 million pixels around one pixel shows the pixel.
TEST(ImageFileList, ListingGoesOnPastPicturesThatAskForTooMuch)
{
    const auto fixture = [](const char *name) { return test::dataPath(std::string("qvgraph/") + name); };
    TQVImageFileList list;
    // The plain PNG comes last on purpose: it is listed only if the files before it did not stop
    // the listing.
    for (const char *name : {"wmf-dotted-fat-pen.wmf", "png-text-claims-1g.png", "pict-frame-8192.pct",
                             "gif-screen-10768x8076.gif", "png-rgb.png"})
        list.Add(fixture(name), name);
    ASSERT_EQ(list.Items.size(), 2u);
    EXPECT_EQ(list.Items[0]->Name, "gif-screen-10768x8076.gif");
    // The size is that of the image inside the GIF, not of the screen its header claims.
    EXPECT_EQ(std::make_tuple(list.Items[0]->Width, list.Items[0]->Height), std::make_tuple(1, 1));
    EXPECT_EQ(list.Items[1]->Name, "png-rgb.png");
}

// --- the cell ----------------------------------------------------------------------------------------------------

TEST(ImageFileList, DrawCellPaintsFrameFillAndPicture)
{
    // The canvas colour differs from everything a cell is painted with, so a pixel drawn outside
    // the cell shows up.
    const QColor navy(0, 0, 0x80), silver(0xC0, 0xC0, 0xC0), outside(0x12, 0x34, 0x56);
    const QRgb green = qRgb(0, 200, 0);
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "selected" : "not selected");
        TQVImageFileList list;
        // 256 x 192 is reduced to exactly 128 x 96, so the picture fills its box and the expected
        // edges need no centring.
        auto item = fakeItem("/p.png", "png", 256, 192);
        item->Thumbnail[0].fill(green);
        item->FileSize = 5000;
        item->BitCount = 24;
        list.Append(std::move(item));
        list.SetSelected(0, selected);
        QImage canvas(160, 160, QImage::Format_ARGB32);
        canvas.fill(outside);
        {
            // The painter has its own block so that it has finished with the canvas before the
            // pixels are read.
            QPainter painter(&canvas);
            // Two colours the cell does not use: DrawCell changes pen and brush for its own work
            // and must put these back.
            painter.setPen(Qt::magenta);
            painter.setBrush(Qt::cyan);
            list.DrawCell(painter, 0, 0, QRect(10, 10, 138, 141));
            EXPECT_EQ(painter.pen().color(), QColor(Qt::magenta)) << "pen as it was";
            EXPECT_EQ(painter.brush().color(), QColor(Qt::cyan)) << "brush as it was";
        }
        // R and B lie one past the cell, unlike QRect::right() and bottom(): 148 and 151. The
        // frame is drawn one pixel inside, from 11 to 147 across, which leaves the outermost ring
        // of the cell untouched.
        const int L = 10, T = 10, R = L + 138, B = T + 141;
        const QRgb fill = (selected ? navy : silver).rgb();
        for (int x = L + 1; x <= R - 1; ++x) {
            EXPECT_EQ(canvas.pixel(x, T + 1), qRgb(255, 255, 255)) << x;
            EXPECT_EQ(canvas.pixel(x, B - 20), qRgb(0, 0, 0)) << x;
            EXPECT_EQ(canvas.pixel(x, T), outside.rgb()) << x;
        }
        // The ranges of the two sides settle the corners: the top right pixel (147, 11) belongs to
        // the white top line, and the bottom left pixel (11, 131) to the black bottom line.
        for (int y = T + 1; y <= B - 21; ++y)
            EXPECT_EQ(canvas.pixel(L + 1, y), qRgb(255, 255, 255)) << y;
        for (int y = T + 2; y <= B - 20; ++y)
            EXPECT_EQ(canvas.pixel(R - 1, y), qRgb(0, 0, 0)) << y;
        for (int y = 0; y < 160; ++y) {
            EXPECT_EQ(canvas.pixel(L, y), outside.rgb()) << y;
            EXPECT_EQ(canvas.pixel(R, y), outside.rgb()) << y;
        }
        // The picture at (L + 5, T + 3) and the fill around it, below the extension's text.
        for (int y = T + 2; y <= B - 21; ++y)
            for (int x = L + 2; x <= R - 2; ++x) {
                // The picture covers x 15 to 142 and y 13 to 108: 128 of the 138 columns, with 5
                // free on either side.
                const bool inPicture = x >= L + 5 && x < L + 5 + 128 && y >= T + 3 && y < T + 3 + 96;
                // The top left corner of the picture is left out because the extension is written
                // there, and its pixels depend on the font.
                if (inPicture && !(y < T + 30 && x < L + 40)) {
                    // ASSERT stops at the first wrong pixel; EXPECT could print thousands of lines
                    // for one shifted picture.
                    ASSERT_EQ(canvas.pixel(x, y), green) << x << "," << y;
                } else if (!inPicture && y > T + 30 && y < B - 39) {
                    ASSERT_EQ(canvas.pixel(x, y), fill) << x << "," << y;
                }
            }
    }
}

TEST(ImageFileList, AlphaInUseIsDrawnOverTheFill)
{
    ZELICON_REQUIRE_TOOL("convert");
    ScratchFolder dir;
    const std::string half = dir.file("half.png");
    // The PNG32 prefix makes ImageMagick write full colour with alpha, where it might otherwise
    // choose a palette for so few colours.
    convert({"-size", "40x40", "xc:none", "-fill", "red", "-draw", "rectangle 0,0 19,39", "PNG32:" + half});
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "selected" : "not selected");
        TQVImageFileList list;
        list.Add(half, "half");
        ASSERT_EQ(list.GetCount(), 1);
        list.SetSelected(0, selected);
        // A black canvas without alpha tells the two results apart: transparent pixels painted as
        // they are stored would show black instead of the fill.
        QImage canvas(kImageCellWidth, kImageCellHeight, QImage::Format_RGB32);
        canvas.fill(Qt::black);
        {
            QPainter painter(&canvas);
            list.DrawCell(painter, 0, 0, QRect(0, 0, kImageCellWidth, kImageCellHeight));
        }
        // The picture sits at (49, 31): its left half red, its right half the cell's fill, not black.
        const QRgb fill = selected ? qRgb(0, 0, 0x80) : qRgb(0xC0, 0xC0, 0xC0);
        // The picture is centred in a 128 x 96 box at (5, 3): 5 + (128 - 40) / 2 = 49 and 3 + (96
        // - 40) / 2 = 31. Columns 5 and 30 of the picture lie well inside its red and its
        // transparent half.
        EXPECT_EQ(canvas.pixel(49 + 5, 31 + 20), qRgb(255, 0, 0));
        EXPECT_EQ(canvas.pixel(49 + 30, 31 + 20), fill);
    }
}

// --- the loader --------------------------------------------------------------------------------------------------

struct LoadFolder {
    ScratchFolder dir;
    std::vector<ImageFileLoader::PathAndName> files;

    // Copies up to the given number of theme icons under the names 0.png, 1.png and so on. There
    // are fewer when the theme is missing or small, so each test looks at files.size() and skips
    // if it needs more.
    explicit LoadFolder(int pictures)
    {
        const QDir folder(QString(kAdwaita) + "/48x48/devices");
        const QStringList names = folder.entryList({"*.png"}, QDir::Files, QDir::Name);
        for (int i = 0; i < pictures && i < names.size(); ++i) {
            const std::string path = dir.file(std::to_string(i) + ".png");
            std::filesystem::copy_file(folder.filePath(names[i]).toStdString(), path);
            files.emplace_back(path, "picture " + std::to_string(i));
        }
    }
};

// Compares two lists item by item, in order. The kept Picture is left out, because whether an item
// has one depends on the loader's budget and not on the file.
void expectSameItems(const TQVImageFileList &got, const TQVImageFileList &want)
{
    // The loop reads both lists at the same position, so unequal sizes must end the comparison
    // here.
    ASSERT_EQ(got.Items.size(), want.Items.size());
    for (std::size_t i = 0; i < got.Items.size(); ++i) {
        const TQVImageFileItem &a = *got.Items[i], &b = *want.Items[i];
        SCOPED_TRACE(b.Path);
        EXPECT_EQ(a.Path, b.Path);
        EXPECT_EQ(a.Name, b.Name);
        EXPECT_EQ(a.FileSize, b.FileSize);
        EXPECT_EQ(a.Width, b.Width);
        EXPECT_EQ(a.BitCount, b.BitCount);
        EXPECT_EQ(a.Animated, b.Animated);
        EXPECT_EQ(a.Thumbnail, b.Thumbnail);
    }
}

// The loader may work on several files at once, yet it must end with the same items in the same
// order as Add called for one file after another.
TEST(ImageFileLoader, EndsAsAddCalledInTurn)
{
    ZELICON_REQUIRE_TOOL("convert");
    LoadFolder folder(12);
    if (folder.files.empty())
        GTEST_SKIP() << "adwaita-icon-theme is not installed (scripts/setup-debian.sh)";
    GifFolder gifs;
    test::writeFile(folder.dir.file("bad.png"), "no picture");
    auto files = folder.files;
    // The difficult entries stand among good ones: a bad file or a repeated path must neither
    // leave a gap nor shift the items after it.
    files.insert(files.begin() + 3, {gifs.optimised, "optimised"});
    files.insert(files.begin() + 5, {folder.dir.file("bad.png"), "bad"});
    files.push_back(files[1]);                        // the same path again, another name
    files.back().second = "duplicate";
    files.push_back({folder.dir.file("missing.png"), "missing"});
    files.push_back({gifs.three, "three"});

    TQVImageFileList expected;
    // A plain Add for each file is the reference. The bad, missing and repeated files are dropped
    // here by the same rules the loader must follow.
    for (const auto &[path, name] : files)
        expected.Add(path, name);

    TQVImageFileList list;
    // This list has its filter before anything arrives, so each item is filtered as it comes in;
    // the other is filtered once it is full. Both ways must give the same VisibleIndex.
    list.SetFilter(true, "png", 0, 0);
    expected.SetFilter(true, "png", 0, 0);
    ImageFileLoader loader(list);
    // The spies are made before start(), so that no signal can be missed.
    QSignalSpy finished(&loader, &ImageFileLoader::finished);
    QSignalSpy added(&loader, &ImageFileLoader::itemsAdded);
    loader.start(files);
    EXPECT_TRUE(loader.isRunning());
    ASSERT_TRUE(finished.wait(test::kEventWaitMs));
    EXPECT_FALSE(loader.isRunning());
    expectSameItems(list, expected);
    EXPECT_EQ(list.VisibleIndex, expected.VisibleIndex);
    // How many batches arrive depends on timing, so only the sum of their counts is compared.
    // Files that were refused must not be counted.
    int count = 0;
    for (const QList<QVariant> &signal : added)
        count += signal.at(0).toInt();
    EXPECT_EQ(count, int(list.Items.size()));
}

// Each item keeps its decoded picture for its icon while the load's pictures fit the budget; past it, an
// item keeps its thumbnail only.
TEST(ImageFileLoader, KeepsThePicturesTheBudgetHolds)
{
    LoadFolder folder(6);
    if (folder.files.size() < 6)
        GTEST_SKIP() << "adwaita-icon-theme is not installed (scripts/setup-debian.sh)";
    TQVImageFileList expected;
    for (const auto &[path, name] : folder.files)
        expected.Add(path, name);
    ASSERT_EQ(expected.Items.size(), 6u);
    // The budgets below are given in pictures, which works only if all six take the same number of
    // bytes; the loop checks that.
    const std::int64_t pictureBytes = expected.Items[0]->PictureBytes();
    for (const auto &item : expected.Items)
        ASSERT_EQ(item->PictureBytes(), pictureBytes) << "the pictures share one size";
    ASSERT_GT(pictureBytes, 0);

    // Room for two and a half pictures keeps two: a picture is kept whole or not at all. With a
    // budget of 0 none is kept, and the items still load.
    const struct {
        const char *name;
        std::int64_t budget;
        std::size_t kept;
    } cases[] = {{"room for all", kDefaultPictureBudgetBytes, 6}, {"room for two and a half", pictureBytes * 5 / 2, 2},
                 {"no room", 0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TQVImageFileList list;
        // With three workers it is left open which items get the room, so the test counts the kept
        // pictures and does not ask for particular ones.
        ImageFileLoader loader(list, nullptr, 3, c.budget);
        QSignalSpy finished(&loader, &ImageFileLoader::finished);
        loader.start(folder.files);
        ASSERT_TRUE(finished.wait(test::kEventWaitMs));
        expectSameItems(list, expected);
        std::size_t kept = 0;
        for (std::size_t i = 0; i < list.Items.size(); ++i) {
            if (list.Items[i]->Picture.isEmpty())
                continue;
            ++kept;
            // A kept picture must belong to its own item, which a mix-up between workers would
            // break.
            EXPECT_EQ(list.Items[i]->Picture.toImage(), expected.Items[i]->Picture.toImage()) << i;
        }
        EXPECT_EQ(kept, c.kept);
    }
}

// Images whose files' bytes are in memory (a saved page's) load as their files do, known by the path
// given; an item whose picture the budget does not hold keeps the bytes instead, for its icon.
TEST(ImageFileLoader, ImagesInMemoryLoadAsTheirFilesAndKeepTheirBytesPastTheBudget)
{
    LoadFolder folder(4);
    if (folder.files.size() < 4)
        GTEST_SKIP() << "adwaita-icon-theme is not installed (scripts/setup-debian.sh)";
    TQVImageFileList expected;
    std::vector<ImageToLoad> images;
    for (const auto &[path, name] : folder.files) {
        expected.Add(path, name);
        // The name serves as the end of the path and has no extension, so the type is passed along
        // with the bytes.
        images.push_back({"http://p.example/" + name, name, std::make_shared<const Bytes>(test::readBytes(path)), "png"});
    }
    images.push_back(images[1]);  // the same image again: once
    const std::int64_t pictureBytes = expected.Items[0]->PictureBytes();
    TQVImageFileList list;
    // A single worker takes the images in order, which makes it certain that the first two use up
    // the budget.
    ImageFileLoader loader(list, nullptr, 1, pictureBytes * 2);
    QSignalSpy finished(&loader, &ImageFileLoader::finished);
    loader.start(images);
    ASSERT_TRUE(finished.wait(test::kEventWaitMs));
    ASSERT_EQ(list.Items.size(), expected.Items.size());
    for (std::size_t i = 0; i < list.Items.size(); ++i) {
        const TQVImageFileItem &item = *list.Items[i], &file = *expected.Items[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(item.Path, images[i].path);
        EXPECT_EQ(item.Name, file.Name);
        EXPECT_EQ(item.Ext, "png");
        EXPECT_EQ(item.FileSize, file.FileSize);
        EXPECT_EQ(item.Width, file.Width);
        EXPECT_EQ(item.BitCount, file.BitCount);
        EXPECT_EQ(item.Thumbnail, file.Thumbnail);
        // One worker: the first two pictures fit the budget, the others keep their bytes.
        EXPECT_EQ(item.Picture.isEmpty(), i >= 2);
        // This compares pointers, not contents: the item shares the caller's bytes and makes no
        // copy. Items that kept their picture do not hold the bytes as well.
        EXPECT_EQ(item.Encoded == images[i].bytes, i >= 2);
    }
}

// A stopped load must still report finished, and what it leaves in the list are the first files
// without a gap, even with two workers.
TEST(ImageFileLoader, StopLeavesAnInOrderPrefix)
{
    LoadFolder folder(40);
    if (folder.files.size() < 40)
        GTEST_SKIP() << "adwaita-icon-theme is not installed (scripts/setup-debian.sh)";
    TQVImageFileList list;
    ImageFileLoader loader(list, nullptr, 2);
    QSignalSpy finished(&loader, &ImageFileLoader::finished);
    loader.start(folder.files);
    // Stopping directly after the start leaves most of the 40 pictures unread, so the list must
    // end shorter than the request.
    loader.stop();
    ASSERT_TRUE(finished.wait(test::kEventWaitMs));
    EXPECT_LT(list.Items.size(), folder.files.size());
    for (std::size_t i = 0; i < list.Items.size(); ++i)
        EXPECT_EQ(list.Items[i]->Path, folder.files[i].first) << i;
}

TEST(ImageFileLoader, NothingArrivesAfterClear)
{
    LoadFolder folder(40);
    if (folder.files.size() < 40)
        GTEST_SKIP() << "adwaita-icon-theme is not installed (scripts/setup-debian.sh)";
    TQVImageFileList list;
    ImageFileLoader loader(list);
    // The list is emptied as soon as the first batch arrives, from inside the loader's own signal.
    // Clear must end the load as well, or later batches would fill the list again.
    QObject::connect(&loader, &ImageFileLoader::itemsAdded, &loader, [&list] { list.Clear(); });
    QSignalSpy finished(&loader, &ImageFileLoader::finished);
    QSignalSpy added(&loader, &ImageFileLoader::itemsAdded);
    loader.start(folder.files);
    ASSERT_TRUE(finished.wait(test::kEventWaitMs));
    // The extra time after finished gives a result still under way the chance to arrive, which
    // would show as an item or a second batch.
    QTest::qWait(300);
    EXPECT_TRUE(list.Items.empty());
    EXPECT_EQ(added.size(), 1);
    EXPECT_FALSE(loader.isRunning());
}

} // namespace
} // namespace zelicon::netpick
