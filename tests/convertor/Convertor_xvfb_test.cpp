// Convertor end to end on a real X server (run by tests/support/run-under-xvfb.sh, no window manager): the
// program is started as a user would, driven by keys and the pointer with xdotool, photographed with
// ImageMagick's import, and its icons read back with icotool.
#include "Pages.h"
#include "TestSupport.h"
#include "WidgetTest.h"

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace zelicon::convertor {
namespace {

namespace fs = std::filesystem;
using test::positionColour;
using test::positionOf;
using test::ScratchFolder;

const char kProgram[] = ZELICON_PROGRAM_DIR "/Convertor";

class ConvertorOnX : public ::testing::Test {
protected:
    ScratchFolder home;
    QProcess program;

    void SetUp() override
    {
        for (const char *tool : {"xdotool", "import", "icotool"})
            ZELICON_REQUIRE_TOOL(tool);
        ASSERT_TRUE(std::getenv("DISPLAY")) << "run through run-under-xvfb.sh";
    }
    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }
    void start(const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ZELICON_HOME", QString::fromStdString(home.path()));
        environment.remove("QT_QPA_PLATFORM");
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(kProgram, arguments);
        ASSERT_TRUE(program.waitForStarted(test::kEventWaitMs));
    }
    static std::string xdotool(const std::vector<std::string> &arguments)
    {
        return test::runTool("xdotool", arguments).output;
    }
    // The window whose title is `title`; empty when none shows within the time.
    static std::string waitForWindow(const std::string &title, int timeoutMs = test::kEventWaitMs)
    {
        std::string found;
        test::waitUntil([&] {
            found = xdotool({"search", "--name", "^" + title + "$"});
            return !found.empty();
        }, timeoutMs);
        return found.substr(0, found.find('\n'));
    }
    // How many windows of the program are mapped (its main window, and a menu while one is open).
    int mappedWindows() const
    {
        const std::string found = xdotool({"search", "--onlyvisible", "--pid", std::to_string(program.processId())});
        return int(std::count(found.begin(), found.end(), '\n'));
    }
    QImage screenshot(const std::string &name)
    {
        const std::string file = home.file(name);
        EXPECT_EQ(test::runTool("import", {"-window", "root", file}).exitCode, 0);
        return QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGB32);
    }
    // Saves through the real save dialog, driven by keys. Ctrl+S is pressed again while no dialog comes: a
    // window that is still busy (a capture under way) may not take the first.
    void saveAs(const std::string &window, const std::string &file)
    {
        std::string dialog;
        test::waitUntil([&] {
            xdotool({"windowfocus", "--sync", window});
            xdotool({"key", "ctrl+s"});
            dialog = waitForWindow("Save to Icon File", 20000);
            return !dialog.empty();
        });
        ASSERT_FALSE(dialog.empty()) << "no save dialog";
        xdotool({"windowfocus", "--sync", dialog});
        xdotool({"type", "--delay", "20", file});
        xdotool({"key", "Return"});
        // The icon file is written whole under its name (an atomic save), so once it is there it is complete.
        test::waitUntil([&] { return fs::exists(file); });
    }
    QImage icoImage(const std::string &file)
    {
        const std::string out = home.file("x-" + fs::path(file).stem().string());
        fs::create_directories(out);
        EXPECT_EQ(test::runTool("icotool", {"-x", "-o", out, file}).exitCode, 0);
        for (const auto &entry : fs::directory_iterator(out))
            return QImage(QString::fromStdString(entry.path().string())).convertToFormat(QImage::Format_RGB32);
        return {};
    }
};

