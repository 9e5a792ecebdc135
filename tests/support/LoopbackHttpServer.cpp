/*
 * Answers HTTP requests on the loopback interface with canned replies, driven by the Qt event loop
 * of the thread it lives in. A connection goes from accept to readRequest, which gathers the
 * request head, records it and looks up the reply by path; answer then writes the head and
 * sendBody the body, at once or piece by piece on a timer. What is known about a connection is
 * kept in properties on its socket and goes away with it.
 */
#include "LoopbackHttpServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace zelicon::test {

namespace {

// Checked before the search for the blank line, so body bytes that arrive together with the head
// count too.
constexpr qsizetype kMaxHeaderBytes = 16 * 1024;
constexpr qsizetype kMaxRecordedRequests = 1000;

// The state of one body on its way out: what is left to send and how it is framed.
struct Outgoing {
    QByteArray data;
    qsizetype offset = 0;
    bool chunked = false;
};

// A piece of 26 bytes goes out as 1a, a line break, the bytes and a line break. An empty piece
// would read as the end of the body, which is why sendBody skips those.
QByteArray chunk(const QByteArray &piece)
{
    return QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
}

} // namespace

// The first match wins. A missing header and one with an empty value both give an empty result;
// hasHeader tells them apart.
QByteArray LoopbackHttpServer::Request::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool LoopbackHttpServer::Request::hasHeader(const QByteArray &name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

LoopbackHttpServer::LoopbackHttpServer() : m_server(new QTcpServer(this))
{
    // Port 0 lets the system pick a free port, which port() then reports. A failed listen shows
    // only through isListening().
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::accept);
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    m_server->close();
    for (QTcpSocket *socket : findChildren<QTcpSocket *>())
        socket->abort();
}

bool LoopbackHttpServer::isListening() const { return m_server->isListening(); }

quint16 LoopbackHttpServer::port() const { return m_server->serverPort(); }

QString LoopbackHttpServer::url(const QByteArray &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(QString::fromLatin1(path));
}

void LoopbackHttpServer::accept()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
    }
}

void LoopbackHttpServer::readRequest(QTcpSocket *socket)
{
    if (socket->property("answered").toBool()) {
        socket->readAll();  // one request per connection
        return;
    }
    // A head may arrive over several readyRead signals, so what came earlier is put in front and
    // the search for the blank line starts again.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    if (buffer.size() > kMaxHeaderBytes) {
        socket->abort();
        return;
    }
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        socket->setProperty("buffer", buffer);
        return;
    }
    socket->setProperty("answered", true);
    // Splitting at the line feed leaves a carriage return on each line; the trimming below removes
    // it.
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    Request request;
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    if (m_requests.size() < kMaxRecordedRequests)
        m_requests.append(request);
    // The path must match exactly, a query string included.
    const auto found = m_replies.find(request.path);
    answer(socket, found != m_replies.end() ? found->second : status(404, "Not Found"));
}

void LoopbackHttpServer::answer(QTcpSocket *socket, const Reply &reply)
{
    // The body is the entire response here, with no status line or headers added.
    // disconnectFromHost still sends what is waiting before it closes.
    if (reply.framing == Framing::Raw) {
        socket->write(reply.body);
        socket->disconnectFromHost();
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " " + reply.reason + "\r\n";
    head += "Connection: close\r\nContent-Type: " + reply.contentType + "\r\n";
    if (!reply.extraHeaders.isEmpty())
        head += reply.extraHeaders;
    if (!reply.location.isEmpty())
        head += "Location: " + reply.location + "\r\n";
    if (reply.framing == Framing::Chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else if (reply.framing == Framing::KnownLength)
        head += "Content-Length: " + QByteArray::number(reply.declaredLength >= 0 ? reply.declaredLength : reply.body.size()) + "\r\n";
    socket->write(head + "\r\n");
    sendBody(socket, reply);
}

void LoopbackHttpServer::sendBody(QTcpSocket *socket, const Reply &reply)
{
    auto out = std::make_shared<Outgoing>();
    // With a 100-byte body, sendBytes 40 and KnownLength framing, the head still announces 100
    // bytes but 40 follow, so the client sees a broken transfer.
    out->data = reply.sendBytes >= 0 ? reply.body.left(reply.sendBytes) : reply.body;
    out->chunked = reply.framing == Framing::Chunked;
    const bool complete = reply.sendBytes < 0;
    const bool holdOpen = reply.holdOpen;
    const int piece = reply.pieceBytes > 0 ? reply.pieceBytes : int(out->data.size()) + 1;

    // Sends the next piece; true when the body is done. Each call moves the offset on, so the pieces of a
    // finite body end.
    auto step = [socket, out, piece, complete, holdOpen]() -> bool {
        const QByteArray next = out->data.mid(out->offset, piece);
        out->offset += next.size();
        if (!next.isEmpty())
            socket->write(out->chunked ? chunk(next) : next);
        if (out->offset < out->data.size())
            return false;
        // A shortened chunked body goes without its closing chunk, so the client can tell that it
        // was cut.
        if (out->chunked && complete)
            socket->write("0\r\n\r\n");
        if (!holdOpen)
            socket->disconnectFromHost();
        return true;
    };
    if (reply.intervalMs <= 0) {
        while (!step()) {
        }
        return;
    }
    // As a child of the socket the timer dies with it, so a client that leaves early ends the
    // sending. The first piece waits one interval too: 250 bytes in pieces of 100 every 50 ms
    // leave at about 50, 100 and 150 ms.
    auto *timer = new QTimer(socket);
    connect(timer, &QTimer::timeout, socket, [timer, step] {
        if (step())
            timer->stop();
    });
    timer->start(reply.intervalMs);
}

} // namespace zelicon::test
