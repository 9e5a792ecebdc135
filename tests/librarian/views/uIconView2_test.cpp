// The grid's data source over an icon list: cell sizes, drawing (against icotool's pictures in a real grid),
// formats, sorting, deleting and restoring, over Debian's nsis-common icons and icons built here; and over
// the document, following it.

#include "librarian/views/uIconView2.h"

#include "librarian/views/uImageListView2.h"

#include "librarian/document/LibraryDocument.h"

#include "IcoFile.h"
#include "IconBlocks.h"
#include "TestSupport.h"
#include "WidgetTest.h"

#include "core/formats/uIconIO.h"
#include "core/formats/uPlugIn.h"
#include "core/library/uICL.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>
#include <sstream>

namespace zelicon::librarian {
namespace {

using qvicon::test::BitmapSpec;
using qvicon::test::makeIconBlock;
using test::ScratchFolder;

// Checks TVNIconList2 as a layer of order and selection over an icon list, first on its own and
// later inside a TQVImageListView2 grid or over a LibraryDocument. The fixtures build icons from
// solid colours or import .ico files, and the tests then compare pixel runs, names and indices
// with values worked out by hand or taken from icotool. Two numberings run through the tests: a
// position in the view, which sorting changes, and an index in the list, which it does not. Icon
// lists are handed over by pointer and are declared before the view, so they outlive it.
const std::string kIcons = "/usr/share/nsis/Contrib/Graphics/Icons/";

// A macro because GTEST_SKIP returns from the function it stands in; inside a helper it would
// leave the helper and let the test go on. The do-while makes it a single statement.
#define ZELICON_REQUIRE_NSIS_ICONS()                                                                   \
    do {                                                                                               \
        if (!std::filesystem::is_directory(kIcons))                                                    \
            GTEST_SKIP() << "nsis-common's icons are not installed (scripts/setup-debian.sh)";         \
    } while (0)

// A solid, opaque image: 24 bits take 0xRRGGBB, 32 bits add an opaque alpha.
BitmapSpec solid(int width, int height, int bitCount, std::uint32_t rgb)
{
    // At 32 bits an alpha of 0 would make the picture transparent, so the top byte is set:
    // 0x00FF00 becomes 0xFF00FF00.
    const std::uint32_t raw = bitCount == 32 ? (0xFF000000u | rgb) : rgb;
    return BitmapSpec {.width = width, .height = height, .bitCount = bitCount,
                       .pixel = [raw](int, int) { return raw; }};
}

std::unique_ptr<TQVIcon> builtIcon(const std::string &name, const std::vector<BitmapSpec> &images)
{
    auto icon = std::make_unique<TQVIcon>();
    icon->SetName(name);
    // Images are added in the given order, which later tests rely on when they speak of an image's
    // index.
    for (const BitmapSpec &spec : images)
        EXPECT_TRUE(icon->AddImage(makeIconBlock(spec)));
    return icon;
}

// An icon of one 16 x 16 image at 24 bits.
std::unique_ptr<TQVIcon> oneImageIcon(const std::string &name, std::uint32_t rgb = 0x336699)
{
    return builtIcon(name, {solid(16, 16, 24, rgb)});
}

std::vector<std::string> nsisFiles()
{
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(kIcons)) {
        if (entry.path().extension() == ".ico")
            files.push_back(entry.path().string());
    }
    // A directory is walked in no defined order. Sorting makes runs repeatable, and files[i] can
    // later be matched with icon i.
    std::sort(files.begin(), files.end());
    return files;
}

// The files' icons through the registry's importer, one icon per file, in the files' order.
void importIcons(TQVIconList &list, const std::vector<std::string> &files)
{
    ScratchFolder dir;
    TIconIO io;
    io.Init(dir.file("options.ini"));
    for (const std::string &file : files) {
        int count = 0;
        // A failed ASSERT leaves this helper only, not the calling test, which then goes on with a
        // shorter list.
        ASSERT_TRUE(io.ImportFile(list, file, count)) << file << ": " << io.LastError;
        // One icon per file is what keeps the list's indices equal to the files' indices.
        ASSERT_EQ(count, 1) << file;
    }
}

// Names in the view's order; set against listNames, they show whether an operation moved the
// entries or the icons themselves.
std::vector<std::string> viewNames(const TVNIconList2 &view)
{
    std::vector<std::string> names;
    for (int i = 0; i < view.Count(); ++i)
        names.push_back(view.Icons(i)->Name());
    return names;
}

std::vector<std::string> listNames(const TQVIconList &list)
{
    std::vector<std::string> names;
    for (int i = 0; i < list.Count(); ++i)
        names.push_back(list.Icon(i)->Name());
    return names;
}

// One item drawn on a white canvas of `size`, with its cell at `origin`.
QImage drawnItem(TVNIconList2 &view, int index, QPoint origin, QSize size, TEditPlacement *placement = nullptr,
                 bool editing = false)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(view.BackColor);
    QPainter painter(&image);
    TEditPlacement ignored;
    // DrawItem takes the placement by reference, so callers without interest in the edit box get a
    // throwaway one.
    view.DrawItem(painter, placement ? *placement : ignored, index, origin.x(), origin.y(), editing);
    return image;
}

// The columns of row `y` whose colour is `rgb`, as [first, last] runs.
std::vector<std::pair<int, int>> runsOf(const QImage &image, int y, QRgb rgb)
{
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < image.width(); ++x) {
        // The top byte is masked off on both sides, so a colour matches whether or not it was
        // written with an alpha.
        if ((image.pixel(x, y) & 0xFFFFFF) != (rgb & 0xFFFFFF))
            continue;
        // A matching column right after the last run extends it, any other starts a new one:
        // columns 3, 4 and 7 give {3, 4} and {7, 7}.
        if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
        else
            runs.emplace_back(x, x);
    }
    return runs;
}

