// Another process of the same user may send anything on the hand-over socket: whatever the bytes, and
// wherever the stream is cut into the pieces the server reads, it must serve the conversation in turn
// (requests only after an accepted connect), answer, and close the connection cleanly. The first byte
// gives the size of the pieces (1 to 256); the rest is the stream.
#include "platform/HandoverServer.h"

#include "base/TempFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sys/stat.h>

namespace {

zelicon::HandoverServer *g_server = nullptr;
bool g_opened = false;
int g_requests = 0;

// Runs the event loop until `done` holds or a generous ceiling passes.
template <typename Done>
void spinUntil(Done done)
{
    const QDeadlineTimer ceiling(5000);
    while (!done() && !ceiling.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    const std::string folder = zelicon::TempFolder::path() + "/handover";
    ::mkdir(folder.c_str(), 0700);
    g_server = new zelicon::HandoverServer("Librarian", {"ddeServer", "System"});
    if (!g_server->listenIn(folder))
        std::abort();
    QObject::connect(g_server, &zelicon::HandoverServer::conversationOpened, [](const QString &) { g_opened = true; });
    auto request = [] {
        if (!g_opened)
            std::abort();  // a request served before the connection was accepted
        ++g_requests;
    };
    QObject::connect(g_server, &zelicon::HandoverServer::executeReceived, request);
    QObject::connect(g_server, &zelicon::HandoverServer::pokeReceived, request);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::size_t piece = std::size_t(data[0]) + 1;
    g_opened = false;
    g_requests = 0;
    {
        QLocalSocket client;
        client.connectToServer(QString::fromStdString(g_server->socketPath()));
        if (!client.waitForConnected(5000))
            return 0;
        spinUntil([] { return g_server->connectionCount() > 0; });
        for (std::size_t at = 1; at < size && client.state() == QLocalSocket::ConnectedState; at += piece) {
            client.write(reinterpret_cast<const char *>(data + at), qint64(std::min(piece, size - at)));
            client.flush();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        (void)client.readAll();
        client.disconnectFromServer();
    }
    spinUntil([] { return g_server->connectionCount() == 0; });
    if (g_server->connectionCount() != 0)
        std::abort();  // a connection left open after its client went
    return 0;
}
