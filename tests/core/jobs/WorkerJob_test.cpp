// The worker job: reports arrive in order on the owner's thread and end with finished(); a stop ends the
// work at its next check; destroying a running job stops it, waits for it and delivers nothing more; an
// exception becomes failed() instead of vanishing.

#include "core/jobs/WorkerJob.h"

#include "WidgetTest.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <vector>

namespace zelicon {
namespace {

// Every signal of a job, as the owner's thread saw them, in the order it saw them.
struct JobLog {
    // Construct the log before start(), so that no signal is missed. The job is also the context
    // object of each connection, which brings the handlers to the job's thread and lets the fields
    // go without a lock. The handlers hold a pointer to this log, so a test waits for finished()
    // before the log leaves scope.
    explicit JobLog(WorkerJob &job)
    {
        QObject::connect(&job, &WorkerJob::progress, &job, [this](int step, int total, const QString &message) {
            events.push_back(QStringLiteral("progress %1/%2 %3").arg(step).arg(total).arg(message));
            onOwnerThread = onOwnerThread && QThread::currentThread() == qApp->thread();
        });
        QObject::connect(&job, &WorkerJob::failed, &job, [this](const QString &error) {
            events.push_back(QStringLiteral("failed ") + error);
        });
        QObject::connect(&job, &WorkerJob::finished, &job, [this] {
            events.push_back(QStringLiteral("finished"));
            ++finished;
        });
    }
    std::vector<QString> events;
    int finished = 0;
    // Starts true and is and-ed with each progress report, so a single one on the wrong thread
    // leaves it false for good. The other two handlers don't check.
    bool onOwnerThread = true;
};

TEST(WorkerJob, ReportsArriveInOrderOnTheOwnersThreadAndFinishedComesLast)
{
    WorkerJob job;
    JobLog log(job);
    std::vector<int> posted;
    job.start([&posted](JobControl &control) {
        for (int step = 1; step <= 50; ++step) {
            control.progress(step, 50, QStringLiteral("item"));
            // Stores 1 when run on the owner's thread and 0 otherwise, so comparing with {1}
            // checks the number of calls and their thread together.
            if (step == 25)
                control.post([&posted] { posted.push_back(int(QThread::currentThread() == qApp->thread())); });
        }
    });
    ASSERT_TRUE(test::waitUntil([&] { return log.finished > 0; }));
    // Fifty progress reports and one finished() make 51. The posted call goes to its own vector
    // and adds no event.
    ASSERT_EQ(log.events.size(), 51u);
    for (int step = 1; step <= 50; ++step)
        EXPECT_EQ(log.events[std::size_t(step - 1)], QStringLiteral("progress %1/50 item").arg(step));
    EXPECT_EQ(log.events.back(), QStringLiteral("finished"));
    EXPECT_TRUE(log.onOwnerThread);
    EXPECT_EQ(posted, std::vector<int>{1}) << "a posted call runs once, on the owner's thread";
    EXPECT_TRUE(job.wait());
    EXPECT_TRUE(job.isFinished());
    EXPECT_FALSE(job.isRunning());
}

TEST(WorkerJob, StopEndsTheWorkAtItsNextCheck)
{
    WorkerJob job;
    JobLog log(job);
    std::atomic<bool> entered{false};
    std::atomic<bool> sawStop{false};
    job.start([&](JobControl &control) {
        entered = true;
        // The loop has no other way out, so the test can only get past its wait for finished() if
        // the stop request reaches the worker.
        while (!control.stopRequested())
            QThread::yieldCurrentThread();
        // Reads the stop through the raw flag as well, to show that it agrees with
        // stopRequested().
        sawStop = control.stopFlag().load();
    });
    // Once entered is set the worker is in or about to enter its loop, so the running state and
    // the failed wait(0) below don't depend on how fast the thread starts.
    ASSERT_TRUE(test::waitUntil([&] { return entered.load(); }));
    EXPECT_TRUE(job.isRunning());
    EXPECT_FALSE(job.wait(0)) << "the work runs until it is asked to stop";
    job.requestStop();
    EXPECT_TRUE(job.stopRequested());
    ASSERT_TRUE(test::waitUntil([&] { return log.finished > 0; }));
    EXPECT_TRUE(sawStop);
    // The work reports no progress, so the log holds finished() alone: a requested stop isn't
    // reported as a failure.
    EXPECT_EQ(log.events, std::vector<QString>{QStringLiteral("finished")});
}

TEST(WorkerJob, DestroyingARunningJobStopsItWaitsAndDeliversNothingMore)
{
    auto job = std::make_unique<WorkerJob>();
    int delivered = 0;
    // A context object apart from the job, which is still alive after the job is destroyed.
    QObject receiver;
    QObject::connect(job.get(), &WorkerJob::progress, &receiver, [&delivered] { ++delivered; });
    QObject::connect(job.get(), &WorkerJob::finished, &receiver, [&delivered] { ++delivered; });
    std::atomic<int> reported{0};
    std::atomic<bool> ended{false};
    job->start([&](JobControl &control) {
        while (!control.stopRequested()) {
            control.progress(reported, 0);
            // Counted after the report is made, so a value above 10 means at least 11 reports were
            // made before the job is destroyed.
            ++reported;
        }
        control.progress(-1, 0);  // after the stop: still queued when the job goes
        ended = true;
    });
    ASSERT_TRUE(test::waitUntil([&] { return reported.load() > 10; }));
    // Nothing else in this test asks for a stop: the loop ends only because the destructor does.
    job.reset();
    EXPECT_TRUE(ended) << "the destructor returns only once the work has ended";
    // The event loop may already have delivered some reports during the wait above, so the check
    // compares with this count and not with zero.
    const int beforeEvents = delivered;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, beforeEvents) << "reports still queued went with the job";
}

TEST(WorkerJob, AnExceptionInTheWorkIsReportedAsFailedThenFinished)
{
    struct Case {
        const char *fault;
        std::function<void()> thrower;
        QString expected;
    };
    const Case cases[] = {
        {"standard exception", [] { throw std::runtime_error("disk full"); }, QStringLiteral("failed disk full")},
        {"anything else", [] { throw 42; }, QStringLiteral("failed Unknown error")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        WorkerJob job;
        JobLog log(job);
        // Capturing the case by reference holds because each iteration waits for finished() before
        // it moves on.
        job.start([&c](JobControl &control) {
            control.progress(1, 2);
            c.thrower();
            // Not reached, since both throwers throw; if it were, a "progress 2/2 " event would
            // break the comparison below.
            control.progress(2, 2);
        });
        ASSERT_TRUE(test::waitUntil([&] { return log.finished > 0; }));
        // No message was passed, so the text ends in the space that the log's format puts before
        // it.
        EXPECT_EQ(log.events, (std::vector<QString>{QStringLiteral("progress 1/2 "), c.expected,
                                                    QStringLiteral("finished")}));
    }
}

TEST(WorkerJob, TheOwnerMayDestroyTheJobWhenItFinishes)
{
    auto job = std::make_unique<WorkerJob>();
    bool gone = false;
    // The job is destroyed inside its own signal, so its destructor must not wait for this handler
    // to return. The flag is set after reset(), which shows that the destructor came back.
    QObject::connect(job.get(), &WorkerJob::finished, job.get(), [&] {
        job.reset();
        gone = true;
    });
    job->start([](JobControl &control) { control.progress(1, 1); });
    ASSERT_TRUE(test::waitUntil([&] { return gone; }));
    EXPECT_EQ(job, nullptr);
}

TEST(WorkerJob, ARunStartsOnce)
{
    WorkerJob job;
    JobLog log(job);
    std::atomic<int> runs{0};
    const auto work = [&runs](JobControl &) { ++runs; };
    EXPECT_FALSE(job.isStarted());
    EXPECT_TRUE(job.wait()) << "a job never started has nothing to wait for";
    job.start(work);
    // Whether the first run is still going or has already ended by now, this call must add neither
    // a second run nor a second finished().
    job.start(work);
    EXPECT_TRUE(job.isStarted());
    ASSERT_TRUE(test::waitUntil([&] { return log.finished > 0; }));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(log.finished, 1);
}

} // namespace
} // namespace zelicon
