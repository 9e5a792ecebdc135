/*
 * Turns many wake() calls from a worker into spaced runs of m_takeOver on the owner's thread. The
 * first wake() sets m_woken and queues due(); further ones queue nothing until flush() clears it.
 */
#include "core/jobs/PacedTakeOver.h"

#include <QMetaObject>
#include <QTimer>

namespace zelicon {

PacedTakeOver::PacedTakeOver(int intervalMs, std::function<void()> takeOver, QObject *parent)
    : QObject(parent), m_intervalMs(intervalMs), m_takeOver(std::move(takeOver))
{
}

void PacedTakeOver::wake()
{
    if (!m_woken.exchange(true))
        QMetaObject::invokeMethod(this, &PacedTakeOver::due, Qt::QueuedConnection);
}

void PacedTakeOver::due()
{
    if (!m_woken.load())
        return;  // flushed meanwhile
    if (m_sinceLast.isValid() && m_sinceLast.elapsed() < m_intervalMs) {
        // With an interval of 200 ms and 150 ms gone, this waits the remaining 50.
        QTimer::singleShot(int(m_intervalMs - m_sinceLast.elapsed()), this, &PacedTakeOver::due);
        return;
    }
    flush();
}

void PacedTakeOver::flush()
{
    // Cleared first: what the worker adds during the take-over wakes it again.
    m_woken.store(false);
    m_sinceLast.start();
    m_takeOver();
}

} // namespace zelicon
