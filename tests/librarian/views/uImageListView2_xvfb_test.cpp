// The grid's drags on a real X server (run by tests/support/run-under-xvfb.sh, no window manager): the
// pointer is driven with xdotool, and the other program (tests/support/DropPeer) receives the grid's files
// or drags files onto the grid.

#include "librarian/views/uImageListView2.h"

#include "DropPeerProcess.h"
#include "FakeImageList.h"
#include "TestSupport.h"
#include "WidgetTest.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QWindow>

#include <cstring>

#include <gtest/gtest.h>

namespace zelicon::librarian {
namespace {

using test::FakeImageList;

// The grid's window lies at (100, 100); the peer's at (600, 300), 200 x 200.
constexpr int kGridX = 100;
constexpr int kGridY = 100;

// The grid covers x 100 to 500 and the peer starts at 600, so the windows do not overlap and each
// drag ends on the window it aims at. The source is declared first so that it outlives the grid.
struct GridWindow {
    FakeImageList source;
    TQVImageListView2 grid;
    std::vector<QStringList> drops;
    QStringList generated;
    int copies = 0;

    explicit GridWindow(int count)
    {
        source.items = FakeImageList::uniform(count);
        // 400 pixels hold five columns of 72 but not a sixth, and 300 hold four whole rows. The 20
        // items used here are therefore all in view without scrolling.
        grid.setGeometry(kGridX, kGridY, 400, 300);
        grid.SetSource(&source);
        QObject::connect(&grid, &TQVImageListView2::filesDropped,
                         [this](const QStringList &files) { drops.push_back(files); });
        grid.show();
        // The native window handle is null until the widget has been shown, so it is tested before
        // it is asked about exposure.
        EXPECT_TRUE(test::waitUntil([&] { return grid.windowHandle() && grid.windowHandle()->isExposed(); }));
    }
    // Screen position of item i's picture while row 0 is at the top (five columns of 72 x 64).
    static QPoint picture(int i) { return QPoint(kGridX + (i % 5) * 72 + 36, kGridY + (i / 5) * 64 + 20); }
};

// The gesture runs in another process while this one keeps handling events, since the grid has to
// answer the pointer as it moves. A blocking wait for the process would stall the drag. The result
// is false on a timeout or a nonzero exit code.
bool drag(QPoint from, QPoint to)
{
    QProcess gesture;
    test::startDragGesture(gesture, from.x(), from.y(), to.x(), to.y());
    const bool ended = test::waitUntil([&] { return gesture.state() == QProcess::NotRunning; });
    return ended && gesture.exitCode() == 0;
}

class GridDrag : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZELICON_REQUIRE_TOOL("xdotool");
        // A drag between programs needs the real X connection. A fatal failure in SetUp keeps the
        // test body from running.
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run through run-under-xvfb.sh";
    }
};

