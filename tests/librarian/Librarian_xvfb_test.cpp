// Librarian end to end on a real X server (run by tests/support/run-under-xvfb.sh, no window manager):
// the program is started as a user would, found by its title with xdotool, photographed with ImageMagick's
// import, handed a second library by a second instance, and closed with Alt+F4.

#include "MainWindowLibraries.h"
#include "TestSupport.h"

#include "core/config/IniFile.h"
#include "core/config/uConf.h"

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <sstream>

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

    void start(QProcess &process, const std::string &argument, const std::string &program = kProgram)
    {
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QString::fromStdString(program), argument.empty() ? QStringList() : QStringList{QString::fromStdString(argument)});
        ASSERT_TRUE(process.waitForStarted(5000));
    }
    void keys(const std::string &window, const std::vector<std::string> &strokes)
    {
        test::runTool("xdotool", {"windowfocus", "--sync", window});
        for (const std::string &stroke : strokes) {
            test::runTool("xdotool", {"key", "--clearmodifiers", stroke});
            QTest::qWait(150);
        }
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

    // One picture per icon: the Windows view mode.
    test::writeFile(home + "/zeliconpro.ini", "[IconView]\nViewMode=1\n");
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

// A copy of the program with its shared libraries in a program folder of its own, beside stub companions
// and a stub xdg-open (first on PATH) that write what they were started with into "started".
struct ProgramFolder {
    std::string folder;
    std::string started;

    explicit ProgramFolder(const ScratchFolder &dir)
        : folder(dir.file("program")), started(dir.file("started"))
    {
        fs::create_directories(folder);
        fs::create_directories(dir.file("stubs"));
        for (const fs::directory_entry &entry : fs::directory_iterator(ZELICON_PROGRAM_DIR)) {
            const std::string name = entry.path().filename().string();
            if (name == "Librarian" || entry.path().extension() == ".so")
                fs::copy_file(entry.path(), fs::path(folder) / name);
        }
        stub(folder + "/Convertor");
        stub(folder + "/Netpick");
        stub(dir.file("stubs/xdg-open"));
    }
    std::string program() const { return folder + "/Librarian"; }
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        std::istringstream text(test::readFile(started));
        for (std::string line; std::getline(text, line);)
            out.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
        return out;
    }

private:
    void stub(const std::string &path) const
    {
        test::writeFile(path, "#!/bin/sh\nprintf '%s\\n' \"$(basename \"$0\") $*\" >> '" + started + "'\n");
        fs::permissions(path, fs::perms::owner_all);
    }
};

// Whether `process` has ended or ends within ten seconds (the waits between keys may have seen it end).
bool ended(QProcess &process)
{
    return process.state() == QProcess::NotRunning || process.waitForFinished(10000);
}

bool waitForLines(const ProgramFolder &programs, std::size_t count)
{
    QElapsedTimer clock;
    clock.start();
    while (programs.lines().size() < count && clock.elapsed() < 10000)
        QTest::qWait(100);
    return programs.lines().size() >= count;
}

