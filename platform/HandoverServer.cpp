/*
 * Listens on a service's Unix socket and turns the frames of each client into signals. An accepted
 * socket gets a Conversation, which collects bytes, cuts them into frames, checks the service and
 * topic once and then reports execute and poke requests through the server. When a request's
 * signal returns, the server acknowledges it, unless a handler deferred that; then acknowledge
 * sends it later. Handlers may run event loops, so reading and deletion are guarded against calls
 * that come in meanwhile.
 */
#include "platform/HandoverServer.h"

#include "platform/HandoverWire.h"
#include "platform/RuntimeFolder.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcHandover, "zelicon.handover")

namespace zelicon {

namespace {

bool isSameUser(const QLocalSocket &socket)
{
    ucred peer{};
    socklen_t size = sizeof(peer);
    const int fd = static_cast<int>(socket.socketDescriptor());
    // The kernel supplies the peer's credentials, so the client cannot choose them. A failed query
    // or a short answer counts as another user.
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof(peer) &&
           peer.uid == ::geteuid();
}

// One conversation: its unread bytes and the topic it connected to. Owned by its socket.
class Conversation : public QObject {
public:
    Conversation(QLocalSocket *socket, const QString &service, const QStringList &topics, int idleTimeoutMs,
                 HandoverServer *server)
        : QObject(socket), m_socket(socket), m_service(service), m_topics(topics), m_server(server)
    {
        m_idle.setSingleShot(true);
        m_idle.setInterval(idleTimeoutMs);
        connect(&m_idle, &QTimer::timeout, this, [this] { drop("idle"); });
        connect(socket, &QLocalSocket::readyRead, this, &Conversation::readMore);
        // Runs from the start, so a client that connects and sends nothing is dropped as well.
        m_idle.start();
    }

    void readMore()
    {
        // An answer written to a client that has gone closes the socket at once, which calls back in here.
        if (m_dropped || m_reading)
            return;
        m_reading = true;
        // A request's handler may run an event loop (a dialog): bytes that came meanwhile were left for
        // this loop, and the socket is let go only once the delivery has returned here.
        do {
            // After a disconnect the socket may be closed already; what is in the buffer is still
            // handled.
            if (m_socket->isOpen())
                m_buffer += m_socket->readAll();
            m_idle.start();
            handleBuffer();
        } while (!m_dropped && m_socket->isOpen() && m_socket->bytesAvailable() > 0);
        m_reading = false;
        if (m_released)
            m_socket->deleteLater();
    }

    // Deletes the socket, and with it this conversation, once no delivery is under way.
    void release()
    {
        // The idle timer or a disconnect can get here while a handler runs its own event loop.
        // Deleting the socket then would take this object away under the running readMore, so the
        // deletion is left to its end.
        if (m_reading)
            m_released = true;
        else
            m_socket->deleteLater();
    }

private:
    // Every complete frame in the buffer, also those that came before the client closed.
    void handleBuffer()
    {
        while (!m_dropped) {
            // Made anew on every round, since removing a frame changes the buffer the view points
            // into.
            const ByteView bytes(reinterpret_cast<const std::byte *>(m_buffer.constData()),
                                 static_cast<std::size_t>(m_buffer.size()));
            const ReadResult<handover::Frame> frame = handover::decodeFrame(bytes);
            // An incomplete frame is no fault: its bytes stay in the buffer until more arrive.
            // This test comes first because the next one would drop the connection for it.
            if (frame.error() == ReadError::Truncated)
                return;
            if (!frame) {
                drop("bad frame");
                return;
            }
            m_buffer.remove(0, static_cast<qsizetype>(frame->sizeBytes));
            handle(frame.value());
        }
    }

