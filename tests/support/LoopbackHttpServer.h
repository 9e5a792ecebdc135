#pragma once
// A scripted HTTP server for tests of the download dialog: a QTcpServer on 127.0.0.1 (never another
// address) on a port the system picks. Each path answers with its scripted reply (404 for a path without
// one); every request's line and headers are recorded. One request per connection, headers capped at
// 16 KiB, at most 1000 requests recorded, and every reply ends after a finite script, so no loop in here
// runs without bound. It lives on the test's thread and serves from its event loop, also while a dialog's
// modal loop runs.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <map>

class QTcpServer;
class QTcpSocket;

namespace zelicon::test {

class LoopbackHttpServer : public QObject {
public:
    enum class Framing {
        KnownLength,     // Content-Length and the whole body
        Chunked,         // Transfer-Encoding: chunked, pieces of `pieceBytes`
        CloseDelimited,  // no length: the body, then the connection closes
        Raw,             // `body` sent as it stands (no HTTP at all), then the connection closes
    };
    struct Reply {
        int status = 200;
        QByteArray reason = "OK";
        QByteArray body;
        Framing framing = Framing::KnownLength;
        QByteArray location;           // a Location header, for redirects
        qint64 declaredLength = -1;    // Content-Length sent in place of the body's (cut or oversize bodies)
        qint64 sendBytes = -1;         // only this much of the body is sent; then the connection closes, or
        bool holdOpen = false;         // with holdOpen it stays open and silent (a stalled server)
        int pieceBytes = 4096;         // body pieces, one per `intervalMs` (0: all at once)
        int intervalMs = 0;
        QByteArray contentType = "application/octet-stream";
        QByteArray extraHeaders;       // more header lines, each ended by CR LF

        Reply withBody(QByteArray bytes) &&
        {
            body = std::move(bytes);
            return std::move(*this);
        }
    };

    static Reply ok(QByteArray body) { return Reply{}.withBody(std::move(body)); }
    static Reply typed(QByteArray body, QByteArray contentType)
    {
        Reply reply = ok(std::move(body));
        reply.contentType = std::move(contentType);
        return reply;
    }
    static Reply chunked(QByteArray body, int pieceBytes = 1000)
    {
        Reply reply = ok(std::move(body));
        reply.framing = Framing::Chunked;
        reply.pieceBytes = pieceBytes;
        return reply;
    }
    static Reply closeDelimited(QByteArray body)
    {
        Reply reply = ok(std::move(body));
        reply.framing = Framing::CloseDelimited;
        return reply;
    }
    static Reply status(int code, QByteArray reason, QByteArray body = "error page")
    {
        Reply reply = ok(std::move(body));
        reply.status = code;
        reply.reason = std::move(reason);
        return reply;
    }
    // A 302 to `location`; an empty one sends no Location header.
    static Reply redirect(QByteArray location)
    {
        Reply reply = status(302, "Found", {});
        reply.location = std::move(location);
        return reply;
    }
    static Reply garbage(QByteArray bytes)
    {
        Reply reply = ok(std::move(bytes));
        reply.framing = Framing::Raw;
        return reply;
    }
    // A body cut short: `sent` of `body`'s bytes, then the connection closes.
    static Reply cut(QByteArray body, qint64 sent)
    {
        Reply reply = ok(std::move(body));
        reply.sendBytes = sent;
        return reply;
    }
    // `body` in pieces of `pieceBytes` every `intervalMs`, announced by Content-Length.
    static Reply drip(QByteArray body, int pieceBytes, int intervalMs)
    {
        Reply reply = ok(std::move(body));
        reply.pieceBytes = pieceBytes;
        reply.intervalMs = intervalMs;
        return reply;
    }
    // The headers and `sent` bytes of `body`, then silence with the connection open.
    static Reply stall(QByteArray body, qint64 sent)
    {
        Reply reply = cut(std::move(body), sent);
        reply.holdOpen = true;
        return reply;
    }
    // Announces `declared` bytes but sends `body`.
    static Reply announcing(QByteArray body, qint64 declared)
    {
        Reply reply = ok(std::move(body));
        reply.declaredLength = declared;
        return reply;
    }

    struct Request {
        QByteArray method;
        QByteArray path;
        QList<QPair<QByteArray, QByteArray>> headers;  // in the order sent, names as sent
        // The value of a header (name ignoring case); empty when it was not sent.
        QByteArray header(const QByteArray &name) const;
        bool hasHeader(const QByteArray &name) const;
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer() override;

    bool isListening() const;
    quint16 port() const;
    // "http://127.0.0.1:<port><path>"
    QString url(const QByteArray &path) const;
    void script(const QByteArray &path, Reply reply) { m_replies[path] = std::move(reply); }
    const QList<Request> &requests() const { return m_requests; }

private:
    void accept();
    void readRequest(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Reply &reply);
    void sendBody(QTcpSocket *socket, const Reply &reply);

    QTcpServer *m_server;
    std::map<QByteArray, Reply> m_replies;
    QList<Request> m_requests;
};

} // namespace zelicon::test
