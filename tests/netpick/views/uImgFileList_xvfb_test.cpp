// The image file list in the thumbnail grid on a real X server (run by tests/support/run-under-xvfb.sh):
// 30 Adwaita PNGs and 3 GIFs of 96 pixels made by ImageMagick. Two shots of the window taken with
// ImageMagick's import, the second once a GIF has moved on, differ only in the GIF cells, each of which
// shows one of its frames as convert -coalesce gives them; no cell is blank.

#include "netpick/views/uImageListView.h"
#include "netpick/views/uImgFileList.h"

#include "TestSupport.h"
#include "WidgetTest.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace zelicon::netpick {
namespace {

constexpr int kColumns = 7;
constexpr int kRows = 5;
constexpr int kPngs = 30;
constexpr int kGifs = 3;

QImage shot(const test::ScratchFolder &dir, QWidget &window, const std::string &name)
{
    const std::string path = dir.file(name);
    const test::ToolResult result =
        test::runTool("import", {"-window", "0x" + QString::number(window.winId(), 16).toStdString(), path});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
}

QRect cellOf(int index) { return {index % kColumns * kImageCellWidth, index / kColumns * kImageCellHeight, kImageCellWidth, kImageCellHeight}; }

// The 96 x 96 picture of a GIF cell: centred, at (L + 21, T + 3).
QImage gifPicture(const QImage &window, int index)
{
    const QRect cell = cellOf(index);
    return window.copy(cell.left() + (kImageCellWidth - 96) / 2, cell.top() + 3, 96, 96);
}

TEST(ImageFileListOnX, OnlyTheGifCellsAnimate)
{
    ZELICON_REQUIRE_TOOL("import");
    ZELICON_REQUIRE_TOOL("convert");
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run through run-under-xvfb.sh";
    const QDir icons("/usr/share/icons/Adwaita/96x96/devices");
    const QStringList pngs = icons.entryList({"*.png"}, QDir::Files, QDir::Name);
    if (pngs.size() < kPngs)
        GTEST_SKIP() << "adwaita-icon-theme is not installed (scripts/setup-debian.sh)";

    test::ScratchFolder dir;
    TQVImageFileList list;
    for (int i = 0; i < kPngs; ++i)
        list.Add(icons.filePath(pngs[i]).toStdString(), pngs[i].toStdString());
    std::vector<std::vector<QImage>> frames;
    for (int g = 0; g < kGifs; ++g) {
        const std::string gif = dir.file("anim" + std::to_string(g) + ".gif");
        std::vector<std::string> arguments {"-delay", "30", "-size", "96x96"};
        for (int f = 0; f < 3 + g; ++f)
            arguments.push_back("gradient:rgb(" + std::to_string(60 * f) + ",0," + std::to_string(80 * g) + ")-rgb(255," +
                                std::to_string(50 * f) + ",0)");
        arguments.push_back(gif);
        ASSERT_EQ(test::runTool("convert", arguments).exitCode, 0);
        const std::string pattern = dir.file("coalesced" + std::to_string(g) + "-%d.png");
        ASSERT_EQ(test::runTool("convert", {gif, "-coalesce", pattern}).exitCode, 0);
        frames.emplace_back();
        for (int f = 0; f < 3 + g; ++f)
            frames.back().push_back(QImage(QString::fromStdString(dir.file("coalesced" + std::to_string(g) + "-" +
                                                                           std::to_string(f) + ".png")))
                                        .convertToFormat(QImage::Format_RGB32));
        list.Add(gif, "anim");
    }
    ASSERT_EQ(list.GetCount(), kPngs + kGifs);

    TQVImageListView grid;
    grid.setGeometry(0, 0, grid.findChild<QScrollBar *>()->sizeHint().width() + kColumns * kImageCellWidth,
                     kRows * kImageCellHeight);
    grid.SetSource(&list);
    grid.SetIsAnimate(true);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));

    const QRgb silver = qRgb(0xC0, 0xC0, 0xC0);
    const auto drawn = [&](const QImage &window, int index) {
        const QImage a = window.copy(cellOf(index));
        for (int y = 3; y < 99; ++y)
            for (int x = 5; x < 133; ++x)
                if (a.pixel(x, y) != silver)
                    return true;
        return false;
    };
    // The first shot once every cell is painted, the second once a GIF has moved on from it.
    const QImage first = test::waitForPicture([&] { return shot(dir, grid, "first.png"); }, [&](const QImage &window) {
        for (int index = 0; index < kPngs + kGifs; ++index)
            if (!drawn(window, index))
                return false;
        return true;
    });
    const QImage second = test::waitForPicture([&] { return shot(dir, grid, "second.png"); }, [&](const QImage &window) {
        for (int index = kPngs; index < kPngs + kGifs; ++index)
            if (gifPicture(first, index) != gifPicture(window, index))
                return true;
        return false;
    });
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());

    int moved = 0;
    for (int index = 0; index < kPngs + kGifs; ++index) {
        SCOPED_TRACE(index);
        const QRect cell = cellOf(index);
        const QImage a = first.copy(cell), b = second.copy(cell);
        EXPECT_TRUE(drawn(first, index)) << "blank cell";
        if (index < kPngs) {
            EXPECT_EQ(a, b) << "a still picture changed";
            continue;
        }
        const auto &own = frames[std::size_t(index - kPngs)];
        for (const QImage *window : {&first, &second}) {
            const QImage picture = gifPicture(*window, index);
            EXPECT_TRUE(std::find(own.begin(), own.end(), picture) != own.end()) << "not one of the GIF's frames";
        }
        if (gifPicture(first, index) != gifPicture(second, index))
            ++moved;
    }
    // A GIF of n frames shows the same frame again after n ticks; with 3, 4 and 5 frames not all of them do
    // after the same number of ticks below 60.
    EXPECT_GE(moved, 1) << "no GIF moved on";
}

} // namespace
} // namespace zelicon::netpick
