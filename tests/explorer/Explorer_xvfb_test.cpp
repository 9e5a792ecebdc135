// Explorer end to end on a real X server (run by tests/support/run-under-xvfb.sh, no window manager): the
// built Explorer, Librarian and Convertor are started as a user would start them, Explorer is driven with
// xdotool (a folder typed, rows chosen with the pointer and keys, the keys of Open, Extract and the context
// menu), photographed with ImageMagick's import, and what it wrote is read with wrestool and the ini reader.

#include "SolidIcons.h"
#include "LibraryListBytes.h"
#include "TestSupport.h"
#include "WidgetTest.h"

#include "core/config/IniFile.h"
#include "core/library/LibraryListFile.h"

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

namespace zelicon::explorer {
namespace {

namespace fs = std::filesystem;
using test::ScratchFolder;

const char kProgram[] = ZELICON_PROGRAM_DIR "/Explorer";
const char kTitle[] = "Zel Glyphscout 5";
// Where things are in the window at its initial size: the list starts right of the 153-pixel tree and its
// 3-pixel splitter; the history box's middle is 89 pixels down, under the menu and tool bars, and the
// rows start below the column header, some 100 pixels down.
constexpr int kListLeft = 153 + 3;
constexpr int kHistoryBoxMiddle = 89;
constexpr int kListTop = 100;
const QColor kRed(255, 0, 0), kGreen(0, 200, 0), kBlue(0, 0, 255), kYellow(255, 255, 0), kMagenta(255, 0, 255);

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

// Where `colour` lies in `shot`, by its exact pixels.
Box findColour(const QImage &shot, const QColor &colour)
{
    Box box;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (shot.pixel(x, y) != colour.rgb())
                continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

void writeIco(const std::string &path, const QColor &colour)
{
    const std::unique_ptr<TQVIcon> icon = test::solidIcon(colour, fs::path(path).stem().string());
    ASSERT_TRUE(icon->SaveToIco(path));
}

void writeLibrary(const std::string &path, const std::vector<QColor> &colours)
{
    TQVIconList list;
    for (const QColor &colour : colours)
        list.Add(test::solidIcon(colour, colour.name().toStdString()));
    test::writeLibrary(path, list);
}

class ExplorerRun : public ::testing::Test {
protected:
    ScratchFolder dir;
    std::string home = dir.file("home");
    std::string runtime = dir.file("run");
    std::string files = dir.file("files");
    std::string target = dir.file("target.icl");
    QProcess explorer;
    std::vector<std::string> companions;  // windows of the programs Explorer started, ended at the end

    void SetUp() override
    {
        ASSERT_TRUE(std::getenv("DISPLAY")) << "run through run-under-xvfb.sh";
        for (const std::string &folder : {home, runtime, files, files + "/sub"})
            fs::create_directories(folder);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
        writeIco(files + "/1red.ico", kRed);
        writeIco(files + "/2green.ico", kGreen);
        writeIco(files + "/3blue.ico", kBlue);
        writeIco(files + "/sub/a.ico", kYellow);
        writeIco(files + "/sub/b.ico", kMagenta);
        QImage picture(640, 480, QImage::Format_RGB32);
        picture.fill(QColor(0, 128, 128));
        ASSERT_TRUE(picture.save(QString::fromStdString(files + "/pic.png")));
        writeLibrary(files + "/lib.icl", {QColor(128, 0, 0), QColor(0, 96, 0), QColor(0, 0, 128)});
        writeLibrary(target, {QColor(255, 128, 0), QColor(128, 0, 255)});
        test::writeFile(home + "/" + kLibraryListFile,
                        test::ListBytes().folder("Libraries", 0).libraries(1).library(target, 2).text());
    }
    void TearDown() override
    {
        for (const std::string &window : companions) {
            const int pid = std::atoi(xdotool({"getwindowpid", window}).c_str());
            if (pid > 0)
                ::kill(pid, SIGKILL);
        }
        if (explorer.state() != QProcess::NotRunning) {
            explorer.kill();
            explorer.waitForFinished(5000);
        }
    }

    void start()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ZELICON_HOME", QString::fromStdString(home));
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime));
        environment.insert("HOME", QString::fromStdString(home));
        environment.remove("QT_QPA_PLATFORM");
        explorer.setProcessEnvironment(environment);
        explorer.setProcessChannelMode(QProcess::ForwardedChannels);
        explorer.start(kProgram, {});
        ASSERT_TRUE(explorer.waitForStarted(test::kEventWaitMs));
    }
    static std::string xdotool(const std::vector<std::string> &arguments)
    {
        return test::runTool("xdotool", arguments).output;
    }
    // The first window whose title matches `pattern`, waited for; empty when none came. Searched for again
    // until found: a search fails outright when a window it looks at goes away meanwhile, as a popup menu
    // does when the message box of its command comes up.
    static std::string waitForWindow(const std::string &pattern)
    {
        std::string found;
        test::waitUntil([&] {
            found = xdotool({"search", "--onlyvisible", "--name", pattern});
            return !found.empty();
        });
        return found.substr(0, found.find('\n'));
    }
    // The visible windows of a process.
    static std::vector<std::string> windowsOf(qint64 pid)
    {
        std::vector<std::string> windows;
        const QString found = QString::fromStdString(xdotool({"search", "--onlyvisible", "--pid", std::to_string(pid)}));
        for (const QString &line : found.split('\n', Qt::SkipEmptyParts))
            windows.push_back(line.toStdString());
        return windows;
    }
    // Waits until `pid` shows at least `count` windows.
    static bool waitForWindows(qint64 pid, std::size_t count)
    {
        return test::waitUntil([&] { return windowsOf(pid).size() >= count; });
    }
    // Waits for a window of `pid` other than `main` (a message box) and answers it with `keys`.
    static bool answerBox(qint64 pid, const std::string &main, const std::string &keys)
    {
        std::string box;
        test::waitUntil([&] {
            for (const std::string &window : windowsOf(pid))
                if (window != main)
                    box = window;
            return !box.empty();
        });
        if (box.empty())
            return false;
        key(box, keys);
        return true;
    }
    static int windowCount(const std::string &pattern)
    {
        const std::string found = xdotool({"search", "--onlyvisible", "--name", pattern});
        return int(std::count(found.begin(), found.end(), '\n'));
    }
    static std::string title(const std::string &window) { return QString::fromStdString(xdotool({"getwindowname", window})).trimmed().toStdString(); }
    static QPoint origin(const std::string &window)
    {
        QPoint at;
        for (const QString &line : QString::fromStdString(xdotool({"getwindowgeometry", "--shell", window})).split('\n')) {
            if (line.startsWith("X="))
                at.setX(line.mid(2).toInt());
            else if (line.startsWith("Y="))
                at.setY(line.mid(2).toInt());
        }
        return at;
    }
    // With no window manager the programs' windows overlap in the middle of the screen: the one worked
    // with is raised first.
    static void key(const std::string &window, const std::string &keys)
    {
        xdotool({"windowraise", window});
        xdotool({"windowfocus", "--sync", window});
        xdotool({"key", "--clearmodifiers", keys});
        QTest::qWait(300);
    }
    static void click(QPoint at, int button = 1)
    {
        xdotool({"mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y())});
        xdotool({"click", std::to_string(button)});
        QTest::qWait(300);
    }
    QImage screenshot(const std::string &window, const std::string &name)
    {
        xdotool({"windowraise", window});
        QTest::qWait(300);
        const std::string file = dir.file(name);
        const test::ToolResult taken = test::runTool("import", {"-window", window, file});
        EXPECT_EQ(taken.exitCode, 0) << taken.errors;
        // ZELICON_KEEP_SCREENSHOTS names a folder that keeps the screenshots for a person to look at.
        if (const char *keep = std::getenv("ZELICON_KEEP_SCREENSHOTS"))
            fs::copy_file(file, fs::path(keep) / name, fs::copy_options::overwrite_existing);
        return QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGB32);
    }
    // Screenshots of `window` until one shows what `shows` looks for; the last one.
    QImage screenshotWhen(const std::string &window, const std::string &name, const std::function<bool(const QImage &)> &shows)
    {
        return test::waitForPicture([&] { return screenshot(window, name); }, shows);
    }
};

// The rows of the list, found by their names: the bands below the column header where the start of the
// name column holds pixels darker than the list's white; their middles, top to bottom. (The type pictures
// beside the names are as tall as a row, so their bands run together.)
constexpr int kNameLeft = 26;
constexpr int kHeaderHeight = 20;

std::vector<int> rowMiddles(const QImage &shot, int left, int top)
{
    std::vector<int> middles;
    int start = -1;
    for (int y = top; y <= shot.height(); ++y) {
        bool marked = false;
        for (int x = left; y < shot.height() && x < left + 30; ++x)
            marked = marked || qGray(shot.pixel(x, y)) < 160;
        if (marked && start < 0)
            start = y;
        if (!marked && start >= 0) {
            if (y - start >= 5)  // a name's letters, not a stray pixel
                middles.push_back((start + y) / 2);
            start = -1;
        }
    }
    return middles;
}

TEST_F(ExplorerRun, BrowsesOpensHandsOverAddsAndKeepsItsSettings)
{
    for (const char *tool : {"xdotool", "import", "wrestool"})
        ZELICON_REQUIRE_TOOL(tool);
    start();
    const std::string window = waitForWindow(kTitle);
    ASSERT_FALSE(window.empty()) << "no Explorer window";

    // 1. The folder typed into the history box.
    const QPoint corner = origin(window);
    click(corner + QPoint(kListLeft + 150, kHistoryBoxMiddle));
    xdotool({"key", "--clearmodifiers", "ctrl+a"});
    xdotool({"type", "--delay", "5", files});
    key(window, "Return");
    test::waitUntil([&] { return title(window) == std::string(kTitle) + " - " + files; });
    EXPECT_EQ(title(window), std::string(kTitle) + " - " + files);
    const QImage listed = screenshotWhen(window, "explorer-listed.png", [](const QImage &shot) {
        return rowMiddles(shot, kListLeft + kNameLeft, kListTop + kHeaderHeight).size() == 6;
    });
    const std::vector<int> rows = rowMiddles(listed, kListLeft + kNameLeft, kListTop + kHeaderHeight);
    ASSERT_EQ(rows.size(), 6u) << "rows: sub, the three icons, lib.icl and pic.png";
    const auto row = [&](int index) {
        xdotool({"windowraise", window});
        return corner + QPoint(kListLeft + 60, rows[std::size_t(index)]);
    };

    // 2. The three icons opened together: Librarian starts and makes a library of them.
    ASSERT_EQ(windowCount("^Zel Icon Library Manager"), 0);
    click(row(1));
    key(window, "shift+Down");
    key(window, "shift+Down");
    key(window, "F7");
    const std::string librarian = waitForWindow("^Zel Icon Library Manager 5 -- Untitled$");
    ASSERT_FALSE(librarian.empty()) << "Librarian did not come up with the icons";
    companions.push_back(librarian);
    const auto shows = [](const QImage &shot, std::initializer_list<QColor> colours) {
        for (const QColor &colour : colours) {
            const Box box = findColour(shot, colour);
            if (box.width() < 28 || box.height() < 28)
                return false;
        }
        return true;
    };
    const QImage made = screenshotWhen(librarian, "librarian-icons.png",
                                       [&](const QImage &shot) { return shows(shot, {kRed, kGreen, kBlue}); });
    for (const QColor &colour : {kRed, kGreen, kBlue}) {
        SCOPED_TRACE(colour.name().toStdString());
        const Box box = findColour(made, colour);
        EXPECT_GE(box.width(), 28);
        EXPECT_GE(box.height(), 28);
    }

    // 3. The sub-folder extracted: the same Librarian asks about the unsaved library, then shows the two.
    click(row(0));
    key(window, "F8");
    const qint64 librarianPid = std::atoll(xdotool({"getwindowpid", librarian}).c_str());
    ASSERT_TRUE(answerBox(librarianPid, librarian, "n")) << "Librarian asked nothing";
    // Librarian's extraction box stays up with its count until it is closed.
    const std::string extraction = waitForWindow("^Extract icons$");
    ASSERT_FALSE(extraction.empty()) << "no extraction box";
    // The box shows the last icon it took in, b.ico's magenta, once both are in. Return then closes it; one
    // that still finds the job winding up stops it instead, and the next one closes it.
    screenshotWhen(extraction, "extraction.png", [](const QImage &shot) { return findColour(shot, kMagenta).width() >= 28; });
    EXPECT_TRUE(test::waitUntil([&] {
        if (windowCount("^Extract icons$") == 0)
            return true;
        key(extraction, "Return");
        return test::waitUntil([&] { return windowCount("^Extract icons$") == 0; }, 20000);
    }));
    EXPECT_EQ(windowCount("^Zel Icon Library Manager 5"), 1);
    const QImage folder = screenshotWhen(librarian, "librarian-folder.png", [&](const QImage &shot) {
        return shows(shot, {kYellow, kMagenta}) && findColour(shot, kRed).width() < 1;
    });
    for (const QColor &colour : {kYellow, kMagenta}) {
        SCOPED_TRACE(colour.name().toStdString());
        EXPECT_GE(findColour(folder, colour).width(), 28);
    }
    EXPECT_LT(findColour(folder, kRed).width(), 1);

    // 4. The picture opened: Convertor starts on it.
    click(row(5));
    key(window, "Return");
    const std::string convertor = waitForWindow("^Zel Image Icon Convertor 5 - pic.png$");
    EXPECT_FALSE(convertor.empty()) << "Convertor did not come up with pic.png";
    if (!convertor.empty())
        companions.push_back(convertor);

    // 5. The red and green icons added to the listed library through the context menu.
    click(row(1));
    key(window, "shift+Down");
    // A popup menu and its submenu are windows of their own: each key waits for the menu it goes to.
    const std::size_t before = windowsOf(explorer.processId()).size();
    click(row(2), 3);
    ASSERT_TRUE(waitForWindows(explorer.processId(), before + 1)) << "no popup menu";
    xdotool({"key", "--clearmodifiers", "l"});
    xdotool({"key", "--clearmodifiers", "Right"});
    ASSERT_TRUE(waitForWindows(explorer.processId(), before + 2)) << "no list of libraries";
    xdotool({"key", "--clearmodifiers", "Return"});
    // The message box, titled after the program, closed with its button.
    const std::string message = waitForWindow("^Explorer$");
    ASSERT_FALSE(message.empty()) << "no message after adding";
    screenshot(message, "explorer-added.png");
    key(message, "Return");
    EXPECT_TRUE(test::waitUntil([&] { return windowCount("^Explorer$") == 0; }));
    const test::ToolResult groups = test::runTool("wrestool", {"-l", "--type=14", target});
    EXPECT_EQ(std::count(groups.output.begin(), groups.output.end(), '\n'), 4) << groups.output;

    // 6. Alt+F4 ends Explorer, which keeps the filter and the folder.
    key(window, "alt+F4");
    // key() waits with the event loop running, so the process may already be known to have ended.
    ASSERT_TRUE(explorer.state() == QProcess::NotRunning || explorer.waitForFinished(test::kEventWaitMs))
        << "Alt+F4 did not end Explorer";
    EXPECT_EQ(explorer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(explorer.exitCode(), 0);
    IniFile ini;
    ASSERT_TRUE(ini.load(home + "/zeliconpro.ini"));
    EXPECT_EQ(ini.readInt("FileForm", "Filter", -1), 0);
    EXPECT_EQ(ini.readString("FileForm", "HistFolder1"), files);
}

} // namespace
} // namespace zelicon::explorer
