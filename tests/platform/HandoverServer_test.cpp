/*
 * Runs a real HandoverServer on a Unix socket and checks what it delivers, refuses, closes and
 * acknowledges. The server lives on the test's thread and moves only while that thread's event
 * loop runs, so the tests poll with waitUntil instead of blocking. Clients are either raw sockets,
 * for byte sequences a proper client would not send, or a HandoverClient on a second thread, whose
 * waiting would otherwise stop the server. ServedFolder records the requests that arrive, and the
 * tests compare those records with what was sent.
 */
#include "platform/HandoverClient.h"
#include "platform/HandoverServer.h"
#include "platform/HandoverWire.h"

#include "TestSupport.h"
#include "WidgetTest.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace zelicon;
using zelicon::test::ScratchFolder;
using zelicon::test::waitUntil;

namespace {

// A private folder with a server of "Librarian" on "ddeServer" listening in it.
struct ServedFolder {
    // Comes first because folder is built from it. Members are destroyed in reverse order, so the
    // server is gone before the scratch folder is.
    ScratchFolder scratch;
    std::string folder = scratch.file("run");
    HandoverServer server{"Librarian", {"ddeServer"}};
    struct Request {
        QString topic;
        // Stays empty for an execute, which carries no item.
        QString item;
        quint16 format = 0;
        QByteArray data;
    };
    std::vector<Request> executes;
    std::vector<Request> pokes;

