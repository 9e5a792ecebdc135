// Librarian end to end on a real X server (run by tests/support/run-under-xvfb.sh, no window manager):
// the program is started as a user would, found by its title with xdotool, photographed with ImageMagick's
// import, handed a second library by a second instance, driven by the pointer and the keyboard (copy,
// paste, favourites, dragging icons out to another program), and closed with Alt+F4; what it wrote is
// read with wrestool and icotool.

#include "DropPeerProcess.h"
#include "IcoFile.h"
#include "LibrarianRun.h"
#include "MainWindowLibraries.h"
#include "TestSupport.h"
#include "WrestoolGroups.h"

#include "core/config/IniFile.h"
#include "core/config/uConf.h"
#include "core/library/uICL.h"

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

namespace zelicon::librarian {
namespace {

namespace fs = std::filesystem;
using test::ScratchFolder;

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

// Whether each of the first `count` solid colours (a library of test::writeSolidLibrary) shows as a picture
// of at least 28 × 28.
bool showsSolidPictures(const QImage &shot, std::size_t count = test::kSolidColours.size())
{
    for (std::size_t i = 0; i < count; ++i) {
        const Box box = findColour(shot, test::kSolidColours[i]);
        if (box.width() < 28 || box.height() < 28 || box.pixels < 28 * 28)
            return false;
    }
    return true;
}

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
    const QImage shotA = screenshotWhen(window, "a.png", [](const QImage &shot) { return showsSolidPictures(shot); });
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
    start(second, b);
    ASSERT_TRUE(second.waitForFinished(test::kEventWaitMs)) << "the second instance did not end";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    const std::string windowB = waitForWindow(std::string(kTitle) + "b.icl");
    ASSERT_EQ(windowB, window) << "the first instance's window takes b.icl";
    const test::ToolResult all = test::runTool("xdotool", {"search", "--name", "^Zel Icon Library Manager"});
    EXPECT_EQ(std::count(all.output.begin(), all.output.end(), '\n'), 1) << all.output;

    // The grid lays b.icl out in the cells a.icl's pictures showed: each of those, and each further cell
    // in the same pitch that the window shows, holds a picture that is not blank.
    const int pitchX = pictures[1].left() - pictures[0].left();
    int columns = 1;
    while (columns < static_cast<int>(pictures.size()) && pictures[static_cast<std::size_t>(columns)].top() == pictures[0].top())
        ++columns;
    ASSERT_GT(pitchX, 0);
    ASSERT_LT(columns, static_cast<int>(pictures.size())) << "a.icl's pictures fill more than one row";
    const int pitchY = pictures[static_cast<std::size_t>(columns)].top() - pictures[0].top();
    std::vector<QRect> cells;
    for (int cell = 0; cell < 34; ++cell) {
        const QRect picture = pictures[0].translated((cell % columns) * pitchX, (cell / columns) * pitchY);
        if (picture.bottom() >= shotA.height() - 30) // under the status bar: not visible
            break;
        cells.push_back(picture);
    }
    EXPECT_GE(cells.size(), 12u);
    const QImage shotB = screenshotWhen(window, "b.png", [&](const QImage &shot) {
        return std::none_of(cells.begin(), cells.end(), [&](const QRect &cell) { return isUniform(shot, cell); });
    });
    for (std::size_t cell = 0; cell < cells.size(); ++cell) {
        SCOPED_TRACE("cell " + std::to_string(cell));
        EXPECT_FALSE(isUniform(shotB, cells[cell]));
    }

    test::runTool("xdotool", {"windowfocus", "--sync", window});
    test::runTool("xdotool", {"key", "--clearmodifiers", "alt+F4"});
    ASSERT_TRUE(first.waitForFinished(test::kEventWaitMs)) << "Alt+F4 did not end Librarian";
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);

    IniFile ini;
    ASSERT_TRUE(ini.load(home + "/zeliconpro.ini")) << ini.error();
    EXPECT_EQ(ini.readString("Librarian_Recent", "FileName0"), a);
    EXPECT_EQ(ini.readString("Librarian_Recent", "FileName1"), b);
    EXPECT_TRUE(fs::exists(home + "/brill35.l40"));
}

