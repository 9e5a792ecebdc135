#pragma once
// OrderedWorkerPool: runs a batch of jobs on a few workers and hands their results to the thread that owns
// the pool, one at a time and in job order, whatever order the workers finish in.
//
// Each job gets the pool's stop flag to check as it goes. stop() sets it: jobs not yet begun are skipped,
// and delivery ends at the first job that did not run, so what was delivered is always a prefix of the
// batch. cancel() stops too and also drops every result still on its way: nothing more of the batch is
// delivered, and `done` is not called. Results are values (std::any), never pointers into live lists or
// widgets. The pool is a QObject of the UI thread; the destructor stops and waits for running jobs.

#include <QObject>
#include <QThreadPool>

#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace zelicon {

class OrderedWorkerPool : public QObject {
    Q_OBJECT
public:
    using Job = std::function<std::any(const std::atomic<bool> &stop)>;
    using Deliver = std::function<void(int index, std::any result)>;

    // min(ideal thread count, 4) workers, at least 1.
    static int defaultWorkerCount();

    explicit OrderedWorkerPool(int workers = defaultWorkerCount(), QObject *parent = nullptr);
    ~OrderedWorkerPool() override;

    // Starts a batch; an earlier batch still running is cancelled first. `deliver` gets each result in job
    // order on the owning thread, and `done` is called once after the last delivery (or after a stop).
    void run(std::vector<Job> jobs, Deliver deliver, std::function<void()> done);
    void stop();
    void cancel();
    bool isRunning() const { return m_running; }
    int workerCount() const { return m_pool.maxThreadCount(); }

private:
    void received(std::uint64_t generation, int index, std::optional<std::any> result);
    void finish();

    QThreadPool m_pool;
    std::atomic<bool> m_stop {false};
    std::atomic<std::uint64_t> m_generation {0};
    bool m_running = false;
    bool m_cut = false;
    int m_total = 0;
    int m_received = 0;
    int m_next = 0;
    std::map<int, std::optional<std::any>> m_waiting;
    Deliver m_deliver;
    std::function<void()> m_done;
};

} // namespace zelicon
