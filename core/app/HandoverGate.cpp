/*
 * Queues requests and hands them on one at a time as signals. Both submit slots fill the same
 * Request, which joins the back of m_held before deliverHeld tries to empty it, so nothing
 * overtakes an older request. While the gate is blocked, m_poll calls deliverHeld again until the
 * queue is empty.
 */
#include "core/app/HandoverGate.h"

#include "platform/HandoverServer.h"

#include <QApplication>
#include <QWidget>

namespace zelicon {

HandoverGate::HandoverGate(QObject *parent) : QObject(parent)
{
    m_poll.setSingleShot(true);
    connect(&m_poll, &QTimer::timeout, this, &HandoverGate::deliverHeld);
}

void HandoverGate::attach(HandoverServer &server)
{
    m_server = &server;
    connect(&server, &HandoverServer::executeReceived, this, &HandoverGate::submitExecute);
    connect(&server, &HandoverServer::pokeReceived, this, &HandoverGate::submitPoke);
}

void HandoverGate::submitExecute(const QString &topic, quint16 format, const QByteArray &data, quint64 request)
{
    submit({false, topic, {}, format, data, request});
}

void HandoverGate::submitPoke(const QString &topic, const QString &item, quint16 format, const QByteArray &data,
                              quint64 request)
{
    submit({true, topic, item, format, data, request});
}

void HandoverGate::beginLongJob() { ++m_longJobs; }

void HandoverGate::endLongJob()
{
    if (m_longJobs > 0)
        --m_longJobs;
    // A zero timeout delivers from the event loop, not inside the caller that is just ending its
    // job.
    if (!m_held.empty())
        m_poll.start(0);
}

bool HandoverGate::isBlocked() const
{
    // A handler that opens a dialog would otherwise let the next request run inside it.
    return m_longJobs > 0 || m_delivering || QApplication::activeModalWidget() != nullptr;
}

void HandoverGate::submit(Request request)
{
    // Deferred before delivery is tried, because deliverHeld may acknowledge the request within
    // this same call.
    if (request.id != 0 && m_server)
        m_server->deferAcknowledgement(request.id);
    m_held.push_back(std::move(request));
    deliverHeld();
}

void HandoverGate::deliverHeld()
{
    while (!m_held.empty() && !isBlocked()) {
        const Request request = std::move(m_held.front());
        m_held.pop_front();
        // A handler that submits again finds the gate blocked, so its request only queues and this
        // loop takes it in turn.
        m_delivering = true;
        if (request.isPoke)
            emit pokeDelivered(request.topic, request.item, request.format, request.data);
        else
            emit executeDelivered(request.topic, request.format, request.data);
        m_delivering = false;
        if (request.id != 0 && m_server)
            m_server->acknowledge(request.id);
    }
    if (!m_held.empty() && !m_poll.isActive())
        m_poll.start(pollIntervalMs);
}

} // namespace zelicon