TEST(IconView, CellSizesPerMode)
{
    ZELICON_REQUIRE_NSIS_ICONS();
    TQVIconList list;
    importIcons(list, {kIcons + "classic-install.ico", kIcons + "nsis-menu.ico"});
    // Index 2 is an icon without any image, for the case where there is nothing to measure.
    list.Add(std::make_unique<TQVIcon>());
    auto broken = builtIcon("broken", {solid(16, 16, 24, 0x112233)});
    // These 18 bytes are plain text in place of a bitmap header. The image keeps its place in the
    // icon but has no readable size.
    broken->AddImage(ByteView(reinterpret_cast<const std::byte *>("not an image block"), 18));
    broken->AddImage(makeIconBlock(solid(24, 24, 24, 0x445566)));
    list.Add(std::move(broken));

    TVNIconList2 view;
    view.SetIconList(&list);
    // cw and ch are the cell, iw and ih the area of the pictures. The cell adds 40 to the width
    // and 32 to the height and is at least 72 wide. For windows, 16 + 5 + 32 = 53 gives 93.
    // Without images the one gap too many leaves -5, and the cell falls back to 72. The broken
    // image still takes its gaps: 16 + 5 + 0 + 5 + 24 = 50.
    struct Case {
        const char *what;
        std::uint8_t mode;
        int index;
        int cw, ch, iw, ih;
    } const cases[] = {
        {"desktop", 0, 0, 72, 64, 32, 32},
        {"windows", 1, 0, 93, 64, 53, 32},
        {"an unknown mode is windows", 7, 1, 93, 64, 53, 32},
        {"raw 16 and 32", 2, 0, 93, 64, 53, 32},
        // 16, 32, 24, 16, 256 (its PNG header's), 64 and 48 wide, 5 apart.
        {"raw with a PNG image", 2, 1, 526, 288, 486, 256},
        {"raw without images", 2, 2, 72, 32, -5, 0},
        {"raw: a broken image counts 0 x 0", 2, 3, 90, 56, 50, 24},
        {"custom", 3, 0, 88, 80, 48, 48},
        {"outside", 1, 4, 99999, 99999, 99999, 99999},
        {"before the first", 0, -1, 99999, 99999, 99999, 99999},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The same 48 x 48 x 32 is passed in each case, yet it shows in the size of mode 3 alone.
        view.SetViewMode(c.mode, 48, 48, 32);
        int cw = 0, ch = 0, iw = 0, ih = 0;
        view.GetItemSize(c.index, cw, ch, iw, ih);
        EXPECT_EQ((std::vector<int>{cw, ch, iw, ih}), (std::vector<int>{c.cw, c.ch, c.iw, c.ih}));
    }
}