// Where the fixture's pixel (0, 0) would lie on the screen, from the shot's largest run of pixels that name
// their positions consistently; the number of such pixels in `count`.
QPoint fixtureOrigin(const QImage &shot, int &count)
{
    std::map<std::pair<int, int>, int> votes;
    for (int y = 0; y < shot.height(); y += 3)
        for (int x = 0; x < shot.width(); x += 3) {
            const QPoint at = positionOf(shot.pixel(x, y) & 0xFFFFFF);
            if (at.x() < 640 && at.y() < 480 && (positionColour(at.x(), at.y()) | 0xFF000000) == shot.pixel(x, y))
                ++votes[{x - at.x(), y - at.y()}];
        }
    std::pair<std::pair<int, int>, int> best {{0, 0}, 0};
    for (const auto &vote : votes)
        if (vote.second > best.second)
            best = vote;
    count = best.second;
    return {best.first.first, best.first.second};
}

// Where `picture` lies pixel for pixel in `shot`; (-1, -1) when nowhere.
QPoint findPicture(const QImage &shot, const QImage &picture)
{
    const QRgb first = picture.pixel(0, 0);
    for (int y = 0; y + picture.height() <= shot.height(); ++y)
        for (int x = 0; x + picture.width() <= shot.width(); ++x) {
            if (shot.pixel(x, y) != first)
                continue;
            bool same = true;
            for (int j = 0; same && j < picture.height(); ++j)
                for (int i = 0; same && i < picture.width(); ++i)
                    same = shot.pixel(x + i, y + j) == picture.pixel(i, j);
            if (same)
                return {x, y};
        }
    return {-1, -1};
}

int differingFromFixture(const QImage &icon, const std::function<QPoint(int, int)> &source)
{
    int count = 0;
    for (int j = 0; j < icon.height(); ++j)
        for (int i = 0; i < icon.width(); ++i) {
            const QPoint at = source(i, j);
            count += (icon.pixel(i, j) & 0xFFFFFF) != positionColour(at.x(), at.y());
        }
    return count;
}

TEST_F(ConvertorOnX, OpensAPictureSavesTwoIconsAndRemembersTheFile)
{
    const std::string fixture = home.file("fixture.png");
    fs::copy_file(test::dataPath("convertor/position-640x480.png"), fixture);
    start({QString::fromStdString(fixture)});
    const std::string window = waitForWindow("Zel Image Icon Convertor 5 - fixture.png");
    ASSERT_FALSE(window.empty());

    const std::string first = home.file("first.ico");
    saveAs(window, first);
    ASSERT_TRUE(fs::exists(first));
    EXPECT_NE(test::runTool("icotool", {"-l", first}).output.find("--width=128 --height=96 --bit-depth=24"),
              std::string::npos);
    const QImage icon = icoImage(first);
    ASSERT_EQ(icon.size(), QSize(128, 96));
    EXPECT_EQ(differingFromFixture(icon, [](int i, int j) { return QPoint(5 * i, 5 * j); }), 0);

    // The picture at 100 % and the preview, as a person sees them.
    int pixels = 0;
    const QImage shot = test::waitForPicture([&] { return screenshot("first.png"); }, [&](const QImage &picture) {
        fixtureOrigin(picture, pixels);
        return pixels > 5000 && findPicture(picture, icon).x() >= 0;
    });
    const QPoint origin = fixtureOrigin(shot, pixels);
    EXPECT_GT(pixels, 5000); // a large block of the picture is on the screen
    const QPoint preview = findPicture(shot, icon);
    EXPECT_GE(preview.x(), 0) << "the preview shows the saved image";
    EXPECT_GT(preview.x(), origin.x() + 300); // in the right-hand column

    // Marquee Random from the Tools menu by keys, then a 64 × 48 drag from a fixture pixel once the menu has
    // gone (the pointer would reach the menu while it is up).
    const int withoutMenu = mappedWindows();
    xdotool({"windowfocus", "--sync", window});
    xdotool({"key", "alt+t"});
    EXPECT_TRUE(test::waitUntil([&] { return mappedWindows() > withoutMenu; })) << "no Tools menu";
    xdotool({"key", "r"});
    EXPECT_TRUE(test::waitUntil([&] { return mappedWindows() == withoutMenu; })) << "the Tools menu stays";
    const QPoint from(60, 40);
    const QPoint screenFrom = origin + from;
    xdotool({"mousemove", std::to_string(screenFrom.x()), std::to_string(screenFrom.y()), "sleep", "0.3", "mousedown",
             "1", "sleep", "0.3", "mousemove", std::to_string(screenFrom.x() + 32), std::to_string(screenFrom.y() + 24),
             "sleep", "0.3", "mousemove", std::to_string(screenFrom.x() + 64), std::to_string(screenFrom.y() + 48),
             "sleep", "0.3", "mouseup", "1"});
    const std::string second = home.file("second.ico");
    saveAs(window, second);
    ASSERT_TRUE(fs::exists(second));
    const QImage part = icoImage(second);
    ASSERT_EQ(part.size(), QSize(128, 96));
    EXPECT_EQ(differingFromFixture(part, [&](int i, int j) { return from + QPoint(i / 2, j / 2); }), 0);

    xdotool({"windowfocus", "--sync", window});
    xdotool({"key", "alt+F4"});
    ASSERT_TRUE(program.waitForFinished(test::kEventWaitMs));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const std::string ini = test::readFile(home.file("zeliconpro.ini"));
    EXPECT_NE(ini.find("FileName0=" + fixture), std::string::npos) << ini;
}