TEST_F(LibrarianRun, CopyPasteAndFavouritesReachTheirFiles)
{
    ZELICON_REQUIRE_TOOL("wrestool");
    ZELICON_REQUIRE_TOOL("icotool");
    const std::string a = dir.file("a.icl");
    test::writeSolidLibrary(a, 4);
    QProcess librarian;
    start(librarian, a);
    const std::string window = waitForWindow(std::string(kTitle) + "a.icl");
    ASSERT_FALSE(window.empty());
    const QColor red = test::kSolidColours[0];
    const QImage shotBefore = screenshotWhen(window, "before.png", [](const QImage &shot) { return showsSolidPictures(shot, 4); });
    const Box before = findColour(shotBefore, red);
    ASSERT_GE(before.pixels, 28 * 28);

    // A click on the red picture selects it; copy, paste and add it to the favourites, then save.
    const QPoint centre((before.left + before.right) / 2, (before.top + before.bottom) / 2);
    test::runTool("xdotool", {"mousemove", "--window", window, std::to_string(centre.x()), std::to_string(centre.y()),
                              "click", "1"});
    QTest::qWait(300);
    key(window, "ctrl+c");
    key(window, "ctrl+v");
    key(window, "ctrl+f");
    // The grid, right of the preview pane, shows the red picture twice.
    const QRect grid(before.left - 4, 0, 10000, 10000);
    const int once = findColour(shotBefore.copy(grid), red).pixels;
    const QImage pasted = screenshotWhen(window, "pasted.png",
                                         [&](const QImage &shot) { return findColour(shot.copy(grid), red).pixels == 2 * once; });
    EXPECT_EQ(findColour(pasted.copy(grid), red).pixels, 2 * once);
    key(window, "ctrl+s");
    screenshot(window, "saved.png");
    closeWithAltF4(librarian, window);

    const std::vector<std::string> groups = test::wrestoolIconGroups(a);
    ASSERT_EQ(groups.size(), 5u) << "four icons and the pasted copy";
    const std::vector<std::string> favorites = test::wrestoolIconGroups(home + "/Favorties.icl");
    ASSERT_EQ(favorites.size(), 1u);
    const std::string out = dir.file("favorite");
    fs::create_directories(out);
    ASSERT_EQ(test::runTool("wrestool", {"-x", "-t14", "-o", out, home + "/Favorties.icl"}).exitCode, 0);
    int icons = 0;
    for (const auto &entry : fs::directory_iterator(out)) {
        ++icons;
        EXPECT_EQ(test::runTool("icotool", {"-l", entry.path().string()}).output,
                  "--icon --index=1 --width=32 --height=32 --bit-depth=24 --palette-size=0\n");
        const std::string png = dir.file("favorite.png");
        ASSERT_EQ(test::runTool("icotool", {"-x", "-o", png, entry.path().string()}).exitCode, 0);
        EXPECT_EQ(QColor(QImage(QString::fromStdString(png)).pixel(5, 5)), red);
    }
    EXPECT_EQ(icons, 1);
}

