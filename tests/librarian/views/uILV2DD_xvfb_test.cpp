// Dragging files out to another program on a real X server (run by tests/support/run-under-xvfb.sh, no
// window manager): the pointer is driven with xdotool, and the receiving program (tests/support/DropPeer)
// copies the dropped files two seconds after the drop has finished, as file managers do.

#include "librarian/views/uILV2DD.h"

#include "DropPeerProcess.h"
#include "IcoFile.h"
#include "TestSupport.h"
#include "WidgetTest.h"

#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QWindow>

namespace zelicon::librarian {
namespace {

using namespace std::chrono_literals;

const char *const kIcons[] = {"arrow-install.ico", "box-install.ico", "llama-blue.ico"};
const QString kIconFolder = "/usr/share/nsis/Contrib/Graphics/Icons/";

// A window that starts a drag of its data when the button goes down on it.
class DragSource final : public QWidget {
public:
    std::function<TKyDataObject *()> makeData;
    bool dragEnded = false;
    Qt::DropAction result = Qt::IgnoreAction;

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        auto *drag = new QDrag(this);
        drag->setMimeData(makeData());
        result = drag->exec(Qt::CopyAction);
        dragEnded = true;
    }
};

TEST(DragOut, AnotherProgramCopiesTheFilesAfterTheDropAndTheyGoAfterTheGracePeriod)
{
    ZELICON_REQUIRE_TOOL("xdotool");
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run through run-under-xvfb.sh";
    for (const char *icon : kIcons) {
        if (!QFileInfo::exists(kIconFolder + icon))
            GTEST_SKIP() << "the icons of nsis-common are not installed (scripts/setup-debian.sh)";
    }
    test::ScratchFolder scratch;
    test::ScratchFolder copies;

    test::DropPeer receiver({"receive", "600", "300", QString::fromStdString(copies.path()), "2000"});
    ASSERT_TRUE(receiver.waitFor("ready")) << receiver.output().toStdString();

    QObject creator;
    QStringList written;
    QStringList deleted;
    bool deleteRan = false;
    DragSource source;
    source.makeData = [&] {
        auto *data = new TKyDataObject(&creator, 5s);
        QObject::connect(data, &TKyDataObject::generateTemplateFileNames, [&](QStringList &files) {
            for (const char *icon : kIcons)
                files << QString::fromStdString(scratch.file(icon));
        });
        QObject::connect(data, &TKyDataObject::copyTemplateFiles, [&](const QStringList &files) {
            for (int i = 0; i < files.size(); ++i)
                QFile::copy(kIconFolder + kIcons[i], files.at(i));
            written = files;
        });
        data->OnDeleteTemplateFiles = [&](const QStringList &files) {
            for (const QString &file : files)
                QFile::remove(file);
            deleted = files;
            deleteRan = true;
        };
        return data;
    };
    source.setGeometry(100, 100, 200, 200);
    source.show();
    ASSERT_TRUE(test::waitUntil([&] { return source.windowHandle()->isExposed(); }));

    // Press on the source, move in steps onto the receiver and release there.
    QProcess gesture;
    test::startDragGesture(gesture, 200, 200, 700, 400);
    ASSERT_TRUE(test::waitUntil([&] { return source.dragEnded; })) << "the drag did not end";
    gesture.waitForFinished();
    EXPECT_EQ(source.result, Qt::CopyAction);

    // The receiver asks for the list once the drop is sent, after exec has returned; the files are
    // written then and stay while the receiver takes its time.
    ASSERT_TRUE(receiver.waitFor("dropped 3")) << receiver.output().toStdString();
    ASSERT_EQ(written.size(), 3);
    for (const QString &file : std::as_const(written))
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString() << " is gone after the drop";
    for (const char *icon : kIcons)
        ASSERT_TRUE(receiver.waitFor(QString("copied ") + icon)) << receiver.output().toStdString();
    for (const char *icon : kIcons) {
        SCOPED_TRACE(icon);
        EXPECT_EQ(test::readBytes(copies.file(icon)), test::readBytes((kIconFolder + icon).toStdString()));
    }

    // Qt frees the drag once the receiver reports the drop finished, by a deferred delete that only an
    // event loop's exec would run: run it here as the program's loop would.
    ASSERT_TRUE(test::waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return deleteRan;
    })) << "the files were not removed";
    EXPECT_EQ(deleted, written);
    for (const QString &file : std::as_const(written))
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
}

// The peer's other side, which the grid's tests drop files from.
TEST(DropPeer, DragsFilesOut)
{
    ZELICON_REQUIRE_TOOL("xdotool");
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run through run-under-xvfb.sh";
    test::ScratchFolder files;
    test::ScratchFolder copies;
    test::writeFile(files.file("a b#.ico"), "icon bytes");
    test::DropPeer receiver({"receive", "600", "300", QString::fromStdString(copies.path()), "0"});
    test::DropPeer sender({"send", "100", "100", QString::fromStdString(files.file("a b#.ico"))});
    ASSERT_TRUE(receiver.waitFor("ready")) << receiver.output().toStdString();
    ASSERT_TRUE(sender.waitFor("ready")) << sender.output().toStdString();
    QProcess gesture;
    test::startDragGesture(gesture, 200, 200, 700, 400);
    ASSERT_TRUE(receiver.waitFor("copied a b#.ico")) << receiver.output().toStdString();
    EXPECT_TRUE(sender.waitFor(QString("dragged %1").arg(int(Qt::CopyAction)))) << sender.output().toStdString();
    EXPECT_EQ(test::readFile(copies.file("a b#.ico")), "icon bytes");
    gesture.waitForFinished();
}

} // namespace
} // namespace zelicon::librarian
