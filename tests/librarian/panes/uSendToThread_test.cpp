// The send-to worker and the order of sends: kinds, one send at a time with the user interface running,
// the overwrite question on the user-interface thread, failures reported, and shutdown.

#include "librarian/panes/uSendToThread.h"

#include "core/ui/Product.h"

#include "ScratchHome.h"
#include "ScriptedDialogHook.h"
#include "StandInMailer.h"
#include "WidgetTest.h"

#include <QThread>
#include <QTimer>

#include <typeinfo>

namespace zelicon::librarian {
namespace {

using test::ScriptedDialogHook;

// Checks how a kind becomes a target and how SendToQueue runs its sends on a worker while the
// test's own thread serves events. A kind that matches none of the known words exactly, capitals
// and spaces included, becomes the release mail. Results come back as sendFinished, which QueueLog
// collects in order. A question from the worker also needs this thread's event loop, so the tests
// wait with waitUntil, except where a blocked loop is the point.
TEST(SendToThread, KindsAreComparedExactly)
{
    struct Case {
        QString kind;
        const std::type_info &target;
    };
    const Case cases[] = {
        {"email", typeid(TSendTo_Email)},       {"desktop", typeid(TSendTo_DesktopShortcut)},
        {"mydoc", typeid(TSendTo_MyDocument)},  {"release", typeid(TSendTo_Glyphscout)},
        {"Email", typeid(TSendTo_Glyphscout)},  {"DESKTOP", typeid(TSendTo_Glyphscout)},
        {"mydoc ", typeid(TSendTo_Glyphscout)}, {"", typeid(TSendTo_Glyphscout)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        const std::unique_ptr<TSendTo> target = createSendToTarget(c.kind, {});
        EXPECT_EQ(typeid(*target), c.target);
    }
}

struct Finished {
    QString kind;
    QString fileName;
    QString errorText;
};

// Records what a queue reports.
struct QueueLog {
    // The slot holds this, so the log must stay at its address, neither copied nor moved, while
    // sends can still finish. With the queue as context the slot runs in the queue's thread, so
    // finished needs no lock.
    explicit QueueLog(SendToQueue &queue)
    {
        QObject::connect(&queue, &SendToQueue::sendFinished, &queue,
                         [this](const QString &kind, const QString &file, const QString &error) {
                             finished.push_back({kind, file, error});
                         });
    }
    std::vector<Finished> finished;
};

TEST(SendToQueue, SecondSendStartsWhenTheFirstEndsWhileTheUserInterfaceRuns)
{
    ZELICON_REQUIRE_TOOL("xdg-email");
    test::StandInMailer mailer(0, "2");
    test::ScratchFolder folder;
    const QString first = QString::fromStdString(folder.file("Games.icl"));
    const QString second = QString::fromStdString(folder.file("Tools.icl"));
    test::writeFile(first.toStdString(), "1");
    test::writeFile(second.toStdString(), "2");

    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    SendToQueue queue;
    QueueLog log(queue);
    queue.send("email", first);
    queue.send("Email", second);  // not a known kind: the release mail
    EXPECT_TRUE(queue.isBusy());
    const int ticksAtStart = ticks;
    ASSERT_TRUE(test::waitUntil([&] { return log.finished.size() == 2; }));
    // More than 20 ticks of 20 ms make over 400 ms in which events were served during the sends; a
    // send on this thread would have held the timer up.
    EXPECT_GT(ticks - ticksAtStart, 20) << "the user interface waited for the sends";
    EXPECT_FALSE(queue.isBusy());

    const std::vector<test::ReceivedMail> mails = mailer.received();
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_GE(mails[1].startNs, mails[0].endNs) << "two sends ran at once";
    EXPECT_EQ(mails[0].field("attach"), first);
    EXPECT_EQ(mails[0].recipient(), "");
    EXPECT_EQ(mails[1].field("attach"), second);
    EXPECT_EQ(mails[1].field("subject"), "Icon library: Tools");
    EXPECT_EQ(mails[1].recipient(), kSupportMailAddress);
    EXPECT_EQ(log.finished[0].kind, "email");
    EXPECT_EQ(log.finished[1].kind, "Email");
    EXPECT_EQ(log.finished[0].errorText, "");
    EXPECT_EQ(log.finished[1].errorText, "");
}

TEST(SendToQueue, FailuresAreReported)
{
    // Without the folders both kinds fail alike. A failure does not stop the queue: the second
    // send still runs and reports its own file.
    test::ScratchHome home(false);
    test::ScratchFolder folder;
    const QString file = QString::fromStdString(folder.file("Games.icl"));
    test::writeFile(file.toStdString(), "1");
    SendToQueue queue;
    QueueLog log(queue);
    queue.send("desktop", file);
    queue.send("mydoc", file);
    ASSERT_TRUE(test::waitUntil([&] { return log.finished.size() == 2; }));
    EXPECT_EQ(log.finished[0].errorText, "Destination folder not found");
    EXPECT_EQ(log.finished[1].errorText, "Destination folder not found");
    EXPECT_EQ(log.finished[1].fileName, file);
}

// "Games.icl" to send to the documents folder, which holds an older one of that name; the hook answers the
// overwrite question Yes.
struct OverwriteScene {
    test::ScratchHome home;
    test::ScratchFolder folder;
    // Uses folder, which is declared above it and so built first; install depends on hook in the
    // same way.
    const QString file = QString::fromStdString(folder.file("Games.icl"));
    ScriptedDialogHook hook;
    ScopedDialogHook install{hook};

    OverwriteScene()
    {
        test::writeFile(file.toStdString(), "new");
        test::writeFile(home.documents() + "/Games.icl", "older");
        hook.buttonAnswers = {DialogButton::Yes};
    }
};

TEST(SendToQueue, OverwriteQuestionIsAskedOnTheUserInterfaceThread)
{
    OverwriteScene scene;
    bool onUserInterfaceThread = false;
    scene.hook.onMessage = [&](const MessageRequest &) { onUserInterfaceThread = QThread::currentThread() == qApp->thread(); };
    SendToQueue queue;
    QueueLog log(queue);
    queue.send("mydoc", scene.file);
    // The worker waits until its question is answered, and waitUntil serves the events that bring
    // the question here.
    ASSERT_TRUE(test::waitUntil([&] { return log.finished.size() == 1; }));
    ASSERT_EQ(scene.hook.messages.size(), 1u);
    EXPECT_TRUE(onUserInterfaceThread);
    EXPECT_EQ(log.finished[0].errorText, "");
    EXPECT_EQ(test::readFile(scene.home.documents() + "/Games.icl"), "new");
}

TEST(SendToQueue, ShutdownAnswersAnOpenQuestionCancel)
{
    OverwriteScene scene;
    {
        // The queue is destroyed at the end of this block while the worker waits for an answer,
        // and the destructor has to end that wait with Cancel. The hook has Yes queued, so if the
        // question had reached it the file would read new and not older.
        SendToQueue queue;
        queue.send("mydoc", scene.file);
        queue.send("mydoc", scene.file);  // waiting: dropped at shutdown
        QThread::msleep(200);             // the worker asks and waits; no event is served, so nobody answers
    }
    // Serves what the worker may have posted before the queue went, so a question arriving late
    // would show up in the messages.
    QCoreApplication::processEvents();
    EXPECT_TRUE(scene.hook.messages.empty());
    EXPECT_EQ(test::readFile(scene.home.documents() + "/Games.icl"), "older");
}

} // namespace
} // namespace zelicon::librarian