    qsizetype indexOfTopic(const QString &topic) const
    {
        for (qsizetype i = 0; i < m_topics.size(); ++i) {
            if (m_topics[i].compare(topic, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    void handle(const handover::Frame &frame)
    {
        // An empty m_topic means not yet connected, so the first frame must be Connect and a
        // second one falls through to the last branch. The offered topics must therefore not be
        // empty strings.
        if (frame.kind == handover::FrameKind::Connect && m_topic.isEmpty()) {
            const QString service = QString::fromUtf8(frame.service);
            const QString topic = QString::fromUtf8(frame.topic);
            const qsizetype offered = service.compare(m_service, Qt::CaseInsensitive) == 0 ? indexOfTopic(topic) : -1;
            if (offered < 0) {
                // Sent and flushed before the drop, because abort throws away what is still
                // waiting to be written.
                send(handover::encodeRefuse());
                drop("refused");
                return;
            }
            // Keeps the server's own spelling: if "System" is offered and the client asks for
            // "system", the signals carry "System".
            m_topic = m_topics[offered];
            send(handover::encodeAccept());
            emit m_server->conversationOpened(m_topic);
        } else if (frame.kind == handover::FrameKind::Execute && !m_topic.isEmpty()) {
            // The number is taken before the signal so that a handler can defer the
            // acknowledgement while the signal runs; reported then settles it.
            const quint64 request = m_server->nextRequest();
            emit m_server->executeReceived(m_topic, frame.format, QByteArray::fromStdString(frame.data), request);
            m_server->reported(request, m_socket);
        } else if (frame.kind == handover::FrameKind::Poke && !m_topic.isEmpty()) {
            const quint64 request = m_server->nextRequest();
            emit m_server->pokeReceived(m_topic, QString::fromUtf8(frame.item), frame.format,
                                        QByteArray::fromStdString(frame.data), request);
            m_server->reported(request, m_socket);
        } else {
            drop("frame out of turn");
        }
    }

    void send(const Bytes &bytes)
    {
        if (!m_socket->isOpen())
            return;
        m_socket->write(reinterpret_cast<const char *>(bytes.data()), static_cast<qint64>(bytes.size()));
        m_socket->flush();
    }

    void drop(const char *why)
    {
        qCDebug(lcHandover) << "dropping a connection:" << why;
        // Set before abort, whose disconnected signal calls readMore and release again: the flag
        // makes readMore return at once, and a repeated deleteLater does no harm.
        m_dropped = true;
        m_idle.stop();
        m_socket->abort();
        release();
    }

    QLocalSocket *m_socket;
    QString m_service;
    QStringList m_topics;
    HandoverServer *m_server;
    QString m_topic;
    QByteArray m_buffer;
    QTimer m_idle;
    bool m_dropped = false;
    bool m_reading = false;
    bool m_released = false;
};

} // namespace

HandoverServer::HandoverServer(QString service, QStringList topics, QObject *parent)
    : QObject(parent), m_service(std::move(service)), m_topics(std::move(topics))
{
}

HandoverServer::~HandoverServer() = default;

bool HandoverServer::listen()
{
    std::string error;
    const std::string folder = runtimeFolder(error);
    if (folder.empty()) {
        m_lastError = QString::fromStdString(error);
        return false;
    }
    return listenIn(folder);
}

bool HandoverServer::listenIn(const std::string &folder)
{
    std::string error;
    // Either check may fail, and both leave their reason in the same error text.
    m_socketPath = isPrivateFolder(folder, error) ? serviceSocketPath(folder, m_service.toStdString(), error)
                                                  : std::string();
    if (m_socketPath.empty()) {
        m_lastError = QString::fromStdString(error);
        return false;
    }
    // Allows listening again. Accepted sockets are children of the old QLocalServer, so their
    // conversations end with it.
    delete m_server;
    m_server = new QLocalServer(this);
    const QString path = QString::fromStdString(m_socketPath);
    // A socket file left by a process that crashed would make listen fail. The file is removed
    // even if another server is using it, so the caller must make sure it is the only instance.
    QLocalServer::removeServer(path);
    if (!m_server->listen(path)) {
        m_lastError = m_server->errorString();
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &HandoverServer::acceptConnections);
    return true;
}

namespace {

void sendAck(QLocalSocket *client)
{
    // A client that has left (or that never reads) loses nothing: the frame is dropped with the socket.
    if (!client || client->state() != QLocalSocket::ConnectedState)
        return;
    const Bytes ack = handover::encodeAck();
    client->write(reinterpret_cast<const char *>(ack.data()), static_cast<qint64>(ack.size()));
    client->flush();
}

} // namespace

// Has to be called while the request's signal runs, since reported looks for the mark as soon as
// the signal returns.
void HandoverServer::deferAcknowledgement(quint64 request) { m_deferring.insert(request); }

void HandoverServer::reported(quint64 request, QLocalSocket *client)
{
    // Not deferred, or acknowledged already while its signal ran: the acknowledgement goes now.
    if (m_deferring.erase(request) == 0) {
        sendAck(client);
        return;
    }
    // If 7 was deferred, it moves here from m_deferring and waits for acknowledge(7). Had
    // acknowledge(7) come during the signal, the mark would be gone and the branch above would
    // have answered.
    m_deferred[request] = client;
}

void HandoverServer::acknowledge(quint64 request)
{
    if (m_deferring.erase(request) > 0)
        return; // its signal still runs: it goes when the signal returns
    const auto found = m_deferred.find(request);
    if (found == m_deferred.end())
        return;
    const QPointer<QLocalSocket> client = found->second;
    // Removed before sending, so a second acknowledge of the same request finds nothing and sends
    // nothing.
    m_deferred.erase(found);
    sendAck(client);
}

void HandoverServer::acceptConnections()
{
    // Takes every waiting connection, however many one signal stands for. Refused sockets never
    // reach serve and so do not count towards the limit.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (m_connections >= kMaxConnections || !isSameUser(*socket)) {
            qCDebug(lcHandover) << "refusing a connection";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        serve(socket);
    }
}

void HandoverServer::serve(QLocalSocket *socket)
{
    ++m_connections;
    auto *conversation = new Conversation(socket, m_service, m_topics, idleTimeoutMs, this);
    // Bytes still queued when the client closed are read before the socket goes.
    connect(socket, &QLocalSocket::disconnected, conversation, [conversation] {
        conversation->readMore();
        conversation->release();
    });
    // Counted down when the socket is destroyed, not when it disconnects, so a conversation whose
    // handler still runs keeps its place.
    connect(socket, &QObject::destroyed, this, [this] { --m_connections; });
    // Bytes that came before readyRead was connected may bring no further signal, so they are read
    // now.
    if (socket->bytesAvailable() > 0)
        conversation->readMore();
}

} // namespace zelicon
