#pragma once
// The server side of the hand-over: a local socket named after the service in the runtime folder,
// serving conversations on the topics it offers. A client connects with (service, topic), compared
// ignoring case; the server answers Accept or Refuse, then reports each execute and poke request of the
// conversation by a signal, in arrival order, also those that arrive just before the client closed.
//
// Only this user's processes are served: the folder must be private (RuntimeFolder.h) and a peer whose
// SO_PEERCRED uid differs is dropped. A frame that is not ours, over the size cap or of an unknown kind
// drops that connection only. At most kMaxConnections are open; one silent for idleTimeoutMs is closed.
//
// Lives on the user-interface thread, driven by its event loop. The program that serves holds its
// single-instance lock, so a socket file found at `listen` is a dead instance's and is replaced.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <set>
#include <string>

class QLocalServer;
class QLocalSocket;

namespace zelicon {

class HandoverServer : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxConnections = 32;

    HandoverServer(QString service, QStringList topics, QObject *parent = nullptr);
    ~HandoverServer() override;

    // Listens in the runtime folder; false with lastError() set when the folder is not private, the
    // socket path is too long, or the socket cannot be made.
    bool listen();
    // The same in `folder` (tests).
    bool listenIn(const std::string &folder);

    const QString &service() const { return m_service; }
    const std::string &socketPath() const { return m_socketPath; }
    const QString &lastError() const { return m_lastError; }
    int connectionCount() const { return m_connections; }

    int idleTimeoutMs = 5000;

    // A receiver that hands a request on to be handled later (the delivery gate) defers its
    // acknowledgement while the signal runs, and acknowledges it once the handler has returned. Without
    // that, a request is acknowledged when the signal returns. An acknowledgement for a client that has
    // left is dropped quietly.
    void deferAcknowledgement(quint64 request);
    void acknowledge(quint64 request);
    // The conversations' part: the number of a new request, and the report that its signal has returned
    // (the acknowledgement goes now unless it was deferred).
    quint64 nextRequest() { return ++m_lastRequest; }
    void reported(quint64 request, QLocalSocket *client);

signals:
    void conversationOpened(const QString &topic);
    // `request` numbers the requests of this server, for their acknowledgement.
    void executeReceived(const QString &topic, quint16 format, const QByteArray &data, quint64 request);
    void pokeReceived(const QString &topic, const QString &item, quint16 format, const QByteArray &data,
                      quint64 request);

private:
    void acceptConnections();
    void serve(QLocalSocket *socket);

    QString m_service;
    QStringList m_topics;
    QLocalServer *m_server = nullptr;  // owned as a child
    quint64 m_lastRequest = 0;
    std::map<quint64, QPointer<QLocalSocket>> m_deferred;  // deferred request → its client
    std::set<quint64> m_deferring;                          // deferred while its signal runs
    std::string m_socketPath;
    QString m_lastError;
    int m_connections = 0;
};

} // namespace zelicon