TEST(IconView, PicturesSitWhereTheModePutsThem)
{
    TQVIconList list;
    // The heights are deliberately out of order, so drawing by index and drawing by height give
    // different columns.
    list.Add(builtIcon("raw", {solid(48, 48, 24, 0xFF0000), solid(16, 16, 24, 0x00FF00), solid(32, 32, 24, 0x0000FF)}));
    list.Add(builtIcon("twins", {solid(16, 16, 24, 0xFF0000), solid(16, 16, 32, 0x00FF00)}));
    list.Add(builtIcon("pair", {solid(16, 16, 24, 0xFF0000), solid(32, 32, 24, 0x0000FF)}));
    TVNIconList2 view;
    view.SetIconList(&list);
    // An origin off zero, and different in x and y, exposes a coordinate that is forgotten or
    // swapped.
    const QPoint origin(7, 3);
    const int top = origin.y() + 2;

    struct Case {
        const char *what;
        std::uint8_t mode;
        int index;
        int row; // below the pictures' top
        QRgb colour;
        std::vector<std::pair<int, int>> runs;
    } const cases[] = {
        // Heights 48, 16, 32 drawn as 16, 32, 48 from x = 7 + (146 - 106) / 2.
        {"raw: the 16", 2, 0, 0, 0x00FF00, {{27, 42}}},
        {"raw: the 32", 2, 0, 0, 0x0000FF, {{48, 79}}},
        {"raw: the 48", 2, 0, 0, 0xFF0000, {{85, 132}}},
        // Two 16 x 16 images in a 77-wide cell: from x = 7 + (77 - 37) / 2.
        {"raw: equal heights in index order, first", 2, 1, 0, 0xFF0000, {{27, 42}}},
        {"raw: equal heights in index order, second", 2, 1, 0, 0x00FF00, {{48, 63}}},
        // The pair centred as if 50 wide in a 93-wide cell: 16 at +21, 32 at +42.
        {"windows: the 16", 1, 2, 0, 0xFF0000, {{28, 43}}},
        {"windows: the 32", 1, 2, 20, 0x0000FF, {{49, 80}}},
        {"desktop: the 32", 0, 2, 0, 0x0000FF, {{27, 58}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        view.SetViewMode(c.mode, 32, 32, 8);
        // The canvas must hold the largest cell, the raw one of 146 x 80, which ends at 153 x 83
        // from this origin.
        const QImage image = drawnItem(view, c.index, origin, QSize(200, 120));
        // One pixel row is searched for one colour, so each case pins down a single picture and
        // ignores its neighbours.
        EXPECT_EQ(runsOf(image, top + c.row, c.colour), c.runs);
    }
}

TEST(IconView, RawModeDrawsEveryImage)
{
    // Past the 101 images a fixed table of drawn marks would allow. Images of one format all show the
    // first of them, as an exact match finds it.
    TQVIconList list;
    list.Add(builtIcon("many", std::vector<BitmapSpec>(120, solid(4, 4, 24, 0xFF0000))));
    TVNIconList2 view;
    view.SetIconList(&list);
    view.SetViewMode(2, 32, 32, 8);
    int cw = 0, ch = 0;
    view.GetCellSize(0, cw, ch);
    // 120 pictures of 4 pixels, 119 gaps of 5 and the 40 around them make 1115.
    ASSERT_EQ(cw, 120 * 4 + 119 * 5 + 40);
    // Row 2 is the first row of the pictures. Without the gaps the equal colours would melt into a
    // single run, so the count also proves the spacing.
    const std::vector<std::pair<int, int>> runs = runsOf(drawnItem(view, 0, QPoint(0, 0), QSize(cw, ch)), 2, 0xFF0000);
    ASSERT_EQ(runs.size(), 120u);
    // Pictures repeat every 4 + 5 = 9 pixels from column 20, so the last covers 1091 to 1094.
    EXPECT_EQ(runs.back(), std::make_pair(20 + 119 * 9, 20 + 119 * 9 + 3));
}

TEST(IconView, SpecificModeFillsSkyBlueWhereTheFormatIsMissing)
{
    TQVIconList list;
    list.Add(builtIcon("has", {solid(16, 16, 24, 0x00FF00), solid(24, 24, 24, 0xFF0000)}));
    // The size is right but the depth is 32 instead of 24, so this icon counts as lacking the
    // format.
    list.Add(builtIcon("lacks", {solid(24, 24, 32, 0xFF0000)}));
    TVNIconList2 view;
    view.SetIconList(&list);
    view.SetViewMode(3, 24, 24, 24);
    const QImage has = drawnItem(view, 0, QPoint(0, 0), QSize(100, 100));
    const QImage lacks = drawnItem(view, 1, QPoint(0, 0), QSize(100, 100));
    // Rows 2 to 25 are the 24 rows of the picture. A 24-wide picture would need a cell of 64, the
    // minimum of 72 applies, and (72 - 24) / 2 puts it at column 24.
    for (int y = 2; y < 26; ++y) {
        EXPECT_EQ(runsOf(has, y, 0xFF0000), (std::vector<std::pair<int, int>>{{24, 47}}));
        EXPECT_EQ(runsOf(lacks, y, kSkyBlue), (std::vector<std::pair<int, int>>{{24, 47}}));
    }
}

TEST(IconView, CaptionsSeparatorAndEditFrame)
{
    TQVIconList list;
    list.Add(oneImageIcon("Go"));
    list.Add(oneImageIcon(std::string(40, 'W')));
    TVNIconList2 view;
    view.SetIconList(&list);
    view.SetViewMode(0, 32, 32, 8);
    const QPoint origin(10, 4);
    const QSize size(100, 80);
    // The caption starts 22 above the bottom of the 64-high cell: 4 + 64 - 22 = 46.
    const int captionY = origin.y() + 64 - 22;
    const QColor highlight = QGuiApplication::palette().color(QPalette::Highlight);

    // The expected caption, drawn by hand: `text` in a box at `x` of `width`, on `back` in `pen`.
    const auto withCaption = [&](QImage image, const QString &text, int x, int width, QColor back, QColor pen) {
        QPainter painter(&image);
        const QRect box(x, captionY, width, painter.fontMetrics().height());
        painter.fillRect(box, back);
        painter.setPen(pen);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        return image;
    };
    // Everything from the caption down is wiped, leaving the picture and the separator as the base
    // for expected images. Both icons share one colour, so a single base serves both.
    QImage bare = drawnItem(view, 0, origin, size);
    {
        QPainter painter(&bare);
        painter.fillRect(0, captionY, size.width(), size.height() - captionY, view.BackColor);
    }
    // The metrics come from a painter on an image of the format drawnItem uses, since a screen's
    // font metrics may differ from an image's.
    QImage measure(1, 1, QImage::Format_RGB32);
    const QFontMetrics metrics = QPainter(&measure).fontMetrics();
    const int shortWidth = metrics.horizontalAdvance("Go");
    // The caption may use the 72-wide cell less 5 on either side, so 62 pixels.
    const int avail = 72 - 10;
    const QString longName = QString(40, 'W');
    // The cut is proportional to the full width, not measured letter by letter: if the 40 letters
    // took 400 pixels, 62 * 40 / 400 would keep 6 of them.
    const QString cut = longName.left(avail * 40 / metrics.horizontalAdvance(longName));
    // With a very narrow font nothing would be cut and the long cases would prove nothing.
    ASSERT_LT(cut.size(), 40);

    struct Case {
        const char *what;
        int index;
        bool selected;
        QString text;
        int x, width;
    } const cases[] = {
        {"short: centred", 0, false, "Go", origin.x() + 5 + (avail - shortWidth) / 2, shortWidth},
        {"short, selected: highlight behind the caption only", 0, true, "Go",
         origin.x() + 5 + (avail - shortWidth) / 2, shortWidth},
        {"long: cut without an ellipsis, from the margin", 1, false, cut, origin.x() + 5, avail},
        {"long, selected", 1, true, cut, origin.x() + 5, avail},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Selection carries over between cases, so it is cleared before the one item is set.
        view.ClearSelection();
        view.SetSelected(c.index, c.selected);
        const QImage drawn = drawnItem(view, c.index, origin, size);
        const QImage expected = c.selected ? withCaption(bare, c.text, c.x, c.width, highlight, Qt::white)
                                           : withCaption(bare, c.text, c.x, c.width, view.BackColor, view.TextColor);
        EXPECT_EQ(drawn, expected) << "pictures never framed, the caption alone shows the selection";
    }

    // The separator leaves out its last pixel, and so does the edit frame; the box fills the frame's inside.
    const int lineY = origin.y() + 64 - 24;
    // The line runs from column 15 to 76, which is 62 pixels, the width open to captions.
    EXPECT_EQ(runsOf(bare, lineY, 0x000000), (std::vector<std::pair<int, int>>{{origin.x() + 5, origin.x() + 66}}));
    TEditPlacement placement;
    const QImage editing = drawnItem(view, 0, origin, size, &placement, true);
    const int x = origin.x() + 5;
    EXPECT_EQ(runsOf(editing, captionY, 0x000000), (std::vector<std::pair<int, int>>{{x, x + 72 - 11}}));
    // The frame's lower edge is 19 rows below its upper one, so the frame is 20 high, and the row
    // after it must hold no black.
    EXPECT_EQ(runsOf(editing, captionY + 19, 0x000000), (std::vector<std::pair<int, int>>{{x, x + 72 - 11}}));
    EXPECT_EQ(runsOf(editing, captionY + 20, 0x000000), (std::vector<std::pair<int, int>>{}));
    // Halfway down, just the two sides are black: the caption's own text is not painted while its
    // item is being edited.
    EXPECT_EQ(runsOf(editing, captionY + 10, 0x000000), (std::vector<std::pair<int, int>>{{x, x}, {x + 61, x + 61}}));
    ASSERT_TRUE(placement.isPlaced());
    // The edit box is the 62 x 20 frame less one pixel on each side, so 60 x 18.
    EXPECT_EQ(placement.rect(), QRect(x + 1, captionY + 1, 72 - 12, 18));
}

// The 32 x 32 image at 8 bits of an .ico file: its icotool index (from 1), or 0 when it has none, or when
// some of its pixels invert the screen (mask set over a colour that is not black), which a PNG cannot show.
int plainIndexOf32x32x8(const std::string &file)
{
    const std::vector<test::IcoImage> images = test::readIco(test::readBytes(file));
    for (std::size_t i = 0; i < images.size(); ++i) {
        const test::IcoImage &image = images[i];
        if (image.width != 32 || image.height != 32 || image.bitCount != 8)
            continue;
        const Bytes &block = image.block;
        // Reads four bytes as a little-endian number, lowest byte first, whatever the byte order
        // of the machine.
        const auto u32 = [&](std::size_t at) {
            return std::uint32_t(block[at]) | std::uint32_t(block[at + 1]) << 8 | std::uint32_t(block[at + 2]) << 16 |
                   std::uint32_t(block[at + 3]) << 24;
        };
        const std::size_t headerSize = u32(0);
        // The bitmap header keeps its number of colours at offset 32, where 0 stands for the full
        // 256 of an 8-bit image.
        const std::size_t colours = u32(32) ? u32(32) : 256;
        // Each palette entry takes 4 bytes, so a header of 40 and 256 colours put the pixels at 40
        // + 1024 = 1064.
        const std::size_t pixels = headerSize + 4 * colours;
        // 32 pixels of 8 bits fill 32 bytes, already a multiple of 4, so rows have no padding and
        // the mask follows after 1024 bytes.
        const std::size_t mask = pixels + 32 * 32;
        // Colour and mask rows are stored in the same order, so they can be walked together
        // without turning the picture upright.
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                // A mask row takes 4 bytes with the leftmost pixel in the highest bit: x = 10 is
                // byte 1, bit 5.
                const bool masked = (std::uint8_t(block[mask + std::size_t(y) * 4 + std::size_t(x / 8)]) >> (7 - x % 8)) & 1;
                const std::size_t colour = headerSize + 4 * std::uint8_t(block[pixels + std::size_t(y) * 32 + std::size_t(x)]);
                // A palette entry's fourth byte is no colour and is masked off. A set mask bit
                // over black is plain transparency and stays acceptable.
                if (masked && (u32(colour) & 0xFFFFFF) != 0)
                    return 0;
            }
        }
        // icotool counts images from 1, which leaves 0 free to mean no usable image.
        return int(i) + 1;
    }
    return 0;
}