TEST_F(GridDrag, ThreeSelectedItemsArriveAsTheFilesTheEventsWrote)
{
    // The grid's files and the receiver's copies go to separate folders, so a file found in the
    // second one must have come through the drop.
    test::ScratchFolder temp;
    test::ScratchFolder copies;
    test::DropPeer receiver({"receive", "600", "300", QString::fromStdString(copies.path()), "200"});
    ASSERT_TRUE(receiver.waitFor("ready")) << receiver.output().toStdString();

    GridWindow window(20);
    window.source.select({1, 2, 6});
    // This handler only names the files, through the list it gets by reference. Their contents are
    // written later, in the copyTempFiles handler.
    QObject::connect(&window.grid, &TQVImageListView2::generateTempFiles, [&](QStringList &files) {
        for (int i : window.source.selectedIndices())
            files << QString::fromStdString(temp.file("Item " + std::to_string(i) + ".ico"));
        window.generated = files;
    });
    QObject::connect(&window.grid, &TQVImageListView2::copyTempFiles, [&](const QStringList &files) {
        for (const QString &file : files)
            test::writeFile(file.toStdString(), "icon of " + QFileInfo(file).baseName().toStdString());
        ++window.copies;
    });
    // The press lands on item 1, which is already selected, so the drag carries the whole
    // selection. It ends at (700, 400), the middle of the peer's window.
    ASSERT_TRUE(drag(GridWindow::picture(1), QPoint(700, 400)));

    ASSERT_TRUE(receiver.waitFor("dropped 3")) << receiver.output().toStdString();
    for (const char *name : {"Item 1.ico", "Item 2.ico", "Item 6.ico"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(receiver.waitFor(QString("copied ") + name)) << receiver.output().toStdString();
        // Cutting the four characters of ".ico" turns "Item 1.ico" into "Item 1", the same text
        // that baseName gave the writer. A match shows that the contents were in place when the
        // receiver copied them.
        EXPECT_EQ(test::readFile(copies.file(name)), "icon of " + std::string(name).substr(0, std::strlen(name) - 4));
    }
    EXPECT_EQ(window.generated.size(), 3);
    // The event comes once for the whole drag, not once for each file.
    EXPECT_EQ(window.copies, 1);
    EXPECT_EQ(window.source.selectedIndices(), (std::vector<int>{1, 2, 6}));
}

TEST_F(GridDrag, FilesDraggedFromAnotherProgramReachFilesDroppedInOrder)
{
    test::ScratchFolder files;
    // A space and a # have to survive being sent as URLs; a bare # would start a fragment and cut
    // the path short at "b". The names are out of alphabetical order, so sorting would show.
    const QStringList names = {"c.ico", "a b.ico", "b#.ico"};
    QStringList paths;
    for (const QString &name : names) {
        paths << QString::fromStdString(files.file(name.toStdString()));
        test::writeFile(paths.back().toStdString(), "x");
    }
    GridWindow window(20);
    test::DropPeer sender(QStringList{"send", "600", "300"} + paths);
    ASSERT_TRUE(sender.waitFor("ready")) << sender.output().toStdString();
    ASSERT_TRUE(drag(QPoint(700, 400), GridWindow::picture(7)));
    // The gesture can end before the drop has travelled through the X server, so delivery is
    // waited for separately.
    ASSERT_TRUE(test::waitUntil([&] { return !window.drops.empty(); }));
    ASSERT_EQ(window.drops.size(), 1u);
    EXPECT_EQ(window.drops[0], paths);
}

TEST_F(GridDrag, TheGridsOwnSelectionDroppedOnItselfChangesNothing)
{
    GridWindow window(20);
    window.source.select({0, 1, 2});
    // The path need not exist: it only gives the drag a file to carry, and a drop on the grid
    // itself must never ask for its contents.
    QObject::connect(&window.grid, &TQVImageListView2::generateTempFiles,
                     [&](QStringList &files) { files << "/nonexistent/never.ico"; });
    QObject::connect(&window.grid, &TQVImageListView2::copyTempFiles, [&](const QStringList &) { ++window.copies; });
    ASSERT_TRUE(drag(GridWindow::picture(0), GridWindow::picture(13)));
    // The condition is never true, so this simply lets events run until the time is up. A drop
    // that arrived late would then show in the checks below.
    test::waitUntil([] { return false; }, 500);
    EXPECT_TRUE(window.drops.empty());
    EXPECT_EQ(window.copies, 0);
    EXPECT_EQ(window.source.selectedIndices(), (std::vector<int>{0, 1, 2}));

    // The next drop from outside is delivered.
    test::ScratchFolder files;
    const QString path = QString::fromStdString(files.file("next.ico"));
    test::writeFile(path.toStdString(), "x");
    test::DropPeer sender({"send", "600", "300", path});
    ASSERT_TRUE(sender.waitFor("ready")) << sender.output().toStdString();
    // An outside drop straight after the grid's own drag shows that refusing its own files does
    // not outlast that drag.
    ASSERT_TRUE(drag(QPoint(700, 400), GridWindow::picture(7)));
    ASSERT_TRUE(test::waitUntil([&] { return !window.drops.empty(); }));
    EXPECT_EQ(window.drops[0], QStringList{path});
}

} // namespace
} // namespace zelicon::librarian
