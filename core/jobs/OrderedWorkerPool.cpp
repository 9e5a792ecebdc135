/*
 * Runs a batch of tasks on a thread pool and hands their indices to the owner's thread in batch
 * order. Each worker posts a queued notice to received(), which parks it in m_waiting until index
 * m_next has arrived; finish() then closes the batch. The generation number ties a notice to its
 * batch, so that one from a cancelled batch is ignored.
 */
#include "core/jobs/OrderedWorkerPool.h"

#include <QThread>

#include <algorithm>

namespace zelicon {

int OrderedWorkerPoolBase::defaultWorkerCount() { return std::clamp(QThread::idealThreadCount(), 1, 4); }

OrderedWorkerPoolBase::OrderedWorkerPoolBase(int workers, QObject *parent) : QObject(parent)
{
    m_pool.setMaxThreadCount(std::max(1, workers));
}

OrderedWorkerPoolBase::~OrderedWorkerPoolBase()
{
    cancel();
    // Running tasks read m_stop and post to this object, so they must end before its members go.
    m_pool.waitForDone();
}

void OrderedWorkerPoolBase::runTasks(std::vector<Task> tasks, std::function<void(int index)> deliver,
                                     std::function<void()> done)
{
    cancel();
    m_stop = false;
    const std::uint64_t generation = ++m_generation;
    m_running = true;
    m_cut = false;
    m_total = int(tasks.size());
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
        m_pool.start([this, generation, index, task = std::move(tasks[std::size_t(index)])] {
            const bool ran = !m_stop && m_generation == generation;
            if (ran)
                task(m_stop);
            // A skipped task sends its notice too, since the batch ends only once m_received
            // reaches m_total.
            QMetaObject::invokeMethod(
                this, [this, generation, index, ran] { received(generation, index, ran); }, Qt::QueuedConnection);
        });
    }
}

void OrderedWorkerPoolBase::stop() { m_stop = true; }

void OrderedWorkerPoolBase::cancel()
{
    m_stop = true;
    ++m_generation;
    m_pool.clear();
    m_running = false;
    m_waiting.clear();
    m_deliver = nullptr;
    m_done = nullptr;
}

void OrderedWorkerPoolBase::received(std::uint64_t generation, int index, bool ran)
{
    if (generation != m_generation || !m_running)
        return;
    ++m_received;
    m_waiting.emplace(index, ran);
    // A copy: the receiver may cancel the batch, which drops the pool's own, while it runs.
    const std::function<void(int index)> deliver = m_deliver;
    // With notices arriving as 2, 0, 1, index 2 waits, 0 is delivered at once, and the notice for
    // 1 releases 1 and then 2.
    for (auto next = m_waiting.find(m_next); next != m_waiting.end() && !m_cut; next = m_waiting.find(m_next)) {
        const bool nextRan = next->second;
        m_waiting.erase(next);
        const int delivered = m_next++;
        if (!nextRan) {
            // Later tasks may have run, but delivering them would leave a gap in the prefix.
            m_cut = true;
            break;
        }
        deliver(delivered);
        if (generation != m_generation)  // the receiver cancelled the batch
            return;
    }
    if (m_received == m_total)
        finish();
}

void OrderedWorkerPoolBase::finish()
{
    m_running = false;
    m_waiting.clear();
    // The state is reset before the call, so that `done` may itself start a new batch.
    auto done = std::move(m_done);
    m_deliver = nullptr;
    m_done = nullptr;
    if (done)
        done();
}

} // namespace zelicon