// icotool's picture of image `index`, composited over `back`; a null image when icotool refuses the file
// (some of nsis-common's icons give a directory size that disagrees with their image).
QImage icotoolPicture(const ScratchFolder &dir, const std::string &file, int index, QColor back)
{
    // The name depends on the file alone, so the second mode simply writes the same picture again.
    const std::string png = dir.file(std::filesystem::path(file).stem().string() + ".png");
    const test::ToolResult result =
        test::runTool("icotool", {"-x", "-i", std::to_string(index), "-o", png, file});
    if (result.exitCode != 0)
        return {};
    QImage composed(32, 32, QImage::Format_RGB32);
    // Transparent pixels of the PNG let this colour through, as the grid's background shows
    // through the icon.
    composed.fill(back);
    QPainter painter(&composed);
    painter.drawImage(0, 0, QImage(QString::fromStdString(png)));
    return composed;
}

TEST(IconView, GridPicturesMatchIcotool)
{
    ZELICON_REQUIRE_NSIS_ICONS();
    ZELICON_REQUIRE_TOOL("icotool");
    const std::vector<std::string> files = nsisFiles();
    TQVIconList list;
    importIcons(list, files);
    TVNIconList2 view;
    view.SetIconList(&list);
    TQVImageListView2 grid;
    grid.resize(1024, 768);
    grid.SetSource(&view);
    grid.show();
    // The grid must be on screen and laid out before its cells have positions to ask for.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));

    ScratchFolder dir;
    int compared = 0, lacking = 0;
    // Mode 3 demands the exact format and shows a blue square without it; mode 0 must show the
    // same picture where the format exists.
    for (const std::uint8_t mode : {std::uint8_t(3), std::uint8_t(0)}) {
        SCOPED_TRACE(int(mode));
        view.SetViewMode(mode, 32, 32, 8);
        grid.Refresh();
        // QImage compares equal only between like formats, so the shot is brought to the RGB32 of
        // the expected pictures.
        const QImage shot = grid.grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (int i = 0; i < view.Count(); ++i) {
            SCOPED_TRACE(files[std::size_t(i)]);
            int x = 0, y = 0;
            ASSERT_TRUE(grid.GetItemPos(i, x, y));
            // GetItemPos gives the cell's corner. The 32-wide picture sits (72 - 32) / 2 = 20 to
            // the right of it and 2 below.
            const QImage picture = shot.copy(x + 20, y + 2, 32, 32);
            bool has = false;
            for (int n = 0; n < list.Icon(i)->ImageCount(); ++n) {
                const qvicon::IconImageEntry *entry = list.Icon(i)->Entry(n);
                // All three values must match in one entry; width and height from one image and
                // depth from another do not make the format present.
                has = has || (entry->Width == 32 && entry->Height == 32 && entry->BitCount == 8);
            }
            if (mode == 3 && !has) {
                QImage sky(32, 32, QImage::Format_RGB32);
                sky.fill(QColor(kSkyBlue));
                EXPECT_EQ(picture, sky);
                ++lacking;
                continue;
            }
            const int index = plainIndexOf32x32x8(files[std::size_t(i)]);
            // Without the format, mode 0 may show some other image, and without a usable index
            // there is nothing to compare it with.
            if (!has || index == 0)
                continue;
            const QImage expected = icotoolPicture(dir, files[std::size_t(i)], index, view.BackColor);
            if (expected.isNull())
                continue;
            EXPECT_EQ(picture, expected);
            ++compared;
        }
    }
    // So many icons are skipped along the way that the loop could pass without a single
    // comparison; these minimums rule that out.
    EXPECT_GT(compared, 10);
    EXPECT_GT(lacking, 2);
}

