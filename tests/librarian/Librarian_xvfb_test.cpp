// Librarian end to end on a real X server (run by tests/support/run-under-xvfb.sh, no window manager):
// the program is started as a user would, found by its title with xdotool, photographed with ImageMagick's
// import, handed a second library by a second instance, and closed with Alt+F4.

#include "MainWindowLibraries.h"
#include "TestSupport.h"

#include "core/config/IniFile.h"

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

namespace zelicon {
namespace {

namespace fs = std::filesystem;
using test::ScratchFolder;

const char kProgram[] = ZELICON_PROGRAM_DIR "/Librarian";
const char kTitle[] = "Zel Icon Library Manager 5 -- ";

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, pixels = 0;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

// Where `colour` lies in `shot`, by its exact pixels.
Box findColour(const QImage &shot, const QColor &colour)
{
    Box box;
    const QRgb wanted = colour.rgb();
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (shot.pixel(x, y) != wanted)
                continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
            ++box.pixels;
        }
    }
    return box;
}

bool isUniform(const QImage &shot, const QRect &rect)
{
    const QRgb first = shot.pixel(rect.topLeft());
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (shot.pixel(x, y) != first)
                return false;
        }
    }
    return true;
}

class LibrarianRun : public ::testing::Test {
protected:
    ScratchFolder dir;
    std::string home = dir.file("home");
    std::string runtime = dir.file("run");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

    void SetUp() override
    {
        fs::create_directories(home);
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
        environment.insert("ZELICON_HOME", QString::fromStdString(home));
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime));
    }

    void start(QProcess &process, const std::string &argument)
    {
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(kProgram, {QString::fromStdString(argument)});
        ASSERT_TRUE(process.waitForStarted(5000));
    }

    // The window titled `title`, waited for; empty when none came within 20 seconds.
    std::string waitForWindow(const std::string &title)
    {
        const test::ToolResult found = test::runTool("xdotool", {"search", "--sync", "--name", "^" + title + "$"}, 20000);
        const std::string out = found.output;
        return out.substr(0, out.find('\n'));
    }

    QImage screenshot(const std::string &window, const std::string &name)
    {
        const std::string file = dir.file(name);
        const test::ToolResult taken = test::runTool("import", {"-window", window, file});
        EXPECT_EQ(taken.exitCode, 0) << taken.errors;
        // ZELICON_KEEP_SCREENSHOTS names a folder that keeps the screenshots for a person to look at.
        if (const char *keep = std::getenv("ZELICON_KEEP_SCREENSHOTS"))
            fs::copy_file(file, fs::path(keep) / name, fs::copy_options::overwrite_existing);
        return QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGB32);
    }
};

TEST_F(LibrarianRun, ShowsLibraryTakesSecondInstanceAndClosesWithAltF4)
{
    ZELICON_REQUIRE_NSIS_ICONS();
    const std::string a = dir.file("a.icl");
    const std::string b = dir.file("b.icl");
    test::writeSolidLibrary(a);
    test::writeNsisLibrary(b);

    QProcess first;
    start(first, a);
    const std::string window = waitForWindow(std::string(kTitle) + "a.icl");
    ASSERT_FALSE(window.empty()) << "no window titled after a.icl";
    QTest::qWait(500); // the first paint after mapping
    const QImage shotA = screenshot(window, "a.png");
    ASSERT_FALSE(shotA.isNull());
    std::vector<QRect> pictures;
    for (const QColor &colour : test::kSolidColours) {
        SCOPED_TRACE(colour.name().toStdString());
        const Box box = findColour(shotA, colour);
        EXPECT_GE(box.width(), 28);
        EXPECT_GE(box.height(), 28);
        EXPECT_GE(box.pixels, 28 * 28);
        if (box.width() >= 28 && box.height() >= 28)
            pictures.push_back(QRect(box.left, box.top, box.width(), box.height()));
    }
    ASSERT_EQ(pictures.size(), test::kSolidColours.size());

    QProcess second;
    QElapsedTimer clock;
    clock.start();
    start(second, b);
    ASSERT_TRUE(second.waitForFinished(2000)) << "the second instance did not end within two seconds";
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    const std::string windowB = waitForWindow(std::string(kTitle) + "b.icl");
    ASSERT_EQ(windowB, window) << "the first instance's window takes b.icl";
    const test::ToolResult all = test::runTool("xdotool", {"search", "--name", "^Zel Icon Library Manager"});
    EXPECT_EQ(std::count(all.output.begin(), all.output.end(), '\n'), 1) << all.output;

    // The grid lays b.icl out in the cells a.icl's pictures showed: each of those, and each further cell
    // in the same pitch that the window shows, holds a picture that is not blank.
    QTest::qWait(500);
    const QImage shotB = screenshot(window, "b.png");
    const int pitchX = pictures[1].left() - pictures[0].left();
    int columns = 1;
    while (columns < static_cast<int>(pictures.size()) && pictures[static_cast<std::size_t>(columns)].top() == pictures[0].top())
        ++columns;
    ASSERT_GT(pitchX, 0);
    ASSERT_LT(columns, static_cast<int>(pictures.size())) << "a.icl's pictures fill more than one row";
    const int pitchY = pictures[static_cast<std::size_t>(columns)].top() - pictures[0].top();
    int checked = 0;
    for (int cell = 0; cell < 34; ++cell) {
        const QRect picture = pictures[0].translated((cell % columns) * pitchX, (cell / columns) * pitchY);
        if (picture.bottom() >= shotB.height() - 30) // under the status bar: not visible
            break;
        SCOPED_TRACE("cell " + std::to_string(cell));
        EXPECT_FALSE(isUniform(shotB, picture));
        ++checked;
    }
    EXPECT_GE(checked, 12);

    test::runTool("xdotool", {"windowfocus", "--sync", window});
    test::runTool("xdotool", {"key", "--clearmodifiers", "alt+F4"});
    ASSERT_TRUE(first.waitForFinished(10000)) << "Alt+F4 did not end Librarian";
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);

    IniFile ini;
    ASSERT_TRUE(ini.load(home + "/zeliconpro.ini")) << ini.error();
    EXPECT_EQ(ini.readString("Librarian_Recent", "FileName0"), a);
    EXPECT_EQ(ini.readString("Librarian_Recent", "FileName1"), b);
    EXPECT_TRUE(fs::exists(home + "/brill35.l40"));
}

} // namespace
} // namespace zelicon
