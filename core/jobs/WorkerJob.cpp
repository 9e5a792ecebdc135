/*
 * Runs one function on a QThread of its own and turns its reports into queued calls on the job's
 * thread. run() catches what the work throws and sends the closing signals through the same post()
 * as the progress reports, which is what puts them last.
 */
#include "core/jobs/WorkerJob.h"

#include "core/config/uLanguage.h"

#include <QMetaObject>
#include <QThread>

#include <exception>

namespace zelicon {

void JobControl::progress(int step, int total, const QString &message)
{
    // The message is captured by value because the call runs after progress() may have returned.
    post([job = &m_job, step, total, message] { emit job->progress(step, total, message); });
}

void JobControl::post(std::function<void()> call)
{
    // Queued to the job itself: Qt drops what is still queued for an object when it is destroyed.
    QMetaObject::invokeMethod(&m_job, std::move(call), Qt::QueuedConnection);
}

WorkerJob::WorkerJob(QObject *parent) : QObject(parent) {}

WorkerJob::~WorkerJob()
{
    // The flag is set before the wait; otherwise the destructor would sit through the whole of the
    // work.
    requestStop();
    wait();
}

void WorkerJob::start(Work work)
{
    // m_thread is kept after the work ends, so a finished job does not start again either.
    if (m_thread)
        return;
    m_thread.reset(QThread::create([this, work = std::move(work)] { run(work); }));
    m_thread->start();
}

void WorkerJob::requestStop() { m_control.m_stop.store(true); }

bool WorkerJob::isRunning() const { return m_thread && m_thread->isRunning(); }

bool WorkerJob::isFinished() const { return m_thread && m_thread->isFinished(); }

bool WorkerJob::wait(int timeoutMs)
{
    if (!m_thread)
        return true;
    return timeoutMs < 0 ? m_thread->wait() : m_thread->wait(QDeadlineTimer(timeoutMs));
}

void WorkerJob::run(const Work &work)
{
    QString error;
    bool threw = false;
    try {
        work(m_control);
    } catch (const std::exception &exception) {
        threw = true;
        error = QString::fromUtf8(exception.what());
    } catch (...) {
        threw = true;
        error = Translate(QStringLiteral("Unknown error"));
    }
    m_control.post([this, threw, error] {
        if (threw)
            emit failed(error);
        emit finished();
    });
}

} // namespace zelicon
