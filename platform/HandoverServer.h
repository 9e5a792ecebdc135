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
#include <QString>
#include <QStringList>

#include <cstdint>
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

signals:
    void conversationOpened(const QString &topic);
    void executeReceived(const QString &topic, quint16 format, const QByteArray &data);
    void pokeReceived(const QString &topic, const QString &item, quint16 format, const QByteArray &data);

private:
    void acceptConnections();
    void serve(QLocalSocket *socket);

    QString m_service;
    QStringList m_topics;
    QLocalServer *m_server = nullptr;  // owned as a child
    std::string m_socketPath;
    QString m_lastError;
    int m_connections = 0;
};

} // namespace zelicon
