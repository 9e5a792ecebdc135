#pragma once
// OrderedWorkerPool<Result>: a batch of jobs run on a few workers, their results handed to the thread that
// owns the pool one at a time and in job order, whatever order the workers finish in.
//
// Each job gets the pool's stop flag to check as it goes. stop() sets it: jobs not yet begun are skipped,
// and delivery ends at the first job that did not run, so what was delivered is always a prefix of the
// batch. cancel() stops too and also drops every result still on its way: nothing more of the batch is
// delivered, and `done` is not called. Results are values, never pointers into live lists or widgets; each
// job writes its own slot of the batch, which the owner reads only after the job's queued notice.
//
// A QObject of the owner's thread (the user-interface thread), which makes, runs, stops and destroys it;
// the destructor cancels and waits for the jobs that run. The jobs run on the pool's own threads.
// OrderedWorkerPoolBase holds the untyped part: the workers, the stop flag and the order of delivery.

#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zelicon {

class OrderedWorkerPoolBase : public QObject {
public:
    // min(ideal thread count, 4) workers, at least 1.
    static int defaultWorkerCount();

    void stop();
    void cancel();
    bool isRunning() const { return m_running; }
    int workerCount() const { return m_pool.maxThreadCount(); }

protected:
    // Runs one job of a batch on a worker, keeping its result for deliver(index).
    using Task = std::function<void(const std::atomic<bool> &stop)>;

    explicit OrderedWorkerPoolBase(int workers, QObject *parent);
    ~OrderedWorkerPoolBase() override;

    // Starts a batch; an earlier batch still running is cancelled first. `deliver` is called for each index
    // whose task ran, in order, on the owning thread; `done` once after the last delivery (or after a stop).
    void runTasks(std::vector<Task> tasks, std::function<void(int index)> deliver, std::function<void()> done);

private:
    void received(std::uint64_t generation, int index, bool ran);
    void finish();

    QThreadPool m_pool;
    std::atomic<bool> m_stop {false};
    std::atomic<std::uint64_t> m_generation {0};
    bool m_running = false;
    bool m_cut = false;
    int m_total = 0;
    int m_received = 0;
    int m_next = 0;
    std::map<int, bool> m_waiting;  // index -> whether its task ran
    std::function<void(int index)> m_deliver;
    std::function<void()> m_done;
};

template <class Result>
class OrderedWorkerPool final : public OrderedWorkerPoolBase {
public:
    using Job = std::function<Result(const std::atomic<bool> &stop)>;
    using Deliver = std::function<void(int index, Result result)>;

    explicit OrderedWorkerPool(int workers = defaultWorkerCount(), QObject *parent = nullptr)
        : OrderedWorkerPoolBase(workers, parent)
    {
    }

    // Starts a batch; an earlier batch still running is cancelled first. `deliver` gets each result in job
    // order on the owning thread, and `done` is called once after the last delivery (or after a stop).
    void run(std::vector<Job> jobs, Deliver deliver, std::function<void()> done)
    {
        auto results = std::make_shared<std::vector<std::optional<Result>>>(jobs.size());
        std::vector<Task> tasks;
        tasks.reserve(jobs.size());
        for (std::size_t index = 0; index < jobs.size(); ++index) {
            tasks.push_back([results, index, job = std::move(jobs[index])](const std::atomic<bool> &stop) {
                (*results)[index] = job(stop);
            });
        }
        runTasks(
            std::move(tasks),
            [results, deliver = std::move(deliver)](int index) {
                deliver(index, std::move(*(*results)[std::size_t(index)]));
            },
            std::move(done));
    }
};

} // namespace zelicon