TEST_F(LibrarianRun, RunsWholeFromItsMenusAndKeys)
{
    const ProgramFolder programs(dir);
    environment.insert("PATH", QString::fromStdString(dir.file("stubs")) + ":" + environment.value("PATH"));
    // A background colour the window would never pick itself: Windows value 0x00405020 is RGB 20 50 40.
    const QColor back(0x20, 0x50, 0x40);
    test::writeFile(home + "/zeliconpro.ini", "[IconView]\nBackColor=4214816\n");
    const std::string a = dir.file("a.icl");
    test::writeSolidLibrary(a);

    QProcess run;
    start(run, {}, programs.program());
    std::string window = waitForWindow(std::string(kTitle) + "Untitled");
    ASSERT_FALSE(window.empty()) << "no untitled window";

    // 1. The library through the Open dialog; its icons as blocks on the background colour.
    keys(window, {"ctrl+o"});
    const std::string dialog = waitForWindow("Open files");
    ASSERT_FALSE(dialog.empty()) << "Ctrl+O showed no Open dialog";
    test::runTool("xdotool", {"type", "--window", dialog, "--delay", "20", a});
    keys(dialog, {"Return"});
    ASSERT_EQ(waitForWindow(std::string(kTitle) + "a.icl"), window);
    QTest::qWait(500);
    const QImage opened = screenshot(window, "opened.png");
    int leftmost = opened.width();
    for (const QColor &colour : test::kSolidColours) {
        SCOPED_TRACE(colour.name().toStdString());
        const Box box = findColour(opened, colour);
        EXPECT_GE(box.width(), 28);
        EXPECT_GE(box.height(), 28);
        if (box.width() < 28)
            continue;
        leftmost = std::min(leftmost, box.left);
        EXPECT_EQ(opened.pixel(box.left - 3, box.top + box.height() / 2), back.rgb()) << "no background beside the block";
    }
    EXPECT_GE(findColour(opened, back).pixels, 100 * 100);
    EXPECT_GT(leftmost, 200) << "the grid starts right of the navigation side";

    // 3. The companions by their keys, the support mail from the Help menu.
    keys(window, {"F4", "F6", "F7"});
    ASSERT_TRUE(waitForLines(programs, 3));
    EXPECT_EQ(programs.lines(), (std::vector<std::string>{"Convertor -o", "Convertor -sc", "Netpick"}));
    keys(window, {"alt+h", "e"});
    ASSERT_TRUE(waitForLines(programs, 4));
    EXPECT_EQ(programs.lines()[3], "xdg-open mailto:support@zelicon.example?subject=About%20ZelIcon%20Pro%205");

    // 4. The side 60 pixels wider by its splitter, then the preview and the side hidden, and Alt+F4.
    test::runTool("xdotool", {"windowfocus", "--sync", window});
    test::runTool("xdotool", {"mousemove", "--window", window, "210", "200", "mousedown", "1"});
    for (int x = 220; x <= 270; x += 10) {
        test::runTool("xdotool", {"mousemove", "--window", window, std::to_string(x), "200"});
        QTest::qWait(50);
    }
    test::runTool("xdotool", {"mouseup", "1"});
    QTest::qWait(200);
    keys(window, {"ctrl+shift+p", "ctrl+shift+n"});
    QTest::qWait(300);
    const QImage hidden = screenshot(window, "hidden.png");
    const Box first = findColour(hidden, test::kSolidColours[0]);
    EXPECT_LT(first.left, 100) << "the grid takes the side's place";
    keys(window, {"alt+F4"});
    ASSERT_TRUE(ended(run)) << "Alt+F4 did not end Librarian";
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0);

    TConfig config(home + "/zeliconpro.ini");
    ASSERT_TRUE(config.Load()) << config.LastError();
    EXPECT_FALSE(config.GetBool("Librarian_MainForm", "NavigatePane"));
    EXPECT_FALSE(config.GetBool("Librarian_MainForm", "PreviewPane"));
    // The 2-pixel handle is widened by a pixel on each side for grabbing, and the splitter counts the
    // press from the widened edge: a drag ends within a pixel of the pointer's move.
    EXPECT_NEAR(config.GetInt("Librarian_MainForm", "LibListWidth"), 210 + 60, 1);
    EXPECT_EQ(config.GetInt("IconView", "BackColor"), 0x405020);
    EXPECT_EQ(config.GetString("Librarian_Recent", "FileName0"), a);
    EXPECT_TRUE(fs::exists(home + "/brill35.l40"));
    IniFile layout;
    ASSERT_TRUE(layout.load(home + "/Librarian.ini")) << layout.error();
    const std::string state = layout.readString("frmMain", "State");
    EXPECT_FALSE(state.empty());

    // 5. A restart: the grid where the side was, a.icl back from the recent files, the layout kept.
    QProcess again;
    start(again, {}, programs.program());
    window = waitForWindow(std::string(kTitle) + "Untitled");
    ASSERT_FALSE(window.empty());
    keys(window, {"alt+f", "1"});
    ASSERT_EQ(waitForWindow(std::string(kTitle) + "a.icl"), window);
    QTest::qWait(500);
    const QImage restarted = screenshot(window, "restarted.png");
    EXPECT_LT(findColour(restarted, test::kSolidColours[0]).left, 100);
    keys(window, {"alt+F4"});
    ASSERT_TRUE(ended(again));
    EXPECT_EQ(again.exitCode(), 0);
    ASSERT_TRUE(layout.load(home + "/Librarian.ini"));
    EXPECT_EQ(layout.readString("frmMain", "State"), state);
}

} // namespace
} // namespace zelicon
