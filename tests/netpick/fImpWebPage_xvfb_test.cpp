// The Create icons dialog on a real X server (run by tests/support/run-under-xvfb.sh, no window manager):
// a small program (CreateIconsPeer.cpp) shows it over 12 Adwaita PNGs with the real dialogs; xdotool
// clicks and types as a user would, ImageMagick's import photographs the grid, and icotool reads the icon
// files written.

#include "TestSupport.h"
#include "WidgetTest.h"

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QDir>
#include <QThread>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <sstream>

namespace zelicon::netpick {
namespace {

namespace fs = std::filesystem;

constexpr int kCellWidth = 138;
constexpr int kCellHeight = 141;
constexpr int kImages = 12;
const QRgb kNavy = qRgb(0x00, 0x00, 0x80);
const QRgb kGrey = qRgb(0xC0, 0xC0, 0xC0);

std::string xdotool(const std::vector<std::string> &arguments) { return test::runTool("xdotool", arguments).output; }

// The window whose title is `title`, once it is mapped (keys sent to a window not yet shown are lost);
// empty when none shows within the time.
std::string waitForWindow(const std::string &title)
{
    std::string found;
    test::waitUntil([&] {
        found = xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"});
        return !found.empty();
    });
    return found.substr(0, found.find('\n'));
}

QImage screenshot(const std::string &file)
{
    EXPECT_EQ(test::runTool("import", {"-window", "root", file}).exitCode, 0);
    return QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGB32);
}

TEST(CreateIconsOnX, DeleteTwoCellsThenSaveTheRestAsIconFiles)
{
    for (const char *tool : {"xdotool", "import", "icotool"})
        ZELICON_REQUIRE_TOOL(tool);
    ASSERT_TRUE(std::getenv("DISPLAY")) << "run through run-under-xvfb.sh";
    const QDir icons("/usr/share/icons/Adwaita/48x48/places");
    QStringList pngs = icons.entryList({"*.png"}, QDir::Files, QDir::Name).filter(QRegularExpression("^[^.]*\\.png$"));
    if (pngs.size() < kImages)
        GTEST_SKIP() << "adwaita-icon-theme is not installed (scripts/setup-debian.sh)";

    test::ScratchFolder home;
    QStringList arguments {"900x600", "Page"};
    std::vector<std::string> paths;
    for (int i = 0; i < kImages; ++i) {
        const std::string path = home.file("image" + std::to_string(10 + i) + ".png");
        fs::copy_file(icons.filePath(pngs[i]).toStdString(), path);
        paths.push_back(path);
        arguments += QString::fromStdString(path);
    }

    QProcess program;
    // A failed step must not leave the program behind.
    const std::unique_ptr<QProcess, void (*)(QProcess *)> ender(&program, [](QProcess *p) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
    });
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ZELICON_HOME", QString::fromStdString(home.path()));
    environment.remove("QT_QPA_PLATFORM");
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.start(CREATE_ICONS_PEER, arguments);
    ASSERT_TRUE(program.waitForStarted(test::kEventWaitMs));

    const std::string window = waitForWindow("Create icons -- Zel Netpick Extractor");
    ASSERT_FALSE(window.empty());
    QByteArray out;
    ASSERT_TRUE(test::waitUntil([&] {
        out += program.readAllStandardOutput();
        return out.contains('\n');
    }));
    int gridX = 0, gridY = 0, columns = 0;
    ASSERT_EQ(std::sscanf(out.constData(), "grid %d %d %d", &gridX, &gridY, &columns), 3) << out.constData();
    ASSERT_GE(columns * 3, kImages) << "all twelve cells in view";
    const auto cell = [&](int i) {
        return QRect(gridX + i % columns * kCellWidth, gridY + i / columns * kCellHeight, kCellWidth, kCellHeight);
    };
    const auto clickCell = [&](int i, bool ctrl) {
        const QPoint at = cell(i).center();
        xdotool({"mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y())});
        if (ctrl)
            xdotool({"keydown", "ctrl", "click", "1", "keyup", "ctrl"});
        else
            xdotool({"click", "1"});
        QThread::msleep(200);
    };
    xdotool({"windowfocus", "--sync", window});
    clickCell(0, false);
    clickCell(2, true);

    // The screen shows the selection once the grid has repainted after the second click.
    const auto fillOf = [&](const QImage &shot, int i) { return shot.pixel(cell(i).left() + 6, cell(i).top() + 60); };
    QImage shot;
    test::waitUntil([&] {
        shot = screenshot(home.file("before-delete.png"));
        return fillOf(shot, 0) == kNavy && fillOf(shot, 2) == kNavy;
    });
    int navy = 0;
    for (int i = 0; i < kImages; ++i) {
        SCOPED_TRACE(i);
        const QRect r = cell(i);
        // Left of the picture, inside the fill.
        const QRgb fill = fillOf(shot, i);
        EXPECT_TRUE(fill == kNavy || fill == kGrey) << std::hex << fill;
        navy += fill == kNavy;
        EXPECT_EQ(fill == kNavy, i == 0 || i == 2);
        std::set<QRgb> colours;
        for (int y = r.top() + 20; y < r.top() + 90; ++y)
            for (int x = r.left() + 40; x < r.left() + 100; ++x)
                colours.insert(shot.pixel(x, y));
        EXPECT_GT(colours.size(), 8u) << "a picture is drawn";
    }
    EXPECT_EQ(navy, 2);

    xdotool({"key", "Delete"});
    xdotool({"key", "alt+i"});
    const std::string folderDialog = waitForWindow("Create icons && Save to Icon Files");
    ASSERT_FALSE(folderDialog.empty()) << "no folder dialog";
    const std::string folder = home.file("icons");
    xdotool({"windowfocus", "--sync", folderDialog});
    xdotool({"key", "ctrl+a"});
    xdotool({"type", "--delay", "20", folder});
    xdotool({"key", "Return"});
    // The icons are written, then a message box (titled after the program) says how many.
    const std::string message = waitForWindow("create_icons_peer");
    ASSERT_FALSE(message.empty()) << "no message after saving";
    // Return closes the box and the program ends; on a busy machine the first key may come before the box
    // takes the focus, so it is sent again until the program has ended.
    EXPECT_TRUE(test::waitUntil([&] {
        xdotool({"windowfocus", "--sync", message});
        xdotool({"key", "Return"});
        return program.waitForFinished(10000);
    }));
    ASSERT_EQ(program.state(), QProcess::NotRunning) << "the program did not end after its message";
    out += program.readAllStandardOutput();

    std::vector<std::string> lines;
    std::istringstream in(out.toStdString());
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && !line.starts_with("grid "))
            lines.push_back(line);
    std::vector<std::string> expected {"result 1"};
    for (int i = 0; i < kImages; ++i)
        if (i != 0 && i != 2)
            expected.push_back(paths[std::size_t(i)]);
    EXPECT_EQ(lines, expected);

    int files = 0;
    for (const auto &entry : fs::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().string());
        const test::ToolResult listing = test::runTool("icotool", {"-l", entry.path().string()});
        EXPECT_EQ(listing.exitCode, 0);
        EXPECT_NE(listing.output.find("--width=48 --height=48"), std::string::npos) << listing.output;
        ++files;
    }
    EXPECT_EQ(files, kImages - 2);
}

} // namespace
} // namespace zelicon::netpick