    ServedFolder()
    {
        // Both signals are connected before the server listens, so no request can go unrecorded.
        QObject::connect(&server, &HandoverServer::executeReceived,
                         [this](const QString &topic, quint16 format, const QByteArray &data) {
                             executes.push_back({topic, {}, format, data});
                         });
        QObject::connect(&server, &HandoverServer::pokeReceived,
                         [this](const QString &topic, const QString &item, quint16 format, const QByteArray &data) {
                             pokes.push_back({topic, item, format, data});
                         });
        ::mkdir(folder.c_str(), 0700);
        // The folder has mode 0700 because listenIn refuses one that is open to others, as
        // ListensOnlyInAPrivateFolder shows.
        EXPECT_TRUE(server.listenIn(folder)) << server.lastError().toStdString();
    }
};

// Connects without a thread: for a Unix stream socket the kernel queues the connection, so connect
// returns before the server's event loop has accepted it. A test that depends on the acceptance
// has to wait for it separately.
UniqueFd rawConnection(const std::string &path)
{
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies at most one byte less than the array holds. The address was zeroed, so the path stays
    // terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    EXPECT_EQ(::connect(fd.get(), reinterpret_cast<const sockaddr *>(&address), sizeof(address)), 0);
    return fd;
}

void sendBytes(const UniqueFd &fd, const Bytes &bytes)
{
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the test program.
    ASSERT_EQ(::send(fd.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Whether the server has closed the connection (it reads to the end of what the server sent first).
bool closedByServer(const UniqueFd &fd)
{
    char buffer[256];
    for (;;) {
        // Must not block, since the server can close the connection only when the event loop gets
        // its turn between two polls. Zero bytes means an orderly close, and a reset can come
        // instead when the server closes with unread input. Other errors, such as no data yet,
        // count as still open.
        const ssize_t got = ::recv(fd.get(), buffer, sizeof(buffer), MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno == ECONNRESET))
            return true;
        if (got < 0)
            return false;
    }
}

// Runs a whole client conversation on a thread while the server's event loop runs here.
bool sendFromThread(const std::string &socketPath, const std::string &service, const std::string &topic,
                    const std::string &data)
{
    std::atomic<bool> done = false;
    // Needs no atomic: the client thread writes it and this thread reads it only after the join.
    bool sent = false;
    std::thread client([&] {
        HandoverClient c;
        sent = c.openSocket(socketPath, service, topic) && c.execute(data);
        c.close();
        done = true;
    });
    // The loop has to run before the join. Joining at once would leave the client waiting for an
    // answer that this thread is not there to give.
    waitUntil([&] { return done.load(); });
    client.join();
    return sent;
}

} // namespace

TEST(HandoverServer, ServesItsServiceAndTopicIgnoringCase)
{
    ServedFolder served;
    EXPECT_TRUE(sendFromThread(served.server.socketPath(), "LIBRARIAN", "DDESERVER", "one\r\n"));
    // The client does not wait for an acknowledgement, so its thread may be finished before the
    // request has been delivered here.
    ASSERT_TRUE(waitUntil([&] { return served.executes.size() == 1; }));
    // The topic is reported in the server's own spelling, not in the capitals the client used.
    EXPECT_EQ(served.executes[0].topic, "ddeServer");
    EXPECT_EQ(served.executes[0].format, handover::kTextFormat);
    EXPECT_EQ(served.executes[0].data, "one\r\n");

    EXPECT_FALSE(sendFromThread(served.server.socketPath(), "Netpick", "ddeServer", "x"));
    EXPECT_FALSE(sendFromThread(served.server.socketPath(), "Librarian", "other", "x"));
    QCoreApplication::processEvents();
    EXPECT_EQ(served.executes.size(), 1u);
}

TEST(HandoverServer, DeliversCompleteFramesAndDropsOnlyTheBrokenConnection)
{
    const Bytes hello = handover::encodeConnect("Librarian", "ddeServer");
    const Bytes execute = handover::encodeExecute(handover::kTextFormat, "/a.icl\r\n");
    const Bytes poke = handover::encodePoke("ddeServerItem", handover::kTextFormat, "/b.icl");
    // Two bytes short of what its header announces, so the server has to go on waiting for the
    // rest.
    const Bytes truncated(execute.begin(), execute.end() - 2);
    ByteWriter badMagic;
    // With the 6 zeros this makes 10 bytes, the length of a whole header, so the frame fails by
    // its magic and not for being short.
    badMagic.u32le(0xDEADBEEF);
    badMagic.zeros(6);
    ByteWriter oversize;
    oversize.u32le(handover::kMagic);
    oversize.u8(handover::kVersion);
    oversize.u8(static_cast<std::uint8_t>(handover::FrameKind::Execute));
    // One byte over the limit, with no payload behind it: the header alone has to be enough for
    // the refusal.
    oversize.u32le(handover::kMaxPayloadBytes + 1);

    struct Case {
        const char *fault;
        Bytes bytes;
        bool clientCloses;
        int executes;
        int pokes;
    };
    const Case cases[] = {
        {"bad magic after an execute", concat({hello, execute, badMagic.buffer()}), false, 1, 0},
        {"oversize length", concat({hello, oversize.buffer()}), false, 0, 0},
        {"truncated frame, then the client closes", concat({hello, truncated}), true, 0, 0},
        {"client closes right after its execute and poke", concat({hello, execute, poke}), true, 1, 1},
        {"execute before connect", execute, false, 0, 0},
        {"a second connect", concat({hello, hello}), false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        // A new server for each case, so the counts start from zero.
        ServedFolder served;
        {
            UniqueFd fd = rawConnection(served.server.socketPath());
            sendBytes(fd, c.bytes);
            if (c.clientCloses) {
                fd.reset();
            } else {
                EXPECT_TRUE(waitUntil([&] { return closedByServer(fd); }));
            }
            // Until the expected requests are in; with none expected, long enough to see that none come.
            const bool expectsRequests = c.executes + c.pokes > 0;
            // With no requests expected, the counts match at once as 0 == 0 and the wait would end
            // before a stray request could show up. The last term keeps the condition false then,
            // so the full 500 ms pass.
            waitUntil([&] {
                return served.executes.size() == std::size_t(c.executes) && served.pokes.size() == std::size_t(c.pokes) &&
                       expectsRequests;
            }, expectsRequests ? test::kEventWaitMs : 500);
        }
        EXPECT_EQ(served.executes.size(), std::size_t(c.executes));
        EXPECT_EQ(served.pokes.size(), std::size_t(c.pokes));
        if (c.executes > 0) {
            EXPECT_EQ(served.executes[0].data, "/a.icl\r\n");
        }
        if (c.pokes > 0) {
            EXPECT_EQ(served.pokes[0].item, "ddeServerItem");
        }

        // The same server must still take a new client, which adds exactly one execute to the
        // count of the case.
        EXPECT_TRUE(sendFromThread(served.server.socketPath(), "Librarian", "ddeServer", "next"));
        EXPECT_TRUE(waitUntil([&] { return served.executes.size() == std::size_t(c.executes + 1); }));
    }
}

// A request's handler may open a dialog, whose event loop runs inside the delivery: what the client sends
// or does meanwhile is neither lost nor pulls the connection out from under the delivery.
TEST(HandoverServer, KeepsServingAroundAHandlerThatRunsAnEventLoop)
{
    const Bytes hello = handover::encodeConnect("Librarian", "ddeServer");
    const Bytes first = handover::encodeExecute(handover::kTextFormat, "first");
    const Bytes second = handover::encodeExecute(handover::kTextFormat, "second");
    for (const bool clientCloses : {false, true}) {
        SCOPED_TRACE(clientCloses ? "the client sent both and closes meanwhile" : "the client sends more meanwhile");
        ServedFolder served;
        UniqueFd fd = rawConnection(served.server.socketPath());
        // Connected after the recording slot of ServedFolder. Qt calls slots in the order of their
        // connection, so "first" is already recorded when the nested loop starts.
        QObject::connect(&served.server, &HandoverServer::executeReceived,
                         [&](const QString &, quint16, const QByteArray &data) {
                             // Without this the second request would send or close again and open
                             // another loop.
                             if (data != "first")
                                 return;
                             if (clientCloses)
                                 fd.reset();
                             else
                                 sendBytes(fd, second);
                             QEventLoop loop;
                             QTimer::singleShot(300, &loop, &QEventLoop::quit);
                             loop.exec();
                         });
        // The closing client has to send both requests up front, since its socket is gone once the
        // first handler runs.
        sendBytes(fd, clientCloses ? concat({hello, first, second}) : concat({hello, first}));
        EXPECT_TRUE(waitUntil([&] { return served.executes.size() == 2; }));
        ASSERT_EQ(served.executes.size(), 2u);
        EXPECT_EQ(served.executes[1].data, "second");
        // Closes the client that is still open in the other case, so that the connection count can
        // fall to zero.
        fd.reset();
        EXPECT_TRUE(waitUntil([&] { return served.server.connectionCount() == 0; }));
    }
}

TEST(HandoverServer, ClosesIdleConnectionsAndCapsTheirNumber)
{
    ServedFolder served;
    served.server.idleTimeoutMs = 300;
    {
        const UniqueFd idle = rawConnection(served.server.socketPath());
        EXPECT_TRUE(waitUntil([&] { return closedByServer(idle); }));
    }
    // Raised again so that the connections opened below are not closed for idleness while the
    // limit is being tested.
    served.server.idleTimeoutMs = 60000;
    std::vector<UniqueFd> open;
    for (int i = 0; i < HandoverServer::kMaxConnections; ++i)
        open.push_back(rawConnection(served.server.socketPath()));
    // connect returns before the server accepts, so the extra client may come only when the server
    // has counted all the others.
    ASSERT_TRUE(waitUntil([&] { return served.server.connectionCount() == HandoverServer::kMaxConnections; }));
    const UniqueFd oneTooMany = rawConnection(served.server.socketPath());
    EXPECT_TRUE(waitUntil([&] { return closedByServer(oneTooMany); }));
    // The newcomer is the one turned away; those already connected keep their places.
    for (const UniqueFd &fd : open)
        EXPECT_FALSE(closedByServer(fd));
    open.clear();
    ASSERT_TRUE(waitUntil([&] { return served.server.connectionCount() == 0; }));
    EXPECT_TRUE(sendFromThread(served.server.socketPath(), "Librarian", "ddeServer", "after"));
}

TEST(HandoverServer, ListensOnlyInAPrivateFolder)
{
    const ScratchFolder scratch;
    const std::string open = scratch.file("open");
    ::mkdir(open.c_str(), 0755);
    HandoverServer server("Librarian", {"ddeServer"});
    EXPECT_FALSE(server.listenIn(open));
    EXPECT_FALSE(server.lastError().isEmpty());

    // This folder is private, so the refusal can only come from the length: with the 90 characters
    // and the socket's name, the path exceeds the 108 bytes a Linux socket address holds.
    const std::string deep = scratch.file(std::string(90, 'd'));
    ::mkdir(deep.c_str(), 0700);
    EXPECT_FALSE(server.listenIn(deep));
    EXPECT_TRUE(server.lastError().contains("too long"));
}

namespace {

// A poke from a thread that then waits for its acknowledgement; `acknowledged` turns true when it came.
struct WaitingClient {
    WaitingClient(const std::string &socketPath, const std::string &data, int waitMs = 10000)
        : thread([this, socketPath, data, waitMs] {
              HandoverClient c;
              sent = c.openSocket(socketPath, "Librarian", "ddeServer") && c.poke("ddeServerItem", data);
              acknowledged = sent && c.waitForAcknowledgement(waitMs);
              c.close();
              done = true;
          })
    {
    }
    // The thread uses the members of this object, so it has to end first. It also needs the
    // server's event loop to get its answer, which is why the tests wait for done before the scope
    // ends.
    ~WaitingClient() { thread.join(); }
    std::atomic<bool> sent = false;
    std::atomic<bool> acknowledged = false;
    std::atomic<bool> done = false;
    // Declared last: members are initialised in order, so the flags exist before the thread starts
    // to set them.
    std::thread thread;
};

} // namespace

TEST(HandoverServer, AcknowledgesARequestOnceItsHandlerReturns)
{
    ServedFolder served;
    {
        WaitingClient client(served.server.socketPath(), "now");
        EXPECT_TRUE(waitUntil([&] { return client.done.load(); }));
        EXPECT_TRUE(client.acknowledged);
    }
    // A receiver that defers: nothing until it acknowledges.
    quint64 held = 0;
    // Takes the fifth argument of the signal, the request's number, which the recording slot
    // leaves out. It stays connected for both clients below.
    const auto deferring = QObject::connect(&served.server, &HandoverServer::pokeReceived,
                                            [&](const QString &, const QString &, quint16, const QByteArray &, quint64 request) {
                                                held = request;
                                                served.server.deferAcknowledgement(request);
                                            });
    {
        WaitingClient client(served.server.socketPath(), "later");
        ASSERT_TRUE(waitUntil([&] { return held != 0; }));
        // Keeps the event loop running for 300 ms, far below the client's limit of 10000 ms, so a
        // client that is done by then was acknowledged too early.
        QTest::qWait(300);
        EXPECT_FALSE(client.done);
        served.server.acknowledge(held);
        EXPECT_TRUE(waitUntil([&] { return client.done.load(); }));
        EXPECT_TRUE(client.acknowledged);
    }
    // A client that gave up before the acknowledgement: it is dropped quietly.
    held = 0;
    {
        WaitingClient client(served.server.socketPath(), "gone", 200);
        ASSERT_TRUE(waitUntil([&] { return client.done.load(); }));
        EXPECT_FALSE(client.acknowledged);
    }
    // The connection has to be gone before the late acknowledgement, so that held names a request
    // nobody waits for.
    ASSERT_TRUE(waitUntil([&] { return served.server.connectionCount() == 0; }));
    served.server.acknowledge(held);
    QObject::disconnect(deferring);
    // "now", "later" and "gone" are each delivered once, whatever became of their
    // acknowledgements.
    EXPECT_EQ(served.pokes.size(), 3u);
}
