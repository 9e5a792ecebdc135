/*
 * Puts a gate behind a real socket server and checks when it passes requests on: not while a modal
 * dialog is up, a long job is open or a handler is still running, and then in the order they came.
 * The fixture counts what the server receives apart from what the gate delivers, so a test can see
 * a request sitting between the two. The last test leaves the server out and submits to the gate
 * directly.
 */
#include "core/app/HandoverGate.h"
#include "platform/HandoverClient.h"
#include "platform/HandoverServer.h"

#include "TestSupport.h"
#include "WidgetTest.h"

#include <gtest/gtest.h>

#include <QDialog>

#include <atomic>
#include <sys/stat.h>
#include <thread>

using namespace zelicon;
using zelicon::test::ScratchFolder;
using zelicon::test::waitUntil;

namespace {

// Members are destroyed in reverse order, so the scratch folder, declared first, outlives the
// server that listens in it.
struct GatedServer {
    ScratchFolder scratch;
    HandoverServer server{"Librarian", {"ddeServer"}};
    HandoverGate gate;
    int received = 0;
    std::vector<QByteArray> delivered;

    GatedServer()
    {
        ::mkdir(scratch.file("run").c_str(), 0700);
        EXPECT_TRUE(server.listenIn(scratch.file("run")));
        gate.pollIntervalMs = 10;
        gate.attach(server);
        QObject::connect(&server, &HandoverServer::executeReceived, [this] { ++received; });
        QObject::connect(&gate, &HandoverGate::executeDelivered,
                         [this](const QString &, quint16, const QByteArray &data) { delivered.push_back(data); });
    }

    // One conversation from another thread, while this thread's event loop serves it.
    void send(const std::string &data)
    {
        // Set by the client thread and read by this one, hence atomic. It is set even when the
        // socket cannot be opened, so the wait below still ends.
        std::atomic<bool> done = false;
        std::thread client([&] {
            HandoverClient c;
            if (c.openSocket(server.socketPath(), "Librarian", "ddeServer"))
                c.execute(data);
            c.close();
            done = true;
        });
        // Joining straight away would block the event loop that the client needs for its answers,
        // so the loop runs until the client is done.
        waitUntil([&] { return done.load(); });
        client.join();
    }
};

} // namespace

TEST(HandoverGate, ExecuteDuringAModalDialogIsDeliveredAfterItInOrder)
{
    GatedServer served;
    QDialog dialog;
    bool heldWhileModal = false;
    // Registered before exec(), which does not return until the dialog is closed from inside this
    // callback.
    test::onNextModal([&](QWidget *) {
        served.send("one");
        // The wait comes first: only after the server has the request do an empty delivery list
        // and a held count of 1 mean that the gate kept it back.
        heldWhileModal = waitUntil([&] { return served.received == 1; }) && served.delivered.empty() &&
                         served.gate.heldCount() == 1;
        dialog.accept();
    });
    dialog.exec();
    EXPECT_TRUE(heldWhileModal);
    served.send("two");
    ASSERT_TRUE(waitUntil([&] { return served.delivered.size() == 2; }));
    EXPECT_EQ(served.delivered, (std::vector<QByteArray>{"one", "two"}));
}

TEST(HandoverGate, LongJobHoldsRequestsUntilItEnds)
{
    GatedServer served;
    served.gate.beginLongJob();
    // Jobs nest: with two begun, the first endLongJob() must leave the gate closed and the second
    // opens it.
    served.gate.beginLongJob();
    served.send("one");
    served.send("two");
    ASSERT_TRUE(waitUntil([&] { return served.received == 2; }));
    served.gate.endLongJob();
    // The condition is never true, so this just runs the event loop for 50 ms, five poll
    // intervals, long enough for a wrong early delivery to show.
    waitUntil([] { return false; }, 50);
    EXPECT_TRUE(served.delivered.empty());
    served.gate.endLongJob();
    ASSERT_TRUE(waitUntil([&] { return served.delivered.size() == 2; }));
    EXPECT_EQ(served.delivered, (std::vector<QByteArray>{"one", "two"}));
}

TEST(HandoverGate, RequestArrivingDuringAHandlerWaitsForIt)
{
    HandoverGate gate;
    gate.pollIntervalMs = 10;
    std::vector<QByteArray> delivered;
    QObject::connect(&gate, &HandoverGate::executeDelivered, [&](const QString &, quint16, const QByteArray &data) {
        delivered.push_back(data);
        if (data == "one")
            gate.submitExecute("ddeServer", 1, "two");  // arrives while "one" is still being handled
        // Checked after the nested submit: the size is still 1 while "one" is handled, where an
        // immediate nested delivery would have made it 2.
        EXPECT_EQ(delivered.size(), data == "one" ? 1u : 2u);
    });
    gate.submitExecute("ddeServer", 1, "one");
    ASSERT_TRUE(waitUntil([&] { return delivered.size() == 2; }));
    EXPECT_EQ(delivered, (std::vector<QByteArray>{"one", "two"}));
}
