#pragma once
// WorkerJob: one piece of long work run beside the user interface, owned by the object that started it.
//
// The work runs on a thread of its own and gets a JobControl: a stop flag it checks between items, and two
// ways to report back, progress() for the usual step counts and post() for a call of the owner's own
// (rows found, a page name). Every report is a queued call to the job's thread, delivered in the order it
// was made, and finished() comes after all of them. A report that is still on its way when the job goes
// is dropped with it, so nothing reaches an owner that has gone.
//
// An exception that leaves the work ends it: failed() carries its text, then finished() follows as
// always. Destroying the job asks the work to stop and waits for it to end; an owner that must not wait
// for it (a scan stuck on a hung mount) keeps the job alive until finished() instead.
//
// Created, started, stopped and destroyed on one thread (the user-interface thread); the work's
// JobControl is for the work alone.

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace zelicon {

class WorkerJob;

class JobControl {
public:
    bool stopRequested() const { return m_stop.load(); }
    // For readers and writers that take a stop flag of their own.
    const std::atomic<bool> &stopFlag() const { return m_stop; }

    // The work's progress: step of total, with an optional message. Delivered as WorkerJob::progress.
    void progress(int step, int total, const QString &message = QString());
    // Runs `call` on the job's thread, in order with the other reports; dropped if the job goes first.
    void post(std::function<void()> call);

private:
    friend class WorkerJob;
    explicit JobControl(WorkerJob &job) : m_job(job) {}

    WorkerJob &m_job;
    std::atomic<bool> m_stop{false};
};

class WorkerJob final : public QObject {
    Q_OBJECT
public:
    using Work = std::function<void(JobControl &control)>;

    explicit WorkerJob(QObject *parent = nullptr);
    ~WorkerJob() override;
    WorkerJob(const WorkerJob &) = delete;
    WorkerJob &operator=(const WorkerJob &) = delete;

    // Starts `work` on its own thread. A job runs once: starting it again does nothing.
    void start(Work work);
    // Asks the work to stop at its next check; never waits.
    void requestStop();
    bool stopRequested() const { return m_control.stopRequested(); }

    bool isStarted() const { return m_thread != nullptr; }
    bool isRunning() const;
    // True once the work has ended (its reports may still be on their way).
    bool isFinished() const;
    // Waits at most `timeoutMs` (negative: for ever) for the work to end; true when it has ended or never
    // started.
    bool wait(int timeoutMs = -1);

signals:
    void progress(int step, int total, const QString &message);
    // The text of an exception that ended the work; finished() follows.
    void failed(const QString &error);
    // Sent last, once per run, after every report of the work.
    void finished();

private:
    friend class JobControl;
    void run(const Work &work);

    JobControl m_control{*this};
    std::unique_ptr<QThread> m_thread;
};

} // namespace zelicon