TEST_F(LibrarianRun, IconsDragOutToAnotherProgramAndDroppedFilesJoinTheFavourites)
{
    ZELICON_REQUIRE_NSIS_ICONS();
    ZELICON_REQUIRE_TOOL("wrestool");
    const std::string a = dir.file("a.icl");
    test::writeSolidLibrary(a, 4);
    TQVIconList icons;
    TQVIcl reader;
    int count = 0;
    ASSERT_TRUE(reader.LoadFromFile(a, icons, count));
    const std::string expected = dir.file("expected.ico");
    ASSERT_TRUE(icons.Icon(0)->SaveToIco(expected));

    QProcess librarian;
    start(librarian, a);
    const std::string window = waitForWindow(std::string(kTitle) + "a.icl");
    ASSERT_FALSE(window.empty());
    const test::ScratchFolder copies;
    test::DropPeer receiver({"receive", "800", "540", QString::fromStdString(copies.path()), "2000"});
    ASSERT_TRUE(receiver.waitFor("ready")) << receiver.output().toStdString();

    // The red picture is selected by a click and dragged onto the other program, which copies the file
    // two seconds after the drop.
    const Box red = findColour(screenshotWhen(window, "drag.png", [](const QImage &shot) { return showsSolidPictures(shot, 4); }),
                               test::kSolidColours[0]);
    ASSERT_GE(red.pixels, 28 * 28);
    const QPoint centre((red.left + red.right) / 2, (red.top + red.bottom) / 2);
    test::runTool("xdotool", {"mousemove", "--window", window, std::to_string(centre.x()), std::to_string(centre.y()),
                              "click", "1"});
    const QPoint from = origin(window) + centre;
    QProcess gesture;
    test::startDragGesture(gesture, from.x(), from.y(), 900, 640);
    ASSERT_TRUE(receiver.waitFor("dropped 1")) << receiver.output().toStdString();
    ASSERT_TRUE(receiver.waitFor("copied Colour1.ico")) << receiver.output().toStdString();
    EXPECT_EQ(test::readBytes(copies.file("Colour1.ico")), test::readBytes(expected)) << "the copy is the icon";
    gesture.waitForFinished();

    // Files dragged from the other program onto the Favorites page join the favourites.
    const std::string nsisIcon = test::kNsisIcons + "llama-blue.ico";
    test::DropPeer sender({"send", "800", "60", QString::fromStdString(nsisIcon)});
    ASSERT_TRUE(sender.waitFor("ready")) << sender.output().toStdString();
    // Inside the navigation pages, above the preview area and its splitter.
    const QPoint pane = origin(window) + QPoint(100, 160);
    test::runTool("xdotool", {"mousemove", std::to_string(pane.x()), std::to_string(pane.y()), "click", "1"});
    key(window, "ctrl+Tab");
    key(window, "ctrl+Tab");
    test::startDragGesture(gesture, 900, 160, pane.x(), pane.y());
    EXPECT_TRUE(sender.waitFor(QString("dragged %1").arg(int(Qt::CopyAction)))) << sender.output().toStdString();
    gesture.waitForFinished();
    QTest::qWait(500);
    closeWithAltF4(librarian, window);
    EXPECT_EQ(test::wrestoolIconGroups(home + "/Favorties.icl").size(), 1u) << "the dropped icon file's icon";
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

bool waitForLines(const ProgramFolder &programs, std::size_t count)
{
    return test::waitUntil([&] { return programs.lines().size() >= count; });
}

TEST_F(LibrarianRun, RunsWholeFromItsMenusAndKeys)
{
    ZELICON_REQUIRE_TOOL("wrestool");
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
    key(window, "ctrl+o");
    const std::string dialog = waitForWindow("Open files");
    ASSERT_FALSE(dialog.empty()) << "Ctrl+O showed no Open dialog";
    test::runTool("xdotool", {"type", "--window", dialog, "--delay", "20", a});
    key(dialog, "Return");
    ASSERT_EQ(waitForWindow(std::string(kTitle) + "a.icl"), window);
    const QImage opened = screenshotWhen(window, "opened.png", [](const QImage &shot) { return showsSolidPictures(shot); });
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

    // 2. Every icon copied and pasted through the grid's keys, and saved.
    test::runTool("xdotool", {"mousemove", "--window", window, "600", "380", "click", "1"});
    QTest::qWait(200);
    for (const char *stroke : {"ctrl+a", "ctrl+c", "ctrl+v", "ctrl+s"})
        key(window, stroke);
    test::waitUntil([&] { return test::wrestoolIconGroups(a).size() == 2 * test::kSolidColours.size(); });
    EXPECT_EQ(test::wrestoolIconGroups(a).size(), 2 * test::kSolidColours.size()) << "each icon and its pasted copy";

    // 3. The companions by their keys, the support mail from the Help menu, the Desktop mode from the
    // View menu.
    for (const char *stroke : {"F4", "F6", "F7"})
        key(window, stroke);
    ASSERT_TRUE(waitForLines(programs, 3));
    EXPECT_EQ(programs.lines(), (std::vector<std::string>{"Convertor -o", "Convertor -sc", "Netpick"}));
    key(window, "alt+h");
    key(window, "e");
    ASSERT_TRUE(waitForLines(programs, 4));
    EXPECT_EQ(programs.lines()[3], "xdg-open mailto:support@zelicon.example?subject=About%20ZelIcon%20Pro%205");
    key(window, "alt+v");
    key(window, "d");

    // 4. The side 60 pixels wider by its splitter, then the preview and the side hidden, and Alt+F4.
    test::runTool("xdotool", {"windowfocus", "--sync", window});
    test::runTool("xdotool", {"mousemove", "--window", window, "210", "200", "mousedown", "1"});
    for (int x = 220; x <= 270; x += 10) {
        test::runTool("xdotool", {"mousemove", "--window", window, std::to_string(x), "200"});
        QTest::qWait(50);
    }
    test::runTool("xdotool", {"mouseup", "1"});
    QTest::qWait(200);
    key(window, "ctrl+shift+p");
    key(window, "ctrl+shift+n");
    const QImage hidden = screenshotWhen(window, "hidden.png",
                                         [](const QImage &shot) { return findColour(shot, test::kSolidColours[0]).left < 100; });
    const Box first = findColour(hidden, test::kSolidColours[0]);
    EXPECT_LT(first.left, 100) << "the grid takes the side's place";
    closeWithAltF4(run, window);
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);

    TConfig config(home + "/zeliconpro.ini");
    ASSERT_TRUE(config.Load()) << config.LastError();
    EXPECT_FALSE(config.GetBool("Librarian_MainForm", "NavigatePane"));
    EXPECT_FALSE(config.GetBool("Librarian_MainForm", "PreviewPane"));
    // The 2-pixel handle is widened by a pixel on each side for grabbing, and the splitter counts the
    // press from the widened edge: a drag ends within a pixel of the pointer's move.
    EXPECT_NEAR(config.GetInt("Librarian_MainForm", "LibListWidth"), 210 + 60, 1);
    EXPECT_EQ(config.GetInt("IconView", "ViewMode"), 0);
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
    key(window, "alt+f");
    key(window, "1");
    ASSERT_EQ(waitForWindow(std::string(kTitle) + "a.icl"), window);
    const QImage restarted = screenshotWhen(window, "restarted.png",
                                            [](const QImage &shot) { return findColour(shot, test::kSolidColours[0]).left < 100; });
    EXPECT_LT(findColour(restarted, test::kSolidColours[0]).left, 100);
    closeWithAltF4(again, window);
    ASSERT_TRUE(layout.load(home + "/Librarian.ini"));
    EXPECT_EQ(layout.readString("frmMain", "State"), state);
}

} // namespace
} // namespace zelicon::librarian