// The lines of dark (text) pixels in columns [left, right) of a shot, top to bottom: each its first row and
// the first dark column on it.
struct TextLine {
    int top = 0;
    int left = 0;
    bool operator==(const TextLine &) const = default;
};
std::vector<TextLine> textLines(const QImage &shot, int left, int right, int top, int bottom)
{
    std::vector<TextLine> lines;
    bool inLine = false;
    for (int y = top; y < bottom; ++y) {
        int first = -1;
        for (int x = left; x < right && first < 0; ++x)
            if (qGray(shot.pixel(x, y)) < 100)
                first = x;
        if (first >= 0 && !inLine)
            lines.push_back({y, first});
        else if (first >= 0)
            lines.back().left = std::min(lines.back().left, first);
        inLine = first >= 0;
    }
    return lines;
}

struct WindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;
};
WindowGeometry geometryOf(const std::string &window)
{
    const std::string text = test::runTool("xdotool", {"getwindowgeometry", "--shell", window}).output;
    WindowGeometry g;
    std::sscanf(text.c_str() + text.find("X="), "X=%d\nY=%d\nWIDTH=%d\nHEIGHT=%d", &g.x, &g.y, &g.width, &g.height);
    return g;
}

TEST_F(ConvertorOnX, TransparentPixelsShowTheWindowColourAndNoRadioMovesOnASizeClick)
{
    // 200 × 150, transparent but for a green block: the picture asks for "Custom" (128 × 96).
    QImage picture(200, 150, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = 50; y < 100; ++y)
        for (int x = 60; x < 140; ++x)
            picture.setPixel(x, y, qRgba(0, 255, 0, 255));
    const std::string file = home.file("clear.png");
    ASSERT_TRUE(picture.save(QString::fromStdString(file)));
    start({QString::fromStdString(file)});
    const std::string window = waitForWindow("Zel Image Icon Convertor 5 - clear.png");
    ASSERT_FALSE(window.empty());
    const WindowGeometry frame = geometryOf(window);
    ASSERT_GT(frame.width, 400);

    // The picture is loaded on a worker: screenshots until its green block shows.
    const QImage before = test::waitForPicture([&] { return screenshot("before.png"); }, [&](const QImage &shot) {
        for (int y = frame.y; y < frame.y + frame.height; ++y)
            for (int x = frame.x; x < frame.x + frame.width / 2; ++x)
                if (shot.pixel(x, y) == qRgb(0, 255, 0))
                    return true;
        return false;
    });
    // The green block, and the picture's transparent pixels around it in the window colour (white).
    QPoint green(-1, -1);
    for (int y = frame.y; y < frame.y + frame.height && green.x() < 0; ++y)
        for (int x = frame.x; x < frame.x + frame.width / 2 && green.x() < 0; ++x)
            if (before.pixel(x, y) == qRgb(0, 255, 0))
                green = {x, y};
    ASSERT_GE(green.x(), 0) << "the picture is on the screen";
    const QPoint origin = green - QPoint(60, 50);
    EXPECT_EQ(before.pixel(origin + QPoint(3, 3)), qRgb(255, 255, 255));
    EXPECT_EQ(before.pixel(origin + QPoint(30, 120)), qRgb(255, 255, 255));
    EXPECT_EQ(before.pixel(origin + QPoint(180, 20)), qRgb(255, 255, 255));
    EXPECT_EQ(before.pixel(origin + QPoint(200, 20)), qRgb(128, 128, 128)); // the grey beside the picture

    // The right-hand column's text lines: 2 group titles, 6 depths, 5 rows of sizes, then "(128X96)".
    const int columnLeft = frame.x + frame.width - 170, columnRight = frame.x + frame.width - 2;
    const std::vector<TextLine> linesBefore = textLines(before, columnLeft, columnRight, origin.y(), frame.y + frame.height);
    ASSERT_GE(linesBefore.size(), 14u);
    // "48 X 48" is the right-hand radio of the second size row: its text starts in the right half.
    const TextLine sizeRow = linesBefore[9];
    int textX = -1;
    for (int x = (columnLeft + columnRight) / 2; x < columnRight && textX < 0; ++x)
        for (int y = sizeRow.top; y < sizeRow.top + 8 && textX < 0; ++y)
            if (qGray(before.pixel(x, y)) < 100)
                textX = x;
    ASSERT_GE(textX, 0);
    xdotool({"mousemove", std::to_string(textX + 4), std::to_string(sizeRow.top + 4), "click", "1"});
    // The click took effect once "(128X96)" has gone from the column.
    const QImage after = test::waitForPicture([&] { return screenshot("after.png"); }, [&](const QImage &shot) {
        return textLines(shot, columnLeft, columnRight, origin.y(), frame.y + frame.height).size() < linesBefore.size();
    });
    const std::vector<TextLine> linesAfter = textLines(after, columnLeft, columnRight, origin.y(), frame.y + frame.height);
    ASSERT_GE(linesAfter.size(), 13u);
    EXPECT_TRUE(std::equal(linesBefore.begin(), linesBefore.begin() + 13, linesAfter.begin()))
        << "a radio moved";
    // The click reached "48 X 48": the icon is now made at that size.
    xdotool({"windowfocus", "--sync", window});
    const std::string saved = home.file("after.ico");
    saveAs(window, saved);
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_NE(test::runTool("icotool", {"-l", saved}).output.find("--width=48 --height=48"), std::string::npos);
    xdotool({"windowfocus", "--sync", window});
    xdotool({"key", "alt+F4"});
    ASSERT_TRUE(program.waitForFinished(test::kEventWaitMs));
}

TEST_F(ConvertorOnX, CapturesTheDesktopFromTheCommandLine)
{
    start({"-sc"});
    const std::string window = waitForWindow("Zel Image Icon Convertor 5");
    ASSERT_FALSE(window.empty());
    const std::string capture = waitForWindow("Screen Capture");
    ASSERT_FALSE(capture.empty()) << "no capture dialog";
    xdotool({"windowfocus", "--sync", capture});
    xdotool({"key", "Return"}); // the capture dialog's default: the whole desktop
    const std::string file = home.file("desktop.ico");
    saveAs(window, file);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_NE(test::runTool("icotool", {"-l", file}).output.find("--width=128 --height=96"), std::string::npos);
    xdotool({"windowfocus", "--sync", window});
    xdotool({"key", "alt+F4"});
    ASSERT_TRUE(program.waitForFinished(test::kEventWaitMs));
    EXPECT_EQ(program.exitCode(), 0);
}

} // namespace
} // namespace zelicon::convertor