TEST(IconView, FormatsInOrderOfFirstAppearance)
{
    ZELICON_REQUIRE_NSIS_ICONS();
    ZELICON_REQUIRE_TOOL("icotool");
    const std::vector<std::string> files = nsisFiles();
    TQVIconList list;
    importIcons(list, files);
    std::vector<ImageFormat> expected;
    for (const std::string &file : files) {
        // icotool prints one line per image, so the lines give each file's formats in the order of
        // its images.
        std::istringstream lines(test::runTool("icotool", {"-l", file}).output);
        for (std::string line; std::getline(lines, line);) {
            const auto field = [&](const std::string &name) {
                // The number starts after the name, two dashes and an equals sign, hence size + 3;
                // stoi stops at the first character that is no digit.
                const std::size_t at = line.find("--" + name + "=");
                return std::uint16_t(std::stoi(line.substr(at + name.size() + 3)));
            };
            const ImageFormat format {field("width"), field("height"), field("bit-depth")};
            // A format seen before is passed over, so the list holds each once, at the place of
            // its first appearance.
            if (std::find(expected.begin(), expected.end(), format) == expected.end())
                expected.push_back(format);
        }
    }
    TVNIconList2 view;
    view.SetIconList(&list);
    EXPECT_EQ(view.FormatList(), expected);
    ASSERT_EQ(view.FormatCount(), int(expected.size()));
    EXPECT_EQ(view.Formats(0), expected[0]);

    // A broken image ends its icon's walk: the 32 x 32 after it is not seen.
    TQVIconList built;
    auto broken = builtIcon("broken", {solid(16, 16, 24, 1)});
    broken->AddImage(ByteView(reinterpret_cast<const std::byte *>("not an image block"), 18));
    broken->AddImage(makeIconBlock(solid(32, 32, 24, 1)));
    built.Add(std::move(broken));
    built.Add(builtIcon("next", {solid(48, 48, 32, 1), solid(16, 16, 24, 2)}));
    view.SetIconList(&built);
    // The first icon gives 16 x 16 x 24 and stops at the broken image. The next adds 48 x 48 x 32,
    // and its own 16 x 16 x 24 is already listed.
    EXPECT_EQ(view.FormatList(), (std::vector<ImageFormat>{{16, 16, 24}, {48, 48, 32}}));
}

