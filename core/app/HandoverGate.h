#pragma once
// The delivery gate between the hand-over server and a program's handlers. A request that arrives while
// a modal dialog runs (its nested event loop still serves the socket) or while the program runs a long
// job is held, and the held requests are delivered in arrival order once nothing blocks any more; a
// request that arrives while others wait queues behind them.
//
// Lives on the user-interface thread; the program's main window owns it.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <deque>

namespace zelicon {

class HandoverServer;

class HandoverGate : public QObject {
    Q_OBJECT
public:
    explicit HandoverGate(QObject *parent = nullptr);

    // Passes the server's requests through the gate.
    void attach(HandoverServer &server);

    // `request`: the server's number for the request, acknowledged once its delivery has returned (0: a
    // request from elsewhere, nothing to acknowledge).
    void submitExecute(const QString &topic, quint16 format, const QByteArray &data, quint64 request = 0);
    void submitPoke(const QString &topic, const QString &item, quint16 format, const QByteArray &data,
                    quint64 request = 0);

    // A long job holds the gate while it runs; the calls nest.
    void beginLongJob();
    void endLongJob();

    bool isBlocked() const;
    std::size_t heldCount() const { return m_held.size(); }

    // How often a held queue looks whether it may go (tests shorten it).
    int pollIntervalMs = 50;

signals:
    void executeDelivered(const QString &topic, quint16 format, const QByteArray &data);
    void pokeDelivered(const QString &topic, const QString &item, quint16 format, const QByteArray &data);

private:
    struct Request {
        bool isPoke = false;
        QString topic;
        QString item;
        quint16 format = 0;
        QByteArray data;
        quint64 id = 0;
    };
    void submit(Request request);
    void deliverHeld();

    std::deque<Request> m_held;
    QPointer<HandoverServer> m_server;
    int m_longJobs = 0;
    bool m_delivering = false;
    QTimer m_poll;
};

} // namespace zelicon
