/*
 * Numbers each batch with a generation that every job captures, so a result arriving after a
 * cancel or a newer run is recognised as stale and dropped. Workers only post results as queued
 * calls; ordering, counting and delivery happen in received, whose state therefore needs no lock.
 * Only the stop flag and the generation are atomic, because workers read them too.
 */
#include "OrderedWorkerPool.h"

#include <QThread>

#include <algorithm>

namespace zelicon {

int OrderedWorkerPool::defaultWorkerCount() { return std::clamp(QThread::idealThreadCount(), 1, 4); }

OrderedWorkerPool::OrderedWorkerPool(int workers, QObject *parent) : QObject(parent)
{
    m_pool.setMaxThreadCount(std::max(1, workers));
}

OrderedWorkerPool::~OrderedWorkerPool()
{
    // Cancelling first empties the queue, so the wait covers only jobs already running. They read
    // members through this, which must outlive them.
    cancel();
    m_pool.waitForDone();
}

void OrderedWorkerPool::run(std::vector<Job> jobs, Deliver deliver, std::function<void()> done)
{
    cancel();
    m_stop = false;
    const std::uint64_t generation = ++m_generation;
    m_running = true;
    m_cut = false;
    m_total = int(jobs.size());
    m_received = 0;
    m_next = 0;
    m_waiting.clear();
    m_deliver = std::move(deliver);
    m_done = std::move(done);
    if (m_total == 0) {
        finish();
        return;
    }
    for (int index = 0; index < m_total; ++index) {
        m_pool.start([this, generation, index, job = std::move(jobs[std::size_t(index)])] {
            std::optional<std::any> result;
            // A skipped job still posts an empty optional, so the count of received results
            // reaches the total and the batch can finish after a stop.
            if (!m_stop && m_generation == generation)
                result = job(m_stop);
            QMetaObject::invokeMethod(
                this, [this, generation, index, result = std::move(result)] { received(generation, index, result); },
                Qt::QueuedConnection);
        });
    }
}

void OrderedWorkerPool::stop() { m_stop = true; }

void OrderedWorkerPool::cancel()
{
    m_stop = true;
    ++m_generation;
    m_pool.clear();
    m_running = false;
    m_waiting.clear();
    m_deliver = nullptr;
    m_done = nullptr;
}

void OrderedWorkerPool::received(std::uint64_t generation, int index, std::optional<std::any> result)
{
    if (generation != m_generation || !m_running)
        return;
    ++m_received;
    m_waiting.emplace(index, std::move(result));
    // With three jobs ending in the order 2, 0, 1, result 2 waits, 0 is delivered at once, and 1
    // then releases 2.
    for (auto next = m_waiting.find(m_next); next != m_waiting.end() && !m_cut; next = m_waiting.find(m_next)) {
        std::optional<std::any> value = std::move(next->second);
        m_waiting.erase(next);
        const int delivered = m_next++;
        if (!value) {
            m_cut = true;
            break;
        }
        m_deliver(delivered, std::move(*value));
        if (generation != m_generation)  // the receiver cancelled the batch
            return;
    }
    if (m_received == m_total)
        finish();
}

void OrderedWorkerPool::finish()
{
    m_running = false;
    m_waiting.clear();
    // The callback is moved out and the state reset before the call, so done may start a new batch
    // without having it wiped afterwards.
    auto done = std::move(m_done);
    m_deliver = nullptr;
    m_done = nullptr;
    if (done)
        done();
}

} // namespace zelicon