TEST(IconView, SortOrders)
{
    const auto listOf = [](TQVIconList &list, const std::vector<std::pair<std::string, std::vector<BitmapSpec>>> &icons) {
        for (const auto &[name, images] : icons)
            list.Add(builtIcon(name, images));
    };
    // The pixel values play no part in sorting; what counts here is size, depth and number of
    // images.
    const BitmapSpec s16 = solid(16, 16, 24, 1), s32 = solid(32, 32, 24, 2), s32x4 = solid(32, 32, 4, 3);
    const BitmapSpec s48x4 = solid(48, 48, 4, 4), s48x24 = solid(48, 48, 24, 5);
    struct Case {
        const char *what;
        std::uint8_t mode;
        std::uint8_t kind;
        std::vector<std::pair<std::string, std::vector<BitmapSpec>>> icons;
        std::vector<std::string> order;
    } const cases[] = {
        {"name", 1, 1, {{"b", {s16}}, {"a", {s16}}, {"c", {s16}}}, {"a", "b", "c"}},
        {"name ignores case and keeps list order among equals", 1, 1,
         {{"B", {s16}}, {"a", {s16}}, {"b", {s16}}, {"A", {s16}}}, {"a", "A", "B", "b"}},
        {"image count, most first, list order among equals", 1, 2,
         {{"one", {s16}}, {"two", {s16, s32}}, {"uno", {s16}}, {"dos", {s32, s16}}, {"three", {s16, s32, s32x4}}},
         {"three", "two", "dos", "one", "uno"}},
        {"format in mode 3: size and depth in different images count", 3, 3,
         {{"none", {s16}}, {"apart", {s32x4, s48x24}}, {"size only", {s32x4}}, {"exact", {s32}}},
         {"apart", "exact", "none", "size only"}},
        {"format outside mode 3 keeps list order", 1, 3,
         {{"none", {s16}}, {"apart", {s48x4, s32}}, {"exact", {s32}}}, {"none", "apart", "exact"}},
        {"kind 0 keeps list order", 1, 0, {{"b", {s16}}, {"a", {s16}}}, {"b", "a"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TQVIconList list;
        listOf(list, c.icons);
        TVNIconList2 view;
        view.SetIconList(&list);
        // All cases ask for 32 x 32 at 24 bits, though it matters to the order in mode 3 only.
        // There \"apart\" ranks with \"exact\", because one image has the size and another the
        // depth.
        view.SetViewMode(c.mode, 32, 32, 24);
        // Without a selection beforehand, the check that sorting clears it would pass by itself.
        view.SelectAll();
        const std::vector<std::string> before = listNames(list);
        view.Sort(c.kind);
        EXPECT_EQ(viewNames(view), c.order);
        EXPECT_EQ(view.SelectedCount(), 0) << "sorting clears the selection";
        EXPECT_FALSE(view.GetSelected(0));
        // Sorting rearranges the view's entries only, so names read straight from the list must
        // not move.
        EXPECT_EQ(listNames(list), before) << "the list keeps its order";
    }
}

TEST(IconView, ALibrarySavedAfterASortKeepsListOrder)
{
    TQVIconList list;
    for (const char *name : {"pear", "apple", "fig"})
        list.Add(oneImageIcon(name));
    TVNIconList2 view;
    view.SetIconList(&list);
    view.Sort(1);
    ASSERT_EQ(viewNames(view), (std::vector<std::string>{"apple", "fig", "pear"}));
    ScratchFolder dir;
    ASSERT_TRUE(TQVIcl().SaveToFile(dir.file("sorted.icl"), list));
    TQVIconList read;
    int count = 0;
    ASSERT_TRUE(TQVIcl().LoadFromFile(dir.file("sorted.icl"), read, count));
    // Saving reads the list and not the view, so the file has the order the icons were added in.
    EXPECT_EQ(listNames(read), (std::vector<std::string>{"pear", "apple", "fig"}));
}

TEST(IconView, SelectionCounterStaysExact)
{
    TQVIconList list;
    for (int i = 0; i < 5; ++i)
        list.Add(oneImageIcon(std::to_string(i)));
    TVNIconList2 view;
    view.SetIconList(&list);
    EXPECT_EQ(view.ViewMode(), 1);
    view.SetSelected(1, true);
    view.SetSelected(1, true);
    view.SetSelected(3, true);
    // There are five icons, so position 9 does not exist and must not be counted; nor does
    // selecting 1 twice count twice. That leaves 2.
    view.SetSelected(9, true);
    EXPECT_EQ(view.SelectedCount(), 2);
    view.InvertSelection();
    // Two of five were selected, so inverting leaves three.
    EXPECT_EQ(view.SelectedCount(), 3);
    EXPECT_EQ(view.GetSelectedIndices(), (std::vector<int>{0, 2, 4}));
    view.SetSelected(0, false);
    EXPECT_EQ(view.SelectedCount(), 2);
    view.SelectAll();
    EXPECT_EQ(view.SelectedCount(), 5);
    view.ClearSelection();
    EXPECT_EQ(view.SelectedCount(), 0);
    EXPECT_TRUE(view.GetSelectedIndices().empty());

    // Positions follow the list, not the view.
    view.Sort(1);
    // Renaming the icon does not move its entry. The sort that follows brings the order to 0, 0a,
    // 1, 2, 3.
    list.Icon(4)->SetName("0a");
    view.Sort(1);
    view.SetSelected(1, true); // "0a", the list's last
    // View position 1 comes back as list index 4, so callers may use these indices on the list but
    // not on the view.
    EXPECT_EQ(view.GetSelectedIndices(), (std::vector<int>{4}));
}

TEST(IconView, UndeleteBringsTheLastDeletionBackAtTheEnd)
{
    TQVIconList list;
    // The list runs from j down to a, the reverse of the sorted view, so mixing up the two
    // numberings removes the wrong icons.
    for (int i = 0; i < 10; ++i)
        list.Add(oneImageIcon(std::string(1, char('j' - i)))); // j, i, …, a
    TVNIconList2 view;
    view.SetIconList(&list);
    view.Sort(1); // a … j
    // In the sorted view, 5 is f and 2 is c, while the list holds them at 4 and 7.
    view.SetSelected(5, true);
    view.SetSelected(2, true);
    // Building the list may have marked it modified, so the mark is cleared to show that the
    // deletion itself sets it.
    list.SetModified(false);
    view.DeleteSelected(false);
    EXPECT_EQ(viewNames(view), (std::vector<std::string>{"a", "b", "d", "e", "g", "h", "i", "j"}));
    EXPECT_EQ(listNames(list), (std::vector<std::string>{"j", "i", "h", "g", "e", "d", "b", "a"}));
    EXPECT_EQ(view.SelectedCount(), 0);
    EXPECT_EQ(view.UndeleteCount(), 2);
    EXPECT_TRUE(list.Modified());

    list.SetModified(false);
    view.Undelete();
    EXPECT_EQ(viewNames(view), (std::vector<std::string>{"a", "b", "d", "e", "g", "h", "i", "j", "c", "f"}));
    // Both come back at the end of view and list alike, c before f: the view's order, although the
    // list once held f first and f was selected first.
    EXPECT_EQ(listNames(list), (std::vector<std::string>{"j", "i", "h", "g", "e", "d", "b", "a", "c", "f"}));
    EXPECT_FALSE(view.GetSelected(8));
    EXPECT_EQ(view.UndeleteCount(), 0);
    EXPECT_TRUE(list.Modified());
    // The restored entry must point at the very icon in the list, not at a copy of it.
    EXPECT_EQ(view.Icons(8), list.Icon(8));

    view.SetSelected(0, true);
    view.DeleteSelected(true);
    EXPECT_EQ(view.UndeleteCount(), 0) << "a discarding deletion empties the undelete list";
    view.Undelete();
    // Ten icons less the discarded one leave nine, and Undelete has nothing to add to them.
    EXPECT_EQ(list.Count(), 9);
    EXPECT_EQ(view.Count(), 9);

    view.SetSelected(0, true);
    view.DeleteSelected(false);
    ASSERT_EQ(view.UndeleteCount(), 1);
    view.ClearUndelete();
    EXPECT_EQ(view.UndeleteCount(), 0);
}

// Over the document, the source is order and selection over the document's icons and follows its signals
// by itself; its grid refreshes when it says it changed.
TEST(IconView, OverADocumentTheEntriesFollowItsSignals)
{
    // The document gets its reader as a function, so the path opened below needs no file: five
    // icons of one format are made up on the spot.
    LibraryDocument document([](const QString &file) {
        DocumentRead read;
        read.file = file;
        read.icons = std::make_unique<TQVIconList>();
        for (const char *name : {"e", "d", "c", "b", "a"})
            read.icons->Add(oneImageIcon(name));
        read.count = 5;
        read.ok = true;
        return read;
    });
    TVNIconList2 view;
    view.SetDocument(&document);
    TQVImageListView2 grid;
    grid.SetSource(&view);
    QSignalSpy refreshed(&grid, &TQVImageListView2::refreshed);
    QSignalSpy formats(&view, &TVNIconList2::formatsChanged);
    // Checks the number of signals since the previous call and then resets both spies, so each
    // call speaks for the steps right before it.
    const auto told = [&](int refreshes, int formatChanges) {
        EXPECT_EQ(refreshed.count(), refreshes);
        EXPECT_EQ(formats.count(), formatChanges);
        refreshed.clear();
        formats.clear();
    };

    document.open("/x/a.icl", LibraryDocument::OpenSource::Path);
    // Loading may finish after open has returned, so the names are read only once it is done.
    ASSERT_TRUE(test::waitUntil([&] { return !document.isLoading(); }));
    EXPECT_EQ(viewNames(view), (std::vector<std::string>{"e", "d", "c", "b", "a"}));
    told(1, 1);

    view.Sort(1);
    view.SetSelected(1, true); // b
    view.SetSelected(3, true); // d
    // The document takes list indices: 2 is c in e, d, c, b, a, and it happens to be c in the
    // sorted view too.
    document.deleteIcons({2}, false); // c
    EXPECT_EQ(viewNames(view), (std::vector<std::string>{"a", "b", "d", "e"})) << "the others keep their order";
    EXPECT_EQ(view.SelectedCount(), 2);
    EXPECT_TRUE(view.GetSelected(1) && view.GetSelected(2)) << "and their selection";
    // The sort and the two selections since the last check are covered as well, so they cause no
    // refresh of their own; the single one belongs to the deletion.
    told(1, 1);
    document.undelete();
    EXPECT_EQ(viewNames(view), (std::vector<std::string>{"a", "b", "d", "e", "c"}));
    // A restored icon returns as a new entry at the end, without a selection.
    EXPECT_FALSE(view.GetSelected(4));
    told(1, 1);

    // The source's own commands ask the document.
    view.DeleteSelected(false);
    EXPECT_EQ(listNames(document.icons()), (std::vector<std::string>{"e", "a", "c"}));
    EXPECT_EQ(viewNames(view), (std::vector<std::string>{"a", "e", "c"}));
    EXPECT_EQ(view.UndeleteCount(), 2);
    // The addresses are compared: over a document the source hands out the document's own undelete
    // list and keeps none beside it.
    EXPECT_EQ(&view.UndeleteList(), &document.undeleteList());
    view.Undelete();
    EXPECT_EQ(viewNames(view), (std::vector<std::string>{"a", "e", "c", "b", "d"}));
    // One refresh and one format change each for the deletion and the undelete.
    told(2, 2);
    view.SetCaption(0, QStringLiteral("renamed"));
    // View position 0 is \"a\", which the document holds at index 1 in e, a, c, b, d.
    EXPECT_EQ(document.icons().Icon(1)->Name(), "renamed");
    told(0, 0); // the grid repaints the cell it renamed by itself
    document.renameIcon(0, "e2");
    told(1, 0); // another's rename changes no format

    document.replaceImages(0, *builtIcon("", {solid(32, 32, 8, 0x00FF00)}));
    // The other icons still have 16 x 16 x 24, so the new 32 x 32 x 8 makes two formats.
    EXPECT_EQ(view.FormatCount(), 2);
    told(1, 1);
    document.add([](TQVIconList &icons) { icons.Add(oneImageIcon("f")); });
    EXPECT_EQ(viewNames(view).back(), "f");
    // The added icon brings no new format, yet formatsChanged is sent: receivers must take it as a
    // reason to read the list again, not as proof of a difference.
    told(1, 1);
    document.close();
    EXPECT_EQ(view.Count(), 0);
    told(1, 1);

    // Setting a plain list, even a null one, also ends the tie to the document.
    view.SetIconList(nullptr);
    document.add([](TQVIconList &icons) { icons.Add(oneImageIcon("g")); });
    EXPECT_EQ(view.Count(), 0) << "a source let go of the document no longer follows it";
    told(0, 0);
}

TEST(IconView, RenameThroughTheGridsEditBox)
{
    TQVIconList list;
    list.Add(oneImageIcon("old"));
    list.SetModified(false);
    TVNIconList2 view;
    view.SetIconList(&list);
    TQVImageListView2 grid;
    grid.resize(400, 300);
    grid.SetSource(&view);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    auto *edit = grid.findChild<QLineEdit *>();
    grid.BeginEdit(0, true);
    // Over the caption's frame in the first cell: (5 + 1, 64 - 22 + 1), 93 - 12 wide.
    ASSERT_TRUE(test::waitUntil([&] { return !edit->isHidden() && edit->geometry() == QRect(6, 43, 81, 18); }));
    // 300 letters make 600 bytes in UTF-8. A limit of 255 has room for 127 of them, 254 bytes; a
    // cut at exactly 255 would split the next letter.
    edit->setText(QString(300, QChar(0x00E9))); // two bytes each
    grid.CommitEdit();
    EXPECT_EQ(list.Icon(0)->Name(), QString(127, QChar(0x00E9)).toStdString()) << "cut to 255 bytes, whole characters";
    EXPECT_TRUE(list.Icon(0)->Modified());
}

TEST(IconView, SeventeenThousandSelectedIconsExportAsOneLibrary)
{
    TQVIconList list;
    // One small block is built once and added to each icon, which keeps setting up 17000 of them
    // cheap.
    const Bytes block = makeIconBlock(solid(16, 16, 1, 1));
    for (int i = 0; i < 17000; ++i) {
        auto icon = std::make_unique<TQVIcon>();
        icon->SetName("icon " + std::to_string(i));
        icon->AddImage(block);
        list.Add(std::move(icon));
    }
    TVNIconList2 view;
    view.SetIconList(&list);
    view.SelectAll();
    const std::vector<int> indices = view.GetSelectedIndices();
    std::vector<int> all(17000);
    std::iota(all.begin(), all.end(), 0);
    // An unsorted view with everything selected must give each list index once, in rising order;
    // this is what the exporter receives.
    ASSERT_EQ(indices, all);

    ScratchFolder dir;
    TIconIO io;
    io.Init(dir.file("options.ini"));
    int exported = 0;
    ASSERT_TRUE(io.FindExporter("icl")->Export(list, indices, false, 0, 0, "", dir.file("all.icl"), exported))
        << io.FindExporter("icl")->LastError;
    EXPECT_EQ(exported, 17000);
    TQVIconList read;
    int count = 0;
    ASSERT_TRUE(TQVIcl().LoadFromFile(dir.file("all.icl"), read, count));
    ASSERT_EQ(count, 17000);
    // The last icon's name is checked after reading back, since a lost or shifted entry anywhere
    // before it would show here.
    EXPECT_EQ(read.Icon(16999)->Name(), "icon 16999");
}

TEST(IconView, LifecycleAndEntries)
{
    TVNIconList2 view;
    EXPECT_EQ(view.IconList(), nullptr);
    EXPECT_EQ(view.Count(), 0);
    EXPECT_EQ(view.BackColor, QColor(Qt::white));
    EXPECT_EQ(view.TextColor, QColor(Qt::black));
    // Without a list each of these calls must simply do nothing, and there is no selection to
    // report either.
    view.Sort(1);
    view.DeleteSelected(false);
    view.Undelete();
    EXPECT_TRUE(view.GetSelectedIndices().empty());

    TQVIconList list;
    for (const char *name : {"x", "y"})
        list.Add(oneImageIcon(name));
    view.SetIconList(&list);
    view.SetSelected(0, true);
    list.Add(oneImageIcon("z"));
    // The list has grown behind the view's back and the view learns of it here. The range reaches
    // past the list's end, and only the one icon that exists is taken in.
    view.AddItems(2, 5);
    EXPECT_EQ(viewNames(view), (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_TRUE(view.GetSelected(0)) << "adding keeps the selection";
    // A position past the end gives a null pointer, so callers must check before they use the
    // icon.
    EXPECT_EQ(view.Icons(3), nullptr);
    QString caption = "unchanged";
    view.GetCaption(5, caption);
    // For a position without an entry the caption is left alone, not emptied, so callers must set
    // it beforehand.
    EXPECT_EQ(caption, "unchanged");
    view.GetCaption(2, caption);
    EXPECT_EQ(caption, "z");
    view.ClearItems();
    EXPECT_EQ(view.Count(), 0);
    // \"x\" was still selected, so dropping the entries must also bring the counter back to zero.
    EXPECT_EQ(view.SelectedCount(), 0);
}

} // namespace
} // namespace zelicon::librarian
